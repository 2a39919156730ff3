#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads named entries (PNG images, TrueType fonts) from a .qva asset archive.
//
// Archive layout, integers little-endian, N entries:
//   0        4      magic "ravq"
//   4        4      N, unsigned
//   8        24     reserved
//   32       64*N   names, NUL-terminated, at most 63 characters
//   32+64N   4*N    data offsets from the start of the file, signed
//   32+68N   4*N    data sizes in bytes, signed
//   32+72N   ...    entry data
//
// The archive is untrusted input: a directory that does not fit in the file
// makes the whole archive empty, and an entry whose name has no NUL or whose
// data does not lie inside the file is treated as absent. Lookups of absent
// entries give null with size 0 and cache nothing.
//
// Depends on juce_core only.
class QVAssetManager
{
public:
    struct Buffer
    {
        void* data = nullptr;
        int size = 0;
    };

    static constexpr juce::uint32 magicWord = 0x71766172; // "ravq" read little-endian
    static constexpr int headerSize = 32;
    static constexpr int nameSize = 64;
    static constexpr int bytesPerEntry = nameSize + 4 + 4;

    // Streamed mode on an archive file; keeps the file open. A missing or
    // unreadable file, and anything that is not a regular file (a named pipe,
    // a device, a folder), leaves a manager that finds nothing; opening never
    // blocks.
    explicit QVAssetManager (const juce::File& archive);
    // Streamed mode on any seekable stream (takes ownership).
    explicit QVAssetManager (std::unique_ptr<juce::InputStream> archiveStream);
    // In-memory mode: copies the whole archive; entries are served in place.
    QVAssetManager (const void* archiveData, size_t archiveSize);
    ~QVAssetManager();

    // The entry's bytes, valid until unloadAsset (name) or destruction, and
    // their length through size; null and 0 when there is no such entry.
    const void* loadAsset (const char* name, int& size);
    // Frees a cached entry for every holder; harmless for unknown names.
    void unloadAsset (const char* name);

    // What users of the manager make from its entries (decoded images,
    // typefaces), kept for the manager's lifetime so that an entry several
    // widgets use is made once. The manager only owns it.
    struct DecodedForms
    {
        virtual ~DecodedForms() = default;
    };
    DecodedForms* getDecodedForms() const noexcept { return decodedForms.get(); }
    void setDecodedForms (std::unique_ptr<DecodedForms> forms) { decodedForms = std::move (forms); }

    // Number of entries in a directory that passed the checks; 0 otherwise.
    int getNumEntries() const noexcept;
    bool isStreamed() const noexcept { return streamed; }
    bool isCached (const char* name) const;

private:
    struct Location
    {
        juce::int64 offset = 0;
        int size = 0;
    };

    void openStream();
    bool checkDirectorySize (juce::uint32 count, juce::int64 availableBytes);
    static juce::String cacheKey (const char* name);
    bool findEntry (const char* name, Location& where) const;
    bool entryLocation (juce::uint32 index, Location& where) const;
    const char* entryName (juce::uint32 index) const;

    bool streamed = true;
    juce::HashMap<juce::String, Buffer> cache { 101 };
    std::unique_ptr<juce::InputStream> stream;
    void* header = nullptr;
    juce::int64 archiveLength = 0;
    juce::uint32 entryCount = 0;
    std::unique_ptr<DecodedForms> decodedForms;

    JUCE_DECLARE_NON_COPYABLE (QVAssetManager)
};
