#include "editor/OrvaneEditor.h"
#include "editor/OrvaneX11Events.h"

#include "toolkit/QVGraphics.h"
#include "toolkit/QVStringHelper.h"

#include <cmath>

namespace
{
// The edges of the content area: x0, y0, x0 + W, y0 + H rounded to the
// nearest integer, halves to even (32.5 -> 32, 367.5 -> 368).
juce::Rectangle<int> roundedEdges (float x0, float y0, float w, float h)
{
    const auto edge = [] (float v) { return (int) std::nearbyint (v); };
    return juce::Rectangle<int>::leftTopRightBottom (edge (x0), edge (y0), edge (x0 + w), edge (y0 + h));
}

// The preset strip's arrows are shown at this size in points, from the top
// of the strip's 32-point end squares and centred on them; their art is
// drawn at twice that, like every image.
constexpr float presetArrowSize = 40.0f;

// A preset strip arrow for an archive without the arrow art: a chevron
// rather than the plain button's black box, drawn like the art at twice its
// shown size, in the middle of the end square (20, 16 points), where the
// strip's title line is.
juce::Image drawnChevron (const juce::Image& art, bool pointsLeft, juce::Colour colour)
{
    if (art.isValid())
        return art;

    const int pixels = juce::roundToInt (2.0f * presetArrowSize);
    juce::Image image (juce::Image::ARGB, pixels, pixels, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    const float cx = 20.0f, cy = 16.0f, half = 4.5f;
    const float tip = pointsLeft ? cx - half / 2.0f : cx + half / 2.0f;
    const float back = pointsLeft ? cx + half / 2.0f : cx - half / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (back, cy - half);
    chevron.lineTo (tip, cy);
    chevron.lineTo (back, cy + half);
    g.setColour (colour);
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

// Half an image's pixel size: the art is drawn at twice its shown size.
juce::Point<float> halfSizeOf (const juce::Image& image)
{
    return { (float) image.getWidth() * 0.5f, (float) image.getHeight() * 0.5f };
}
} // namespace

juce::File OrvaneEditor::findAssetArchive (const juce::File& sharedFolder)
{
    if (sharedFolder == juce::File())
        return {};

    // The archive cannot exist unless every folder above it does.
    const auto archive = sharedFolder.getChildFile ("appdata/Assets.qva");
    return archive.exists() ? archive : juce::File();
}

juce::File OrvaneEditor::defaultAssetArchive (OrvaneAudioProcessor& processor)
{
    if (auto* model = processor.getPresetModel())
        return findAssetArchive (model->getFileManager().getSharedFolder());

    return {};
}

float OrvaneEditor::nextMeterLevel (float previousDb, float peak)
{
    const float db = peak > silentPeak ? 20.0f * std::log10 (peak) : silentDb;
    return std::max (db, previousDb - meterFallPerTick);
}

OrvaneEditor::OrvaneEditor (OrvaneAudioProcessor& p, Options opts)
    : juce::AudioProcessorEditor (p),
      assets (opts.archive),
      pluginProcessor (p),
      options (std::move (opts)),
      gestureDepth ((size_t) p.getParameters().size(), 0)
{
    // The title of the editor's window where it is shown on its own.
    setName (p.getName());
    meters.left.level = silentDb;
    meters.right.level = silentDb;
    background.setDelegate (this);
    background.setColour (juce::Colour (0x7fffffff));

    if (options.useOpenGL)
        openGLContext.attachTo (*getTopLevelComponent());

    pluginProcessor.addChangeListener (this);
    editorFont = QVGraphics::GetFont (&assets, "fonts/overpass-regular.ttf", 12.0f);
}

OrvaneEditor::~OrvaneEditor()
{
    beginTeardown();
    pluginProcessor.removeChangeListener (this);
    presetController.reset();
    tooltip.reset();
}

void OrvaneEditor::beginTeardown()
{
    // The GL thread paints the component tree: stop it before anything goes.
    openGLContext.detach();
    stopTimer();
    // A drag cut short by closing the editor still ends its gestures.
    endOpenGestures();
    endModalParts();

    // JUCE would do both once the window is gone; done while it still exists.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();

    closeHolderWindow();
}

void OrvaneEditor::endModalParts()
{
    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        for (int i = modal->getNumModalComponents(); --i >= 0;)
            if (auto* c = modal->getModalComponent (i); c != nullptr && (c == this || isParentOf (c)))
            {
                // A label's text being edited is dropped.
                if (auto* label = dynamic_cast<juce::Label*> (c))
                    label->hideEditor (true);

                if (c->isCurrentlyModal (false))
                    c->exitModalState (0);
            }
}

void OrvaneEditor::closeHolderWindow()
{
    // The VST wrapper deletes its holder of the editor, and with it the
    // holder's window, right after the editor. On Linux the host's thread
    // runs the plug-in's messages while the editor is open, and the wrapper
    // hands them back to the plug-in's own message thread as soon as the
    // last part of the holder that keeps the host's loop goes. When the host
    // closes the plug-in without closing the editor first, that happens
    // half-way through deleting the holder, before its window is destroyed:
    // the message thread would then repaint the window while the host's
    // thread deletes it. Destroying the window now, while this thread still
    // runs the messages, leaves nothing of the editor for the message thread
    // to paint.
    // The holder has already let go of the editor when it deletes it, so it
    // is the one remembered from parentHierarchyChanged.
    if (pluginProcessor.wrapperType != juce::AudioProcessor::wrapperType_VST)
        return;
    if (holderWindow != nullptr && holderWindow->isOnDesktop()
        && juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager())
        holderWindow->removeFromDesktop();
    holderWindow = nullptr;
}

void OrvaneEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    if (auto* parent = getParentComponent())
        holderWindow = parent;
}

void OrvaneEditor::completeConstruction()
{
    if (tabs.getNumTabs() > 0)
    {
        tabs.radioButtonClick (0);
        content.addAndMakeVisible (tabs);
    }

    addAndMakeVisible (content);

    const auto green = QVGraphics::LoadImage (&assets, "led_green.png");
    const auto yellow = QVGraphics::LoadImage (&assets, "led_yellow.png");
    const auto red = QVGraphics::LoadImage (&assets, "led_red.png");
    const auto off = QVGraphics::LoadImage (&assets, "led_off.png");

    for (auto* meter : { &meters.left, &meters.right })
    {
        meter->greenImage = green;
        meter->yellowImage = yellow;
        meter->redImage = red;
        meter->offImage = off;
        meter->ledSize = meterLedSize;
        meter->horizontal = false;
        meter->ledCount = meterLedCount;
        meters.addAndMakeVisible (*meter);
    }

    content.addAndMakeVisible (meters);

    // The preset strip goes in last, in front of everything else of the content.
    if (auto* model = pluginProcessor.getPresetModel())
    {
        presetController = std::make_unique<PresetManagerController> (
            this, model, getPresetManagerButtonSettings(), options.makeDialogs ? options.makeDialogs() : nullptr);
        content.addAndMakeVisible (presetController->getView().revealButton);
    }

    tooltip = createAndInitTooltip();

    startTimer (timerPeriodMs);
    changeListenerCallback (nullptr);
    setSize (defaultWidth, defaultHeight);
}

// ---------------------------------------------------------------- layout

void OrvaneEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const bool small = w <= smallLayoutMaxWidth;
    const int numTabs = tabs.getNumTabs();

