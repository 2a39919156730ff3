/*
 * Implements the fading tooltip and its bubble subclass. present() looks up a host with findHost,
 * moves the tooltip into it, sets its bounds from placeBeside and restarts the fade timer, whose
 * ticks change the alpha. paint() calls the virtual drawBackground and drawText, which
 * OrvaneTooltip replaces. OrvaneTooltip::present lets the base place the bubble, then pushes it
 * back inside the host and keeps the push in sidewaysShift, which getArrowCentreX reads when
 * drawing.
 */
#include "toolkit/QVTooltip.h"

#include "toolkit/QVGraphics.h"
#include "toolkit/QVTooltipParent.h"

#include <cmath>

QVTooltip::QVTooltip()
{
    // Starts fully transparent; only the timer raises the alpha. It lets clicks through to the
    // control beneath.
    setAlpha (0.0f);
    setInterceptsMouseClicks (false, false);
}

QVTooltip::~QVTooltip()
{
    stopTimer();
}

void QVTooltip::paint (juce::Graphics& g)
{
    drawBackground (g);
    drawText (g);
}

void QVTooltip::drawBackground (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float b = borderWidth;

    if (cornerRadius > 0.0f)
    {
        g.setColour (borderColour);
        // The outer radius is larger by half the border, so the ring of width b keeps an even
        // width around the inner fill. jmax keeps the inner size at zero or more when the tooltip
        // is narrower or shorter than 2b.
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius + b / 2.0f);
        g.setColour (fillColour);
        g.fillRoundedRectangle (b, b, juce::jmax (w - 2.0f * b, 0.0f), juce::jmax (h - 2.0f * b, 0.0f), cornerRadius);
    }
    else
    {
        // With square corners the border is a 1-pixel outline, whatever borderWidth is.
        g.fillAll (fillColour);
        g.setColour (borderColour);
        g.drawRect (0.0f, 0.0f, w, h, 1.0f);
    }
}

void QVTooltip::drawText (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (text, getLocalBounds(), justification, true);
}

int QVTooltip::getTextWidth (const juce::String& s) const
{
    // Rounded up so the text is never cut off: a width of 37.2 becomes 38.
    return (int) std::ceil (getTextFont().getStringWidthFloat (s));
}

void QVTooltip::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

juce::Component* QVTooltip::findHost (juce::Component* target, juce::Point<double>& positionInHost)
{
    // Each step adds c's position within its parent, so on return this is the target's origin in
    // the host's coordinates. For example, a target at (10, 5) in a panel at (100, 40) inside the
    // host gives (110, 45).
    positionInHost = {};

    for (auto* c = target; c != nullptr; c = c->getParentComponent())
    {
        auto* parent = c->getParentComponent();

        if (parent == nullptr)
            break;

        positionInHost += c->getPosition().toDouble();

        if (dynamic_cast<QVTooltipParent*> (parent) != nullptr)
            return parent;
    }

    return nullptr;
}

juce::Rectangle<int> QVTooltip::placeBeside (juce::Rectangle<double> t, int width, int height, juce::int32 placement,
                                             double m)
{
    const double W = width, H = height;
    const double tw = t.getWidth(), th = t.getHeight();
    const double cx = t.getX() + tw / 2.0, cy = t.getY() + th / 2.0;

    // Example: target (100, 50, 40, 20), a 60 x 30 tooltip, margin 4. Then cx = 120 and cy = 60.
    // Top gives x = 90, y = 60 - 4 - 10 - 30 = 16, and leftOf = 120 - 4 - 20 - 60 = 36.
    const double leftOf = cx - m - tw / 2.0 - W;
    const double rightOf = cx + m + tw / 2.0;
    const double above = cy - m - th / 2.0 - H;
    const double below = cy + m + th / 2.0;
    const double centredX = cx - W / 2.0;
    const double centredY = cy - H / 2.0;

    struct Row
    {
        juce::int32 placement;
        double x, y;
    };

    const Row rows[] = {
        { QVPlacement::Top,         centredX, above },
        { QVPlacement::Right,       rightOf,  centredY },
        { QVPlacement::Bottom,      centredX, below },
        { QVPlacement::Left,        leftOf,   centredY },
        { QVPlacement::TopLeft,     leftOf,   above },
        { QVPlacement::TopRight,    rightOf,  above },
        { QVPlacement::BottomLeft,  leftOf,   below },
        { QVPlacement::BottomRight, rightOf,  below },
    };

    double x = centredX, y = centredY; // Centre and every unknown value

    for (const auto& row : rows)
        if (row.placement == placement)
        {
            x = row.x;
            y = row.y;
        }

    // Truncated toward zero, kept within int.
    auto toInt = [] (double v) { return (int) juce::jlimit (-1.0e9, 1.0e9, std::trunc (v)); };
    return { toInt (x), toInt (y), width, height };
}

