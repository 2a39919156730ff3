#include "toolkit/OrvanePopupList.h"

#include "toolkit/QVGraphics.h"
#include "toolkit/QVParameterDelegate.h"

namespace
{
enum ImageState
{
    offState = 0,
    onState = 1,
    mouseDownState = 2
};

const char* const stateSuffixes[] = { "_off.png", "_on.png", "_mousedown.png" };
} // namespace

const OrvanePopupList::Note OrvanePopupList::notes[numNotes] = {
    { "1-2", "1/2" },
    { "1-4d", "1/4." },
    { "1-4", "1/4" },
    { "1-8d", "1/8." },
    { "1-8", "1/8" },
    { "1-16", "1/16" },
};

juce::String OrvanePopupList::noteImageName (int note, const char* state)
{
    return juce::String ("radio_notepicker_") + notes[note].stem + state;
}

juce::Image OrvanePopupList::plainNoteImage (const juce::String& label, bool pressed)
{
    const float w = QVButton::nominalWidth, h = QVButton::nominalHeight;
    juce::Image image (juce::Image::ARGB, (int) (2.0f * w), (int) (2.0f * h), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    g.setColour (juce::Colour (pressed ? 0xff4a4a4au : 0xff2a2a2au));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 3.0f);
    g.setColour (juce::Colours::white);
    g.setFont (11.0f);
    g.drawText (label, juce::Rectangle<float> (w, h), juce::Justification::centred, false);
    return image;
}

void OrvanePopupList::init (int paramId, juce::Component* newHost, QVParameterDelegate* delegate,
                            QVAssetManager* assets)
{
    // 1. The arrow, and its mirror image for popups that open to the left.
    arrowImage = QVGraphics::LoadImage (assets, "scale9_notepopup_arrow.png");
    mirroredArrowImage = {};

    if (arrowImage.isValid())
    {
        mirroredArrowImage = juce::Image (juce::Image::ARGB, arrowImage.getWidth(), arrowImage.getHeight(), true);
        juce::Graphics g (mirroredArrowImage);
        g.drawImageTransformed (arrowImage, juce::AffineTransform::scale (-1.0f, 1.0f)
                                                .translated ((float) arrowImage.getWidth(), 0.0f));
    }

    // 2. The note images: all off, then all on, then all mouse-down.
    for (int state = 0; state < 3; ++state)
        for (int i = 0; i < numNotes; ++i)
            noteImages[state][i] = QVGraphics::LoadImage (assets, noteImageName (i, stateSuffixes[state]).toRawUTF8());

    // 3. The box, drawn as this popup's own pre-rendered background.
    background.setDelegate (this);
    background.setColour (juce::Colours::transparentBlack);
    host = newHost;
    centreColour = juce::Colour (plainBoxColour);
    setBoxImage (QVGraphics::LoadImage (assets, "scale9_notepopup_box.png"));

    // 4. The plate only catches the clicks that dismiss the popup.
    plate.setDelegate (this);
    plate.setColour (juce::Colours::transparentBlack);
    usePlate = true;

    // 5. The anchor shows the chosen note and opens the popup.
    anchor.setParamId (paramId);
    anchor.setCallback (delegate);
    anchor.delegate = this;
    anchor.button.normalImage = {};
    anchor.button.displayWidth = 10.0f;
    anchor.button.displayHeight = 10.0f;
    anchor.button.delegate = this;

    // 6. The six choices, two rows of three. Mode 0 selects round(5 v),
    // the note the engine plays; a click on note i sends i / 5.
    choices.horizontalSpacing = 5.0f;
    choices.verticalSpacing = 25.0f;
    choices.divisions = 3;
    choices.vertical = true;
    choices.setParamId (paramId);
    choices.setCallback (delegate);
    choices.mode = 0;

    for (int i = 0; i < numNotes; ++i)
    {
        choices.addButton (assets, noteImages[onState][i], noteImages[offState][i], noteImages[mouseDownState][i],
                           notes[i].label, QVPlacement::Bottom);

        // Shown on the plain button that stands in for missing art.
        if (i < choices.getNumButtons())
            choices.getSlot (i).button.label = notes[i].label;
    }

    addAndMakeVisible (choices);

    // 7. The choices start at the parameter's value.
    choices.setValue (delegate != nullptr ? delegate->currentValueForParamId (paramId) : choices.getValue());
}

juce::Rectangle<int> OrvanePopupList::getAnchorSize() const
{
    const auto size = QVButton::displaySizeOf (noteImages[offState][0]);
    return { (int) size.x, (int) size.y };
}

void OrvanePopupList::updatePopupBounds()
{
    const int n = choices.getNumButtons();

    if (n == 0)
        return;

    const auto& first = choices.getSlot (0);
    const float w0 = first.width, h0 = first.height;
    const float hs = choices.horizontalSpacing, vs = choices.verticalSpacing;
    const int d = juce::jmax (1, choices.divisions);
    const int columns = choices.vertical ? d : n / d;
    const int rows = choices.vertical ? n / d : d;

    // The last row keeps its vertical spacing below it, for the titles.
    const float W = (w0 + hs) * (float) columns - hs;
    const float H = (h0 + vs) * (float) rows;
    choices.setBounds (15, 13, (int) W, (int) H);

    const int width = (int) (W + 30.0f);
    const int height = (int) (H + 20.0f);
    const int ax = anchor.getX(), ay = anchor.getY();
    setBounds (opensToTheLeft ? ax - width + 1 : ax + 23, ay - 8, width, height);
}

void OrvanePopupList::paint (juce::Graphics& g)
{
    paintRenderedBackground (g);

    const juce::Image& arrow = opensToTheLeft ? mirroredArrowImage : arrowImage;

    if (arrow.isValid())
        QVDrawStretched (g, arrow, getArrowBounds());
}

juce::Rectangle<float> OrvanePopupList::getArrowBounds() const
{
    if (! arrowImage.isValid())
        return {};

    const float aw = (float) arrowImage.getWidth() / 2.0f, ah = (float) arrowImage.getHeight() / 2.0f;
    const float x = opensToTheLeft ? (float) getWidth() - aw : 0.0f;
    // The popup's own top is 8 above the anchor's (updatePopupBounds), the
    // arrow's 7 below that; the anchor and the popup share the host.
    const float y = (float) (anchor.getY() - 1 - getY());
    return { x, juce::jlimit (0.0f, juce::jmax (0.0f, (float) getHeight() - ah), y), aw, ah };
}

void OrvanePopupList::radioButtonsChange (ParameterButton* button, int index)
{
    if (button != &anchor || index < 0 || index >= numNotes)
        return;

    QVButton& face = anchor.button;
    const juce::Image& off = noteImages[offState][index];
    const juce::Image& down = noteImages[mouseDownState][index];

    face.normalImage = off.isValid() ? off : plainNoteImage (notes[index].label, false);
    face.pressedImage = down.isValid() ? down : plainNoteImage (notes[index].label, true);
    face.displayWidth = (float) face.normalImage.getWidth() * 0.5f;
    face.displayHeight = (float) face.normalImage.getHeight() * 0.5f;
    face.usePressedImage = true;
    face.repaint();
}

void OrvanePopupList::btnClicked (juce::Component*)
{
    if (isEnabled())
        present();
}
