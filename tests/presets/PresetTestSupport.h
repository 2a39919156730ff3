#pragma once
#include <juce_core/juce_core.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "qv_presetmanager/PresetManagerModel.h"
#include "qv_presetmanager/PresetFileFormat.h"

// A temporary folder standing in for the per-user and machine-wide roots, so
// that no test touches the real product folders. Named by process, as CTest
// runs the tests in parallel processes.
class TempRoots
{
public:
    TempRoots()
        : base(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("tamro_presets_test_" + juce::String((int) getpid()), "", false))
    {
        base.createDirectory();
        userData().createDirectory();
        commonData().createDirectory();
    }
    ~TempRoots() { base.deleteRecursively(); }

    juce::File userData() const { return base.getChildFile("user"); }
    juce::File commonData() const { return base.getChildFile("common"); }
    juce::File product() const { return commonData().getChildFile("Quorvanda/Tamro"); }
    juce::File factory() const { return product().getChildFile("Factory Presets"); }
    juce::File userPresets() const { return userData().getChildFile("Quorvanda/Tamro/User Presets"); }
    QVFilemanager::Roots roots() const { return { userData(), commonData(), base.getChildFile("bin/Tamro.so") }; }
    const juce::File& root() const { return base; }

    // Every file and folder below the temporary root, with its content.
    std::vector<std::string> snapshot() const
    {
        std::vector<std::string> out;
        for (const auto& entry : juce::RangedDirectoryIterator(base, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto& f = entry.getFile();
            std::string line = f.getRelativePathFrom(base).toStdString();
            if (f.existsAsFile())
            {
                juce::MemoryBlock data;
                f.loadFileAsData(data);
                line += " = " + data.toBase64Encoding().toStdString();
            }
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    juce::File base;
};

// A state chunk made from a seed: bytes seed + 7 i, except that the high
// byte of every 32-bit value has bit 6 clear, so that each value is a finite
// float (a chunk holding NaN or infinity is refused as corrupt).
inline juce::MemoryBlock makeChunk(unsigned char seed, size_t size = 220)
{
    juce::MemoryBlock block(size);
    for (size_t i = 0; i < size; ++i)
    {
        auto byte = static_cast<unsigned char>(seed + i * 7);
        if (i % 4 == 3)
            byte &= 0xbf;
        static_cast<unsigned char*>(block.getData())[i] = byte;
    }
    return block;
}

// A state chunk of the given size whose value at index holds the float v
// (NaN, infinity) and whose other values are those of makeChunk(seed).
inline juce::MemoryBlock makeChunkWith(unsigned char seed, size_t index, float v, size_t size = 220)
{
    auto block = makeChunk(seed, size);
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PresetFileFormat::writeUInt32LE(static_cast<unsigned char*>(block.getData()) + 4 * index, bits);
    return block;
}

inline juce::MemoryBlock makePresetFile(const juce::MemoryBlock& payload)
{
    juce::MemoryBlock file(PresetFileFormat::headerSize);
    PresetFileFormat::writeHeader(static_cast<unsigned char*>(file.getData()),
                                  PresetFileFormat::formatVersion, payload.getSize());
    file.append(payload.getData(), payload.getSize());
    return file;
}

inline void writeFile(const juce::File& file, const juce::MemoryBlock& data)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithData(data.getData(), data.getSize())) << file.getFullPathName();
}

inline void writePreset(const juce::File& file, unsigned char seed = 1)
{
    writeFile(file, makePresetFile(makeChunk(seed)));
}

inline juce::MemoryBlock readFile(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data;
}
