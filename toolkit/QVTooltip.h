#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVLabelProperties.h"
#include "toolkit/QVScale9.h"

class QVAssetManager;

// A fading tooltip. present() places it next to a target component and moves
// it into the nearest ancestor of the target that is a QVTooltipParent; a
// 16 ms timer then raises its level by step per tick up to 1.5 while showing
// is set and lowers it to 0 once showing is cleared. The component's alpha is
// min(level, 1), so a bubble stays fully visible for a moment after the drag
// ends before it fades. The timer keeps running while showing is set; it stops
// when the level reaches 0 with showing cleared.
//
// A target with no QVTooltipParent above it shows nothing: the tooltip is
// taken out of its previous host and joins no other component.
class QVTooltip : public juce::Component, public juce::Timer
{
public:
    static constexpr int timerPeriodMs = 16;
    static constexpr float maxLevel = 1.5f;
    // How far the level moves per tick.
    static constexpr float step = 0.1f;

    QVTooltip();
    ~QVTooltip() override;

    void paint (juce::Graphics& g) override;

    virtual void drawBackground (juce::Graphics& g);
    virtual void drawText (juce::Graphics& g);
    // Shows the tooltip: showing = true, text cleared (the caller sets it
    // next), the bounds set by placement around the target (width x height,
    // margin pixels away from it, moved by offset), the fade timer started.
    // A null target keeps the current place and only restarts the fade.
    virtual void present (juce::Component* target, int width, int height, QVPlacement::Placement placement,
                          float margin, juce::Point<float> offset, juce::Justification justification);
    void timerCallback() override;

    // The font the text is drawn in. Widths of tooltip texts must be measured
    // in it, or the drawn text will not fit the bubble.
    virtual juce::Font getTextFont() const { return font; }
    // The width of text in the drawing font, rounded up to whole pixels.
    int getTextWidth (const juce::String& text) const;

    // The tooltip's bounds for a target at targetBounds (in host coordinates,
    // before the offset is added); a placement outside the nine centres it.
    static juce::Rectangle<int> placeBeside (juce::Rectangle<double> targetBounds, int width, int height,
                                             juce::int32 placement, double margin);
    // The nearest ancestor of target marked QVTooltipParent and the target's
    // position within it; null when there is none.
    static juce::Component* findHost (juce::Component* target, juce::Point<double>& positionInHost);

    void setShowing (bool shouldShow) noexcept { showing = shouldShow; }
    bool isShowing() const noexcept { return showing; }
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    float getLevel() const noexcept { return level; }
    juce::Justification getJustification() const noexcept { return justification; }
    void setFont (const juce::Font& newFont) { font = newFont; }

    float borderWidth = 0.5f;
    juce::Colour textColour { 0xa0000000 };
    juce::Colour fillColour { 0xd0ffffe0 };
    juce::Colour borderColour { 0xa0000000 };
    float cornerRadius = 2.0f;

protected:
    bool showing = false;
    juce::String text;
    juce::Font font;
    float level = 0.0f;
    juce::Justification justification { juce::Justification::centred };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTooltip)
};

// The product's value bubble: a scale-9 frame with an arrow under it
// pointing at the control, and dark grey text. present() makes it 5 pixels
// wider than asked and 36 pixels high, and keeps it inside its host: a
// bubble that would cross an edge is moved back as little as needed, and
// its arrow moves the other way by as much, so that it still points where
// it did (kept under the bubble).
class OrvaneTooltip : public QVTooltip
{
public:
    static constexpr const char* bubbleImageName = "scale9_tooltip_box.png";
    static constexpr const char* arrowImageName = "scale9_tooltip_arrow.png";
    static constexpr const char* fontName = "fonts/overpass-regular.ttf";
    static constexpr float fontHeight = 14.0f;
    static constexpr int bubbleHeight = 36;
    static constexpr int extraWidth = 5;
    static constexpr juce::uint32 bubbleTextColour = 0xff4a4a4a;

    OrvaneTooltip() = default;
    ~OrvaneTooltip() override = default;

    // Cuts the bubble from its image in the archive (corners of a third, as
    // the panels are cut), loads the arrow and the font at height 14. Images
    // too small to cut count as missing.
    void loadAssets (QVAssetManager* assets);
    void setBubbleImage (const juce::Image& bubble);
    void setArrowImage (const juce::Image& arrow) { arrowImage = arrow; }
    void setBubbleFont (const juce::Font& f) { bubbleFont = f; }

    // The bubble; without its images the plain tooltip background, so the
    // value stays readable.
    void drawBackground (juce::Graphics& g) override;
    void drawText (juce::Graphics& g) override;
    void present (juce::Component* target, int width, int height, QVPlacement::Placement placement, float margin,
                  juce::Point<float> offset, juce::Justification justification) override;
    juce::Font getTextFont() const override { return bubbleFont; }

    // The arrow's centre from the bubble's left edge: the middle, unless the
    // bubble was moved sideways to stay inside its host.
    float getArrowCentreX() const noexcept;

    const QVScale9& getBubble() const noexcept { return bubble; }
    const juce::Image& getArrowImage() const noexcept { return arrowImage; }
    bool isArrowShown() const noexcept { return showArrow; }

private:
    QVScale9 bubble;
    bool showArrow = false;
    // How far the bubble was moved sideways to stay inside its host.
    int sidewaysShift = 0;
    juce::Image arrowImage;
    juce::Font bubbleFont { fontHeight };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneTooltip)
};
