#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A browser button's caption and its compiled-in images (resource names),
// drawn width x 24 points.
struct PMButtonArt
{
    const char* label;
    const char* normal;
    const char* pressed;
    const char* disabled;
    float width;
};

// Whether a mouse event lies inside the component (0 <= x < width,
// 0 <= y < height): a click completes only when released there.
inline bool pmIsInside(juce::Component& c, const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo(&c).position;
    return p.x >= 0.0f && p.y >= 0.0f && p.x < (float) c.getWidth() && p.y < (float) c.getHeight();
}

// An image button of the preset browser. A click completes only when the
// button is released inside it; a disabled button ignores the mouse and shows
// its disabled image. Without a normal image it shows its label as text.
class PMSimpleButton : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void buttonClick(PMSimpleButton* button) = 0;
    };

    PMSimpleButton() = default;

    // The three state images and the size in points at which they are drawn
    // (centred horizontally at the top; 0 x 0 fills the button).
    void setImages(const juce::Image& normal, const juce::Image& pressedImg, const juce::Image& disabled,
                   float width, float height);

    // Caption, compiled-in images and delegate in one step.
    void setArt(const PMButtonArt& art, Delegate* delegate);

    void setButtonEnabled(bool shouldBeEnabled);
    bool isButtonEnabled() const { return enabled; }
    bool isPressed() const { return pressed; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    juce::String label;
    Delegate* delegate = nullptr;

private:
    juce::Image normalImage, pressedImage, disabledImage;
    float imageWidth = 0.0f, imageHeight = 0.0f;
    bool enabled = true;
    bool pressed = false;
};
