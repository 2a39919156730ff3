#include "ArtPainter.h"

namespace
{
namespace palette
{
const juce::Colour surface (0xffdde1e5);
const juce::Colour panel (0xffeef0f2);
const juce::Colour panelEdge (0xffc5cad0);
const juce::Colour control (0xff3b3f45);
const juce::Colour controlDeep (0xff26292d);
const juce::Colour light (0xfff2f4f6);
const juce::Colour accent (0xff3d9fd1);
const juce::Colour accentDeep (0xff2b7aa3);
const juce::Colour text (0xff4a4a4a);
const juce::Colour muted (0xffa3a9b0);
const juce::Colour bubbleEdge (0xff4a4f56);
} // namespace palette

constexpr float pi = juce::MathConstants<float>::pi;
constexpr float arcStart = -0.75f * pi; // knob travel: -135 to +135 degrees
constexpr float arcEnd = 0.75f * pi;

using Canvas = ArtCanvas;

// The rounded face of a button in its state (0 off, 1 on, 2 pressed): dark
// when on, grey while pressed, offFill when off.
void buttonFace (juce::Graphics& g, juce::Rectangle<float> body, int state, juce::Colour offFill)
{
    g.setColour (state == 1 ? palette::control : state == 2 ? palette::muted : offFill);
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (state == 1 ? palette::controlDeep : palette::panelEdge);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}
} // namespace

ArtPainter::ArtPainter (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold)
    : regularFace (std::move (regular)), boldFace (std::move (bold))
{
}

juce::Font ArtPainter::font (bool isBold, float height) const
{
    juce::Font f (isBold ? boldFace : regularFace);
    f.setHeight (height);
    return f;
}

juce::Image ArtPainter::knobFront (float d) const
{
    // A light face with a dark rim, like the smallest knob's vector drawing,
    // so that the delay knob's dark grey tempo number reads on it.
    Canvas c (d, d);
    const juce::Rectangle<float> disc (1.0f, 1.0f, d - 2.0f, d - 2.0f);
    c.g.setGradientFill (juce::ColourGradient (juce::Colours::white, d / 2, 0, palette::panel.darker (0.05f), d / 2, d, false));
    c.g.fillEllipse (disc);
    c.g.setColour (palette::text);
    c.g.drawEllipse (disc.reduced (0.5f), 1.0f);

    // The pointer stands at 12 o'clock near the rim, leaving the middle
    // free; the knob turns the whole image.
    const float thickness = juce::jmax (1.5f, d * 0.07f);
    c.g.setColour (palette::controlDeep);
    c.g.drawLine (d / 2, d * 0.08f, d / 2, d * 0.23f, thickness);
    return c.image;
}

juce::Image ArtPainter::knobBack (float d, int style) const
{
    const float margin = 8.0f;
    const float size = d + 2.0f * margin;
    Canvas c (size, size);
    const juce::Point<float> centre (size / 2, size / 2);
    const float ring = d / 2 + 3.0f;

    const bool grid = style == 0 || style == 1;
    const bool range = style == 1 || style == 2 || style == 3;
    const bool top = style == 1 || style == 2 || style == 4;

    if (style == 5)
    {
        c.g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.28f), centre.x, centre.y + 1.5f,
                                                   juce::Colours::transparentBlack, centre.x, centre.y + 1.5f + d / 2 + margin, true));
        c.g.fillEllipse (juce::Rectangle<float> (size, size).withSizeKeepingCentre (d + 2 * margin - 2, d + 2 * margin - 2).translated (0, 1.5f));
        return c.image;
    }

    if (range)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, ring, ring, 0.0f, arcStart, arcEnd, true);
        c.g.setColour (palette::muted);
        c.g.strokePath (arc, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (grid)
    {
        c.g.setColour (palette::text);
        for (int i = 0; i <= 10; ++i)
        {
            const float a = arcStart + (arcEnd - arcStart) * (float) i / 10.0f;
            c.g.drawLine (juce::Line<float> (onCircle (centre, ring + 1.5f, a), onCircle (centre, ring + 4.5f, a)), 1.0f);
        }
    }

    if (top)
    {
        c.g.setColour (palette::accent);
        c.g.drawLine (juce::Line<float> (onCircle (centre, ring + 1.0f, 0.0f), onCircle (centre, ring + 6.5f, 0.0f)), 2.0f);
    }

    return c.image;
}

