#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include "processor/OrvaneAudioProcessor.h"
#include "qv_presetmanager/PresetManagerController.h"
#include "toolkit/ContentComponent.h"
#include "toolkit/OrvaneTabs.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVBackground.h"
#include "toolkit/QVLabelProperties.h"
#include "toolkit/QVMeters.h"
#include "toolkit/QVParameterComponent.h"
#include "toolkit/QVParameterDelegate.h"
#include "toolkit/QVTooltip.h"

#include <functional>
#include <memory>
#include <vector>

// The framework's editor: everything an editor of the plug-in does apart
// from its own widgets. It is the delegate of every parameter widget (edits
// become host automation with change gestures, drags show a value tooltip),
// runs the 16 ms timer that pulls parameter values back into the widgets and
// feeds the level meters, picks the full layout (1024 x 335) or the small
// one with a tab bar (570 x 177) by its width, centres the content, places
// the preset strip and browser, and pre-renders and paints the background.
// The product editor builds the widgets, the layouts and the texts.
//
// Message thread only. The editor registers no parameter listener: host
// automation, MIDI-driven changes and state loads reach the widgets through
// the timer's poll, whatever thread they were made on.
class OrvaneEditor : public juce::AudioProcessorEditor,
                     public juce::ChangeListener,
                     public PresetManagerController::PresetDataProvider,
                     public juce::Timer,
                     public QVParameterDelegate,
                     public QVBackground::Delegate
{
public:
    struct Options
    {
        // The asset archive; a missing file leaves every widget in its plain drawing.
        juce::File archive;
        // Render through OpenGL. Off by default: the software renderer works
        // on every display, including servers without GL.
        bool useOpenGL = false;
        // The preset browser's file choosers and messages; null for the system's own.
        std::function<std::unique_ptr<PresetFileDialogs>()> makeDialogs;
    };

    static constexpr int timerPeriodMs = 16;
    static constexpr int defaultWidth = 1024;
    static constexpr int defaultHeight = 335;
    static constexpr int smallWidth = 570;
    static constexpr int smallHeight = 177;
    // Editors up to this width get the small layout.
    static constexpr int smallLayoutMaxWidth = 1000;

    static constexpr float silentDb = -100.0f;
    static constexpr float silentPeak = 0.00001f;
    static constexpr float meterFallPerTick = 1.0f;
    static constexpr int meterLedCount = 30;
    static constexpr float meterLedSize = 4.0f;

    static constexpr juce::uint32 versionTextColour = 0xff4a4a4a;
    static constexpr const char* versionText = "v1.1.1";

    // Where the asset archive lies below the machine-wide product folder:
    // <sharedFolder>/appdata/Assets.qva. A File() when it is missing.
    static juce::File findAssetArchive (const juce::File& sharedFolder);
    // The archive of the processor's machine-wide product folder (the one its
    // preset model resolved), or File() when it has none.
    static juce::File defaultAssetArchive (OrvaneAudioProcessor& processor);

    // A meter's next level in dB: 20 log10 (peak), or silentDb at or below
    // silentPeak, but never more than meterFallPerTick below the previous.
    static float nextMeterLevel (float previousDb, float peak);

    OrvaneEditor (OrvaneAudioProcessor& processor, Options options);
    ~OrvaneEditor() override;

    // juce::Component
    void paint (juce::Graphics& g) override;
    void resized() override;
    // Remembers the component that holds the editor (see closeHolderWindow).
    void parentHierarchyChanged() override;

    // Own hooks for the product editor.
    virtual void tick() {}
    virtual void hasNewState() {}
    virtual juce::String getTooltipString (int id, float value);
    virtual juce::String getLongestTooltipString (int id) = 0;
    virtual float getToolTipOffset (QVParameterComponent* widget);
    virtual void presentTooltip (QVParameterComponent* widget, int id);
    virtual std::unique_ptr<OrvaneTooltip> createAndInitTooltip();
    virtual PMRevealButton::Settings getPresetManagerButtonSettings();
    virtual juce::Colour getBackgroundColour();
    virtual bool needsToolTip (int id);
    virtual void layoutForDefualtSize() = 0;
    virtual void layoutForSmallSize() = 0;

    // PresetManagerController::PresetDataProvider
    std::unique_ptr<juce::MemoryBlock> getCurrentPresetState() override;
    void setCurrentPresetState (const void* data, int size) override;
    juce::Component* getParentComponentForPresetButton() override { return this; }
    juce::Component* getMainComponent() override { return this; }

    // juce::ChangeListener: the processor announced a new state.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // juce::Timer: ends any modal state of the editor's parts, refresh,
    // meters, tick, then has JUCE handle X input left in its queue.
    void timerCallback() override;

    // QVParameterDelegate. Ids that name no parameter are ignored (reads give
    // 0 and ""); values go to the host limited to 0..1 and a NaN is dropped.
    // Gestures are counted per parameter so the host sees each one begun
    // and ended once, however the widgets nest them.
    void valueChanged (QVParameterComponent* widget, int id, float value) override;
    void paramStartChange (QVParameterComponent* widget, int id) override;
    void paramEndChange (QVParameterComponent* widget, int id) override;
    juce::String getStringValue (int id) override;
    float defaultValueForParamId (int id) override;
    float currentValueForParamId (int id) override;

    // QVBackground::Delegate: title, preset panel and version text, drawn
    // in design coordinates.
    void paintBackground (juce::Graphics& g, float width, float height) override;

    // Adds a page with its tab, the tab's art named name + "_active.png",
    // "_default.png" and "_mousedown.png"; label is the plain tab's text.
    void addTab (juce::Component* page, const juce::String& name, const juce::String& label = {});
    // The preset strip at the top (true) or bottom of the content, with the
    // matching corner panel in the background.
    void setPresetPlacement (bool atTop);

    juce::Point<float> getDesignSize() const noexcept { return designSize; }
    bool isSmallLayout() const noexcept { return designSize.x == (float) smallWidth; }
    ContentComponent& getContent() noexcept { return content; }
    OrvaneTabs& getTabs() noexcept { return tabs; }
    OrvaneMeters& getMeters() noexcept { return meters; }
    OrvaneTooltip* getTooltip() const noexcept { return tooltip.get(); }
    PresetManagerController* getPresetController() const noexcept { return presetController.get(); }
    QVAssetManager& getAssets() noexcept { return assets; }
    QVBackground& getBackground() noexcept { return background; }
    // True when the OpenGL context is attached (it renders once the editor is on screen).
    bool isUsingOpenGL() const noexcept { return openGLContext.getTargetComponent() != nullptr; }

protected:
    // The last steps of construction, for the product constructor to call
    // once its pages and tabs are in: the tab bar and content, the meters,
    // the preset controller with its strip, the tooltip, the timer, a first
    // refresh and the design size.
    void completeConstruction();
    // The first step of a product editor's destructor, while its widgets
    // still exist: stops the OpenGL thread (which paints the component tree)
    // and the timer, ends the gestures of a drag cut short, ends any modal
    // state of the editor's parts and takes keyboard focus from them and, in
    // the VST wrapper, destroys the window that holds the editor. Safe to
    // call more than once; the base destructor calls it too.
    void beginTeardown();

    QVBackground background;
    QVAssetManager assets;
    OrvaneMeters meters;
    OrvaneTabs tabs;
    juce::Font editorFont;
    ContentComponent content;
    juce::Point<float> designSize { (float) defaultWidth, (float) defaultHeight };
    juce::Image titleImage;
    QVPlacement::Placement titlePlacement = QVPlacement::Placement::TopLeft;
    juce::Image presetBackground;
    bool presetAtTop = false;
    bool presetPlacementSet = false;

private:
    juce::AudioProcessorParameter* parameterFor (int id) const;
    // Destroys the window of the plug-in wrapper's holder of this editor,
    // which is deleted with the editor (see the definition).
    void closeHolderWindow();
    void endOpenGestures();
    // Ends the modal state of the editor and of any of its parts (none is
    // ever meant to be modal).
    void endModalParts();

    OrvaneAudioProcessor& pluginProcessor;
    Options options;
    juce::OpenGLContext openGLContext;
    std::unique_ptr<PresetManagerController> presetController;
    std::unique_ptr<OrvaneTooltip> tooltip;
    // Open change gestures per parameter id.
    std::vector<int> gestureDepth;
    // The last parent the editor was given: in the VST wrapper, its holder.
    juce::Component::SafePointer<juce::Component> holderWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneEditor)
};
