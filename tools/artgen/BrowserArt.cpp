/*
 * Draws the preset browser's images and hands them, named, to the caller of paintAll. The colours
 * and sizes shared by all images sit in an anonymous namespace, with forState darkening a colour
 * for the pressed look and drawIcon stroking the four bar icons into a box. Each painting method
 * draws onto its own ArtCanvas and returns its image, so the only state they share is the typeface
 * behind font. paintAll walks fixed tables of dialog buttons, bar buttons and frame pieces, adds
 * the trash cans and captions, and returns the images in the order it made them.
 */
#include "BrowserArt.h"

namespace
{
namespace browser
{
const juce::Colour panel (0xff1e1f21);
const juce::Colour panelEdge (0xff3a3d41);
const juce::Colour caption (0xffa9adb2);
const juce::Colour green (0xff3f9a5a);
const juce::Colour red (0xffc0483f);
const juce::Colour olive (0xffa08f2a);
const juce::Colour blue (0xff3d8fd1);
const juce::Colour disabledFill (0xff3a3a3a);
const juce::Colour disabledText (0xff7a7a7a);
} // namespace browser

constexpr float buttonHeight = 24.0f;
constexpr float framePoints = 16.0f; // one frame piece; the frame is 3 x 3 pieces

using Canvas = ArtCanvas;

using State = BrowserArt::State;
using Icon = BrowserArt::Icon;

// Only the pressed state changes the colour here; normal and disabled return it as it is, so every
// caller picks the grey disabled colours itself before calling this.
juce::Colour forState (juce::Colour c, State state)
{
    return state == State::pressed ? c.darker (0.45f) : c;
}

void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> box, juce::Colour colour)
{
    // One stroke, 1.8 points wide with rounded joints and ends, is used for all four icons, so
    // they share a line weight.
    const juce::PathStrokeType stroke (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    juce::Path p;

    // The switch covers all four Icon values and has no default, so an Icon added later draws
    // nothing until it gets a case.
    switch (icon)
    {
        case Icon::plus:
            p.startNewSubPath (x + w / 2, y + 1);
            p.lineTo (x + w / 2, y + h - 1);
            p.startNewSubPath (x + 1, y + h / 2);
            p.lineTo (x + w - 1, y + h / 2);
            break;
        case Icon::check:
            p.startNewSubPath (x + 1, y + h * 0.55f);
            p.lineTo (x + w * 0.4f, y + h - 1.5f);
            p.lineTo (x + w - 1, y + 1.5f);
            break;
        case Icon::importArrow: // down into a tray
        case Icon::exportArrow: // up out of a tray
        {
            // Both arrows share the tray (sides from 0.6 of the height down to the bottom) and the
            // shaft (from the top to 0.68 of the height); only the head differs.
            const bool down = icon == Icon::importArrow;
            p.startNewSubPath (x + 1, y + h * 0.6f);
            p.lineTo (x + 1, y + h - 1);
            p.lineTo (x + w - 1, y + h - 1);
            p.lineTo (x + w - 1, y + h * 0.6f);
            p.startNewSubPath (x + w / 2, y + 1);
            p.lineTo (x + w / 2, y + h * 0.68f);
            // For import the tip sits at the shaft's lower end and the barbs 3.5 points above it,
            // so the head points down. For export the tip is at the top and the barbs are 3.5
            // points below. In the 11-point bar box, import gives a tip at y + 7.48 and barbs at y
            // + 3.98.
            const float tipY = down ? y + h * 0.68f : y + 1;
            const float backY = down ? tipY - 3.5f : tipY + 3.5f;
            p.startNewSubPath (x + w / 2 - 3.2f, backY);
            p.lineTo (x + w / 2, tipY);
            p.lineTo (x + w / 2 + 3.2f, backY);
            break;
        }
    }

    g.setColour (colour);
    g.strokePath (p, stroke);
}
} // namespace

BrowserArt::BrowserArt (juce::Typeface::Ptr semiBold) : face (std::move (semiBold))
{
}

juce::Font BrowserArt::font (float height) const
{
    juce::Font f (face);
    f.setHeight (height);
    return f;
}

// Delete, Cancel, Save and Overwrite of the two dialogs: a coloured rounded
// rectangle with a white caption.
juce::Image BrowserArt::dialogButton (float w, const juce::String& text, juce::Colour fill, State state) const
{
    Canvas c (w, buttonHeight);
    // The body is inset by half a point on every side, so a 48 by 24 button fills a 47 by 23
    // rounded rectangle.
    const juce::Rectangle<float> body (0.5f, 0.5f, w - 1.0f, buttonHeight - 1.0f);
    const bool disabled = state == State::disabled;
    c.g.setColour (disabled ? browser::disabledFill : forState (fill, state));
    c.g.fillRoundedRectangle (body, 4.0f);
    // Pressed captions are drawn at 75% opacity on top of the darkened fill.
    c.g.setColour (disabled ? browser::disabledText : juce::Colours::white.withAlpha (state == State::pressed ? 0.75f : 1.0f));
    c.g.setFont (font (12.0f));
    c.g.drawText (text, body.translated (0.0f, 0.5f), juce::Justification::centred, false);
    return c.image;
}

