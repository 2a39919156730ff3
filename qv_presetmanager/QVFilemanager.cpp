#include "qv_presetmanager/QVFilemanager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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

    const auto file = userFolder.getChildFile(path);
    const auto fullPath = file.getFullPathName();
    const char* name = fullPath.toRawUTF8();
    // What the name leads to is checked before the file is opened: special
    // files are never opened (a pipe would block), oversized files never read.
    struct stat info {};
    if (::stat(name, &info) != 0)
    {
        why = errno;
        struct stat link {};
        if (why == ENOENT && ::lstat(name, &link) == 0 && S_ISLNK(link.st_mode))
            why = danglingLink;
        return nullptr;
    }
    if (!S_ISREG(info.st_mode))
    {
        why = S_ISDIR(info.st_mode) ? EISDIR : notAFile;
        return nullptr;
    }
    const auto size = static_cast<juce::int64>(info.st_size);
    if (size <= 0 || size > maxFileSize)
    {
        why = size > maxFileSize ? tooLarge : emptyFile;
        return nullptr;
    }

    // JUCE's stream opens the file in its constructor with open(2) and keeps
    // only the system's text: its errno is read right after.
    errno = 0;
    juce::FileInputStream in(file);
    if (!in.openedOk())
    {
        why = errno;
        return nullptr;
    }

    // One byte more than expected shows a file that grew in the meantime.
    auto block = std::make_unique<juce::MemoryBlock>(static_cast<size_t>(size) + 1);
    const auto read = in.read(block->getData(), static_cast<int>(size) + 1);
    if (read != static_cast<int>(size))
        return nullptr;

    block->setSize(static_cast<size_t>(size));
    return block;
}
