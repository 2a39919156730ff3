/*
 * Declares the preset title strip, the delegate that receives its clicks and the settings that
 * give its look. The strip keeps its own copies of the settings and the current preset. The owner
 * sets the delegate and calls setPreset so that the shown title follows the preset.
 */
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "qv_presetmanager/PMSimpleButton.h"
#include "qv_presetmanager/PresetManagerModel.h"

// The preset title strip: shows the current preset's title, opens the
// browser when clicked and steps to the previous and next preset with its
// arrows.
class PMRevealButton : public juce::Component, public PMSimpleButton::Delegate
{
public:
    // The strip's owner, which receives the click on the title and the two arrow steps.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void revealButtonClicked() = 0;
        virtual void nextPresetButtonClicked() = 0;
        virtual void prevPresetButtonClicked() = 0;
        virtual bool canSelectNextPreset() = 0;
        virtual bool canSelectPrevPreset() = 0;
    };

    // The strip's look, filled by the editor.
    struct Settings
    {
        juce::Font font;
        // Replaces whatever height font carries; it is applied in the constructor.
        float fontHeight = 14.0f;
        juce::Image backgroundImage;
        juce::Colour textColour { 0xFF4A4A4A };
        // Colour of the title when the preset is not valid.
        juce::Colour invalidTextColour { 0xFF804A4A };
        // Normal, pressed and disabled images of each arrow, drawn at arrowWidth x arrowHeight,
        // centred at the top of its square button.
        juce::Image prevNormal, prevPressed, prevDisabled;
        juce::Image nextNormal, nextPressed, nextDisabled;
        float arrowWidth = 40.0f, arrowHeight = 40.0f;
        // When false the arrows are left out and the title uses the full width.
        bool showArrows = true;
    };

    // The settings are copied, so later changes to the caller's copy do not reach the strip.
    explicit PMRevealButton(const Settings& settings);

    void setPreset(const PresetManagerModel::Preset& preset);
    const PresetManagerModel::Preset& getPreset() const { return preset; }
    const Settings& getSettings() const { return settings; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClick(PMSimpleButton* button) override;

    // The arrow buttons report to this strip, never straight to its delegate.
    PMSimpleButton prevButton, nextButton;
    Delegate* delegate = nullptr;

private:
    Settings settings;
    // True between a press on the strip and its release, and dims the title meanwhile.
    bool pressed = false;
    PresetManagerModel::Preset preset;
};
