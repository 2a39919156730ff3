#include <gtest/gtest.h>

#include "WidgetTestSupport.h"

#include "toolkit/OrvaneADSR.h"
#include "toolkit/QVAssetManager.h"

#include <map>

using namespace widgettest;

namespace
{
constexpr int attackId = 3, decayId = 4, sustainId = 5, releaseId = 6;

// Keeps a value per id and takes over every reported change, as the editor
// does through the host parameters.
struct EnvelopeDelegate : RecordingDelegate
{
    std::map<int, float> values;

    float currentValueForParamId (int id) override { return values[id]; }
    void valueChanged (QVParameterComponent* sender, int id, float v) override
    {
        RecordingDelegate::valueChanged (sender, id, v);
        values[id] = v;
    }

    // Every id's starts and ends, which must pair up.
    bool gesturesBalanced() const
    {
        std::map<juce::String, int> open;
        for (const auto& c : calls)
        {
            const auto id = c.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
            if (c.startsWith ("start "))
                ++open[id];
            else if (c.startsWith ("end "))
                --open[id];
            else if (c.startsWith ("changed ") && open[id] != 1)
                return false; // a change outside its own gesture
        }
        for (const auto& [id, n] : open)
            if (n != 0)
                return false;
        return true;
    }
};

// Width 334 gives an envelope area 300 wide (segment 90); height 146 gives
// an area 100 high.
struct Envelope
{
    Envelope (float a, float d, float s, float r, int w = 334, int h = 146)
    {
        delegate.values = { { attackId, a }, { decayId, d }, { sustainId, s }, { releaseId, r } };
        adsr.setUp (attackId, decayId, sustainId, releaseId, &delegate, &missingArchive(), juce::Colour (0x803d9fd1));
        adsr.setBounds (0, 0, w, h);
    }

    EnvelopeDelegate delegate;
    OrvaneADSR adsr;
};
} // namespace

TEST (ADSR, HitTestTable)
{
    using T = OrvaneADSR::HorizontalTarget;

    struct Row
    {
        float a, d, r;
        float x;
        int horizontal;
        bool sustain;
    };

    // All times at 1, area 300 wide: decay corner at 197, sustain segment 30
    // long; attack to 152, decay to 203, sustain 207..217, release 221..282.
    // Short times (0.1): the decay corner at 35 and a 273-pixel sustain
    // segment; presses near its ends select a corner and the sustain.
    const Row rows[] = {
        { 1, 1, 1, 52, T::none, false },
        { 1, 1, 1, 53, T::attack, false },
        { 1, 1, 1, 152, T::none, false },   // exactly between attack and decay
        { 1, 1, 1, 153, T::decay, false },
        { 1, 1, 1, 202, T::decay, false },
        { 1, 1, 1, 203, T::none, false },
        { 1, 1, 1, 208, T::none, true },
        { 1, 1, 1, 216, T::none, true },
        { 1, 1, 1, 217, T::none, false },
        { 1, 1, 1, 221, T::none, false },
        { 1, 1, 1, 222, T::release, false },
        { 1, 1, 1, 281, T::release, false },
        { 1, 1, 1, 282, T::none, false },
        { 0.1f, 0.1f, 0.1f, 60, T::decay, true },
        { 0.1f, 0.1f, 0.1f, 150, T::none, true },
        { 0.1f, 0.1f, 0.1f, 260, T::release, true },
        { 0.1f, 0.1f, 0.1f, 300, T::release, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.a) + " at x " + juce::String (row.x));
        const OrvaneADSR::Geometry g (334, 146, row.a, row.d, 0.5f, row.r);
        const auto hit = OrvaneADSR::targetsAt (g, row.x);
        EXPECT_EQ (hit.horizontal, row.horizontal);
        EXPECT_EQ (hit.sustain, row.sustain);

        // A press there selects the same, rounded to a whole pixel.
        Envelope e (row.a, row.d, 0.5f, row.r);
        e.adsr.mouseDown (mouseAt (e.adsr, row.x + 0.4f, 50));
        EXPECT_EQ (e.adsr.getHorizontalTarget(), row.horizontal);
        EXPECT_EQ (e.adsr.isSustainTargeted(), row.sustain);
        e.adsr.mouseUp (mouseAt (e.adsr, row.x, 50));
        EXPECT_TRUE (e.delegate.gesturesBalanced());
    }
}

