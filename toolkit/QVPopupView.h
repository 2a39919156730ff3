#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVBackground.h"
#include "toolkit/QVBackgroundLayer.h"
#include "toolkit/QVScale9.h"

// A plain component that reports every press on it to its delegate. Spread
// transparently over a popup's host, it catches the clicks that dismiss the
// popup.
class QVPlateView : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void plateViewClick (QVPlateView* plate) = 0;
    };

    QVPlateView() = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void setDelegate (Delegate* d) noexcept { delegate = d; }
    void setColour (juce::Colour c) { colour = c; }
    juce::Colour getColour() const noexcept { return colour; }

private:
    Delegate* delegate = nullptr;
    juce::Colour colour { 0x7f000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVPlateView)
};

// A popup shown over a host component on demand. Its background (a scale-9
// box and the static art of its children) is pre-rendered whenever it is
// laid out; a press anywhere on the host outside it dismisses it. Being a
// background layer, it is left out of the host's own pre-rendered background.
class QVPopupView : public juce::Component,
                    public QVBackgroundLayer,
                    public QVPlateView::Delegate,
                    public QVBackground::Delegate
{
public:
    // Box images smaller than this on either side count as missing.
    static constexpr int minBoxImageSide = 4;
    // Side of the drawn corners without a box image.
    static constexpr float plainCornerSize = 5.0f;

    QVPopupView();
    ~QVPopupView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Adds the plate (when used) and then the popup on top of the host.
    virtual void present();
    // Takes plate and popup out of the popup's parent.
    virtual void dismiss();
    void paintBackground (juce::Graphics& g, float width, float height) override;
    void plateViewClick (QVPlateView* plate) override;

    // Cuts the box from an image: corners of half the image each, drawn at
    // a quarter of its width (the art is made at twice its shown size); the
    // centre pixel becomes the fill. A missing or too small image gives a
    // flat box in the current centre colour with corners of 5.
    void setBoxImage (const juce::Image& image);

    void setHost (juce::Component* newHost) noexcept { host = newHost; }
    juce::Component* getHost() const noexcept { return host.getComponent(); }
    QVPlateView& getPlate() noexcept { return plate; }
    QVBackground& getBackground() noexcept { return background; }
    bool hasBoxImage() const noexcept { return box.hasPieces(); }
    float getCornerSize() const noexcept { return cornerSize; }
    juce::Colour getCentreColour() const noexcept { return centreColour; }
    bool isPresented() const noexcept { return getParentComponent() != nullptr; }

    bool usePlate = false;

protected:
    // Draws the rendered background stretched over the popup.
    void paintRenderedBackground (juce::Graphics& g);

    // Not owned; forgotten if it is deleted first.
    juce::Component::SafePointer<juce::Component> host;
    QVPlateView plate;
    QVBackground background;
    QVScale9 box;
    juce::Colour centreColour { 0 };
    float cornerSize = plainCornerSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVPopupView)
};
