/*
 * Exercises QVFilemanager on throwaway folders from TempRoots: where it puts the per-user, shared
 * and resources folders, how getFileList sorts and filters a folder, and what loadFileSync
 * accepts. loadFileSync is checked on files prepared beforehand and on files swapped through
 * beforeOpenForTests between its check and its open. Each swapped load runs on a thread of its own
 * under a deadline. Refusals are checked by the null result and, where asked for, by the reason
 * code written through the second argument.
 */
#include "PresetTestSupport.h"
#include "common/Deadlines.h"
#include "qv_presetmanager/QVFilemanager.h"
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Keeps the order getFileList returned, so the joined string shows its sorting directly.
juce::StringArray names(const juce::Array<juce::File>& files)
{
    juce::StringArray out;
    for (const auto& f : files)
        out.add(f.getFileName());
    return out;
}
}

TEST(QVFilemanager, CreatesUserFoldersButNeverTheMachineWideOnes)
{
    TempRoots tmp;
    // Constructing the manager is what creates the per-user folder; nothing else in this test
    // makes it.
    QVFilemanager fm("Tamro", "group", tmp.roots());

    EXPECT_TRUE(tmp.userData().getChildFile("Quorvanda/Tamro").isDirectory());
    EXPECT_EQ(fm.getUserFolder(), tmp.userData().getChildFile("Quorvanda/Tamro"));
    // Without the maker's folder the shared folder stays at the maker's level.
    EXPECT_EQ(fm.getSharedFolder(), tmp.commonData().getChildFile("Quorvanda"));
    // The machine-wide root is only read, never written: the maker's folder is still absent after
    // construction.
    EXPECT_FALSE(tmp.commonData().getChildFile("Quorvanda").exists());
    // The resources folder is the parent folder of the binary path passed in roots.
    EXPECT_EQ(fm.getResourcesFolder(), tmp.root().getChildFile("bin"));

    // With the maker's folder in place, a second manager resolves the shared folder one level
    // deeper, to the product folder, and still does not create it.
    tmp.commonData().getChildFile("Quorvanda").createDirectory();
    QVFilemanager withMaker("Tamro", "group", tmp.roots());
    EXPECT_EQ(withMaker.getSharedFolder(), tmp.product());
    EXPECT_FALSE(tmp.product().exists());
}

TEST(QVFilemanager, EmptyRootsResolveToNoFolderInsteadOfTheFileSystemRoot)
{
    // Default Roots hold an empty File for every root.
    QVFilemanager fm("Tamro", "", QVFilemanager::Roots {});
    EXPECT_TRUE(fm.getUserFolder().getFullPathName().isEmpty());
    EXPECT_TRUE(fm.getSharedFolder().getFullPathName().isEmpty());
    // A relative name has no user folder to resolve against, so nothing is read.
    EXPECT_EQ(fm.loadFileSync("x"), nullptr);
}

TEST(QVFilemanager, ListsByNameIgnoringCaseWithAStableTieBreak)
{
    TempRoots tmp;
    const auto folder = tmp.root().getChildFile("list");
    // Expected order: case is ignored first, so "A"/"a" and "Bass"/"bass" are ties broken with the
    // uppercase name first. ".hidden" leads because '.' sorts before letters, and it is listed
    // although hidden.
    for (auto n : { "b", "A", "c", "bass", "Bass", "a", "ab", ".hidden" })
        writePreset(folder.getChildFile(juce::String(n) + ".tamropreset"));
    // Left out by the wildcard; the folder named like a preset is left out by findFiles.
    writePreset(folder.getChildFile("other.txt"));
    folder.getChildFile("dir.tamropreset").createDirectory();

    const auto files = QVFilemanager::getFileList(folder, juce::File::findFiles, "*.tamropreset");
    EXPECT_EQ(names(files).joinIntoString(","),
              ".hidden.tamropreset,A.tamropreset,a.tamropreset,ab.tamropreset,b.tamropreset,"
              "Bass.tamropreset,bass.tamropreset,c.tamropreset");

    for (auto n : { "02_Pads", "01_lead", "10_fx", "03_Bass" })
        folder.getChildFile(n).createDirectory();
    const auto dirs = QVFilemanager::getFileList(folder, juce::File::findDirectories, "*");
    // Names compare as text ignoring case, so "10_fx" follows "03_Bass" and "01_lead" leads though
    // lowercase; "*" lets the folder ending in .tamropreset in.
    EXPECT_EQ(names(dirs).joinIntoString(","), "01_lead,02_Pads,03_Bass,10_fx,dir.tamropreset");
}