void QVTooltip::present (juce::Component* target, int width, int height, QVPlacement::Placement placement,
                         float margin, juce::Point<float> offset, juce::Justification newJustification)
{
    justification = newJustification;
    showing = true;
    // Cleared here, so the text must be set after present().
    text.clear();

    if (target != nullptr)
    {
        juce::Point<double> position;
        auto* host = findHost (target, position);

        if (host == nullptr)
        {
            // Nowhere to show it: leave any previous host, join no other.
            if (auto* parent = getParentComponent())
                parent->removeChildComponent (this);
        }
        else
        {
            // Reparents only when the host changes. An unchanged host keeps its existing child.
            if (getParentComponent() != host)
            {
                if (auto* parent = getParentComponent())
                    parent->removeChildComponent (this);

                host->addChildComponent (this);
            }

            setVisible (true);
            // Raises it above its siblings without taking keyboard focus.
            toFront (false);

            const juce::Rectangle<double> targetBounds (position.x + (double) offset.x, position.y + (double) offset.y,
                                                        (double) target->getWidth(), (double) target->getHeight());
            setBounds (placeBeside (targetBounds, width, height, placement, (double) margin));
        }
    }

    // The timer restarts even when no host was found or the target is null.
    startTimer (timerPeriodMs);
}

void QVTooltip::timerCallback()
{
    if (showing)
    {
        // From 0 the level reaches 1.5 after 15 ticks (about 240 ms). Once showing is cleared, it
        // takes 5 ticks to fall back to 1, and the alpha stays at 1 during them.
        level = juce::jmin (level + step, maxLevel);
    }
    else
    {
        if (level == 0.0f)
            return;

        // jmax makes the level land exactly on 0, which the equality checks rely on.
        level = juce::jmax (level - step, 0.0f);
    }

    setAlpha (juce::jmin (level, 1.0f));

    // Only reached with showing cleared: while showing, the level is at least 0.1 after any tick.
    if (level == 0.0f)
        stopTimer();
}

void OrvaneTooltip::loadAssets (QVAssetManager* assets)
{
    setBubbleImage (QVGraphics::LoadImage (assets, bubbleImageName));
    arrowImage = QVGraphics::LoadImage (assets, arrowImageName);
    bubbleFont = QVGraphics::GetFont (assets, fontName, fontHeight);
}

void OrvaneTooltip::setBubbleImage (const juce::Image& image)
{
    bubble = QVScale9::cutThirds (image);
}

void OrvaneTooltip::drawBackground (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    if (! bubble.hasPieces())
    {
        QVTooltip::drawBackground (g);
        return;
    }

    // Draws the scale-9 frame over the whole bounds.
    bubble.draw (g, { 0.0f, 0.0f, w, h }, bubble.cornerWidth);

    if (showArrow && arrowImage.isValid())
    {
        const float aw = (float) arrowImage.getWidth();
        const float ah = (float) arrowImage.getHeight();
        QVDrawStretched (g, arrowImage, { getArrowCentreX() - aw / 4.0f, h - ah / 4.0f - 2.0f, aw / 2.0f, ah / 2.0f });
    }
}

float OrvaneTooltip::getArrowCentreX() const noexcept
{
    const float w = (float) getWidth();
    const float half = arrowImage.isValid() ? (float) arrowImage.getWidth() / 4.0f : 0.0f;
    const float centre = w / 2.0f + (float) sidewaysShift;
    // half is half the arrow's drawn width, so the arrow stays within the bubble. Example: w =
    // 100, arrow 20 pixels wide, so half = 5; a shift of -60 gives centre -10, which is clamped to
    // 5. An arrow wider than the bubble stays in the middle.
    return half * 2.0f <= w ? juce::jlimit (half, w - half, centre) : w / 2.0f;
}

void OrvaneTooltip::drawText (juce::Graphics& g)
{
    g.setColour (juce::Colour (bubbleTextColour));
    g.setFont (bubbleFont);
    g.drawText (text, getLocalBounds(), justification, true);
}

void OrvaneTooltip::present (juce::Component* target, int width, int, QVPlacement::Placement placement, float margin,
                             juce::Point<float> offset, juce::Justification newJustification)
{
    showArrow = true;
    // The height argument is ignored; every bubble is bubbleHeight high.
    QVTooltip::present (target, width + extraWidth, bubbleHeight, placement, margin, offset, newJustification);

    // A null target keeps the last place, and with it the arrow's.
    if (target == nullptr)
        return;

    sidewaysShift = 0;

    if (auto* host = getParentComponent())
    {
        const auto area = host->getLocalBounds();
        const auto placed = getBounds();
        // jmax keeps the upper limit at or above the lower one, so a bubble larger than its host
        // is pinned to the host's left or top edge.
        const auto inside = placed.withPosition (
            juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - placed.getWidth()), placed.getX()),
            juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - placed.getHeight()), placed.getY()));
        // Example: host 200 wide, bubble 80 wide placed at x 150. It moves to x 120, so the shift
        // is 30 and the arrow centre is 40 + 30 = 70. That is still host x 190, where it pointed
        // before the move.
        sidewaysShift = placed.getX() - inside.getX();
        setBounds (inside);
    }
}
