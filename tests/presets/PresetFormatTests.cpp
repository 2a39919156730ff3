/*
 * Pins the preset byte format. checkHeaderRules, getPresetData and validateFile must accept or
 * refuse the same blocks and agree on where the payload begins, addPresetHeader must prepend a
 * 16-byte header in place, and getTitle must derive display titles from file names. fixture and
 * headerCases build the byte blocks and their expected outcomes, and each case is checked against
 * a model built with that case's headerless size.
 */
#include "PresetTestSupport.h"

#include <limits>

namespace
{
// A block of `size` bytes: with a header when magic is set (size field =
// sizeField, or the real size when sizeField is 0), else a bare pattern.
juce::MemoryBlock fixture(size_t size, bool magic, juce::uint32 sizeField = 0,
                          juce::uint32 plugin = PresetFileFormat::pluginCode, size_t magicBytes = 16)
{
    // Starts from a pattern block of the requested size. A header, when wanted, overwrites the
    // first bytes rather than being added, so size already counts the header.
    auto block = makeChunk(9, size);
    auto* b = static_cast<unsigned char*>(block.getData());
    if (magic)
    {
        unsigned char header[16];
        PresetFileFormat::writeHeader(header, PresetFileFormat::formatVersion, 0);
        PresetFileFormat::writeUInt32LE(header + 4, plugin);
        // The size field holds the whole block's length, header included: fixture(236, true)
        // stores 236. The cases with 235 or 237 show that any other value is refused.
        PresetFileFormat::writeUInt32LE(header + 12, sizeField != 0 ? sizeField : (juce::uint32) size);
        // Copies at most magicBytes header bytes, so a block shorter than 16 bytes, or a call with
        // magicBytes 4, gets only the start of a header.
        std::memcpy(b, header, std::min(size, magicBytes));
    }
    else if (size > 0)
        b[0] = 0x00;  // never the maker's code
    return block;
}

struct HeaderCase
{
    const char* name;
    juce::MemoryBlock bytes;
    // The model's constructor argument. The cases show that 220 admits a bare block of exactly 220
    // bytes, or a headered one with exactly 220 payload bytes. With -1, any bare block of at least
    // 4 bytes passes, as does any headered block with at least 1 payload byte.
    int headerlessSize;
    bool accepted;
    // Where the payload starts when the block is accepted: 16 after a header, 0 for a bare block.
    // It is not checked for refused cases.
    size_t payloadOffset;
};

std::vector<HeaderCase> headerCases()
{
    return {
        { "0 bytes", fixture(0, false), 220, false, 0 },
        { "3 bytes", fixture(3, false), 220, false, 0 },
        { "3 bytes, any size", fixture(3, false), -1, false, 0 },
        { "4 bytes headerless, any size", fixture(4, false), -1, true, 0 },
        { "4 bytes headerless", fixture(4, false), 220, false, 0 },
        { "header only, 16 bytes", fixture(16, true), -1, false, 0 },
        { "17 bytes headered, any size", fixture(17, true), -1, true, 16 },
        { "17 bytes headered", fixture(17, true), 220, false, 0 },
        { "220 bytes headerless", fixture(220, false), 220, true, 0 },
        { "221 bytes headerless", fixture(221, false), 220, false, 0 },
        { "220 bytes starting with the maker's code only", fixture(220, true, 0, 0, 4), 220, false, 0 },
        { "220 bytes with a full header", fixture(220, true), 220, false, 0 },
        { "220 bytes with a full header, any size", fixture(220, true), -1, true, 16 },
        { "valid 236 bytes", fixture(236, true), 220, true, 16 },
        { "size field one short", fixture(236, true, 235), 220, false, 0 },
        { "size field one long", fixture(236, true, 237), 220, false, 0 },
        { "wrong plug-in code", fixture(236, true, 0, 0x56726f63), 220, false, 0 },
        { "headered, payload 100 bytes", fixture(116, true), 220, false, 0 },
        { "headered, payload 221 bytes", fixture(237, true), 220, false, 0 },
        // Payloads are floats: a value that is not a finite number marks a
        // corrupt file; values merely outside 0..1 pass.
        { "headerless NaN", makeChunkWith(9, 54, std::numeric_limits<float>::quiet_NaN()), 220, false, 0 },
        { "headerless infinity, any size", makeChunkWith(9, 0, -std::numeric_limits<float>::infinity()), -1, false, 0 },
        { "headered NaN", makePresetFile(makeChunkWith(9, 0, std::numeric_limits<float>::quiet_NaN())), 220, false, 0 },
        { "headered infinity", makePresetFile(makeChunkWith(9, 30, std::numeric_limits<float>::infinity())), 220, false, 0 },
        { "headered, values outside 0..1", makePresetFile(makeChunkWith(9, 30, -7.5e30f)), 220, true, 16 },
        { "headerless, values outside 0..1", makeChunkWith(9, 54, 1.5f), 220, true, 0 },
    };
}
}

