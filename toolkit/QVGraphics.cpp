/*
 * Loads fonts and images from an asset manager and keeps what it decodes in a Decoded object held
 * by the manager itself, keyed by entry name. Each name is decoded at most once per manager,
 * including names that gave nothing. Font data passes a FreeType check before JUCE makes a
 * typeface from it.
 */
#include "toolkit/QVGraphics.h"

#include "toolkit/QVAssetManager.h"

#include <map>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// The typefaces and images made from one manager's entries, by entry name;
// entries that gave nothing are remembered too.
struct Decoded : QVAssetManager::DecodedForms
{
    std::map<std::string, juce::Typeface::Ptr> typefaces;
    std::map<std::string, juce::Image> images;
};

Decoded& decodedFormsOf (QVAssetManager& manager)
{
    // The slot may be empty or hold another DecodedForms type. In either case a new Decoded is
    // made and handed to the manager.
    if (auto* forms = dynamic_cast<Decoded*> (manager.getDecodedForms()))
        return *forms;

    auto forms = std::make_unique<Decoded>();
    auto& result = *forms;
    manager.setDecodedForms (std::move (forms));
    return result;
}
} // namespace

bool QVGraphics::IsUsableFontData (const void* data, size_t size)
{
    // The size must fit in an FT_Long, the type FreeType takes it as.
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<FT_Long>::max())
        return false;

    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    bool usable = false;
    FT_Face face = nullptr;

    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
    {
        usable = face->num_glyphs > 0
              && FT_IS_SCALABLE (face)
              && face->ascender - face->descender > 0;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return usable;
}

juce::Font QVGraphics::GetFont (QVAssetManager& manager, const char* name, bool)
{
    if (name == nullptr)
        return juce::Font();

    auto& typefaces = decodedFormsOf (manager).typefaces;
    auto found = typefaces.find (name);

    if (found == typefaces.end())
    {
        int size = 0;
        const void* data = manager.loadAsset (name, size);
        juce::Typeface::Ptr typeface;

        if (data != nullptr && IsUsableFontData (data, (size_t) size))
            typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

        // Stored even when null, so later calls give the default font without loading the entry
        // again.
        found = typefaces.emplace (name, typeface).first;
    }

    return found->second != nullptr ? juce::Font (found->second) : juce::Font();
}

juce::Image QVGraphics::LoadImage (QVAssetManager* manager, const char* name)
{
    if (manager == nullptr || name == nullptr)
        return {};

    // Images are shared, never drawn into: whoever changes one makes a copy.
    auto& images = decodedFormsOf (*manager).images;
    auto found = images.find (name);

    if (found == images.end())
    {
        int size = 0;
        const void* data = manager->loadAsset (name, size);
        juce::Image image;

        if (data != nullptr)
        {
            image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            // The entry is unloaded as soon as it is decoded. A failed decode is still cached, as
            // a null image.
            manager->unloadAsset (name);
        }

        found = images.emplace (name, image).first;
    }

    return found->second;
}

juce::Font QVGraphics::GetFont (QVAssetManager* manager, const char* name, float height)
{
    juce::Font font = manager != nullptr ? GetFont (*manager, name) : juce::Font();
    // The height is set even on the default font that a null manager gives.
    font.setHeight (height);
    return font;
}

void QVGraphics::DrawRotatedImageInRect (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r,
                                         float angle)
{
    if (! image.isValid() || image.getWidth() <= 0 || ! (r.getWidth() > 0.0f))
        return;

    const float w = (float) image.getWidth();
    const float h = (float) image.getHeight();

    g.setOpacity (1.0f);
    // Rotation happens in image pixels about the image's centre, before scaling. So a 100 pixel
    // wide image in a 50 wide r is turned, then halved, then moved by r's position.
    g.drawImageTransformed (image, juce::AffineTransform::rotation (angle, w / 2.0f, h / 2.0f)
                                       .scaled (r.getWidth() / w)
                                       .translated (r.getX(), r.getY()));
}