// The button bar's buttons: an icon and a caption on a dark background tinted
// with the icon's colour.
juce::Image BrowserArt::barButton (float w, const juce::String& text, Icon icon, juce::Colour tint, State state) const
{
    Canvas c (w, buttonHeight);
    const juce::Rectangle<float> body (0.5f, 0.5f, w - 1.0f, buttonHeight - 1.0f);
    const bool disabled = state == State::disabled;
    // The normal background is the dark panel with 22% of the tint mixed in. Disabled buttons use
    // the disabled grey darkened further, so they read as darker than their own border.
    const juce::Colour background = disabled ? browser::disabledFill.darker (0.3f)
                                             : forState (browser::panel.interpolatedWith (tint, 0.22f), state);
    c.g.setColour (background);
    c.g.fillRoundedRectangle (body, 4.0f);
    c.g.setColour (disabled ? browser::disabledFill : forState (tint.withAlpha (0.55f), state));
    // The border is drawn a further half point inside the body, in the tint at 55% opacity
    // (darkened when pressed).
    c.g.drawRoundedRectangle (body.reduced (0.5f), 4.0f, 1.0f);

    // The icon is 11 points square, 8 points from the left edge and centred vertically: 24 / 2 -
    // 5.5 = 6.5, so it spans 6.5 to 17.5.
    const juce::Rectangle<float> iconBox (8.0f, buttonHeight / 2 - 5.5f, 11.0f, 11.0f);
    drawIcon (c.g, icon, iconBox, disabled ? browser::disabledText : forState (tint.brighter (0.25f), state));

    c.g.setColour (disabled ? browser::disabledText : juce::Colours::white.withAlpha (state == State::pressed ? 0.7f : 1.0f));
    c.g.setFont (font (12.0f));
    // The caption starts 5 points right of the icon, at 24, and is w - 28 wide, leaving 4 points
    // on the right. For the 72-point "Save as" button that is 44 points.
    c.g.drawText (text, juce::Rectangle<float> (iconBox.getRight() + 5.0f, 0.5f, w - iconBox.getRight() - 9.0f, buttonHeight),
                  juce::Justification::centredLeft, false);
    return c.image;
}

// The delete button of a user preset row: a small red trash can, dim while
// idle and bright while pressed.
juce::Image BrowserArt::trashCan (bool bright) const
{
    // The canvas is an 18-point square; the path coordinates below are points within it.
    const float s = 18.0f;
    Canvas c (s, s);
    // Pressed draws the red brightened and fully opaque; idle draws it at 60% opacity.
    const juce::Colour colour = bright ? browser::red.brighter (0.35f) : browser::red.withAlpha (0.6f);
    const juce::PathStrokeType stroke (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path p;
    p.startNewSubPath (4.0f, 5.5f);       // lid
    p.lineTo (14.0f, 5.5f);
    p.startNewSubPath (7.5f, 5.5f);       // handle
    p.lineTo (7.5f, 4.0f);
    p.lineTo (10.5f, 4.0f);
    p.lineTo (10.5f, 5.5f);
    p.startNewSubPath (5.2f, 7.0f);       // body
    p.lineTo (6.0f, 14.5f);
    p.lineTo (12.0f, 14.5f);
    p.lineTo (12.8f, 7.0f);
    p.startNewSubPath (9.0f, 8.5f);       // rib
    p.lineTo (9.0f, 12.8f);
    c.g.setColour (colour);
    c.g.strokePath (p, stroke);
    return c.image;
}

// PRESET NAME, CATEGORY and PRESET: small light grey capitals.
juce::Image BrowserArt::caption (float w, const juce::String& text) const
{
    const float h = 7.0f;
    Canvas c (w, h);
    c.g.setColour (browser::caption);
    c.g.setFont (font (8.6f));
    // The text box is one point taller than the 7-point canvas, and the last drawText argument is
    // false, so text that does not fit is clipped rather than ended with an ellipsis.
    c.g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, w, h + 1.0f), juce::Justification::centredLeft, false);
    return c.image;
}