    if (numTabs > 0)
        tabs.setVisible (small);

    designSize = small ? juce::Point<float> ((float) smallWidth, (float) smallHeight)
                       : juce::Point<float> ((float) defaultWidth, (float) defaultHeight);
    const float W = designSize.x, H = designSize.y;
    const float x0 = (float) w * 0.5f - W / 2.0f;
    const float y0 = (float) h * 0.5f - H / 2.0f;
    content.setBounds (roundedEdges (x0, y0, W, H));

    // The full layout shows every page, the small one the selected tab's.
    for (int i = 0; i < numTabs; ++i)
        if (auto* page = tabs.getTab (i).page)
        {
            page->setVisible (! small || i == tabs.getSelectedIndex());
            page->setBounds (content.getLocalBounds());
        }

    if (small)
        layoutForSmallSize();
    else
        layoutForDefualtSize();

    if (numTabs > 0)
    {
        float x = 0.0f;

        for (int i = 0; i < numTabs; ++i)
        {
            const auto& tab = tabs.getTab (i);
            tab.button->setBounds ((int) x, 0, (int) tab.width, (int) tab.height);
            x += tab.width + 5.0f;
        }

        tabs.setBounds (16, 6, (int) (x - 5.0f), (int) tabs.getTab (0).height);
    }

    if (presetController != nullptr)
    {
        auto& view = presetController->getView();
        view.revealButton.setBounds ((int) (W - 285.0f), presetAtTop ? 0 : (int) (H - 32.0f), 282, 32);
        view.setBounds ((int) (x0 + W - 322.0f), (int) (y0 + 5.0f), 322, (int) (H - 10.0f));
        // The dim plate of an open browser keeps covering the whole editor.
        view.background.setBounds (getLocalBounds());
    }

