/*
 * Serves named entries from an archive either held in memory or read through a stream. Each
 * constructor first validates the magic word and checks that the directory fits in the data, and
 * only then keeps the directory, or the whole archive when held in memory. findEntry scans the
 * names linearly and checks each offset and size against the archive length. In streamed mode
 * loadAsset reads an entry once into a malloc'd buffer cached under a collision-free key;
 * unloadAsset and the destructor free these buffers.
 */
#include "toolkit/QVAssetManager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The archive opened as a regular file only. The open never blocks
// (O_NONBLOCK: a named pipe's open would wait for a writer, and its reads
// for data that never comes), and the type is checked on the opened file, so
// a path swapped between a check and the open cannot slip through. A pipe, a
// device or a folder at the archive's path is no archive.
class RegularFileInputStream : public juce::InputStream
{
public:
    static std::unique_ptr<juce::InputStream> open (const juce::File& file)
    {
        // The descriptor is not inherited across exec. Because the type check is done on this
        // descriptor, the file that gets checked is the same file that gets read.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return nullptr;

        struct stat info {};

        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            return nullptr;
        }

        // The length comes from fstat at open time and is fixed for the stream's life.
        return std::unique_ptr<juce::InputStream> (new RegularFileInputStream (fd, (juce::int64) info.st_size));
    }

    ~RegularFileInputStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    // Positions past the end are accepted; reads there return 0 bytes because pread finds no data.
    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0)
            return false;

        position = newPosition;
        return true;
    }

    int read (void* dest, int numBytes) override
    {
        auto* out = static_cast<char*> (dest);
        int total = 0;

        while (total < numBytes)
        {
            // pread reads at an explicit offset and leaves the descriptor's own offset untouched,
            // so the stream's position field is the only cursor.
            const auto got = ::pread (fd, out + total, (size_t) (numBytes - total), (off_t) (position + total));

            // A read cut short by a signal is retried. Any other error or end of file stops the
            // loop and returns the bytes read so far.
            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                break;

            total += (int) got;
        }

        position += total;
        return total;
    }

private:
    RegularFileInputStream (int descriptor, juce::int64 size) : fd (descriptor), length (size) {}

    const int fd;
    const juce::int64 length;
    juce::int64 position = 0;
};

juce::uint32 readUInt32 (const void* p) noexcept
{
    return juce::ByteOrder::littleEndianInt (p);
}

juce::int32 readInt32 (const void* p) noexcept
{
    return (juce::int32) juce::ByteOrder::littleEndianInt (p);
}

// Reads exactly numBytes or reports failure; InputStream::read takes an int.
bool readFully (juce::InputStream& in, void* dest, juce::int64 numBytes)
{
    auto* out = static_cast<char*> (dest);

    while (numBytes > 0)
    {
        // Chunks are at most 2^30 bytes to fit read's int argument. A chunk that comes back short
        // fails the whole read.
        const int chunk = (int) juce::jmin<juce::int64> (numBytes, 1 << 30);
        const int got = in.read (out, chunk);

        if (got != chunk)
            return false;

        out += chunk;
        numBytes -= chunk;
    }

    return true;
}
} // namespace

QVAssetManager::QVAssetManager (const juce::File& archive)
{
    streamed = true;

    // An empty path leaves no stream, so the manager reports no entries.
    if (archive.getFullPathName().isEmpty())
        return;

    stream = RegularFileInputStream::open (archive);

    if (stream != nullptr)
        openStream();
}

QVAssetManager::QVAssetManager (std::unique_ptr<juce::InputStream> archiveStream)
    : stream (std::move (archiveStream))
{
    streamed = true;

    if (stream != nullptr)
        openStream();
}

QVAssetManager::QVAssetManager (const void* archiveData, size_t archiveSize)
{
    streamed = false;

    // Eight bytes are needed for the magic word and the count. Larger sizes than int64 can hold
    // are refused because the length is kept as int64.
    if (archiveData == nullptr || archiveSize < 8 || archiveSize > (size_t) std::numeric_limits<juce::int64>::max())
        return;

    const auto* bytes = static_cast<const char*> (archiveData);

    if (readUInt32 (bytes) != magicWord)
        return;

    if (! checkDirectorySize (readUInt32 (bytes + 4), (juce::int64) archiveSize))
        return;

    // The copy is made only after the checks pass. In this mode the whole archive stays in header,
    // and offsets point directly into it.
    header = std::malloc (archiveSize);

    if (header == nullptr)
        return;

    std::memcpy (header, archiveData, archiveSize);
    archiveLength = (juce::int64) archiveSize;
}

QVAssetManager::~QVAssetManager()
{
    // Only streamed mode fills the cache with malloc'd buffers; in-memory entries point into
    // header, which is freed once below.
    if (streamed)
        for (juce::HashMap<juce::String, Buffer>::Iterator i (cache); i.next();)
            std::free (i.getValue().data);

    cache.clear();
    std::free (header);
    header = nullptr;
    stream.reset();
}

bool QVAssetManager::checkDirectorySize (juce::uint32 count, juce::int64 availableBytes)
{
    // 64-bit arithmetic: 32 + 72 * 0xffffffff cannot overflow here.
    const juce::uint64 directoryBytes = (juce::uint64) headerSize + (juce::uint64) bytesPerEntry * count;

    // For example, a count of 3 needs 32 + 216 = 248 bytes. entryCount is set only when the check
    // passes.
    if (availableBytes < 0 || directoryBytes > (juce::uint64) availableBytes)
        return false;

    entryCount = count;
    return true;
}

