// Turns the factory preset sources into preset files.
//
//   tamro_presetgen <source folder> <output folder>
//
// The source folder holds one folder per category ("01_LEAD", ...), each
// with one text file per preset ("01_ASIAN LEAD.txt"). A source file lists
// the parameters that differ from their defaults, one per line:
//
//   # comment
//   Osc 1 Shape = 0.35
//
// names exactly as in the parameter table, normalised values 0..1. Each
// source becomes <output>/<category>/<name>.tamropreset: the 16-byte preset
// header and the 55 values as little-endian floats in parameter order.
// Preset files in the output that have no source any more are removed.
#include "engine/ParameterTables.h"
#include "qv_presetmanager/PresetFileFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr const char* presetSuffix = ".tamropreset";
constexpr const char* sourceSuffix = ".txt";

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

int parameterIndex(const std::string& name)
{
    for (int i = 0; i < kNumParameters; ++i)
        if (name == ParameterNames[i])
            return i;
    return -1;
}

// Reads one source into values (which start as the defaults); prints what
// is wrong and returns false on any fault.
bool readSource(const fs::path& source, float* values)
{
    std::ifstream in(source);
    if (!in)
    {
        std::cerr << source.string() << ": cannot be read\n";
        return false;
    }

    std::vector<bool> seen(kNumParameters, false);
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber)
    {
        const auto where = source.string() + ":" + std::to_string(lineNumber) + ": ";
        line = trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;

        const auto eq = line.rfind('=');
        if (eq == std::string::npos)
        {
            std::cerr << where << "expected \"name = value\"\n";
            return false;
        }
        const auto name = trim(line.substr(0, eq));
        const auto text = trim(line.substr(eq + 1));
        const int index = parameterIndex(name);
        if (index < 0)
        {
            std::cerr << where << "unknown parameter \"" << name << "\"\n";
            return false;
        }
        if (seen[static_cast<size_t>(index)])
        {
            std::cerr << where << "\"" << name << "\" is set twice\n";
            return false;
        }
        seen[static_cast<size_t>(index)] = true;

        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value) || value < 0.0f || value > 1.0f)
        {
            std::cerr << where << "value \"" << text << "\" is not a number from 0 to 1\n";
            return false;
        }
        values[index] = value;
    }
    return true;
}

bool writePreset(const fs::path& target, const float* values)
{
    constexpr size_t payloadSize = 4 * kNumParameters;
    unsigned char bytes[PresetFileFormat::headerSize + payloadSize];
    PresetFileFormat::writeHeader(bytes, PresetFileFormat::formatVersion, payloadSize);
    for (int i = 0; i < kNumParameters; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[i], sizeof(bits));
        PresetFileFormat::writeUInt32LE(bytes + PresetFileFormat::headerSize + 4 * i, bits);
    }

    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    out.close();
    if (!out)
    {
        std::cerr << target.string() << ": cannot be written\n";
        return false;
    }
    return true;
}

std::vector<fs::path> sortedEntries(const fs::path& folder, bool folders, const std::string& suffix)
{
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (folders ? entry.is_directory() : (entry.is_regular_file() && entry.path().extension() == suffix))
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Removes preset files of earlier runs whose source is gone, and category
// folders left empty by that. Nothing but preset files is ever removed.
void removeStaleOutput(const fs::path& sourceRoot, const fs::path& outputRoot)
{
    for (const auto& category : sortedEntries(outputRoot, true, {}))
    {
        for (const auto& preset : sortedEntries(category, false, presetSuffix))
        {
            const auto source = sourceRoot / category.filename() / preset.filename().replace_extension(sourceSuffix);
            if (!fs::exists(source))
                fs::remove(preset);
        }
        if (fs::is_empty(category))
            fs::remove(category);
    }
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: tamro_presetgen <source folder> <output folder>\n";
        return 2;
    }
    const fs::path sourceRoot = argv[1];
    const fs::path outputRoot = argv[2];

    try
    {
        if (!fs::is_directory(sourceRoot))
        {
            std::cerr << sourceRoot.string() << ": no such folder\n";
            return 1;
        }
        fs::create_directories(outputRoot);
        removeStaleOutput(sourceRoot, outputRoot);

        int written = 0;
        for (const auto& category : sortedEntries(sourceRoot, true, {}))
        {
            const auto outFolder = outputRoot / category.filename();
            fs::create_directories(outFolder);
            for (const auto& source : sortedEntries(category, false, sourceSuffix))
            {
                float values[kNumParameters];
                std::copy(ParameterDefaultValues, ParameterDefaultValues + kNumParameters, values);
                if (!readSource(source, values))
                    return 1;
                auto target = outFolder / source.filename();
                target.replace_extension(presetSuffix);
                if (!writePreset(target, values))
                    return 1;
                ++written;
            }
        }
        std::cout << "tamro_presetgen: " << written << " presets in " << outputRoot.string() << "\n";
    }
    catch (const fs::filesystem_error& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