// One of the nine pieces of a dark rounded panel: the panel is drawn at three
// pieces square and the piece at (column, row) cut out of it.
juce::Image BrowserArt::framePiece (int column, int row) const
{
    // The whole panel is 48 points square: 3 pieces of 16 points.
    const float whole = 3.0f * framePoints;
    Canvas panel (whole, whole);
    const juce::Rectangle<float> body (0.5f, 0.5f, whole - 1.0f, whole - 1.0f);
    panel.g.setColour (browser::panel);
    panel.g.fillRoundedRectangle (body, 6.0f);
    panel.g.setColour (browser::panelEdge);
    panel.g.drawRoundedRectangle (body, 6.0f, 1.0f);

    // Clipping works in image pixels, and the canvas image is at twice the point size, so a piece
    // is 32 pixels. Column 2, row 1 is therefore cut from (64, 32, 32, 32).
    const int piece = juce::roundToInt (2.0f * framePoints);
    // createCopy gives each piece its own pixels instead of a view into the temporary panel image.
    return panel.image.getClippedImage ({ column * piece, row * piece, piece, piece }).createCopy();
}

std::vector<BrowserArt::Art> BrowserArt::paintAll() const
{
    std::vector<Art> art;
    // Each entry's name is the resource name from the tables below, and its image is moved into
    // the vector.
    auto add = [&art] (const char* name, juce::Image image) { art.push_back ({ name, std::move (image) }); };

    struct DialogRow
    {
        const char* name;
        float width;
        const char* caption;
        juce::Colour fill;
        State state;
    };
    // Dialog buttons are 48 or 56 points wide. The rows' order is the order these images take in
    // the returned vector.
    const DialogRow dialogRows[] = {
        { "temp1", 48.0f, "Delete", browser::green, State::normal },
        { "temp32", 48.0f, "Delete", browser::green, State::pressed },
        { "temp14", 48.0f, "Cancel", browser::red, State::normal },
        { "temp6", 48.0f, "Cancel", browser::red, State::pressed },
        { "temp31", 56.0f, "Save", browser::green, State::normal },
        { "temp29", 56.0f, "Save", browser::green, State::pressed },
        { "temp16", 56.0f, "Save", browser::green, State::disabled },
        { "temp33", 56.0f, "Overwrite", browser::olive, State::normal },
        { "temp30", 56.0f, "Overwrite", browser::olive, State::pressed },
        { "ok", 48.0f, "OK", browser::green, State::normal },
        { "ok_down", 48.0f, "OK", browser::green, State::pressed },
        { "open", 48.0f, "Open", browser::green, State::normal },
        { "open_down", 48.0f, "Open", browser::green, State::pressed },
        { "open_off", 48.0f, "Open", browser::green, State::disabled },
        { "replace", 48.0f, "Replace", browser::olive, State::normal },
        { "replace_down", 48.0f, "Replace", browser::olive, State::pressed },
    };

    for (const auto& r : dialogRows)
        add (r.name, dialogButton (r.width, r.caption, r.fill, r.state));

    struct BarRow
    {
        const char* name;
        float width;
        const char* caption;
        Icon icon;
        juce::Colour tint;
        State state;
    };
    // Each bar button has its own width, from 53 points for "Save" to 72 for "Save as". Save has a
    // disabled row; Load and Export have only normal and pressed rows.
    const BarRow barRows[] = {
        { "temp10", 72.0f, "Save as", Icon::plus, browser::green, State::normal },
        { "temp3", 72.0f, "Save as", Icon::plus, browser::green, State::pressed },
        { "temp34", 53.0f, "Save", Icon::check, browser::green, State::normal },
        { "temp18", 53.0f, "Save", Icon::check, browser::green, State::pressed },
        { "temp5", 53.0f, "Save", Icon::check, browser::green, State::disabled },
        { "temp2", 60.0f, "Load", Icon::importArrow, browser::blue, State::normal },
        { "temp11", 60.0f, "Load", Icon::importArrow, browser::blue, State::pressed },
        { "temp7", 68.0f, "Export", Icon::exportArrow, browser::red, State::normal },
        { "temp17", 68.0f, "Export", Icon::exportArrow, browser::red, State::pressed },
    };

    for (const auto& r : barRows)
        add (r.name, barButton (r.width, r.caption, r.icon, r.tint, r.state));

    add ("temp13", trashCan (false));
    add ("temp27", trashCan (true));

    add ("temp9", caption (53.0f, "PRESET NAME"));
    add ("temp19", caption (41.0f, "CATEGORY"));
    add ("temp28", caption (30.0f, "PRESET"));

    struct FrameRow
    {
        const char* name;
        int column, row;
    };
    // The pieces are listed row by row, left to right, so (1, 1) is the plain centre of the panel.
    const FrameRow frameRows[] = {
        { "temp4", 0, 0 }, { "temp15", 1, 0 }, { "temp8", 2, 0 },
        { "temp22", 0, 1 }, { "temp20", 1, 1 }, { "temp25", 2, 1 },
        { "temp21", 0, 2 }, { "temp23", 1, 2 }, { "temp24", 2, 2 },
    };

    for (const auto& r : frameRows)
        add (r.name, framePiece (r.column, r.row));

    // There are 39 images in all: 16 dialog buttons, 9 bar buttons, 2 trash cans, 3 captions and 9
    // frame pieces.
    return art;
}