void QVAssetManager::openStream()
{
    const juce::int64 length = stream->getTotalLength();
    char probe[8] = {};

    // The first 8 bytes are probed so that a bad magic word or an oversized count is rejected
    // before any directory allocation.
    if (length < 8 || ! stream->setPosition (0) || stream->read (probe, 8) != 8)
        return;

    if (readUInt32 (probe) != magicWord)
        return;

    if (! checkDirectorySize (readUInt32 (probe + 4), length))
        return;

    // This cannot overflow: checkDirectorySize has already bounded it by the stream's length.
    const juce::int64 directoryBytes = headerSize + (juce::int64) bytesPerEntry * entryCount;
    void* directory = std::malloc ((size_t) directoryBytes);

    // The directory is read again from offset 0, header included, and must match the probe's magic
    // word and count. On any failure, entryCount is reset and header stays null, so the archive is
    // empty.
    if (directory == nullptr || ! stream->setPosition (0) || ! readFully (*stream, directory, directoryBytes)
        || readUInt32 (directory) != magicWord || readUInt32 ((char*) directory + 4) != entryCount)
    {
        std::free (directory);
        entryCount = 0;
        return;
    }

    header = directory;
    archiveLength = length;
}

const char* QVAssetManager::entryName (juce::uint32 index) const
{
    // Name i starts at 32 + 64 i. Requiring a NUL within its 64 bytes keeps the later strcmp
    // inside the name slot.
    const char* name = static_cast<const char*> (header) + headerSize + (size_t) nameSize * (size_t) index;
    return std::memchr (name, 0, (size_t) nameSize) != nullptr ? name : nullptr;
}

bool QVAssetManager::entryLocation (juce::uint32 index, Location& where) const
{
    const char* base = static_cast<const char*> (header) + headerSize;
    // The offset table follows the names, and the size table follows the offsets. With N = 2,
    // entry 1's offset is at 32 + 128 + 4 = 164 and its size at 32 + 136 + 4 = 172.
    const juce::int32 offset = readInt32 (base + (size_t) nameSize * entryCount + 4 * (size_t) index);
    const juce::int32 size = readInt32 (base + (size_t) (nameSize + 4) * entryCount + 4 * (size_t) index);

    // The sum is taken in 64 bits, so a large offset plus a large size cannot wrap. A size of 0
    // counts as absent.
    if (offset < 0 || size <= 0 || (juce::int64) offset + (juce::int64) size > archiveLength)
        return false;

    where.offset = offset;
    where.size = size;
    return true;
}

bool QVAssetManager::findEntry (const char* name, Location& where) const
{
    if (header == nullptr || name == nullptr)
        return false;

    // The first usable entry of that name wins.
    for (juce::uint32 i = 0; i < entryCount; ++i)
    {
        const char* candidate = entryName (i);

        if (candidate != nullptr && std::strcmp (candidate, name) == 0 && entryLocation (i, where))
            return true;
    }

    return false;
}

juce::String QVAssetManager::cacheKey (const char* name)
{
    // Names are byte strings. Valid UTF-8 maps to itself; anything else (and
    // names starting with \x01) becomes \x01 + hex, so no two names share a key.
    if (name[0] != '\x01' && juce::CharPointer_UTF8::isValidString (name, std::numeric_limits<int>::max()))
        return juce::String (juce::CharPointer_UTF8 (name));

    // As an example, valid UTF-8 such as "logo.png" maps to itself, while a name with an invalid
    // byte becomes \x01 followed by the hex of every byte, with no separators.
    return juce::String::charToString ((juce::juce_wchar) 1)
         + juce::String::toHexString (name, (int) std::strlen (name), 0);
}

const void* QVAssetManager::loadAsset (const char* name, int& size)
{
    size = 0;

    if (name == nullptr)
        return nullptr;

    // In-memory mode never caches: each call repeats the directory scan and returns a pointer into
    // the copied archive.
    if (! streamed)
    {
        Location where;

        if (! findEntry (name, where))
            return nullptr;

        size = where.size;
        return static_cast<const char*> (header) + where.offset;
    }

    const juce::String key = cacheKey (name);

    // A repeated load returns the same buffer, so every holder shares one allocation until it is
    // unloaded.
    if (cache.contains (key))
    {
        const Buffer cached = cache[key];
        size = cached.size;
        return cached.data;
    }

    Location where;

    if (stream == nullptr || ! findEntry (name, where) || ! stream->setPosition (where.offset))
        return nullptr;

    void* data = std::malloc ((size_t) where.size);

    if (data == nullptr)
        return nullptr;

    // A short read frees the buffer and caches nothing, so a later call tries the read again.
    if (! readFully (*stream, data, where.size))
    {
        std::free (data);
        return nullptr;
    }

    // The cache owns the buffer from here until unloadAsset or destruction.
    cache.set (key, Buffer { data, where.size });
    size = where.size;
    return data;
}

void QVAssetManager::unloadAsset (const char* name)
{
    if (! streamed || name == nullptr)
        return;

    const juce::String key = cacheKey (name);

    if (! cache.contains (key))
        return;

    // The freed buffer is the one every earlier loadAsset of this name returned, so all of those
    // pointers become invalid at once.
    std::free (cache[key].data);
    cache.remove (key);
}

int QVAssetManager::getNumEntries() const noexcept
{
    // The count is clamped to the int range, and a manager whose directory failed the checks
    // reports 0.
    return header != nullptr ? (int) juce::jmin<juce::uint32> (entryCount, (juce::uint32) std::numeric_limits<int>::max()) : 0;
}

bool QVAssetManager::isCached (const char* name) const
{
    // Always false in memory mode, where nothing is cached.
    return streamed && name != nullptr && cache.contains (cacheKey (name));
}
