/*
 * Fixtures that build well-formed archives through QvaWriter and then patch fields in place to
 * make malformed ones. The patch helpers assume a 32-byte header with the little-endian entry
 * count at byte 4, followed by three arrays: 64-byte name slots at 32, 32-bit offsets at 32 +
 * 64·count and 32-bit sizes at 32 + 68·count. This puts the directory's end at 32 + 72·count.
 */
#pragma once

// Builds good archives with the project's writer and hostile ones by
// patching its bytes.

#include "tools/qvapack/QvaWriter.h"

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

namespace archive_fixtures
{
using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf (const std::string& s) { return Bytes (s.begin(), s.end()); }

// Entries keep the order given, and a writer refusal becomes an exception so the fixture cannot
// silently yield a partial archive.
inline Bytes makeArchive (const std::vector<std::pair<std::string, std::string>>& entries)
{
    QvaWriter writer;
    std::string error;

    for (const auto& [name, data] : entries)
        if (! writer.add (name, bytesOf (data), error))
            throw std::runtime_error (error);

    return writer.build();
}

inline std::uint32_t entryCount (const Bytes& b) { return juce::ByteOrder::littleEndianInt (b.data() + 4); }

// Grows the buffer with zeros when the write reaches past its end, so patches beyond a truncated
// file still land.
inline void putLE32 (Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4)
        b.resize (at + 4, 0);
    for (int i = 0; i < 4; ++i)
        b[at + (std::size_t) i] = (std::uint8_t) (v >> (8 * i));
}

inline void setCount (Bytes& b, std::uint32_t n) { putLE32 (b, 4, n); }
// The position depends on the count currently stored. Calling setCount before setOffset or setSize
// moves where they write.
inline void setOffset (Bytes& b, std::size_t i, std::int32_t v) { putLE32 (b, 32 + 64 * entryCount (b) + 4 * i, (std::uint32_t) v); }
inline void setSize (Bytes& b, std::size_t i, std::int32_t v) { putLE32 (b, 32 + 68 * entryCount (b) + 4 * i, (std::uint32_t) v); }

// Zeroes the whole 64-byte slot before copying, so a shorter name is NUL-terminated and no byte of
// the old name survives. A 64-byte name fills the slot with no terminator.
inline void setNameBytes (Bytes& b, std::size_t i, const std::string& raw64)
{
    std::fill (b.begin() + (long) (32 + 64 * i), b.begin() + (long) (32 + 64 * i + 64), 0);
    std::copy (raw64.begin(), raw64.end(), b.begin() + (long) (32 + 64 * i));
}
} // namespace archive_fixtures
