/*
 * Draws one widget's static art onto the shared background surface. drawExternalBackground opens a
 * Graphics on the surface image and calls drawBackground, drawForeground and drawTitle in that
 * order, so the title lands over the art. All three place things from point and use only the width
 * and height of rect. setBackgroundImage keeps backgroundSize at the image's pixel size, and
 * drawBackground draws at that size.
 */
#include "toolkit/QVBackgroundElement.h"

#include "toolkit/QVDynamicImage.h"

void QVBackgroundElement::drawBackground (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point)
{
    // With no image nothing is drawn; backgroundSize is (0, 0) in that case anyway.
    if (! backgroundImage.isValid())
        return;

    // Centres the image's pixel size over the doubled widget, then adds the offset. A 40 by 20
    // widget (rect 80 by 40) with a 100 by 60 image gives x = point.x + 40 - 50 = point.x - 10.
    const float x = point.x + rect.getWidth() / 2.0f - backgroundSize.x / 2.0f + backgroundOffset.x;
    const float y = point.y + rect.getHeight() / 2.0f - backgroundSize.y / 2.0f + backgroundOffset.y;
    g.drawImage (backgroundImage, { x, y, backgroundSize.x, backgroundSize.y });
}

void QVBackgroundElement::drawTitle (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point)
{
    if (title.isEmpty())
        return;

    g.setFont (labelProperties.font);
    g.setColour (labelProperties.textColour);
    g.drawText (title, getTitleBounds (rect, point), QVPlacement::getJustification (labelProperties.placement), true);
}

void QVBackgroundElement::drawForeground (juce::Graphics&, juce::Rectangle<float>, juce::Point<float>) {}

void QVBackgroundElement::drawExternalBackground (juce::Component* self, float x, float y, QVDynamicImage* surface)
{
    if (self == nullptr || surface == nullptr)
        return;

    juce::Graphics g (surface->getImage());
    // The position is doubled too, but only the width and height of rect are used later; placement
    // comes from x and y alone.
    const juce::Rectangle<float> rect (2.0f * (float) self->getX(), 2.0f * (float) self->getY(),
                                       2.0f * (float) self->getWidth(), 2.0f * (float) self->getHeight());
    const juce::Point<float> point (x, y);
    drawBackground (g, rect, point);
    drawForeground (g, rect, point);
    drawTitle (g, rect, point);
}

juce::Rectangle<float> QVBackgroundElement::getTitleBounds (juce::Rectangle<float> rect, juce::Point<float> point)
{
    if (title.isEmpty())
        return {};

    const float tw = labelProperties.font.getStringWidthFloat (title);
    // The title box is the font height plus 5: at height 24 it is 29 tall, so Top puts its upper
    // edge 29 above point.y, just over the widget.
    const float th = labelProperties.fontHeight + 5.0f;
    const float w = rect.getWidth();
    const float h = rect.getHeight();

    float x = point.x + w / 2.0f - tw / 2.0f;
    float y = point.y + h / 2.0f - th / 2.0f;

    switch (labelProperties.placement)
    {
        case QVPlacement::Top:         y = point.y - th; break;
        case QVPlacement::Bottom:      y = point.y + h; break;
        case QVPlacement::Right:       x = point.x + w; break;
        case QVPlacement::Left:        x = point.x - tw; break;
        case QVPlacement::TopLeft:     x = point.x;          y = point.y - th; break;
        case QVPlacement::TopRight:    x = point.x + w - tw; y = point.y - th; break;
        case QVPlacement::BottomLeft:  x = point.x;          y = point.y + h; break;
        case QVPlacement::BottomRight: x = point.x + w - tw; y = point.y + h; break;
        default: break; // Centre, and anything unknown, stays centred
    }

    return { x + labelProperties.offset.x, y + labelProperties.offset.y, tw, th };
}

void QVBackgroundElement::initBackgroundDrawing (const juce::Image& background, const juce::String& newTitle,
                                                 const QVLabelProperties& properties)
{
    setBackgroundImage (background);
    title = newTitle;
    labelProperties = properties;
}

void QVBackgroundElement::setBackgroundImage (const juce::Image& image)
{
    backgroundImage = image;
    backgroundSize = image.isValid() ? juce::Point<float> ((float) image.getWidth(), (float) image.getHeight())
                                     : juce::Point<float>();
}
