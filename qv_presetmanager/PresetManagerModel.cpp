#include "qv_presetmanager/PresetManagerModel.h"
#include "qv_presetmanager/DescriptorOutputStream.h"
#include "qv_presetmanager/PresetFileFormat.h"
#include "qv_presetmanager/QVPath.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

PresetManagerModel::PresetManagerModel(const juce::String& postFix_, const juce::String& appGroup_,
                                       int headerlessPresetSize_,
                                       const QVFilemanager::Roots& roots,
                                       const juce::String& productFolderName)
    : formatVersion(PresetFileFormat::formatVersion),
      postFix(postFix_),
      appGroup(appGroup_),
      headerlessPresetSize(headerlessPresetSize_),
      fileManager(productFolderName, appGroup_, roots)
{
    selectedPreset.title = "missing preset";

    const auto& shared = fileManager.getSharedFolder();
    const auto factoryFolder = shared.getChildFile(factoryFolderName);
    if (shared.getFullPathName().isNotEmpty() && factoryFolder.exists())
    {
        const auto folders = QVFilemanager::getFileList(factoryFolder, juce::File::findDirectories, "*");
        for (int i = 0; i < folders.size(); ++i)
        {
            Category category;
            category.title = getTitle(folders[i].getFileName(), false);
            category.folderName = folders[i].getFileName();
            category.index = i;
            categories.add(category);
            reloadCategory(i);
        }
    }

    Category user;
    user.isUser = true;
    user.title = userFolderName;
    user.folderName = userFolderName;
    user.index = categories.size();
    categories.add(user);
    reloadCategory(user.index);
}

juce::File PresetManagerModel::getUserPresetsFolder() const
{
    // A folder without a path would make its children relative to "/".
    if (fileManager.getUserFolder().getFullPathName().isEmpty())
        return {};
    return fileManager.getUserFolder().getChildFile(userFolderName);
}

juce::File PresetManagerModel::getCategoryFolder(int index) const
{
    if (!juce::isPositiveAndBelow(index, categories.size()))
        return {};
    const auto& category = categories.getReference(index);
    const auto& root = category.isUser ? fileManager.getUserFolder() : fileManager.getSharedFolder();
    if (root.getFullPathName().isEmpty())
        return {};
    if (category.isUser)
        return root.getChildFile(category.folderName);
    return root.getChildFile(factoryFolderName).getChildFile(category.folderName);
}

bool PresetManagerModel::reloadCategory(int index)
{
    const auto folder = getCategoryFolder(index);
    if (folder.getFullPathName().isEmpty() || !folder.exists())
        return false;

    auto& category = categories.getReference(index);
    category.presets.clear();

    for (const auto& file : QVFilemanager::getFileList(folder, juce::File::findFiles, "*." + postFix))
    {
        if (!validateFile(file))
            continue;

        Preset preset;
        preset.valid = true;
        preset.title = getTitle(file.getFileName(), category.isUser);
        preset.presetIndex = category.presets.size();
        preset.categoryIndex = index;
        preset.isUser = category.isUser;
        preset.fullPath = file.getFullPathName();
        category.presets.add(preset);

        // The selection follows its file when the list around it changed.
        // Matching by path keeps two files whose titles differ only in case apart.
        if (selectedPreset.valid && selectedPreset.categoryIndex == index
            && selectedPreset.fullPath == preset.fullPath)
            selectedPreset = preset;
    }
    return true;
}

juce::String PresetManagerModel::getTitle(const juce::String& name, bool keepWhole)
{
    juce::String text = name;
    if (!keepWhole)
    {
        if (!name.containsChar('_'))
            return "Unknown name";
        text = name.fromFirstOccurrenceOf("_", false, false);
    }
    if (text.containsChar('.'))
        return text.upToLastOccurrenceOf(".", false, false);
    return text;
}

bool PresetManagerModel::checkHeaderRules(const void* data, size_t size, Payload& payload) const
{
    if (data == nullptr || size < 4)
        return false;

    const auto* bytes = static_cast<const unsigned char*>(data);
    if (PresetFileFormat::readUInt32LE(bytes) == PresetFileFormat::makerCode)
    {
        // A headered file: the payload must be one whole state chunk, so
        // that no parameter is left to a default of zero.
        if (size <= PresetFileFormat::headerSize
            || PresetFileFormat::readUInt32LE(bytes + 4) != PresetFileFormat::pluginCode
            || PresetFileFormat::readUInt32LE(bytes + 12) != size)
            return false;
        const size_t payloadSize = size - PresetFileFormat::headerSize;
        if (headerlessPresetSize != -1 && payloadSize != static_cast<size_t>(headerlessPresetSize))
            return false;
        if (!PresetFileFormat::holdsOnlyFiniteFloats(bytes + PresetFileFormat::headerSize, payloadSize))
            return false;
        payload = { PresetFileFormat::headerSize, payloadSize };
        return true;
    }

    if (headerlessPresetSize != -1 && size != static_cast<size_t>(headerlessPresetSize))
        return false;
    if (!PresetFileFormat::holdsOnlyFiniteFloats(bytes, size))
        return false;
    payload = { 0, size };
    return true;
}

