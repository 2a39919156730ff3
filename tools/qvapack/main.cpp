// qvapack: packs a folder of files into a .qva asset archive.
//
//   qvapack <input-folder> <output.qva>
//
// Every regular file below the folder becomes one entry, named by its path
// relative to the folder with "/" separators (e.g. "fonts/overpass-regular.ttf").
// Files and folders whose names start with "." are left out. Entries are
// sorted by name, so the same folder always gives the same archive.

#include "QvaWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{
bool isHidden (const fs::path& relative)
{
    for (const auto& part : relative)
        if (! part.empty() && part.string()[0] == '.')
            return true;

    return false;
}

bool readFile (const fs::path& file, std::vector<std::uint8_t>& data)
{
    std::ifstream in (file, std::ios::binary);

    if (! in)
        return false;

    data.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return ! in.bad();
}

int fail (const std::string& message)
{
    std::cerr << "qvapack: " << message << "\n";
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: qvapack <input-folder> <output.qva>\n";
        return 2;
    }

    const fs::path inputFolder (argv[1]);
    const fs::path output (argv[2]);
    std::error_code ec;

    if (! fs::is_directory (inputFolder, ec))
        return fail ("not a folder: " + inputFolder.string());

    std::vector<std::pair<std::string, fs::path>> files;

    for (fs::recursive_directory_iterator it (inputFolder, ec), end; ! ec && it != end; it.increment (ec))
    {
        const fs::path relative = it->path().lexically_relative (inputFolder);

        std::error_code typeError;

        if (isHidden (relative) || ! it->is_regular_file (typeError))
            continue;

        files.emplace_back (relative.generic_string(), it->path());
    }

    if (ec)
        return fail ("cannot list " + inputFolder.string() + ": " + ec.message());

    std::sort (files.begin(), files.end());

    QvaWriter writer;

    for (const auto& [name, path] : files)
    {
        std::vector<std::uint8_t> data;
        std::string error;

        if (! readFile (path, data))
            return fail ("cannot read " + path.string());

        if (! writer.add (name, std::move (data), error))
            return fail (error);
    }

    const std::vector<std::uint8_t> archive = writer.build();

    // Write beside the target and rename, so a failed run never leaves a
    // half-written archive under the real name.
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (archive.data()), (std::streamsize) archive.size());
        out.close();

        if (! out)
        {
            fs::remove (temporary, ec);
            return fail ("cannot write " + temporary.string());
        }
    }

    fs::rename (temporary, output, ec);

    if (ec)
    {
        fs::remove (temporary, ec);
        return fail ("cannot rename to " + output.string());
    }

    std::cout << "qvapack: " << writer.size() << " entries, " << archive.size() << " bytes -> " << output.string() << "\n";
    return 0;
}
