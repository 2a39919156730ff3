/*
 * Tests for QVAssetManager, the reader for archives made by the fixtures and by the qvapack tool.
 * Each archive is opened three ways (file path, input stream, memory block), and every way is
 * expected to answer lookups alike. Coverage includes good archives, hand-patched hostile ones,
 * paths that are not regular files, the load/unload cache and a file truncated while open. Success
 * means the data and size come back; every failure means nullptr with size set to 0 and nothing
 * cached.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/QVAssetManager.h"
#include "tests/common/Deadlines.h"
#include "tests/toolkit/ArchiveFixtures.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace archive_fixtures;

namespace
{
// Overwrites the same temporary file on each call, so each case's "file" manager sees only the
// bytes written for that case.
juce::File writeTemp (const juce::TemporaryFile& temp, const Bytes& bytes)
{
    const juce::File f = temp.getFile();
    f.replaceWithData (bytes.data(), bytes.size());
    return f;
}

// The entry's bytes as text ("" when absent); size receives its length.
std::string load (QVAssetManager& m, const char* name, int& size)
{
    const void* data = m.loadAsset (name, size);
    return data != nullptr ? std::string (static_cast<const char*> (data), (size_t) size) : std::string();
}

std::string asString (const void* data, int size)
{
    return data != nullptr ? std::string (static_cast<const char*> (data), (size_t) size) : std::string();
}

// Counts the reads that reach the archive.
class CountingStream : public juce::MemoryInputStream
{
public:
    // Its read override is the only method that counts, so reads only measures the bytes pulled
    // through read.
    explicit CountingStream (const Bytes& b) : juce::MemoryInputStream (b.data(), b.size(), true) {}

    int read (void* dest, int n) override
    {
        ++reads;
        return juce::MemoryInputStream::read (dest, n);
    }

    int reads = 0;
};

// Built once at static initialisation. With nine bytes in the first entry, its expected size in
// the lookups below is 9.
const Bytes goodArchive = makeArchive ({ { "fader_handle_vertical.png", "PNGDATA-1" },
                                         { "fonts/overpass-regular.ttf", "TTF" },
                                         { "last.bin", "tail!" } });

// Every way to look an entry up: a file on disk, any stream, a memory block.
struct Opened
{
    const char* mode;
    std::unique_ptr<QVAssetManager> manager;
};

std::vector<Opened> openAllWays (const Bytes& bytes, const juce::TemporaryFile& temp)
{
    std::vector<Opened> all;
    // Every manager here reads the same bytes, so a difference between modes shows up as a failure
    // tagged with its mode name.
    all.push_back ({ "file", std::make_unique<QVAssetManager> (writeTemp (temp, bytes)) });
    all.push_back ({ "stream", std::make_unique<QVAssetManager> (
                                   std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true)) });
    all.push_back ({ "memory", std::make_unique<QVAssetManager> (bytes.data(), bytes.size()) });
    return all;
}
} // namespace

TEST (AssetManager, ServesEveryEntryOfAGoodArchive)
{
    juce::TemporaryFile temp (".qva");

    for (auto& [mode, m] : openAllWays (goodArchive, temp))
    {
        int size = -1;
        EXPECT_EQ (load (*m, "fader_handle_vertical.png", size), "PNGDATA-1") << mode;
        EXPECT_EQ (size, 9) << mode;
        EXPECT_EQ (load (*m, "fonts/overpass-regular.ttf", size), "TTF") << mode;
        // The last entry ends exactly at the end of the file.
        EXPECT_EQ (load (*m, "last.bin", size), "tail!") << mode;
        EXPECT_EQ (m->getNumEntries(), 3) << mode;

        // Exact, case-sensitive names only.
        for (const char* absent : { "LAST.BIN", "last.bin ", "fonts", "", "missing.png" })
        {
            size = -1;
            EXPECT_EQ (m->loadAsset (absent, size), nullptr) << mode << " " << absent;
            // A miss overwrites the caller's -1 with 0, never leaving the caller's old value.
            EXPECT_EQ (size, 0) << mode << " " << absent;
            EXPECT_FALSE (m->isCached (absent)) << mode << " " << absent;
        }

        size = -1;
        EXPECT_EQ (m->loadAsset (nullptr, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

TEST (AssetManager, FirstOfTwoEqualNamesWins)
{
    Bytes b = makeArchive ({ { "a.png", "first" }, { "b.png", "second" } });
    // Renames the second entry to the first's name. The directory then holds a duplicate, and the
    // earlier slot must win.
    setNameBytes (b, 1, "a.png");
    juce::TemporaryFile temp (".qva");

    for (auto& [mode, m] : openAllWays (b, temp))
    {
        int size = 0;
        EXPECT_EQ (load (*m, "a.png", size), "first") << mode;
    }
}

TEST (AssetManager, LongestNameIs63Characters)
{
    // 63 characters plus the terminating NUL exactly fill a 64-byte name slot.
    const std::string name63 (63, 'n');
    const Bytes b = makeArchive ({ { name63, "x" } });
    QVAssetManager m (b.data(), b.size());
    int size = 0;
    EXPECT_EQ (load (m, name63.c_str(), size), "x");
}

TEST (AssetManager, HostileArchivesServeNothing)
{
    struct Case
    {
        const char* what;
        std::function<Bytes()> make;
        const char* lookup;
    };

    // Fills a name slot completely, so no NUL ends it; cases with a null lookup search for this
    // string.
    const std::string full64 (64, 'z');

    // Each case breaks one field: the magic, the count, directory length, a name terminator, an
    // offset or a size. Only the lookup named in the case is expected to fail.
    const Case cases[] = {
        { "missing file bytes", [] { return Bytes(); }, "a.png" },
        { "shorter than the probe", [] { return bytesOf ("ravq"); }, "a.png" },
        { "foreign magic", [] { Bytes b = goodArchive; b[0] = 'R'; return b; }, "last.bin" },
        { "no entries", [] { return makeArchive ({}); }, "" },
        // 32 + 72 x 59652324 wraps to 64 in 32-bit arithmetic.
        { "count whose directory size wraps in 32 bits",
          [] { Bytes b = goodArchive; setCount (b, 59652324u); return b; }, "last.bin" },
        { "largest count", [] { Bytes b = goodArchive; setCount (b, 0xffffffffu); return b; }, "last.bin" },
        { "count beyond the file", [] { Bytes b = goodArchive; setCount (b, 60000000u); return b; }, "last.bin" },
        { "truncated directory",
          [] { Bytes b = makeArchive ({ { "a.png", "" } }); b.resize (32 + 72 - 1); return b; }, "a.png" },
        { "name without NUL", [full64] { Bytes b = makeArchive ({ { "a.png", "data" } }); setNameBytes (b, 0, full64); return b; },
          nullptr },
        { "negative offset", [] { Bytes b = makeArchive ({ { "a.png", "data" } }); setOffset (b, 0, -4); return b; }, "a.png" },
        { "negative size", [] { Bytes b = makeArchive ({ { "a.png", "data" } }); setSize (b, 0, -1); return b; }, "a.png" },
        { "entry one byte past the end",
          [] { Bytes b = makeArchive ({ { "a.png", "data" } }); setSize (b, 0, 5); return b; }, "a.png" },
        { "offset past the end", [] { Bytes b = makeArchive ({ { "a.png", "data" } }); setOffset (b, 0, 1000); return b; }, "a.png" },
        { "offset plus size overflows 32 bits",
          [] { Bytes b = makeArchive ({ { "a.png", "data" } }); setOffset (b, 0, 0x7ffffff0); setSize (b, 0, 0x7ffffff0); return b; },
          "a.png" },
        { "empty entry", [] { return makeArchive ({ { "a.png", "" } }); }, "a.png" },
    };

    juce::TemporaryFile temp (".qva");

    for (const auto& c : cases)
    {
        const Bytes bytes = c.make();
        // A null lookup stands for the unterminated 64-byte name.
        const std::string name = c.lookup != nullptr ? c.lookup : full64;

        for (auto& [mode, m] : openAllWays (bytes, temp))
        {
            int size = -1;
            EXPECT_EQ (m->loadAsset (name.c_str(), size), nullptr) << c.what << " (" << mode << ")";
            EXPECT_EQ (size, 0) << c.what << " (" << mode << ")";
            EXPECT_FALSE (m->isCached (name.c_str())) << c.what << " (" << mode << ")";
            // The 63-byte prefix of an unterminated name matches nothing either.
            EXPECT_EQ (m->loadAsset (full64.substr (0, 63).c_str(), size), nullptr) << c.what;
        }
    }
}

TEST (AssetManager, BadEntryDoesNotSpoilTheOthers)
{
    Bytes b = makeArchive ({ { "bad.png", "bad" }, { "good.png", "good" } });
    // 0x7fffffff makes the first entry run far past the file, while the second entry's offset and
    // size stay valid.
    setSize (b, 0, 0x7fffffff);
    juce::TemporaryFile temp (".qva");

    for (auto& [mode, m] : openAllWays (b, temp))
    {
        int size = 0;
        EXPECT_EQ (m->loadAsset ("bad.png", size), nullptr) << mode;
        EXPECT_EQ (load (*m, "good.png", size), "good") << mode;
    }
}

TEST (AssetManager, MissingOrEmptyPathFindsNothing)
{
    // The process id keeps the name distinct between concurrent test runs; the file is never
    // created.
    const juce::File missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("none-" + juce::String ((int) getpid()) + "-", ".qva", false);

    // Covers a path that does not exist, an empty juce::File and a folder (the temp directory
    // itself).
    for (const juce::File& f : { missing, juce::File(), missing.getParentDirectory() })
    {
        QVAssetManager m (f);
        int size = -1;
        EXPECT_EQ (m.loadAsset ("a.png", size), nullptr);
        EXPECT_EQ (size, 0);
    }

    // A null stream must give a manager that misses every lookup.
    QVAssetManager nullStream (std::unique_ptr<juce::InputStream> {});
    int size = -1;
    EXPECT_EQ (nullStream.loadAsset ("a.png", size), nullptr);
}

TEST (AssetManager, PathThatIsNoRegularFileFindsNothingWithoutBlocking)
{
    struct ScopedFolder
    {
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("qva-kinds-" + juce::String ((int) getpid()) + "-", "", false);
        ~ScopedFolder() { dir.deleteRecursively(); }
    } folder;
    ASSERT_TRUE (folder.dir.createDirectory());

    const juce::File pipe = folder.dir.getChildFile ("pipe.qva");
    // A FIFO with no writer: a blocking read-only open on it waits until a writer appears.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const juce::File directory = folder.dir.getChildFile ("folder.qva");
    ASSERT_TRUE (directory.createDirectory());
    const juce::File archive = folder.dir.getChildFile ("real.qva");
    ASSERT_TRUE (archive.replaceWithData (goodArchive.data(), goodArchive.size()));
    const juce::File link = folder.dir.getChildFile ("link.qva");
    // The link resolves to a real archive, so it must work like the file itself and report 3
    // entries.
    ASSERT_TRUE (archive.createSymbolicLink (link, true));

    struct Case
    {
        const char* what;
        juce::File path;
        int entries;
    };
    const Case cases[] = {
        { "named pipe without a writer", pipe, 0 },
        { "folder", directory, 0 },
        { "character device", juce::File ("/dev/null"), 0 },
        { "symbolic link to an archive", link, 3 },
    };

    for (const auto& c : cases)
    {
        // Opened on a thread of its own, so that an open that blocks fails
        // the test instead of hanging it.
        auto opened = std::async (std::launch::async, [path = c.path] {
            QVAssetManager m (path);
            int size = -1;
            const std::string data = load (m, "last.bin", size);
            return std::make_pair (m.getNumEntries(), data);
        });

        // An open that works ends within moments; the deadline only tells
        // one that blocks, and must hold on a busy machine.
        if (opened.wait_for (std::chrono::milliseconds (kStateDeadlineMs)) != std::future_status::ready)
        {
            ADD_FAILURE() << c.what << ": opening the archive blocked";
            // A writer that comes and goes lets the blocked open and read end.
            const int writer = ::open (c.path.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close (writer);
            // Waiting here keeps the blocked task from outliving its case; the future's destructor
            // would block anyway.
            opened.wait();
            continue;
        }

        const auto [entries, data] = opened.get();
        EXPECT_EQ (entries, c.entries) << c.what;
        // Non-archives must report 0 entries and load nothing, while the link reads "tail!".
        EXPECT_EQ (data, c.entries > 0 ? "tail!" : "") << c.what;
    }
}

TEST (AssetManager, CacheServesTheSamePointerUntilUnloaded)
{
    auto stream = std::make_unique<CountingStream> (goodArchive);
    // A raw pointer kept before ownership moves into the manager, so the read count can be checked
    // afterwards.
    CountingStream* counter = stream.get();
    QVAssetManager m (std::move (stream));
    // Reads made while opening are subtracted, so only loads are measured.
    const int readsAfterOpen = counter->reads;

    int size = 0;
    const void* first = m.loadAsset ("last.bin", size);
    ASSERT_NE (first, nullptr);
    const int readsAfterFirstLoad = counter->reads;
    EXPECT_GT (readsAfterFirstLoad, readsAfterOpen);
    EXPECT_TRUE (m.isCached ("last.bin"));

    EXPECT_EQ (m.loadAsset ("last.bin", size), first);
    EXPECT_EQ (size, 5);
    // A second load of a cached entry returns the same pointer and size without touching the
    // stream.
    EXPECT_EQ (counter->reads, readsAfterFirstLoad);

    m.unloadAsset ("last.bin");
    EXPECT_FALSE (m.isCached ("last.bin"));
    const void* again = m.loadAsset ("last.bin", size);
    EXPECT_EQ (asString (again, size), "tail!");
    // After unloading, the entry must be read from the stream again.
    EXPECT_GT (counter->reads, readsAfterFirstLoad);

    // Unloading a name never loaded, a null name and the same name twice must all be harmless.
    m.unloadAsset ("never-loaded.png");
    m.unloadAsset (nullptr);
    m.unloadAsset ("last.bin");
    m.unloadAsset ("last.bin");
}

TEST (AssetManager, InMemoryModeServesInPlaceAndIgnoresUnload)
{
    QVAssetManager m (goodArchive.data(), goodArchive.size());
    EXPECT_FALSE (m.isStreamed());
    int size = 0;
    const void* first = m.loadAsset ("last.bin", size);
    // In memory the data is served from the caller's block, so unloading has no cached copy to
    // drop and the pointer stays the same.
    m.unloadAsset ("last.bin");
    EXPECT_EQ (m.loadAsset ("last.bin", size), first);
    EXPECT_EQ (asString (first, size), "tail!");
}

TEST (AssetManager, FileShrunkAfterOpeningGivesNoEntry)
{
    juce::TemporaryFile temp (".qva");
    const juce::File f = writeTemp (temp, goodArchive);
    QVAssetManager m (f);

    // Cut the file below the last entry's data while the archive is open.
    {
        juce::FileOutputStream out (f);
        ASSERT_TRUE (out.openedOk());
        // The last entry's five bytes end the file, so cutting three bytes leaves only two of
        // them.
        out.setPosition ((juce::int64) goodArchive.size() - 3);
        out.truncate();
    }

    int size = -1;
    // The shortened entry must fail when loaded, not return a short buffer. This shows entry
    // bounds are checked against the file as it is at load time.
    EXPECT_EQ (m.loadAsset ("last.bin", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_FALSE (m.isCached ("last.bin"));
    // Entries wholly before the cut are still served.
    EXPECT_EQ (load (m, "fonts/overpass-regular.ttf", size), "TTF");
}

TEST (AssetManager, NamesThatAreNotUtf8AreKeptApart)
{
    // Two names JUCE would decode alike must not share a cache slot.
    Bytes b = makeArchive ({ { "a", "one" }, { "b", "two" } });
    // 0xff and 0xfe are not valid UTF-8 on their own, so only a raw byte comparison can tell these
    // two names apart.
    setNameBytes (b, 0, "x\xff");
    setNameBytes (b, 1, "x\xfe");
    QVAssetManager m (std::make_unique<juce::MemoryInputStream> (b.data(), b.size(), true));
    int size = 0;
    EXPECT_EQ (load (m, "x\xff", size), "one");
    EXPECT_EQ (load (m, "x\xfe", size), "two");
}

#ifdef TAMRO_QVAPACK_PATH
TEST (AssetManager, PackerArchivesReadBackByRelativePath)
{
    struct ScopedFolder
    {
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("qvapack-test-" + juce::String ((int) getpid()) + "-", "", false);
        ~ScopedFolder() { dir.deleteRecursively(); }
    } folder;
    const juce::File root = folder.dir.getChildFile ("assets");
    ASSERT_TRUE (root.createDirectory());
    root.getChildFile ("fonts").createDirectory();
    root.getChildFile ("fonts/overpass-regular.ttf").replaceWithText ("font bytes");
    root.getChildFile ("knob.png").replaceWithText ("png bytes");
    // Dot-files are expected to be left out, which makes the count below 2, not 3.
    root.getChildFile (".hidden").replaceWithText ("left out");

    const juce::File archive = folder.dir.getChildFile ("Assets.qva");
    juce::ChildProcess packer;
    ASSERT_TRUE (packer.start (juce::StringArray { TAMRO_QVAPACK_PATH, root.getFullPathName(), archive.getFullPathName() }));
    // Drains the child's output before waiting for it to exit.
    packer.readAllProcessOutput();
    ASSERT_TRUE (packer.waitForProcessToFinish (kStateDeadlineMs));
    ASSERT_EQ (packer.getExitCode(), 0u);

    {
        QVAssetManager m (archive);
        int size = 0;
        EXPECT_EQ (m.getNumEntries(), 2);
        EXPECT_EQ (load (m, "fonts/overpass-regular.ttf", size), "font bytes");
        EXPECT_EQ (load (m, "knob.png", size), "png bytes");
        EXPECT_EQ (m.loadAsset (".hidden", size), nullptr);
    }

    // A name longer than 63 bytes is refused, and no archive is written.
    root.getChildFile (juce::String (std::string (64, 'n'))).replaceWithText ("x");
    const juce::File refused = folder.dir.getChildFile ("refused.qva");
    juce::ChildProcess again;
    ASSERT_TRUE (again.start (juce::StringArray { TAMRO_QVAPACK_PATH, root.getFullPathName(), refused.getFullPathName() }));
    again.readAllProcessOutput();
    // The exit code is only known once the process has ended, not when its
    // output closes.
    ASSERT_TRUE (again.waitForProcessToFinish (kStateDeadlineMs));
    EXPECT_NE (again.getExitCode(), 0u);
    EXPECT_FALSE (refused.exists());
}
#endif