juce::Image ArtPainter::faderHandle (bool vertical) const
{
    const float w = vertical ? 24.0f : 12.0f;
    const float h = vertical ? 12.0f : 24.0f;
    Canvas c (w, h);
    const juce::Rectangle<float> body (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    c.g.setColour (palette::control);
    c.g.fillRoundedRectangle (body, 2.5f);
    c.g.setColour (palette::controlDeep);
    c.g.drawRoundedRectangle (body, 2.5f, 1.0f);
    c.g.setColour (palette::light);

    if (vertical)
        c.g.fillRect (3.0f, h / 2 - 0.75f, w - 6.0f, 1.5f);
    else
        c.g.fillRect (w / 2 - 0.75f, 3.0f, 1.5f, h - 6.0f);

    return c.image;
}

// state: 0 off, 1 on, 2 pressed
juce::Image ArtPainter::checkbox (int state) const
{
    const float s = 16.0f;
    Canvas c (s, s);
    const juce::Rectangle<float> box (1.0f, 1.0f, s - 2.0f, s - 2.0f);
    c.g.setColour (state == 1 ? palette::accent : state == 2 ? palette::muted : palette::light);
    c.g.fillRoundedRectangle (box, 3.0f);
    c.g.setColour (state == 1 ? palette::accentDeep : palette::control);
    c.g.drawRoundedRectangle (box, 3.0f, 1.2f);

    if (state == 1)
    {
        juce::Path tick;
        tick.startNewSubPath (4.5f, 8.2f);
        tick.lineTo (7.0f, 10.8f);
        tick.lineTo (11.8f, 5.2f);
        c.g.setColour (palette::light);
        c.g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    return c.image;
}

juce::Image ArtPainter::led (juce::Colour colour) const
{
    Canvas c (4.0f, 4.0f);
    c.g.setColour (colour);
    c.g.fillRoundedRectangle (0.25f, 0.25f, 3.5f, 3.5f, 0.8f);
    return c.image;
}

// 60 x 60 pixels: the widgets cut corners of a third and use the centre pixel as fill.
juce::Image ArtPainter::scale9Box (juce::Colour fill, juce::Colour border) const
{
    Canvas c (30.0f, 30.0f);
    const juce::Rectangle<float> box (0.5f, 0.5f, 29.0f, 29.0f);
    c.g.setColour (fill);
    c.g.fillRoundedRectangle (box, 4.0f);
    c.g.setColour (border);
    c.g.drawRoundedRectangle (box, 4.0f, 1.0f);
    return c.image;
}

// A filled triangle of w x h points: pointing down with its base along the
// top, or pointing left with its base along the right edge.
juce::Image ArtPainter::arrow (float w, float h, bool pointsLeft, juce::Colour fill) const
{
    Canvas c (w, h);
    juce::Path p;

    if (pointsLeft)
        p.addTriangle (0.0f, h / 2, w, 0.0f, w, h);
    else
        p.addTriangle (0.0f, 0.0f, w, 0.0f, w / 2, h);

    c.g.setColour (fill);
    c.g.fillPath (p);
    return c.image;
}

// A 20 x 20 note-length button with the note drawn on it. note: 0 half,
// 1 dotted quarter, 2 quarter, 3 dotted eighth, 4 eighth, 5 sixteenth;
// state: 0 off, 1 on, 2 pressed.
juce::Image ArtPainter::noteButton (int note, int state) const
{
    const float s = 20.0f;
    Canvas c (s, s);
    const juce::Rectangle<float> body (0.5f, 0.5f, s - 1.0f, s - 1.0f);
    buttonFace (c.g, body, state, palette::light);

    const juce::Colour ink = state == 1 ? palette::light : palette::control;
    const bool hollow = note == 0;
    const bool dotted = note == 1 || note == 3;
    const int flags = note == 5 ? 2 : (note == 3 || note == 4) ? 1 : 0;

    // Head, tilted, with the stem rising from its right side.
    const juce::Point<float> head (8.0f, 13.5f);
    juce::Path headPath;
    headPath.addEllipse (-2.7f, -1.9f, 5.4f, 3.8f);
    headPath.applyTransform (juce::AffineTransform::rotation (-0.35f).translated (head));
    c.g.setColour (ink);

    if (hollow)
        c.g.strokePath (headPath, juce::PathStrokeType (1.1f));
    else
        c.g.fillPath (headPath);

    const float stemX = head.x + 2.45f;
    c.g.fillRect (stemX - 0.55f, 4.0f, 1.1f, head.y - 4.5f);

    for (int f = 0; f < flags; ++f)
    {
        const float y = 4.0f + 2.6f * (float) f;
        juce::Path flag;
        flag.startNewSubPath (stemX, y);
        flag.cubicTo (stemX + 0.6f, y + 2.2f, stemX + 4.0f, y + 2.6f, stemX + 3.0f, y + 5.6f);
        c.g.strokePath (flag, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (dotted)
        c.g.fillEllipse (stemX + 2.4f, head.y - 0.2f, 1.8f, 1.8f);

    if (state == 1)
    {
        c.g.setColour (palette::accent);
        c.g.fillRect (body.getX() + 3.0f, body.getBottom() - 2.0f, body.getWidth() - 6.0f, 1.2f);
    }

    return c.image;
}

juce::Image ArtPainter::xyHandle (bool active, float size) const
{
    Canvas c (size, size);
    const juce::Rectangle<float> dot (1.0f, 1.0f, size - 2.0f, size - 2.0f);
    c.g.setColour (active ? palette::accent : palette::control);
    c.g.fillEllipse (dot);
    c.g.setColour (palette::light);
    c.g.drawEllipse (dot.reduced (1.0f), 1.5f);
    return c.image;
}

// state: 0 off/default, 1 on/active, 2 pressed
juce::Image ArtPainter::labelButton (float w, float h, const juce::String& text, int state, float fontHeight) const
{
    Canvas c (w, h);
    const juce::Rectangle<float> body (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    buttonFace (c.g, body, state, palette::panel);
    c.g.setColour (state == 1 ? palette::light : palette::text);
    c.g.setFont (font (true, fontHeight));
    c.g.drawText (text, body, juce::Justification::centred, false);

    if (state == 1)
    {
        c.g.setColour (palette::accent);
        c.g.fillRect (body.getX() + 4.0f, body.getBottom() - 2.5f, body.getWidth() - 8.0f, 1.5f);
    }

    return c.image;
}

// state: 0 default, 1 pressed, 2 disabled
juce::Image ArtPainter::chevron (bool left, int state) const
{
    // The strip shows its arrows at 40 x 40 points, centred on each end's
    // 32 x 32 square and from its top: the chevron sits at (20, 16) of the
    // picture, the middle of the square, where the strip's title line is.
    const float s = 40.0f, cx = 20.0f, cy = 16.0f, half = 4.5f;
    Canvas c (s, s);
    juce::Path p;
    const float x0 = left ? cx + half / 2.0f : cx - half / 2.0f, x1 = left ? cx - half / 2.0f : cx + half / 2.0f;
    p.startNewSubPath (x0, cy - half);
    p.lineTo (x1, cy);
    p.lineTo (x0, cy + half);
    c.g.setColour (state == 1 ? palette::accent : state == 2 ? palette::muted : palette::control);
    c.g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return c.image;
}

juce::Image ArtPainter::presetStrip() const
{
    // Wide and high enough to hold the whole preset strip (282 x 32 points,
    // 3 points in from the editor's right edge) with both of its arrows.
    const float w = 288.0f, h = 36.0f;
    Canvas c (w, h);
    c.g.setColour (palette::panel);
    c.g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f);
    c.g.setColour (palette::panelEdge);
    c.g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f, 1.0f);
    return c.image;
}

juce::Image ArtPainter::editorBackground() const
{
    const float w = 1024.0f, h = 335.0f;
    Canvas c (w, h);
    c.g.fillAll (palette::surface);
    c.g.setColour (palette::surface.darker (0.06f));
    c.g.fillRect (0.0f, 0.0f, w, 34.0f);
    c.g.setColour (palette::panelEdge);
    c.g.fillRect (0.0f, 34.0f, w, 1.0f);
    return c.image;
}

juce::Image ArtPainter::titleImage() const
{
    const float w = 110.0f, h = 26.0f;
    Canvas c (w, h);
    c.g.setColour (palette::control);
    c.g.setFont (font (true, 22.0f));
    c.g.drawText ("TAMRO", juce::Rectangle<float> (0, 0, w - 10.0f, h), juce::Justification::centredRight, false);
    c.g.setColour (palette::accent);
    c.g.fillEllipse (w - 7.0f, h / 2 - 3.0f, 6.0f, 6.0f);
    return c.image;
}

juce::Image ArtPainter::feedbackArrows (bool mirrored) const
{
    const float w = 28.0f, h = 18.0f;
    Canvas c (w, h);

    if (mirrored)
        c.g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f, w / 2, 0.0f));

    juce::Path loop;
    loop.startNewSubPath (3.0f, 5.0f);
    loop.lineTo (22.0f, 5.0f);
    loop.quadraticTo (26.0f, 5.0f, 26.0f, 9.0f);
    loop.quadraticTo (26.0f, 13.0f, 22.0f, 13.0f);
    loop.lineTo (8.0f, 13.0f);
    c.g.setColour (palette::muted.darker (0.3f));
    c.g.strokePath (loop, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    juce::Path head;
    head.addTriangle (4.0f, 13.0f, 9.0f, 10.0f, 9.0f, 16.0f);
    c.g.fillPath (head);
    return c.image;
}

std::vector<ArtPainter::Art> ArtPainter::paintAll() const
{
    std::vector<Art> art;
    auto add = [&art] (const juce::String& name, juce::Image image) { art.push_back ({ name, std::move (image) }); };

    // Knobs: four sizes, a front each and six scale styles behind it.
    const char* sizeIds[] = { "XS", "S", "M", "L" };
    const float diameters[] = { 22.0f, 30.0f, 40.0f, 54.0f };
    const char* styles[] = { "marks_grid", "marks_range-top-grid", "marks_range-top", "marks_range", "marks_top", "shadow" };

    for (int s = 0; s < 4; ++s)
    {
        const juce::String stem = juce::String ("knob_") + sizeIds[s] + "_";
        add (stem + "front.png", knobFront (diameters[s]));

        for (int k = 0; k < 6; ++k)
            add (stem + styles[k] + ".png", knobBack (diameters[s], k));

        // The plain grid scale, asked for by knobs whose style is unknown.
        add (stem + "grid.png", knobBack (diameters[s], 0));
    }

    add ("fader_handle_horizontal.png", faderHandle (false));
    add ("fader_handle_vertical.png", faderHandle (true));

    add ("checkbox_off.png", checkbox (0));
    add ("checkbox_on.png", checkbox (1));
    add ("checkbox_mousedown.png", checkbox (2));

    add ("led_green.png", led (juce::Colour (0xff5cc98a)));
    add ("led_yellow.png", led (juce::Colour (0xffe8c65a)));
    add ("led_red.png", led (juce::Colour (0xffe0605a)));
    add ("led_off.png", led (palette::muted.withAlpha (0.55f)));

    // Panels are slightly translucent, so that the guide lines the editor
    // draws beneath them (filter links, feedback arrows) still show.
    add ("scale9_panel.png", scale9Box (palette::panel.withAlpha (0.6f), palette::panelEdge));
    // The value bubble and the note popup are light, so that their dark
    // grey text (the tooltip value, the note titles) reads on them.
    add ("scale9_tooltip_box.png", scale9Box (palette::light, palette::muted));
    add ("scale9_tooltip_arrow.png", arrow (10.0f, 6.0f, false, palette::muted.darker (0.3f)));
    add ("scale9_notepopup_box.png", scale9Box (palette::light, palette::bubbleEdge));
    // The popup's arrow points left, from the popup to its button.
    add ("scale9_notepopup_arrow.png", arrow (6.0f, 10.0f, true, palette::accent));

    add ("xy_default.png", xyHandle (false, 14.0f));
    add ("xy_active.png", xyHandle (true, 14.0f));
    add ("adsr_handle_default.png", xyHandle (false, 10.0f));
    add ("adsr_handle_active.png", xyHandle (true, 10.0f));

    // Note-length picker buttons: the note itself; the picker writes the
    // value ("1/8.") under each. Small enough that the popup, which opens
    // 23 points right of the anchor button's left edge, leaves it visible.
    const char* noteStems[] = { "1-2", "1-4d", "1-4", "1-8d", "1-8", "1-16" };

    for (int i = 0; i < 6; ++i)
    {
        const juce::String stem = juce::String ("radio_notepicker_") + noteStems[i];
        add (stem + "_off.png", noteButton (i, 0));
        add (stem + "_on.png", noteButton (i, 1));
        add (stem + "_mousedown.png", noteButton (i, 2));
    }

    const char* sides[] = { "left", "right" };
    const char* chevronStates[] = { "default", "mousedown", "disabled" };

    for (int side = 0; side < 2; ++side)
        for (int state = 0; state < 3; ++state)
            add (juce::String ("btn_presets_") + sides[side] + "_" + chevronStates[state] + ".png", chevron (side == 0, state));

    add ("preset_bg_upper-right.png", presetStrip());
    add ("preset_bg_lower-right.png", presetStrip());

    add ("tamro/bg.png", editorBackground());
    add ("tamro/title.png", titleImage());
    add ("tamro/fb_arrows.png", feedbackArrows (false));
    add ("tamro/fb_arrows2.png", feedbackArrows (true));

    const char* tabs[] = { "osc", "lfo-filter", "effects", "master" };
    const char* tabLabels[] = { "OSC", "LFO/FILTER", "EFFECTS", "MASTER" };

    // 62 points wide: the four tabs of the small layout, from x 16 and 5
    // apart, end left of its preset strip (x 285).
    for (int t = 0; t < 4; ++t)
    {
        const juce::String stem = juce::String ("tamro/tabbar_") + tabs[t];
        add (stem + "_default.png", labelButton (62.0f, 22.0f, tabLabels[t], 0, 10.0f));
        add (stem + "_active.png", labelButton (62.0f, 22.0f, tabLabels[t], 1, 10.0f));
        add (stem + "_mousedown.png", labelButton (62.0f, 22.0f, tabLabels[t], 2, 10.0f));
    }

    return art;
}
