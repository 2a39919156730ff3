#include "PresetUiTestSupport.h"

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace presetui;

// What the browser says when a file operation fails for a reason of the
// system's: a folder that cannot be written and a full disk, through the real
// model, view and controller.
namespace
{
constexpr const char* kNoPermission = "There is no permission to write to its folder.";
constexpr const char* kDiskFull = "The disk is full.";

// Runs body in a forked child process and hands back the text it returned
// ("<child failed>" when it could not run). The child never returns into
// the test framework.
std::string textFromChild(const std::function<std::string()>& body)
{
    int fds[2] = { -1, -1 };
    if (::pipe(fds) != 0)
        return "<no pipe>";
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        const auto text = body();
        size_t done = 0;
        while (done < text.size())
        {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(2);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    for (;;)
    {
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (pid < 0)
        return "<child failed>";
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "<child failed>";
}

// What a child process cannot do to the disk while it acts.
enum class Limit
{
    readOnly,  // runs as "nobody" when root, as root writes into any folder
    diskFull,  // a file size limit of 0 refuses every byte, as a full disk does
};

// In the child: applies the limit; false when it cannot.
bool applyLimit(Limit limit)
{
    if (limit == Limit::diskFull)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none { 0, 0 };
        return ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
}

class PresetFailureMessages : public BrowserFixture
{
protected:
    void TearDown() override
    {
        for (const auto& f : { roots.userPresets(), exportFolder() })
            ::chmod(f.getFullPathName().toRawUTF8(), 0755);
    }

    // Saves the current sound as a new user preset through the save-as dialog.
    void saveAs(const juce::String& title)
    {
        click(view().panel.saveAsButton);
        view().saveAsDialog.textInput.setText(title, false);
        view().saveAsDialog.validateTextAndSetStates();
        click(view().saveAsDialog.saveButton);
    }

    juce::File exportFolder() const { return roots.root().getChildFile("out"); }
    juce::File exportTarget() const { return exportFolder().getChildFile("Sound.tamropreset"); }
};
} // namespace

TEST_F(PresetFailureMessages, SayWhyTheFolderOrTheDiskRefusedTheWrite)
{
    ASSERT_TRUE(exportFolder().createDirectory());
    const auto exportText = "Export failed: The preset could not be written to \"" + exportTarget().getFullPathName()
                            + "\". Any file that was there is unchanged. ";
    const struct
    {
        const char* what;
        Limit limit;
        std::function<void()> act;
        juce::String said;
    } cases[] = {
        { "save over a preset in a read-only folder", Limit::readOnly,
          [this] { click(view().panel.saveButton); },
          juce::String("Preset not saved: The preset \"Mine\" could not be saved. ") + kNoPermission },
        { "save as into a read-only folder", Limit::readOnly,
          [this] { saveAs("New one"); },
          juce::String("Preset not saved: The preset \"New one\" could not be saved. ") + kNoPermission },
        { "delete from a read-only folder", Limit::readOnly,
          [this] {
              click(view().presetList.getItem(0)->getDeleteButton());
              click(view().deleteDialogue.deleteButton);
          },
          juce::String("Delete failed: The preset \"Mine\" could not be deleted. ") + kNoPermission },
        { "export into a read-only folder", Limit::readOnly,
          [this] { controller->exportToFile(exportTarget(), makePresetFile(makeChunk(1))); },
          exportText + kNoPermission },
        { "save on a full disk", Limit::diskFull,
          [this] { click(view().panel.saveButton); },
          juce::String("Preset not saved: The preset \"Mine\" could not be saved. ") + kDiskFull },
        { "save as on a full disk", Limit::diskFull,
          [this] { saveAs("New one"); },
          juce::String("Preset not saved: The preset \"New one\" could not be saved. ") + kDiskFull },
        { "export on a full disk", Limit::diskFull,
          [this] { controller->exportToFile(exportTarget(), makePresetFile(makeChunk(1))); },
          exportText + kDiskFull },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        open(user, 0);
        click(view().revealButton);
        const auto before = roots.snapshot();
        for (const auto& f : { roots.userPresets(), exportFolder() })
            ASSERT_EQ(::chmod(f.getFullPathName().toRawUTF8(), c.limit == Limit::readOnly ? 0555 : 0755), 0);

        const auto said = textFromChild([&]() -> std::string {
            if (!applyLimit(c.limit))
                return "<limit not applied>";
            c.act();
            return dialogLog.messages.joinIntoString("\n").toStdString();
        });
        if (said == "<limit not applied>")
            GTEST_SKIP() << "cannot drop root's rights to show a folder that cannot be written";
        EXPECT_EQ(juce::String(said), c.said);
        EXPECT_EQ(roots.snapshot(), before) << "nothing changed on disk";
    }
}

TEST_F(PresetFailureMessages, SayWhyAFileCouldNotBeReadAndNothingWhenTheReasonIsUnknown)
{
    const auto missing = roots.root().getChildFile("gone.tamropreset");
    const auto folder = roots.root().getChildFile("folder.tamropreset");
    ASSERT_TRUE(folder.createDirectory());
    const auto readFailure = "\" could not be read: it is missing, empty or larger than "
                             + juce::String(QVFilemanager::maxFileSize / 1024) + " KiB. ";
    const struct
    {
        const char* what;
        Category shown;
        std::function<void()> act;
        juce::String said;
    } cases[] = {
        { "import of a missing file", leads, [&] { controller->importFile(missing); },
          "Import failed: \"gone.tamropreset" + readFailure + "The file is missing." },
        { "import of a folder", leads, [&] { controller->importFile(folder); },
          "Import failed: \"folder.tamropreset" + readFailure + "It is a folder, not a file." },
        { "a list click on a preset whose file was deleted", leads,
          [&] {
              betaFile().deleteFile();
              click(presetRow(1));
          },
          "Preset not loaded: The preset \"Beta\" could not be read or is not a Tamro preset. The file is missing." },
        // Read, but not a preset: the first sentence says all there is.
        { "a list click on a broken preset", leads,
          [&] {
              corrupt(betaFile());
              click(presetRow(1));
          },
          "Preset not loaded: The preset \"Beta\" could not be read or is not a Tamro preset." },
        // A write that failed without a system error gives no reason.
        { "a save that failed without a system error", user,
          [&] {
              model->failWrites = true;
              click(view().panel.saveButton);
          },
          "Preset not saved: The preset \"Mine\" could not be saved." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writePreset(betaFile(), betaSeed);
        dialogLog.messages.clear();
        open(c.shown, 0);
        click(view().revealButton);
        c.act();
        EXPECT_EQ(dialogLog.messages, juce::StringArray(c.said));
    }
}