    background.createImage (&content, W, H);
    repaint();
}

void OrvaneEditor::paint (juce::Graphics& g)
{
    g.fillAll (getBackgroundColour());

    const auto& image = background.getImage();

    if (image.getWidth() <= 0 || image.getHeight() <= 0)
        return;

    const float W = designSize.x, H = designSize.y;
    g.drawImageTransformed (image, juce::AffineTransform::scale (W / (float) image.getWidth(), H / (float) image.getHeight())
                                       .translated ((float) getWidth() * 0.5f - W * 0.5f,
                                                    (float) getHeight() * 0.5f - H * 0.5f));
}

void OrvaneEditor::paintBackground (juce::Graphics& g, float width, float height)
{
    if (titleImage.isValid() && ! isSmallLayout())
    {
        const auto size = halfSizeOf (titleImage);
        const juce::int32 placement = titlePlacement;
        const bool right = placement == QVPlacement::BottomRight || placement == QVPlacement::TopRight;
        const bool bottom = placement == QVPlacement::BottomRight || placement == QVPlacement::BottomLeft;
        const juce::Point<float> at { right ? width - size.x : 0.0f, bottom ? height - size.y : 0.0f };

        g.drawImageTransformed (titleImage, juce::AffineTransform::scale (0.5f).translated (at));
    }

    if (presetPlacementSet && presetBackground.isValid())
    {
        const auto size = halfSizeOf (presetBackground);
        g.drawImageTransformed (presetBackground, juce::AffineTransform::scale (0.5f).translated (
                                                      width - size.x, presetAtTop ? 0.0f : height - size.y));
    }

    g.setFont (editorFont);
    g.setColour (juce::Colour (versionTextColour));
    g.drawText (versionText, juce::Rectangle<float> (16.0f, height - 14.0f, (float) getWidth() - 8.0f, 14.0f),
                juce::Justification::centredLeft, true);
}

juce::Colour OrvaneEditor::getBackgroundColour() { return juce::Colour (0xff202020); }

void OrvaneEditor::addTab (juce::Component* page, const juce::String& name, const juce::String& label)
{
    if (tabs.getNumTabs() >= OrvaneTabs::capacity)
        return;

    const auto active = QVGraphics::LoadImage (&assets, (name + "_active.png").toRawUTF8());
    const auto normal = QVGraphics::LoadImage (&assets, (name + "_default.png").toRawUTF8());
    const auto down = QVGraphics::LoadImage (&assets, (name + "_mousedown.png").toRawUTF8());

    if (page != nullptr)
    {
        page->setInterceptsMouseClicks (false, true);
        content.addChildComponent (page);
    }

    tabs.setContent (&content);
    tabs.addTab (page, normal, active, down, label);
}

void OrvaneEditor::setPresetPlacement (bool atTop)
{
    if (presetPlacementSet && presetAtTop == atTop)
        return;

    presetPlacementSet = true;
    presetAtTop = atTop;
    presetBackground = QVGraphics::LoadImage (&assets, atTop ? "preset_bg_upper-right.png" : "preset_bg_lower-right.png");
}

// ---------------------------------------------------------------- timer and state

void OrvaneEditor::timerCallback()
{
    // No part of the editor may stay modal: JUCE's VST wrapper puts off
    // deleting an editor while a modal component is up when the host closes
    // it, and deletes it later, after the host has destroyed its window.
    endModalParts();

    QVParameterComponent::RefreshAllParameters (this);

    const float peaks[] = { pluginProcessor.takePeakLeft(), pluginProcessor.takePeakRight() };
    QVMeters* pair[] = { &meters.left, &meters.right };

    for (int i = 0; i < 2; ++i)
    {
        const float next = nextMeterLevel (pair[i]->level, peaks[i]);

        if (next != pair[i]->level)
        {
            pair[i]->level = next;
            pair[i]->repaint();
        }
    }

    tick();

    // Input that a reply read off the X connection would otherwise wait for
    // the next event (a button released on a still mouse, the last key).
    OrvaneX11Events::wakeForQueuedEvents (getPeer());
}

void OrvaneEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    QVParameterComponent::RefreshAllParameters (this);

    if (presetController != nullptr)
        presetController->presetWasChangedByHost();

    hasNewState();
}

std::unique_ptr<juce::MemoryBlock> OrvaneEditor::getCurrentPresetState()
{
    auto block = std::make_unique<juce::MemoryBlock>();
    pluginProcessor.getStateInformation (*block, true);
    return block;
}

void OrvaneEditor::setCurrentPresetState (const void* data, int size)
{
    pluginProcessor.setStateInformation (data, size, true);
}

// ---------------------------------------------------------------- parameters

