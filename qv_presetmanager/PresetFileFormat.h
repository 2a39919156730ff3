#pragma once
#include <cstddef>
#include <cstdint>

// The layout of a preset file, shared by the preset model and the tools that
// write factory presets. All integers are little-endian:
//   0   8  magic: the maker's code 'Quor' and the plug-in's code 'Vrob', each a
//          little-endian 32-bit value, so the bytes read "rouQborV"
//   8   4  format version 0x01000000
//   12  4  total file size (payload + 16)
//   16  n  payload: the processor's state chunk
namespace PresetFileFormat
{
constexpr std::uint32_t makerCode = 0x51756f72;   // 'Quor'
constexpr std::uint32_t pluginCode = 0x56726f62;  // 'Vrob'
constexpr std::uint32_t formatVersion = 0x01000000;
constexpr std::size_t headerSize = 16;

inline void writeUInt32LE(unsigned char* dst, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        dst[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

inline std::uint32_t readUInt32LE(const unsigned char* src)
{
    return static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8)
         | (static_cast<std::uint32_t>(src[2]) << 16) | (static_cast<std::uint32_t>(src[3]) << 24);
}

// Whether every whole 32-bit value of a payload, read as a little-endian
// float, is a finite number. The state chunk is made of such floats and the
// plug-in never writes NaN or infinity, so a payload holding one is corrupt.
// Trailing bytes short of a whole value are not looked at.
inline bool holdsOnlyFiniteFloats(const unsigned char* payload, std::size_t size)
{
    constexpr std::uint32_t exponentBits = 0x7f800000;
    for (std::size_t i = 0; i + 4 <= size; i += 4)
        if ((readUInt32LE(payload + i) & exponentBits) == exponentBits)
            return false;
    return true;
}

// Fills the 16 header bytes for a payload of payloadSize bytes.
inline void writeHeader(unsigned char* dst, std::uint32_t version, std::size_t payloadSize)
{
    writeUInt32LE(dst, makerCode);
    writeUInt32LE(dst + 4, pluginCode);
    writeUInt32LE(dst + 8, version);
    writeUInt32LE(dst + 12, static_cast<std::uint32_t>(payloadSize + headerSize));
}
}