TEST(PresetFormat, HeaderRulesForBytesAndFiles)
{
    TempRoots tmp;
    for (const auto& c : headerCases())
    {
        SCOPED_TRACE(c.name);
        // A new model per case, because the headerless size is fixed at construction.
        PresetManagerModel model("tamropreset", "", c.headerlessSize, tmp.roots());

        PresetManagerModel::Payload payload;
        EXPECT_EQ(model.checkHeaderRules(c.bytes.getData(), c.bytes.getSize(), payload), c.accepted);

        const auto data = model.getPresetData(c.bytes.getData(), (int) c.bytes.getSize());
        // ASSERT rather than EXPECT, because the accepted branch dereferences data.
        ASSERT_EQ(data != nullptr, c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(payload.offset, c.payloadOffset);
            EXPECT_EQ(payload.size, c.bytes.getSize() - c.payloadOffset);
            EXPECT_EQ(*data, juce::MemoryBlock(static_cast<const char*>(c.bytes.getData()) + c.payloadOffset,
                                               c.bytes.getSize() - c.payloadOffset));
        }

        const auto file = tmp.root().getChildFile("fixture.tamropreset");
        file.deleteFile();
        // The empty case gets its file from create(), so validateFile also sees a zero-length
        // file.
        if (c.bytes.getSize() > 0)
            writeFile(file, c.bytes);
        else
            file.create();
        EXPECT_EQ(model.validateFile(file), c.accepted);
    }
}

TEST(PresetFormat, GetPresetDataRefusesNegativeSizesAndNull)
{
    TempRoots tmp;
    // Even with -1, which accepts any size, a negative size or a null pointer yields nullptr.
    PresetManagerModel model("tamropreset", "", -1, tmp.roots());
    const auto bytes = makeChunk(1, 220);
    EXPECT_EQ(model.getPresetData(bytes.getData(), -5), nullptr);
    EXPECT_EQ(model.getPresetData(nullptr, 220), nullptr);
}

TEST(PresetFormat, HeaderBytesAreLittleEndian)
{
    TempRoots tmp;
    PresetManagerModel model("tamropreset", "", 220, tmp.roots());
    auto state = makeChunk(2);
    // The header goes into the caller's block in place: 220 bytes become 236, and the original
    // chunk follows unchanged after the first 16.
    model.addPresetHeader(state);
    ASSERT_EQ(state.getSize(), 236u);
    const unsigned char expected[16] = { 'r', 'o', 'u', 'Q', 'b', 'o', 'r', 'V',
                                         0x00, 0x00, 0x00, 0x01, 0xEC, 0x00, 0x00, 0x00 };
    EXPECT_EQ(std::memcmp(state.getData(), expected, 16), 0);
    EXPECT_EQ(juce::MemoryBlock(static_cast<const char*>(state.getData()) + 16, 220), makeChunk(2));
}

TEST(PresetFormat, Titles)
{
    struct Case { const char* name; bool keepWhole; const char* title; };
    // Without keepWhole, everything through the first underscore and the last extension are
    // dropped, so "03_Big_Lead" gives "Big_Lead". A name with no underscore becomes "Unknown
    // name". With keepWhole only the last extension goes, so "a.b.c" gives "a.b" and an empty name
    // stays empty.
    const Case cases[] = {
        { "03_Warm Pad.tamropreset", false, "Warm Pad" },
        { "03_Big_Lead.tamropreset", false, "Big_Lead" },
        { "Bass.tamropreset", false, "Unknown name" },
        { "Mr. Bass.tamropreset", true, "Mr. Bass" },
        { "02_Pads", false, "Pads" },
        { "01_LEAD", false, "LEAD" },
        { "01_ASIAN LEAD.tamropreset", false, "ASIAN LEAD" },
        { "", false, "Unknown name" },
        { "", true, "" },
        { "_", false, "" },
        { "no_dot", true, "no_dot" },
        { "a.b.c", true, "a.b" },
        { "01_x.y_z.tamropreset", false, "x.y_z" },
        { "** Imported **", true, "** Imported **" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetManagerModel::getTitle(juce::String::fromUTF8(c.name), c.keepWhole),
                  juce::String::fromUTF8(c.title))
            << c.name << " keepWhole " << c.keepWhole;
}
