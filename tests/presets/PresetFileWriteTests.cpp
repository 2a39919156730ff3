#include "PresetTestSupport.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <grp.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

// The replacing write of the preset model (user presets and exports): what
// other processes, a changing folder and a failing disk do to it.
namespace
{
constexpr const char* kTempPrefix = ".tamro-saving-";

// Every file or folder below root that a save left behind.
std::vector<std::string> temporaryFilesBelow(const juce::File& root)
{
    std::vector<std::string> found;
    for (const auto& entry : juce::RangedDirectoryIterator(root, true, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().startsWith(kTempPrefix))
            found.push_back(entry.getFile().getFullPathName().toStdString());
    return found;
}

// The names in a folder, hidden ones included.
std::vector<std::string> namesIn(const juce::File& folder)
{
    std::vector<std::string> names;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.push_back(f.getFileName().toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

bool readAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Waits for a child process; its exit status, -1 when it died of a signal.
int waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs body in a forked child and gives its exit status (-1 for a child
// killed by a signal). The child never returns into the test framework.
int runInChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    if (pid < 0)
        return -2;
    return waitForExit(pid);
}

// A state chunk that tells which saver wrote it in which round.
juce::MemoryBlock savedChunk(int saver, juce::uint32 round)
{
    auto chunk = makeChunk(static_cast<unsigned char>(static_cast<juce::uint32>(saver) * 101u + round));
    auto* bytes = static_cast<unsigned char*>(chunk.getData());
    std::memcpy(bytes, &round, sizeof(round));
    bytes[4] = static_cast<unsigned char>(saver);
    return chunk;
}

// A process with its own model that saves the preset "Shared" each time the
// test sends it a round number and answers with the result.
class SaverProcess
{
public:
    static constexpr juce::uint32 stop = 0xffffffffu;

    SaverProcess(const TempRoots& tmp, int id, const std::vector<int>& othersFds)
    {
        int go[2] = { -1, -1 }, result[2] = { -1, -1 };
        if (::pipe(go) != 0 || ::pipe(result) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            for (int fd : othersFds)
                ::close(fd);
            ::close(go[1]);
            ::close(result[0]);
            PresetManagerModel model("tamropreset", "group", 220, tmp.roots());
            const int user = model.categories.size() - 1;
            juce::uint32 round = 0;
            while (readAll(go[0], &round, sizeof(round)) && round != stop)
            {
                auto state = savedChunk(id, round);
                const char ok = model.createPreset(&state, "Shared", user) ? 1 : 0;
                if (::write(result[1], &ok, 1) != 1)
                    ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(go[0]);
        ::close(result[1]);
        goFd = go[1];
        resultFd = result[0];
    }

    bool started() const { return pid > 0; }
    bool send(juce::uint32 round) { return ::write(goFd, &round, sizeof(round)) == (ssize_t) sizeof(round); }
    int receive()
    {
        char ok = 0;
        return readAll(resultFd, &ok, 1) ? ok : -1;
    }
    std::vector<int> fds() const { return { goFd, resultFd }; }

    // Stops the process; its exit status, -1 when it died of a signal.
    int finish()
    {
        send(stop);
        ::close(goFd);
        ::close(resultFd);
        return waitForExit(pid);
    }

private:
    pid_t pid = -1;
    int goFd = -1;
    int resultFd = -1;
};

// A model whose write lets a test change the folder in the middle of a save,
// once the bytes are written and before the file is synced and renamed.
class MeddlingModel : public PresetManagerModel
{
public:
    MeddlingModel(const QVFilemanager::Roots& roots, std::function<void()> meddle_)
        : PresetManagerModel("tamropreset", "group", 220, roots), meddle(std::move(meddle_)) {}

protected:
    bool writeStream(juce::OutputStream& out, const juce::MemoryBlock& data) override
    {
        const bool ok = PresetManagerModel::writeStream(out, data);
        if (meddle)
            meddle();
        return ok;
    }

private:
    std::function<void()> meddle;
};

class PresetFileWriteTest : public ::testing::Test
{
protected:
    TempRoots tmp;
    const juce::File folder = tmp.root().getChildFile("export");
    const juce::File target = folder.getChildFile("Mine.tamropreset");
    const juce::MemoryBlock oldFile = makePresetFile(makeChunk(3));
    const juce::MemoryBlock newFile = makePresetFile(makeChunk(4));

    void SetUp() override { writeFile(target, oldFile); }
    void TearDown() override { ::chmod(folder.getFullPathName().toRawUTF8(), 0755); }
};
} // namespace

TEST(PresetFileWrite, TwoProcessesSavingOnePresetTogetherLeaveOneWholePresetAndNoTemporaryFile)
{
    constexpr juce::uint32 rounds = 300;
    TempRoots tmp;
    const auto target = tmp.userPresets().getChildFile("Shared.tamropreset");
    juce::MemoryBlock current = makePresetFile(makeChunk(0));
    writeFile(target, current);

    // A saver that dies must not take the test with it through SIGPIPE.
    const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    SaverProcess first(tmp, 0, {});
    SaverProcess second(tmp, 1, first.fds());
    ASSERT_TRUE(first.started() && second.started());
    SaverProcess* savers[] = { &first, &second };

    int failedSaves = 0;
    juce::String fault;
    for (juce::uint32 round = 0; round < rounds && fault.isEmpty(); ++round)
    {
        // Both start the same save at once; the round ends when both answered.
        for (auto* s : savers)
            s->send(round);
        int results[2];
        for (int i = 0; i < 2; ++i)
            results[i] = savers[i]->receive();
        if (results[0] < 0 || results[1] < 0)
        {
            fault = "a saver stopped answering in round " + juce::String(round);
            break;
        }

        // The file is the whole preset of a save that reported success, or
        // the old one when neither did.
        const auto now = readFile(target);
        bool whole = results[0] == 0 && results[1] == 0 && now == current;
        for (int i = 0; i < 2; ++i)
        {
            failedSaves += results[i] == 0 ? 1 : 0;
            whole = whole || (results[i] == 1 && now == makePresetFile(savedChunk(i, round)));
        }
        if (!whole)
            fault = "round " + juce::String(round) + ": the preset holds " + juce::String(now.getSize())
                    + " bytes of neither successful save";
        else if (namesIn(tmp.userPresets()) != std::vector<std::string> { "Shared.tamropreset" })
            fault = "round " + juce::String(round) + ": a temporary file was left behind";
        current = now;
    }

    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
    std::signal(SIGPIPE, oldPipeHandler);
    EXPECT_TRUE(fault.isEmpty()) << fault;
    // Nothing made a save fail here, so none may report a failure.
    EXPECT_EQ(failedSaves, 0);

    PresetManagerModel model("tamropreset", "group", 220, tmp.roots());
    ASSERT_EQ(model.categories.getReference(0).presets.size(), 1);
    EXPECT_EQ(model.categories.getReference(0).presets[0].title, "Shared");
}

TEST(PresetFileWrite, TemporaryNamesAreHiddenDistinctAcrossThreadsAndNeverPresetNames)
{
    constexpr int threads = 4, perThread = 500;
    std::vector<std::vector<juce::String>> names(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&names, t] {
            for (int i = 0; i < perThread; ++i)
                names[(size_t) t].push_back(PresetManagerModel::makeTemporaryFileName());
        });
    for (auto& w : workers)
        w.join();

    std::set<juce::String> distinct;
    for (const auto& list : names)
        for (const auto& name : list)
        {
            EXPECT_TRUE(name.startsWith(kTempPrefix)) << name;
            EXPECT_TRUE(name.endsWith(".tmp")) << name;
            EXPECT_LT(name.getNumBytesAsUTF8(), 100) << name;
            distinct.insert(name);
        }
    EXPECT_EQ(distinct.size(), (size_t) threads * perThread);
}

TEST(PresetFileWrite, AStaleTemporaryFileIsNeverListedAndDoesNotStopASave)
{
    TempRoots tmp;
    const auto stale = tmp.userPresets().getChildFile(juce::String(kTempPrefix) + "1-2-3-abc.tmp");
    writeFile(stale, makePresetFile(makeChunk(5)));
    PresetManagerModel model("tamropreset", "group", 220, tmp.roots());
    EXPECT_TRUE(model.categories.getReference(0).presets.isEmpty());

    auto state = makeChunk(6);
    ASSERT_TRUE(model.createPreset(&state, "A", 0));
    ASSERT_EQ(model.categories.getReference(0).presets.size(), 1);
    EXPECT_EQ(model.categories.getReference(0).presets[0].title, "A");
    EXPECT_EQ(readFile(stale), makePresetFile(makeChunk(5)));
}

TEST_F(PresetFileWriteTest, AFolderChangedDuringTheSaveFailsCleanly)
{
    const auto moved = tmp.root().getChildFile("moved");
    const struct
    {
        const char* what;
        std::function<void()> meddle;
        bool result;
        std::function<void()> expectAfter;
    } cases[] = {
        { "the temporary file vanishes before the rename",
          [&] {
              for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, juce::String(kTempPrefix) + "*"))
                  f.deleteFile();
          },
          false, [&] { EXPECT_EQ(readFile(target), oldFile); } },
        { "the folder is deleted",
          [&] { folder.deleteRecursively(); },
          false, [&] { EXPECT_FALSE(folder.exists()); } },
        { "the folder is replaced by a file",
          [&] {
              folder.deleteRecursively();
              writeFile(folder, makeChunk(9, 10));
          },
          false, [&] { EXPECT_EQ(readFile(folder), makeChunk(9, 10)); } },
        { "the target becomes a folder",
          [&] {
              target.deleteFile();
              target.getChildFile("inside").create();
          },
          false, [&] { EXPECT_TRUE(target.getChildFile("inside").existsAsFile()); } },
        // The save stays with the folder it started in.
        { "the folder is moved",
          [&] { folder.moveFileTo(moved); },
          true, [&] { EXPECT_EQ(readFile(moved.getChildFile(target.getFileName())), newFile); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.deleteRecursively();
        moved.deleteRecursively();
        writeFile(target, oldFile);
        MeddlingModel model(tmp.roots(), c.meddle);
        EXPECT_EQ(model.writeFileReplacing(target, newFile), c.result);
        c.expectAfter();
        EXPECT_EQ(temporaryFilesBelow(tmp.root()), std::vector<std::string> {});
    }
}

TEST_F(PresetFileWriteTest, AMissingFolderOrOneThatIsAFileWritesNothing)
{
    PresetManagerModel model("tamropreset", "group", 220, tmp.roots());
    const auto before = tmp.snapshot();
    EXPECT_FALSE(model.writeFileReplacing(tmp.root().getChildFile("missing/Mine.tamropreset"), newFile));
    EXPECT_FALSE(model.writeFileReplacing(target.getChildFile("Mine.tamropreset"), newFile));
    EXPECT_FALSE(model.writeFileReplacing(folder, newFile));
    EXPECT_FALSE(model.writeFileReplacing(juce::File(), newFile));
    EXPECT_EQ(tmp.snapshot(), before);
}

TEST_F(PresetFileWriteTest, AFolderThatCannotBeWrittenKeepsTheOldFile)
{
    // Root writes into any folder whatever its mode: the save then runs in a
    // child process under the unprivileged "nobody".
    PresetManagerModel model("tamropreset", "group", 220, tmp.roots());
    ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0555), 0);
    const auto before = tmp.snapshot();
    const int status = runInChild([&] {
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 3;
        return model.writeFileReplacing(target, newFile) ? 1 : 0;
    });
    if (status == 3)
        GTEST_SKIP() << "cannot drop root's rights to show an unwritable folder";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tmp.snapshot(), before);
}

TEST_F(PresetFileWriteTest, ADiskThatTakesNoMoreBytesKeepsTheOldFile)
{
    // A file size limit makes the kernel refuse bytes as a full disk does,
    // for root too; it applies to the child process alone.
    PresetManagerModel model("tamropreset", "group", 220, tmp.roots());
    const auto before = tmp.snapshot();
    const struct
    {
        rlim_t limit;
        int status;
    } cases[] = {
        { 0, 0 },                   // nothing goes in
        { 100, 0 },                 // a part goes in, then no more
        { RLIM_INFINITY, 1 },       // the same save with room succeeds
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<long long>(c.limit));
        const int status = runInChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { c.limit, c.limit };
            if (c.limit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 3;
            return model.writeFileReplacing(target, newFile) ? 1 : 0;
        });
        EXPECT_EQ(status, c.status);
        if (c.status == 0)
        {
            EXPECT_EQ(tmp.snapshot(), before);
        }
    }
    EXPECT_EQ(readFile(target), newFile);
    EXPECT_EQ(temporaryFilesBelow(tmp.root()), std::vector<std::string> {});
}