bool PresetManagerModel::validateFile(const juce::File& file) const
{
    const auto bytes = fileManager.loadFileSync(file.getFullPathName());
    Payload payload;
    return bytes != nullptr && checkHeaderRules(bytes->getData(), bytes->getSize(), payload);
}

std::unique_ptr<juce::MemoryBlock> PresetManagerModel::getPresetData(const void* data, int size) const
{
    Payload payload;
    if (size <= 0 || !checkHeaderRules(data, static_cast<size_t>(size), payload))
        return nullptr;
    return std::make_unique<juce::MemoryBlock>(static_cast<const char*>(data) + payload.offset, payload.size);
}

void PresetManagerModel::addPresetHeader(juce::MemoryBlock& state) const
{
    const size_t payloadSize = state.getSize();
    unsigned char header[PresetFileFormat::headerSize];
    PresetFileFormat::writeHeader(header, formatVersion, payloadSize);
    state.insert(header, sizeof(header), 0);
}

bool PresetManagerModel::isAcceptableTitle(const juce::String& title)
{
    // The byte limit keeps the file name within the 255 bytes a file name
    // may take.
    if (title.trim().isEmpty() || title.length() > maxTitleLength || title.getNumBytesAsUTF8() > 200)
        return false;
    if (title.startsWithChar('.') || title.startsWithChar('~'))
        return false;
    for (auto p = title.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

juce::File PresetManagerModel::getUserPresetFile(const juce::String& title) const
{
    if (!isAcceptableTitle(title))
        return {};
    const auto folder = getUserPresetsFolder();
    if (folder.getFullPathName().isEmpty())
        return {};
    // A title is a name in that folder whatever its first character ("~Pad").
    const auto file = QVPath::resolve(folder, title + "." + postFix);
    // The file must lie directly in the user folder, whatever the title holds.
    if (file.getParentDirectory().getFullPathName() != folder.getFullPathName())
        return {};
    return file;
}

bool PresetManagerModel::presetFileExists(int categoryIndex, const juce::String& title) const
{
    if (!juce::isPositiveAndBelow(categoryIndex, categories.size()))
        return false;
    const auto& category = categories.getReference(categoryIndex);
    if (category.isUser)
    {
        // Any entry of that name would be replaced, also a link that points nowhere.
        const auto file = getUserPresetFile(title);
        return file.getFullPathName().isNotEmpty() && QVPath::isEntry(file);
    }
    for (const auto& preset : category.presets)
        if (preset.title == title)
            return true;
    return false;
}

bool PresetManagerModel::writeStream(juce::OutputStream& out, const juce::MemoryBlock& data)
{
    return out.write(data.getData(), data.getSize());
}

bool PresetManagerModel::writeFileReplacing(const juce::File& target, const juce::MemoryBlock& data)
{
    lastWriteError = 0;
    // Keeps the errno of the first step that failed: the one that says why.
    const auto failed = [this](int error) {
        if (lastWriteError == 0)
            lastWriteError = error;
        return false;
    };

    const auto targetPath = target.getFullPathName();
    if (targetPath.isEmpty())
        return false;
    const auto targetName = target.getFileName();

    // Every step works in the folder as it was opened here, so that the
    // temporary file is always removed from the folder it was made in, even
    // when the folder is moved or deleted during the save.
    const int folderFd = ::open(target.getParentDirectory().getFullPathName().toRawUTF8(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return failed(errno);

    // The new content goes to a hidden file beside the target (so on the same
    // file system) that this write alone creates and owns: its name is made
    // of the process, the thread, a counter and random bits, and it is
    // created exclusively, never opened when it already exists. Its name
    // ends in ".tmp", so the preset lists never show one that a crash left.
    juce::String tempName;
    int fd = -1;
    int openError = 0;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        tempName = makeTemporaryFileName();
        fd = ::openat(folderFd, tempName.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        openError = fd < 0 ? errno : 0;
        if (fd < 0 && openError != EEXIST)
            break;
    }
    if (fd < 0)
    {
        ::close(folderFd);
        return failed(openError);
    }

    bool ok = false;
    {
        DescriptorOutputStream out(fd);
        ok = writeStream(out, data);
        ok = ok && !out.hasFailed() && out.getPosition() == static_cast<juce::int64>(data.getSize());
        if (out.hasFailed())
            failed(out.getError());
    }
    // Only bytes that reached the disk count: a full disk may first show at
    // the sync or the close.
    struct stat written {};
    ok = ok && (::fsync(fd) == 0 || failed(errno));
    ok = ok && (::fstat(fd, &written) == 0 || failed(errno));
    ok = ok && written.st_size == static_cast<off_t>(data.getSize());
    ok = (::close(fd) == 0 || failed(errno)) && ok;

    // One rename replaces the old file by the complete new one, or fails and
    // leaves it as it was; there is no copying fallback.
    ok = ok && (::renameat(folderFd, tempName.toRawUTF8(), folderFd, targetName.toRawUTF8()) == 0 || failed(errno));
    if (ok)
        ::fsync(folderFd);  // makes the new name durable; some file systems cannot, the file is in place anyway
    else
        ::unlinkat(folderFd, tempName.toRawUTF8(), 0);
    ::close(folderFd);
    return ok;
}

juce::String PresetManagerModel::makeTemporaryFileName()
{
    static std::atomic<juce::uint32> counter { 0 };
    juce::uint64 nonce = 0;
    if (::getrandom(&nonce, sizeof(nonce), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(nonce)))
        nonce = static_cast<juce::uint64>(std::chrono::steady_clock::now().time_since_epoch().count());
    return ".tamro-saving-" + juce::String(static_cast<juce::int64>(::getpid())) + "-"
           + juce::String(static_cast<juce::int64>(::syscall(SYS_gettid))) + "-"
           + juce::String(counter.fetch_add(1)) + "-"
           + juce::String::toHexString(static_cast<juce::int64>(nonce)) + ".tmp";
}

bool PresetManagerModel::createPreset(juce::MemoryBlock* state, const juce::String& title, int categoryIndex)
{
    lastWriteError = 0;
    if (state == nullptr || !juce::isPositiveAndBelow(categoryIndex, categories.size())
        || !categories.getReference(categoryIndex).isUser)
        return false;

    const auto target = getUserPresetFile(title);
    if (target.getFullPathName().isEmpty())
        return false;

    addPresetHeader(*state);

    bool written = false;
    auto folder = fileManager.getUserFolder();
    int folderError = 0;
    for (const auto& level : juce::StringArray::fromTokens(userFolderName, "/", ""))
    {
        folder = folder.getChildFile(level);
        if (folder.existsAsFile())
        {
            std::puts("Invalid path (pathname is file)");
            folderError = ENOTDIR;
            break;
        }
        // JUCE's result names no errno: a second try tells why it failed.
        if (!folder.exists() && folder.createDirectory().failed()
            && ::mkdir(folder.getFullPathName().toRawUTF8(), 0777) != 0 && errno != EEXIST)
        {
            folderError = errno;
            break;
        }
    }
    if (folderError == 0)
        written = writeFileReplacing(target, *state);

    // The reload makes system calls of its own: the reason is kept first.
    const int writeError = folderError != 0 ? folderError : lastWriteError;
    reloadCategory(categoryIndex);
    lastWriteError = written ? 0 : writeError;

    if (written)
        for (const auto& preset : categories.getReference(categoryIndex).presets)
            if (preset.fullPath == target.getFullPathName())
            {
                selectedPreset = preset;
                break;
            }
    return written;
}

void PresetManagerModel::setSelectedPreset(int c, int p)
{
    if (c >= categories.size())
        return;
    const int count = c < 0 ? 0 : categories.getReference(c).presets.size();
    if (p >= count)
        return;
    if (c < 0 || p < 0)
        selectedPreset = Preset();
    else
        selectedPreset = categories.getReference(c).presets[p];
}

bool PresetManagerModel::canSelectNextPreset() const
{
    if (!selectedPreset.valid)
        return false;

    const int n = categories.size();
    const int c = selectedPreset.categoryIndex;
    const int p = selectedPreset.presetIndex;
    const int userCount = n > 0 ? categories.getReference(n - 1).presets.size() : 0;

    if (c >= n - 1)
        return p < userCount - 1;
    if (c == n - 2 && c >= 0 && p >= categories.getReference(c).presets.size() - 1)
        return userCount > 0;
    return true;
}

bool PresetManagerModel::selectPresetByTitle(const juce::String& categoryTitle, const juce::String& presetTitle)
{
    for (const auto& category : categories)
    {
        if (category.title != categoryTitle)
            continue;
        for (const auto& preset : category.presets)
            if (preset.title == presetTitle)
            {
                selectedPreset = preset;
                return true;
            }
    }
    selectedPreset.valid = false;
    return false;
}