juce::AudioProcessorParameter* OrvaneEditor::parameterFor (int id) const
{
    const auto& parameters = pluginProcessor.getParameters();
    return juce::isPositiveAndBelow (id, parameters.size()) ? parameters.getUnchecked (id) : nullptr;
}

void OrvaneEditor::valueChanged (QVParameterComponent*, int id, float value)
{
    auto* parameter = parameterFor (id);

    if (parameter == nullptr || std::isnan (value))
        return;

    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));

    if (tooltip != nullptr)
        tooltip->setText (getStringValue (id));
}

void OrvaneEditor::paramStartChange (QVParameterComponent* widget, int id)
{
    auto* parameter = parameterFor (id);

    if (parameter == nullptr)
        return;

    if (gestureDepth[(size_t) id]++ == 0)
        parameter->beginChangeGesture();

    if (needsToolTip (id))
        presentTooltip (widget, id);
}

void OrvaneEditor::paramEndChange (QVParameterComponent*, int id)
{
    auto* parameter = parameterFor (id);

    if (parameter == nullptr)
        return;

    auto& depth = gestureDepth[(size_t) id];

    if (depth > 0 && --depth == 0)
        parameter->endChangeGesture();

    if (tooltip != nullptr)
        tooltip->setShowing (false);
}

void OrvaneEditor::endOpenGestures()
{
    for (size_t id = 0; id < gestureDepth.size(); ++id)
        if (gestureDepth[id] > 0)
        {
            gestureDepth[id] = 0;

            if (auto* parameter = parameterFor ((int) id))
                parameter->endChangeGesture();
        }
}

float OrvaneEditor::currentValueForParamId (int id)
{
    auto* parameter = parameterFor (id);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

float OrvaneEditor::defaultValueForParamId (int id)
{
    auto* parameter = parameterFor (id);
    return parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
}

juce::String OrvaneEditor::getStringValue (int id)
{
    auto* parameter = parameterFor (id);
    return parameter != nullptr ? getTooltipString (id, parameter->getValue()) : juce::String();
}

// ---------------------------------------------------------------- tooltip

juce::String OrvaneEditor::getTooltipString (int, float value) { return QVStringHelper::GetPercentFromFactor (value); }

float OrvaneEditor::getToolTipOffset (QVParameterComponent*) { return 2.0f; }

bool OrvaneEditor::needsToolTip (int) { return true; }

void OrvaneEditor::presentTooltip (QVParameterComponent* widget, int id)
{
    if (tooltip == nullptr)
        return;

    // Measured in the bubble's own font, so the text it draws fits.
    const int width = tooltip->getTextWidth (getLongestTooltipString (id)) + 6;
    tooltip->present (widget, width, 15, QVPlacement::Placement::Top, getToolTipOffset (widget), { 0.0f, 0.0f },
                      juce::Justification::centred);
}

std::unique_ptr<OrvaneTooltip> OrvaneEditor::createAndInitTooltip()
{
    auto bubble = std::make_unique<OrvaneTooltip>();
    bubble->loadAssets (&assets);
    return bubble;
}

PMRevealButton::Settings OrvaneEditor::getPresetManagerButtonSettings()
{
    PMRevealButton::Settings s;
    s.font = QVGraphics::GetFont (assets, "fonts/overpass-mono-semibold.ttf");
    s.fontHeight = 14.0f;
    s.backgroundImage = {};
    s.textColour = juce::Colour (0xff4a4a4a);
    s.invalidTextColour = juce::Colour (0xff804a4a);
    const juce::Colour normal (0xff8a9096), pressed (0xff4a4a4a), disabled (0x508a9096);
    s.prevNormal = drawnChevron (QVGraphics::LoadImage (&assets, "btn_presets_left_default.png"), true, normal);
    s.prevPressed = drawnChevron (QVGraphics::LoadImage (&assets, "btn_presets_left_mousedown.png"), true, pressed);
    s.prevDisabled = drawnChevron (QVGraphics::LoadImage (&assets, "btn_presets_left_disabled.png"), true, disabled);
    s.nextNormal = drawnChevron (QVGraphics::LoadImage (&assets, "btn_presets_right_default.png"), false, normal);
    s.nextPressed = drawnChevron (QVGraphics::LoadImage (&assets, "btn_presets_right_mousedown.png"), false, pressed);
    s.nextDisabled = drawnChevron (QVGraphics::LoadImage (&assets, "btn_presets_right_disabled.png"), false, disabled);
    s.arrowWidth = presetArrowSize;
    s.arrowHeight = presetArrowSize;
    s.showArrows = true;
    return s;
}
