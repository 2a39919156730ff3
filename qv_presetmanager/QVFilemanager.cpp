#include "qv_presetmanager/QVFilemanager.h"
#include "qv_presetmanager/QVPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QVFilemanager::Roots QVFilemanager::Roots::system()
{
    return { juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory),
             juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory),
             juce::File::getSpecialLocation(juce::File::currentApplicationFile) };
}

QVFilemanager::QVFilemanager(const juce::String& productFolderName_, const juce::String& appGroup_,
                             const Roots& roots)
    : appGroup(appGroup_), productFolderName(productFolderName_)
{
    initLinux(roots);
}

namespace
{
bool isMissing(const juce::File& f)
{
    return f.getFullPathName().isEmpty() || !f.exists();
}

// Why a file of this kind and size is not read, as loadFileSync reports it;
// 0 for a regular file that is neither empty nor too large.
int reasonNotToRead(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : QVFilemanager::notAFile;
    if (info.st_size <= 0)
        return QVFilemanager::emptyFile;
    if (info.st_size > QVFilemanager::maxFileSize)
        return QVFilemanager::tooLarge;
    return 0;
}

// A descriptor from open(2), closed when it goes; -1 when the open failed.
struct OpenedFile
{
    explicit OpenedFile(int descriptor) : fd(descriptor) {}
    ~OpenedFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    const int fd;
};
}

void QVFilemanager::initLinux(const Roots& roots)
{
    if (roots.application.getFullPathName().isNotEmpty())
        resourcesFolder = roots.application.getParentDirectory();

    // A root without a path would make its children relative to "/".
    if (roots.userData.getFullPathName().isNotEmpty())
    {
        userFolder = roots.userData.getChildFile(makerFolderName);
        if (isMissing(userFolder))
            userFolder.createDirectory();
        userFolder = userFolder.getChildFile(productFolderName);
        if (isMissing(userFolder))
            userFolder.createDirectory();
    }

    if (roots.commonData.getFullPathName().isNotEmpty())
    {
        sharedFolder = roots.commonData.getChildFile(makerFolderName);
        // Without the maker's folder, sharedFolder stays a folder that does
        // not exist, so no factory category is found.
        if (!isMissing(sharedFolder))
            sharedFolder = sharedFolder.getChildFile(productFolderName);
    }
}

juce::Array<juce::File> QVFilemanager::getFileList(const juce::File& folder,
                                                   juce::File::TypesOfFileToFind what,
                                                   const juce::String& wildcard)
{
    if (isMissing(folder) || !folder.isDirectory())
        return {};

    auto list = folder.findChildFiles(what, false, wildcard);
    // A name that is not UTF-8 text (any byte sequence is a legal Linux name)
    // cannot be shown or handled as text without JUCE asserting: such entries
    // are left out.
    list.removeIf([](const juce::File& f) {
        const auto name = f.getFileName();
        const char* bytes = name.toRawUTF8();
        return !juce::CharPointer_UTF8::isValidString(bytes, (int) std::strlen(bytes));
    });
    std::sort(list.begin(), list.end(), [](const juce::File& a, const juce::File& b) {
        const auto nameA = a.getFileName();
        const auto nameB = b.getFileName();
        const int c = nameA.compareIgnoreCase(nameB);
        return c != 0 ? c < 0 : nameA.compare(nameB) < 0;
    });
    return list;
}

std::unique_ptr<juce::MemoryBlock> QVFilemanager::loadFileSync(const juce::String& path, int* error) const
{
    int ignored = 0;
    int& why = error != nullptr ? *error : ignored;
    why = 0;

    // A relative path is below userFolder whatever its first character.
    const auto file = QVPath::resolve(userFolder, path);
    const auto fullPath = file.getFullPathName();
    const char* name = fullPath.toRawUTF8();
    // What the name leads to is checked before the file is opened, so that a
    // device or a pipe is never opened at all.
    struct stat info {};
    if (::stat(name, &info) != 0)
    {
        why = errno;
        struct stat link {};
        if (why == ENOENT && ::lstat(name, &link) == 0 && S_ISLNK(link.st_mode))
            why = danglingLink;
        return nullptr;
    }
    why = reasonNotToRead(info);
    if (why != 0)
        return nullptr;

    if (beforeOpenForTests)
        beforeOpenForTests(file);

    // The name may lead elsewhere by now: the opened file is checked again
    // and read from the same descriptor. The open never waits (a pipe's would
    // wait for a writer) and never makes a terminal the controlling one.
    const OpenedFile opened(::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (opened.fd < 0)
    {
        why = errno;
        return nullptr;
    }
    if (::fstat(opened.fd, &info) != 0)
    {
        why = errno;
        return nullptr;
    }
    why = reasonNotToRead(info);
    if (why != 0)
        return nullptr;

    // One byte more than expected shows a file that grew in the meantime.
    const auto size = static_cast<size_t>(info.st_size);
    auto block = std::make_unique<juce::MemoryBlock>(size + 1);
    auto* bytes = static_cast<char*>(block->getData());
    size_t done = 0;
    while (done < size + 1)
    {
        const auto got = ::read(opened.fd, bytes + done, size + 1 - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            why = errno;
            return nullptr;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    if (done != size)
        return nullptr;

    block->setSize(size);
    return block;
}
