#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

// The preset manager's file utility: resolves the product's folders once,
// lists the entries of a folder in a fixed order and reads small files whole.
//
// Folders on Linux, below the roots (JUCE's special locations by default):
//   userFolder     <userData>/Quorvanda/<product>      (~/.config/...; created)
//   sharedFolder   <commonData>/Quorvanda/<product>    (/opt/...; never created)
//   resourcesFolder  the folder holding the plug-in binary
class QVFilemanager
{
public:
    // Where the folders are resolved from. Tests pass temporary folders.
    struct Roots
    {
        juce::File userData;     // per-user application data
        juce::File commonData;   // machine-wide application data
        juce::File application;  // the plug-in binary

        static Roots system();
    };

    // Files larger than this are never read: a preset is a few hundred bytes.
    static constexpr juce::int64 maxFileSize = 64 * 1024;

    static constexpr const char* makerFolderName = "Quorvanda";

    QVFilemanager(const juce::String& productFolderName, const juce::String& appGroup,
                  const Roots& roots = Roots::system());

    // The direct entries of a folder of the given kind matching the wildcard,
    // ordered by name ignoring letter case (ties by exact name). Empty when
    // the folder is missing or is not a folder.
    static juce::Array<juce::File> getFileList(const juce::File& folder,
                                               juce::File::TypesOfFileToFind what,
                                               const juce::String& wildcard);

    // Why loadFileSync failed where no errno says it: negative, so that they
    // never meet an errno.
    enum ReadFailure : int
    {
        emptyFile = -1,
        notAFile = -2,      // a pipe, a device or a socket
        tooLarge = -3,      // larger than maxFileSize
        danglingLink = -4,  // a symbolic link to nothing
    };

    // The whole file, or null when it is missing, a folder, not a regular
    // file, empty, larger than maxFileSize, unreadable, or changes size while
    // it is read. A relative path is taken below userFolder. error, when
    // given, gets why it failed: a ReadFailure, an errno (ENOENT, EISDIR,
    // ELOOP for links that lead in a loop, or what finding or opening it
    // said, or what reading it said), or 0 when no reason is known (a file
    // that changed).
    std::unique_ptr<juce::MemoryBlock> loadFileSync(const juce::String& path, int* error = nullptr) const;

    // For tests only: loadFileSync calls it with the file after it has
    // checked the name and before it opens the file, so that a test can
    // change what the name leads to in between. Nothing else sets it.
    std::function<void(const juce::File&)> beforeOpenForTests;

    const juce::File& getUserFolder() const { return userFolder; }
    const juce::File& getSharedFolder() const { return sharedFolder; }
    const juce::File& getResourcesFolder() const { return resourcesFolder; }
    const juce::String& getAppGroup() const { return appGroup; }

private:
    void initLinux(const Roots& roots);

    juce::String appGroup;  // kept for platforms that share data between apps
    juce::File resourcesFolder;
    juce::File userFolder;
    juce::File sharedFolder;
    juce::String productFolderName;
};