TEST (ADSR, EveryChangedParameterHasItsOwnGesture)
{
    struct Case
    {
        const char* name;
        float pressX;
        Calls expected;
    };

    // Times at 0.1 (decay corner at 35, release corner at 308), sustain 0.5,
    // area 300 x 100; each drag moves 9 pixels right and 10 up.
    const Case cases[] = {
        { "attack", 20, { "start 3", "changed 3 0.2", "end 3" } },
        { "decay corner", 33, { "start 4", "start 5", "changed 4 0.2", "changed 5 0.6", "end 4", "end 5" } },
        { "sustain segment", 150, { "start 5", "changed 5 0.6", "end 5" } },
        { "release corner", 310, { "start 6", "start 5", "changed 6 0", "changed 5 0.6", "end 6", "end 5" } },
        { "nothing", 5, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Envelope e (0.1f, 0.1f, 0.5f, 0.1f);
        pressDragRelease (e.adsr, { c.pressX, 50 }, { { c.pressX + 9, 40 } });
        EXPECT_EQ (e.delegate.calls, c.expected);
        EXPECT_TRUE (e.delegate.gesturesBalanced());
        EXPECT_EQ (e.adsr.getHorizontalTarget(), 0);
        EXPECT_FALSE (e.adsr.isSustainTargeted());
    }
}

TEST (ADSR, DecayCornerNearLongSustainMovesBothOnce)
{
    // A press that selects decay and the sustain segment together still
    // opens one gesture for the sustain.
    Envelope e (0.1f, 0.1f, 0.5f, 0.1f);
    pressDragRelease (e.adsr, { 60, 50 }, { { 60, 60 } });
    EXPECT_EQ (e.delegate.calls, (Calls { "start 4", "start 5", "changed 4 0.1", "changed 5 0.4", "end 4", "end 5" }));
}

TEST (ADSR, ReleaseDragRightShortensAndClamps)
{
    Envelope e (1, 1, 0.5f, 1);
    e.adsr.mouseDown (mouseAt (e.adsr, 250, 50));
    ASSERT_EQ (e.adsr.getHorizontalTarget(), OrvaneADSR::release);
    e.adsr.mouseDrag (mouseAt (e.adsr, 259, 50));
    EXPECT_NEAR (e.delegate.values[releaseId], 0.9f, 1e-6f);
    e.adsr.mouseDrag (mouseAt (e.adsr, 359, 50)); // 100 pixels more: -100/90
    EXPECT_EQ (e.delegate.values[releaseId], 0.0f);
    e.adsr.mouseUp (mouseAt (e.adsr, 359, 50));
}

TEST (ADSR, AltOrShiftDragMovesATenth)
{
    for (int modifier : { juce::ModifierKeys::altModifier, juce::ModifierKeys::shiftModifier })
    {
        Envelope e (0.5f, 0.5f, 0.5f, 0.5f);
        pressDragRelease (e.adsr, { 70, 50 }, { { 79, 50 } }, modifier);
        EXPECT_NEAR (e.delegate.values[attackId], 0.51f, 1e-6f) << modifier;
    }
}

TEST (ADSR, TooSmallToHaveASegmentOrHeightIgnoresThatAxis)
{
    // Width 34: no envelope area, no segment width.
    Envelope narrow (0.5f, 0.5f, 0.5f, 0.5f, 34, 146);
    pressDragRelease (narrow.adsr, { 10, 50 }, { { 30, 20 } });
    for (const auto& c : narrow.delegate.calls)
        EXPECT_FALSE (c.startsWith ("changed 3") || c.startsWith ("changed 4") || c.startsWith ("changed 6")) << c;
    EXPECT_TRUE (narrow.delegate.gesturesBalanced());

    // Height 46: no area height; the decay time still moves, the sustain not.
    Envelope flat (0.1f, 0.1f, 0.5f, 0.1f, 334, 46);
    pressDragRelease (flat.adsr, { 33, 20 }, { { 42, 0 } });
    EXPECT_EQ (flat.delegate.calls, (Calls { "start 4", "start 5", "changed 4 0.2", "end 4", "end 5" }));
    EXPECT_EQ (flat.delegate.values[sustainId], 0.5f);

    // Nothing at all.
    Envelope none (0.5f, 0.5f, 0.5f, 0.5f, 0, 0);
    pressDragRelease (none.adsr, { 0, 0 }, { { 10, 10 } });
    EXPECT_TRUE (none.delegate.gesturesBalanced());
    EXPECT_TRUE (paintedBy (none.adsr).isValid());
    for (const auto& [id, v] : none.delegate.values)
        EXPECT_TRUE (std::isfinite (v)) << id;
}

TEST (ADSR, NegativeIdsAreNeverReported)
{
    EnvelopeDelegate delegate;
    delegate.values = { { decayId, 0.5f }, { releaseId, 0.5f } };
    OrvaneADSR adsr;
    adsr.setUp (-1, decayId, -1, releaseId, &delegate, &missingArchive(), juce::Colours::black);
    adsr.setBounds (0, 0, 334, 146);
    adsr.mouseDown (mouseAt (adsr, 20, 50));
    EXPECT_EQ (adsr.getHorizontalTarget(), OrvaneADSR::attack);
    adsr.mouseUp (mouseAt (adsr, 20, 50));
    adsr.mouseDown (mouseAt (adsr, 150, 50));
    EXPECT_TRUE (adsr.isSustainTargeted());
    adsr.mouseUp (mouseAt (adsr, 150, 50));

    pressDragRelease (adsr, { 20, 50 }, { { 40, 40 } });  // attack, id -1
    pressDragRelease (adsr, { 150, 50 }, { { 160, 40 } }); // sustain segment, id -1
    EXPECT_TRUE (delegate.calls.empty());
}

TEST (ADSR, WithoutDelegateDoesNothingAndNeverCrashes)
{
    OrvaneADSR adsr;
    adsr.setUp (attackId, decayId, sustainId, releaseId, nullptr, &missingArchive(), juce::Colours::black);
    adsr.setBounds (0, 0, 334, 146);

    pressDragRelease (adsr, { 150, 50 }, { { 160, 40 } });
    EXPECT_FALSE (adsr.refresh (true));
    EXPECT_EQ (adsr.getValueForParamId (attackId), 0.0f);
    EXPECT_EQ (adsr.getHorizontalTarget(), 0);
    EXPECT_EQ (paintedBy (adsr).getPixelAt (150, 79).getAlpha(), 0);
}

TEST (ADSR, RefreshRepaintsOnChangeAndNeverReports)
{
    Envelope e (0.2f, 0.3f, 0.4f, 0.5f);
    EXPECT_EQ (e.adsr.getParamId(), -2);

    EXPECT_TRUE (e.adsr.refresh (true)); // the cached values start at -1
    EXPECT_FALSE (e.adsr.refresh (true));
    e.delegate.values[sustainId] = 0.45f;
    EXPECT_TRUE (e.adsr.refresh (true));
    EXPECT_FALSE (e.adsr.refresh (false));
    e.delegate.values[releaseId] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (e.adsr.refresh (false));
    EXPECT_FALSE (e.adsr.refresh (false)); // a stuck NaN does not repaint forever

    for (const auto& c : e.delegate.calls)
        EXPECT_FALSE (c.startsWith ("changed")) << c;
    EXPECT_FLOAT_EQ (e.adsr.getValueForParamId (decayId), 0.3f);

    // The editor's refresh of all parameter widgets reaches it; hovering
    // reports nothing.
    juce::Component root;
    root.addAndMakeVisible (e.adsr);
    e.delegate.values[attackId] = 0.9f;
    e.adsr.refresh (false);
    e.delegate.values[attackId] = 0.8f;
    QVParameterComponent::RefreshAllParameters (&root);
    EXPECT_FALSE (e.adsr.refresh (false));
    e.delegate.calls.clear();
    e.adsr.mouseEnter (mouseAt (e.adsr, 5, 5));
    e.adsr.mouseExit (mouseAt (e.adsr, 5, 5));
    EXPECT_TRUE (e.delegate.calls.empty());
}

TEST (ADSR, PaintsTheCurveAndLightsTheDraggedHandle)
{
    Envelope e (0.1f, 0.1f, 0.5f, 0.1f);
    // Sustain 0.5 in a 100-high area: the flat segment at y = 29 + 50.
    auto image = paintedBy (e.adsr);
    EXPECT_GT (image.getPixelAt (150, 79).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (150, 60).getAlpha(), 0);

    e.adsr.mouseDown (mouseAt (e.adsr, 150, 79));
    image = paintedBy (e.adsr);
    // The dragged segment is drawn again in light grey over the curve.
    const auto segment = image.getPixelAt (150, 79);
    EXPECT_GT (segment.getRed(), 0x60);
    EXPECT_GT (segment.getGreen(), 0x60);
    e.adsr.mouseUp (mouseAt (e.adsr, 150, 79));
}

#ifdef TAMRO_DEFAULT_ARCHIVE
TEST (ADSR, HandlesFromTheDefaultArchiveSitOnTheCorners)
{
    QVAssetManager assets (juce::File (TAMRO_DEFAULT_ARCHIVE));
    EnvelopeDelegate delegate;
    delegate.values = { { attackId, 0.5f }, { decayId, 0.5f }, { sustainId, 0.5f }, { releaseId, 0.5f } };
    OrvaneADSR adsr;
    adsr.setUp (attackId, decayId, sustainId, releaseId, &delegate, &assets, juce::Colour (0xff3d9fd1));
    adsr.setBounds (0, 0, 334, 146);

    const auto g = adsr.currentGeometry();
    const auto image = paintedBy (adsr);
    for (const auto p : { g.peak, g.decayEnd, g.releaseStart })
        EXPECT_EQ (image.getPixelAt ((int) p.x, (int) p.y).getAlpha(), 255);
}
#endif
