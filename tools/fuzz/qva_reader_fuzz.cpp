// libFuzzer target: the asset archive reader on arbitrary bytes.
//
// Every input is opened twice, streamed (as a file would be) and in memory,
// and the same names are looked up in both: the two modes must agree, every
// byte handed out must be readable (AddressSanitizer checks the bounds), an
// absent entry must come back as null with size 0 and leave nothing cached,
// and a cached entry must come back as the same pointer.

#include "toolkit/QVAssetManager.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}

std::vector<std::string> candidateNames (const std::uint8_t* data, size_t size)
{
    std::vector<std::string> names { "fonts/overpass-regular.ttf", "knob_small_front.png", "", "a" };

    if (size < 8)
        return names;

    const std::uint32_t count = juce::ByteOrder::littleEndianInt (data + 4);

    // Names as they sit in the directory, with or without their NUL.
    for (std::uint64_t i = 0; i < count && i < 16; ++i)
    {
        const std::uint64_t at = 32 + 64 * i;

        if (at >= size)
            break;

        const size_t available = (size_t) std::min<std::uint64_t> (64, size - at);
        const char* field = reinterpret_cast<const char*> (data + at);
        names.emplace_back (field, strnlen (field, available));
    }

    return names;
}

std::uint32_t checksum (const void* p, int size)
{
    std::uint32_t sum = 0;
    const auto* bytes = static_cast<const std::uint8_t*> (p);

    for (int i = 0; i < size; ++i)
        sum = sum * 31u + bytes[i];

    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const std::vector<std::string> names = candidateNames (data, size);

    QVAssetManager streamed (std::make_unique<juce::MemoryInputStream> (data, size, true));
    QVAssetManager inMemory (data, size);
    check (streamed.getNumEntries() == inMemory.getNumEntries());

    for (const auto& name : names)
    {
        int streamedSize = -1, memorySize = -1;
        const void* s = streamed.loadAsset (name.c_str(), streamedSize);
        const void* m = inMemory.loadAsset (name.c_str(), memorySize);

        check ((s == nullptr) == (m == nullptr));
        check (streamedSize == memorySize);

        if (s == nullptr)
        {
            check (streamedSize == 0 && memorySize == 0);
            check (! streamed.isCached (name.c_str()));
            continue;
        }

        check (streamedSize > 0);
        check ((size_t) streamedSize <= size);
        check (std::memcmp (s, m, (size_t) streamedSize) == 0);
        const std::uint32_t sum = checksum (s, streamedSize);

        int again = 0;
        check (streamed.loadAsset (name.c_str(), again) == s && again == streamedSize);

        streamed.unloadAsset (name.c_str());
        check (! streamed.isCached (name.c_str()));
        const void* reloaded = streamed.loadAsset (name.c_str(), again);
        check (reloaded != nullptr && again == streamedSize && checksum (reloaded, again) == sum);

        inMemory.unloadAsset (name.c_str());
        check (inMemory.loadAsset (name.c_str(), again) == m);
    }

    return 0;
}