TEST(QVFilemanager, ListingSomethingThatIsNoFolderGivesNothing)
{
    TempRoots tmp;
    const auto file = tmp.root().getChildFile("plain.tamropreset");
    writePreset(file);
    // A plain file, a missing path and a default File each give an empty list rather than an
    // error.
    EXPECT_TRUE(QVFilemanager::getFileList(file, juce::File::findFiles, "*").isEmpty());
    EXPECT_TRUE(QVFilemanager::getFileList(tmp.root().getChildFile("missing"), juce::File::findFiles, "*").isEmpty());
    EXPECT_TRUE(QVFilemanager::getFileList(juce::File(), juce::File::findFiles, "*").isEmpty());
}

TEST(QVFilemanager, LoadFileSyncReadsOnlyWholeSmallFiles)
{
    TempRoots tmp;
    QVFilemanager fm("Tamro", "", tmp.roots());
    const auto dir = tmp.root().getChildFile("load");
    dir.createDirectory();

    writeFile(dir.getChildFile("small"), makeChunk(3, 236));
    // Exactly maxFileSize bytes is accepted; one byte more is refused.
    writeFile(dir.getChildFile("atCap"), makeChunk(4, QVFilemanager::maxFileSize));
    writeFile(dir.getChildFile("overCap"), makeChunk(5, QVFilemanager::maxFileSize + 1));
    dir.getChildFile("empty").create();
    dir.getChildFile("folder").createDirectory();
    writeFile(fm.getUserFolder().getChildFile("relative.bin"), makeChunk(6, 10));
    // Built from the path string, so the tilde stays the first character of a name below the user
    // folder.
    writeFile(juce::File(fm.getUserFolder().getFullPathName() + "/~tilde.bin"), makeChunk(7, 12));

    // An expectedSize of -1 means loadFileSync must return null.
    struct Case { juce::String path; juce::int64 expectedSize; };  // -1: null
    const Case cases[] = {
        { dir.getChildFile("small").getFullPathName(), 236 },
        { dir.getChildFile("atCap").getFullPathName(), QVFilemanager::maxFileSize },
        { dir.getChildFile("overCap").getFullPathName(), -1 },
        { dir.getChildFile("empty").getFullPathName(), -1 },
        { dir.getChildFile("folder").getFullPathName(), -1 },
        { dir.getChildFile("missing").getFullPathName(), -1 },
        { "relative.bin", 10 },
        // Below the user folder too, not in a home folder.
        { "~tilde.bin", 12 },
        { "", -1 },  // the user folder itself
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const auto block = fm.loadFileSync(c.path);
        if (c.expectedSize < 0)
        {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        // Absolute paths are read as given; others are joined to the user folder, as loadFileSync
        // resolves them, so both read the same file.
        const auto file = c.path.startsWithChar('/') ? juce::File(c.path)
                                                     : juce::File(fm.getUserFolder().getFullPathName() + "/" + c.path);
        EXPECT_EQ(*block, readFile(file));
        EXPECT_EQ((juce::int64) block->getSize(), c.expectedSize);
    }
}

TEST(QVFilemanager, LoadFileSyncNeverOpensAFifo)
{
    TempRoots tmp;
    QVFilemanager fm("Tamro", "", tmp.roots());
    const auto fifo = tmp.root().getChildFile("pipe.tamropreset");
    // mkfifo must succeed, or the case would test an ordinary missing file.
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Opening a fifo without a writer would block for ever.
    EXPECT_EQ(fm.loadFileSync(fifo.getFullPathName()), nullptr);
}

TEST(QVFilemanager, LoadFileSyncJudgesTheFileItOpensNotTheOneItChecked)
{
    TempRoots tmp;
    QVFilemanager fm("Tamro", "", tmp.roots());
    const auto file = tmp.root().getChildFile("swapped.tamropreset");
    const auto preset = makePresetFile(makeChunk(7));

    // What takes the checked file's place before it is opened.
    const struct
    {
        const char* what;
        std::function<void(const juce::File&)> swap;
        // 0 when the file is read; otherwise the QVFilemanager code or errno value that
        // loadFileSync writes through its second argument.
        int reason;  // 0: the file is read
    } cases[] = {
        { "nothing changes", [](const juce::File&) {}, 0 },
        { "a named pipe without a writer",
          [](const juce::File& f) {
              ASSERT_TRUE(f.deleteFile());
              ASSERT_EQ(::mkfifo(f.getFullPathName().toRawUTF8(), 0600), 0);
          },
          QVFilemanager::notAFile },
        { "a link to a device",
          [](const juce::File& f) {
              ASSERT_TRUE(f.deleteFile());
              // The link points at a device, so following it reaches something that is not a
              // regular file.
              ASSERT_TRUE(juce::File("/dev/null").createSymbolicLink(f, true));
          },
          QVFilemanager::notAFile },
        { "a folder",
          [](const juce::File& f) {
              ASSERT_TRUE(f.deleteFile());
              ASSERT_TRUE(f.createDirectory().wasOk());
          },
          EISDIR },
        { "a file larger than 64 KiB",
          [](const juce::File& f) { writeFile(f, makeChunk(8, QVFilemanager::maxFileSize + 1)); },
          QVFilemanager::tooLarge },
        { "the same file, emptied",
          [](const juce::File& f) { ASSERT_EQ(::truncate(f.getFullPathName().toRawUTF8(), 0), 0); },
          QVFilemanager::emptyFile },
        { "nothing at all", [](const juce::File& f) { ASSERT_TRUE(f.deleteFile()); }, ENOENT },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case left in the file's place (a folder, a pipe or a link)
        // before a fresh preset is written.
        ASSERT_TRUE(file.deleteRecursively());
        writeFile(file, preset);
        // Replaced for each case; the hook receives the checked file before loadFileSync opens it.
        fm.beforeOpenForTests = c.swap;

        // Loaded on a thread of its own, so that a load that blocks fails
        // the test instead of hanging it.
        auto loaded = std::async(std::launch::async, [&fm, &file] {
            // -100 matches no expected reason, so a load that never writes its reason fails the
            // comparison.
            int why = -100;
            auto block = fm.loadFileSync(file.getFullPathName(), &why);
            return std::make_pair(std::move(block), why);
        });
        // A load ends within moments; the deadline only tells one that
        // blocks, and must hold on a busy machine.
        if (loaded.wait_for(std::chrono::milliseconds(kStateDeadlineMs)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the load blocked";
            // A writer that comes and goes lets a blocked open and read end.
            while (loaded.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            {
                // With O_NONBLOCK this open fails at once when no reader waits, so the loop itself
                // never blocks; it retries until the load thread finishes.
                const int writer = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
            // The failure is already recorded; a blocked load's result is not judged.
            continue;
        }

        const auto [block, why] = loaded.get();
        // Checked on success too: 0 must be written when the file is read.
        EXPECT_EQ(why, c.reason);
        if (c.reason != 0)
        {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        // The bytes returned must be the whole preset written before the hook ran.
        EXPECT_EQ(*block, preset);
    }
}

TEST(QVFilemanager, NamesThatAreNotUtf8AreSkippedWithoutAnAssertion)
{
    TempRoots tmp;
    const auto folder = tmp.root().getChildFile("bytes");
    writePreset(folder.getChildFile("good.tamropreset"));
    // A name of raw bytes FF FE, which no UTF-8 text holds, as a file and as a folder.
    const std::string base = folder.getFullPathName().toStdString() + "/";
    // Created through POSIX calls with the raw byte name, bypassing juce::File and its strings.
    const int fd = ::open((base + "\xFF\xFE.tamropreset").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::mkdir((base + "\xFF\xFE").c_str(), 0755), 0);

    // A JUCE assertion is reported on stderr with the text searched for below, so capturing around
    // both listings shows whether either hit one.
    testing::internal::CaptureStderr();
    const auto files = QVFilemanager::getFileList(folder, juce::File::findFiles, "*.tamropreset");
    const auto dirs = QVFilemanager::getFileList(folder, juce::File::findDirectories, "*");
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed.find("JUCE Assertion failure"), std::string::npos) << printed;
    EXPECT_EQ(names(files).joinIntoString(","), "good.tamropreset");
    // The only folder has the undecodable name, so skipping it leaves no folders.
    EXPECT_TRUE(dirs.isEmpty());
}
