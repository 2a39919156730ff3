#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Header-only so that tests can build archives with it too.
//
// Builds a .qva asset archive: a 32-byte header ("ravq", entry count,
// 24 reserved bytes), 64-byte NUL-padded names, signed 32-bit offsets and
// sizes (all little-endian), then the raw entry data.
class QvaWriter
{
public:
    static constexpr std::size_t maxNameLength = 63;

    // Adds an entry; false (with a reason) when the name is empty, too long
    // or already present, or the archive would outgrow 32-bit offsets.
    bool add (const std::string& name, std::vector<std::uint8_t> data, std::string& error);

    // The archive bytes, entries in the order they were added.
    std::vector<std::uint8_t> build() const;

    std::size_t size() const noexcept { return entries.size(); }

private:
    struct Entry
    {
        std::string name;
        std::vector<std::uint8_t> data;
    };

    std::uint64_t archiveSizeWith (std::size_t extraEntries, std::uint64_t extraBytes) const;

    std::vector<Entry> entries;
};


namespace qva_detail
{
inline void putLE32 (std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + (std::size_t) i] = (std::uint8_t) (v >> (8 * i));
}
} // namespace qva_detail

inline std::uint64_t QvaWriter::archiveSizeWith (std::size_t extraEntries, std::uint64_t extraBytes) const
{
    std::uint64_t total = 32 + 72 * (std::uint64_t) (entries.size() + extraEntries) + extraBytes;

    for (const auto& e : entries)
        total += e.data.size();

    return total;
}

inline bool QvaWriter::add (const std::string& name, std::vector<std::uint8_t> data, std::string& error)
{
    if (name.empty() || name.size() > maxNameLength || name.find ('\0') != std::string::npos)
    {
        error = "entry name must be 1 to " + std::to_string (maxNameLength) + " bytes without NUL: " + name;
        return false;
    }

    for (const auto& e : entries)
    {
        if (e.name == name)
        {
            error = "duplicate entry name: " + name;
            return false;
        }
    }

    if (archiveSizeWith (1, data.size()) > (std::uint64_t) std::numeric_limits<std::int32_t>::max())
    {
        error = "archive would exceed 2 GiB (32-bit offsets): " + name;
        return false;
    }

    entries.push_back ({ name, std::move (data) });
    return true;
}

inline std::vector<std::uint8_t> QvaWriter::build() const
{
    const std::size_t n = entries.size();
    std::vector<std::uint8_t> out ((std::size_t) archiveSizeWith (0, 0), 0);

    std::memcpy (out.data(), "ravq", 4);
    qva_detail::putLE32 (out, 4, (std::uint32_t) n);

    std::size_t dataPos = 32 + 72 * n;

    for (std::size_t i = 0; i < n; ++i)
    {
        const auto& e = entries[i];
        std::memcpy (out.data() + 32 + 64 * i, e.name.data(), e.name.size());
        qva_detail::putLE32 (out, 32 + 64 * n + 4 * i, (std::uint32_t) dataPos);
        qva_detail::putLE32 (out, 32 + 68 * n + 4 * i, (std::uint32_t) e.data.size());

        if (! e.data.empty())
            std::memcpy (out.data() + dataPos, e.data.data(), e.data.size());

        dataPos += e.data.size();
    }

    return out;
}
