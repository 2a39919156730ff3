/*
 * Checks the failure messages the browser gives when the system refuses a file operation, through
 * the real model, view and controller. When a refusal needs lowered rights or a zero file-size
 * limit, the action runs in a forked child. The child applies the limit, acts, and sends back over
 * a pipe the dialog log's messages and, in the second test, the lines the message box wrapped them
 * into. The parent compares that text with the expected title, sentence and reason, and checks
 * that the disk snapshot did not change. Rows whose limit cannot be applied are noted and the test
 * ends skipped once the other rows have run.
 */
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
// system's (a folder that cannot be written, a full disk, a file that cannot
// be read) through the real model, view and controller, and what its message
// shows of it.
namespace
{
// Reasons that must end the messages for a refused folder and a full disk.
constexpr const char* kNoPermission = "There is no permission to write to its folder.";
constexpr const char* kDiskFull = "The disk is full.";

// Runs body in a forked child process and hands back the text it returned
// ("<child failed>" when it could not run). The child never returns into
// the test framework.
std::string textFromChild(const std::function<std::string()>& body)
{
    // fds[0] is the read end, fds[1] the write end.
    int fds[2] = { -1, -1 };
    if (::pipe(fds) != 0)
        return "<no pipe>";
    // After fork the child has its own copy of the test's memory, so the messages it logs never
    // reach the parent's dialogLog; the pipe is the only way back.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        // The child ends with _exit, which runs no atexit handlers, so no test framework teardown
        // runs in it.
        const auto text = body();
        size_t done = 0;
        // Writes until all the text is sent, retrying on EINTR and after partial writes; a failed
        // write exits with 2, which the parent reports as a failed child.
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
    // Reads until end of file. End of file arrives only when every write end is closed, which is
    // why the parent closes its own before this loop.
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
    // If fork failed, the closed write end gives end of file at once, and the result is "<child
    // failed>".
    if (pid < 0)
        return "<child failed>";
    int status = 0;
    // Retried on EINTR. A child that exited nonzero or was killed by a signal gives "<child
    // failed>", even when some text arrived.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "<child failed>";
}

// What a child process cannot do to the disk while it acts.
enum class Limit
{
    none,      // acts in the test's own process
    readOnly,  // runs as "nobody" when root, as root writes into any folder and reads any file
    diskFull,  // a file size limit of 0 refuses every byte, as a full disk does
};

// In the child: applies the limit; false when it cannot.
bool applyLimit(Limit limit)
{
    // In-process rows change nothing.
    if (limit == Limit::none)
        return true;
    if (limit == Limit::diskFull)
    {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
        // child, so the failure message is still produced and sent.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both 0, so the child cannot raise them again.
        const rlimit none { 0, 0 };
        return ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    // Without root, folder modes alone refuse the writes. As root, groups, then group, then user
    // are dropped in that order, because after setuid the process could no longer change its
    // group; any failure returns false.
    return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
}

juce::String withoutSpaces(const juce::String& s)
{
    // The message box may drop a space where it breaks a line, so texts are compared without any
    // spaces.
    return s.removeCharacters(" ");
}

int occurrences(const juce::String& text, const juce::String& part)
{
    int n = 0;
    // Counts matches that do not overlap, resuming after each one: "aaa" holds "aa" once. An empty
    // part counts 0, which makes reasonless rows expect no reason.
    for (int at = text.indexOf(part); at >= 0 && part.isNotEmpty(); at = text.indexOf(at + part.length(), part))
        ++n;
    return n;
}

class PresetFailureMessages : public BrowserFixture
{
protected:
    // Dialogs log to dialogLog, where the tests read the messages.
    PresetFailureMessages()
    {
        makeDialogs = [this] { return std::make_unique<ShowingDialogs>(dialogLog); };
    }

    void TearDown() override
    {
        // Both folders are given 0755 again after each test, whatever mode the last row left.
        for (const auto& f : { roots.userPresets(), exportFolder() })
            ::chmod(f.getFullPathName().toRawUTF8(), 0755);
    }

    // Saves the current sound as a new user preset through the save-as dialog.
    void saveAs(const juce::String& title)
    {
        click(view().panel.saveAsButton);
        // Sent without a change notification, so the state is validated by hand before Save is
        // clicked.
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
    // The folder exists, so an export fails only through permissions or the size limit.
    ASSERT_TRUE(exportFolder().createDirectory());
    // The first two sentences of every export failure; each row adds its reason after them.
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

    // Rows that need rights root cannot drop here; the others still run.
    juce::StringArray notRun;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        open(user, 0);
        click(view().revealButton);
        // Taken before the child acts; whatever the child changes in memory is lost with it, so
        // any difference is on disk.
        const auto before = roots.snapshot();
        // Rows without the read-only limit reset both folders to 0755, so a full-disk row that
        // follows read-only rows starts writable.
        for (const auto& f : { roots.userPresets(), exportFolder() })
            ASSERT_EQ(::chmod(f.getFullPathName().toRawUTF8(), c.limit == Limit::readOnly ? 0555 : 0755), 0);

        // The messages are returned joined by newlines, because the child's dialogLog is gone once
        // it exits.
        const auto said = textFromChild([&]() -> std::string {
            if (!applyLimit(c.limit))
                return "<limit not applied>";
            c.act();
            return dialogLog.messages.joinIntoString("\n").toStdString();
        });
        // The row is noted and not checked; its folders keep the mode set above until the next row
        // or TearDown.
        if (said == "<limit not applied>")
        {
            notRun.add(c.what);
            continue;
        }
        // Exact text: title, colon, sentence, then the reason.
        EXPECT_EQ(juce::String(said), c.said);
        EXPECT_EQ(roots.snapshot(), before) << "nothing changed on disk";
    }
    // The skip comes after the loop, so the rows that ran are still checked.
    if (!notRun.isEmpty())
        GTEST_SKIP() << "cannot drop root's rights to show a folder that cannot be written; not run: "
                     << notRun.joinIntoString("; ").toStdString();
}

TEST_F(PresetFailureMessages, SayTheOneReasonOnceAndShowItAfterTheFirstWordsInBothLayouts)
{
    const auto at = [this](const char* name) { return roots.root().getChildFile(name); };
    // Never created, so importing it finds nothing.
    const auto missing = at("gone.tamropreset");
    const auto folder = at("folder.tamropreset");
    ASSERT_TRUE(folder.createDirectory());
    const auto nothing = at("empty.tamropreset");
    ASSERT_TRUE(nothing.create().wasOk());
    const auto pipe = at("pipe.tamropreset");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto large = at("large.tamropreset");
    // One byte over the file manager's limit.
    writeFile(large, makeChunk(1, QVFilemanager::maxFileSize + 1));
    const auto unreadable = at("locked.tamropreset");
    writePreset(unreadable, alphaSeed);
    // Mode 0: no one but root can read it, hence the read-only limit on its row.
    ASSERT_EQ(::chmod(unreadable.getFullPathName().toRawUTF8(), 0), 0);
    const auto dangling = at("dangling.tamropreset");
    // The link "dangling" points at the missing file.
    ASSERT_TRUE(missing.createSymbolicLink(dangling, true));
    const auto loop = at("loop.tamropreset"), loopBack = at("back.tamropreset");
    // "back" points at "loop", and "loop" points back at "back".
    ASSERT_TRUE(loopBack.createSymbolicLink(loop, true));
    ASSERT_TRUE(loop.createSymbolicLink(loopBack, true));
    // An export into some 700 characters of typed folders that do not exist:
    // more than the small layout's message holds whole.
    auto deep = roots.root().getChildFile("out");
    // Appends folder names until the path reaches 700 characters; none are created, so the export
    // finds its folder missing.
    while (deep.getFullPathName().length() < 700)
        deep = deep.getChildFile("typed-folder-name-of-a-sound-session");
    const auto deepTarget = deep.getChildFile("Sound.tamropreset");
    const auto exportDeep = [this, deepTarget] { controller->exportToFile(deepTarget, makePresetFile(makeChunk(1))); };
    const juce::String exportSentence = "The preset could not be written to \"" + deepTarget.getFullPathName()
                                        + "\". Any file that was there is unchanged.";
    // Builds each row's import action, capturing the file by value.
    const auto import = [this](const juce::File& f) { return [this, f] { controller->importFile(f); }; };

    const struct
    {
        const char* what;
        Limit limit;
        Category shown;
        const EditorLayout& layout;
        std::function<void()> act;
        juce::String title, sentence, reason;  // the message: the sentence, then the reason (none: empty)
    } cases[] = {
        { "import of a missing file", Limit::none, leads, fullLayout, import(missing), "Import failed",
          "\"gone.tamropreset\" could not be read.", "The file is missing." },
        { "import of a folder", Limit::none, leads, fullLayout, import(folder), "Import failed",
          "\"folder.tamropreset\" could not be read.", "It is a folder, not a file." },
        { "import of an empty file", Limit::none, leads, fullLayout, import(nothing), "Import failed",
          "\"empty.tamropreset\" could not be read.", "The file is empty." },
        { "import of a named pipe", Limit::none, leads, fullLayout, import(pipe), "Import failed",
          "\"pipe.tamropreset\" could not be read.", "It is a pipe, a device or a socket, not a file." },
        { "import of a file too large", Limit::none, leads, fullLayout, import(large), "Import failed",
          "\"large.tamropreset\" could not be read.", "It is larger than 64 KiB, too large for a preset." },
        { "import of a link to nothing", Limit::none, leads, fullLayout, import(dangling), "Import failed",
          "\"dangling.tamropreset\" could not be read.", "It is a link that points nowhere." },
        { "import of links in a loop", Limit::none, leads, fullLayout, import(loop), "Import failed",
          "\"loop.tamropreset\" could not be read.", "Its links lead in a loop, never to a file." },
        { "import of a file without read permission", Limit::readOnly, leads, fullLayout, import(unreadable),
          "Import failed", "\"locked.tamropreset\" could not be read.", "There is no permission to read it." },
        { "a list click on a preset whose file was deleted", Limit::none, leads, fullLayout,
          [&] {
              betaFile().deleteFile();
              click(presetRow(1));
          },
          "Preset not loaded", "The preset \"Beta\" could not be read.", "The file is missing." },
        { "a list click on a preset whose file was emptied", Limit::none, leads, fullLayout,
          [&] {
              ASSERT_TRUE(betaFile().deleteFile() && betaFile().create().wasOk());
              click(presetRow(1));
          },
          "Preset not loaded", "The preset \"Beta\" could not be read.", "The file is empty." },
        { "a list click on a preset whose file became a named pipe", Limit::none, leads, fullLayout,
          [&] {
              ASSERT_TRUE(betaFile().deleteFile());
              ASSERT_EQ(::mkfifo(betaFile().getFullPathName().toRawUTF8(), 0600), 0);
              click(presetRow(1));
          },
          "Preset not loaded", "The preset \"Beta\" could not be read.",
          "It is a pipe, a device or a socket, not a file." },
        // Read, but not a preset: the first sentence says all there is.
        { "a list click on a broken preset", Limit::none, leads, fullLayout,
          [&] {
              corrupt(betaFile());
              click(presetRow(1));
          },
          "Preset not loaded", "The preset \"Beta\" is not a Tamro preset.", "" },
        // A write that failed without a system error gives no reason.
        { "a save that failed without a system error", Limit::none, user, fullLayout,
          [&] {
              model->failWrites = true;
              click(view().panel.saveButton);
          },
          "Preset not saved", "The preset \"Mine\" could not be saved.", "" },
        { "export into a long path, full layout", Limit::none, leads, fullLayout, exportDeep, "Export failed",
          exportSentence, "Its folder is missing or was moved." },
        { "export into a long path, small layout", Limit::none, leads, smallLayout, exportDeep, "Export failed",
          exportSentence, "Its folder is missing or was moved." },
    };
    // Rows that need rights root cannot drop here; the others still run.
    juce::StringArray notRun;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Several rows delete, empty, replace or corrupt Beta's file, so it is written again
        // before each row.
        writePreset(betaFile(), betaSeed);
        dialogLog.messages.clear();
        open(c.shown, 0);
        place(c.layout);
        click(view().revealButton);

        // What was said, and the lines its message shows, split by a 0x1e.
        const auto act = [&]() -> std::string {
            if (!applyLimit(c.limit))
                return "<limit not applied>";
            c.act();
            return (dialogLog.messages.joinIntoString("\n") + "\x1e"
                    + view().message.getLines().joinIntoString("\n"))
                .toStdString();
        };
        // Only rows with a limit fork; the others act in this process.
        const auto result = juce::String(c.limit == Limit::none ? act() : textFromChild(act));
        if (result == "<limit not applied>")
        {
            notRun.add(c.what);
            continue;
        }
        const auto said = result.upToFirstOccurrenceOf("\x1e", false, false);
        // With no reason the message ends at the sentence, with no trailing space.
        const auto text = c.reason.isEmpty() ? c.sentence : c.sentence + " " + c.reason;
        EXPECT_EQ(said, c.title + ": " + text);
        // The reason appears exactly once in the logged message.
        EXPECT_EQ(occurrences(said, c.reason), c.reason.isEmpty() ? 0 : 1);

        // Shown whatever the room: the start of the sentence, the file's
        // name and the reason, once, at the end (lines joined without the
        // spaces they were broken at).
        const auto shown = withoutSpaces(result.fromFirstOccurrenceOf("\x1e", false, false).removeCharacters("\n"));
        // The text between the first pair of quotes, after its last "/": for the deep export this
        // is "Sound.tamropreset", not the long folder path.
        const auto name = c.sentence.fromFirstOccurrenceOf("\"", false, false)
                              .upToFirstOccurrenceOf("\"", false, false)
                              .fromLastOccurrenceOf("/", false, false);
        // With no reason, the ending is the sentence from its last quote; for the broken preset
        // this is "\" is not a Tamro preset.".
        const auto ending = c.reason.isNotEmpty() ? c.reason : c.sentence.fromLastOccurrenceOf("\"", true, false);
        // The export sentence's fixed opening, up to its quote, is 36 characters, so the first 40
        // take in the first 4 characters of the path.
        EXPECT_TRUE(shown.startsWith(withoutSpaces(c.sentence.substring(0, 40)))) << shown;
        EXPECT_TRUE(shown.contains(withoutSpaces(name + "\""))) << shown;
        // However little room the layout gives, the start, the file's name and the ending must all
        // be in what is shown.
        EXPECT_TRUE(shown.endsWith(withoutSpaces(ending))) << shown;
        if (c.reason.isNotEmpty())
        {
            // The reason is shown once, not repeated across lines.
            EXPECT_EQ(occurrences(shown, withoutSpaces(c.reason)), 1) << shown;
        }
    }
    // Skipped only after every other row has been checked.
    if (!notRun.isEmpty())
        GTEST_SKIP() << "cannot drop root's rights to show a file that cannot be read; not run: "
                     << notRun.joinIntoString("; ").toStdString();
}
