/*
 * Exercises OrvanePopupList, a note-length picker made of an anchor button that shows the current
 * note and a popup of choice buttons opened over a host component. Art builds an in-memory archive
 * whose note images encode their note index in their width, so anchorNote can read the shown note
 * back from the anchor's display width. Picker wires host, recording delegate and asset manager
 * through init, then places the anchor and calls updatePopupBounds, because the popup's position
 * is derived from the anchor's bounds. The tests check that anchor, choices and the engine's own
 * value-to-note mapping agree, and cover layout arithmetic, dismissal, painting and fallbacks when
 * art is missing.
 */
#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "WidgetTestSupport.h"

#include "engine/JSParameterBlock.h"
#include "engine/ParameterTables.h"
#include "engine/TempoSync.h"
#include "toolkit/OrvanePopupList.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVBackground.h"
#include "toolkit/QVGraphics.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace widgettest;

namespace
{
// Encodes an image as PNG and returns the bytes in a std::string, the form makeArchive takes for
// an entry's contents.
std::string png (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    // The length is passed explicitly because PNG data holds zero bytes that would cut a C-string
    // copy short.
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// An archive whose note images tell their note by their width: note i's off
// image is 2 (30 + i) pixels wide, so the anchor shows it 30 + i wide. The
// on and mouse-down images are noteW x noteH pixels.
struct Art
{
    // The default box is a 20 x 16 solid image; passing an invalid image leaves the box entry out
    // of the archive, which is how tests model a missing box.
    explicit Art (int noteW = 40, int noteH = 30, juce::Image box = solidImage (20, 16, juce::Colour (0xff112233)))
    {
        std::vector<std::pair<std::string, std::string>> entries;

        for (int i = 0; i < OrvanePopupList::numNotes; ++i)
        {
            entries.push_back ({ OrvanePopupList::noteImageName (i, "_off.png").toStdString(),
                                 png (solidImage (2 * (30 + i), 20, juce::Colours::red)) });
            entries.push_back ({ OrvanePopupList::noteImageName (i, "_on.png").toStdString(),
                                 png (solidImage (noteW, noteH, juce::Colours::green)) });
            entries.push_back ({ OrvanePopupList::noteImageName (i, "_mousedown.png").toStdString(),
                                 png (solidImage (noteW, noteH, juce::Colours::blue)) });
        }

        if (box.isValid())
            entries.push_back ({ "scale9_notepopup_box.png", png (box) });

        // The arrow entry is added whatever box is given, so only the box can be missing from an
        // Art archive.
        entries.push_back ({ "scale9_notepopup_arrow.png", png (solidImage (12, 20, juce::Colours::yellow)) });
        bytes = archive_fixtures::makeArchive (entries);
        assets = std::make_unique<QVAssetManager> (bytes.data(), bytes.size());
    }

    // Declared before assets, so the buffer whose pointer the manager is built from is destroyed
    // only after the manager.
    archive_fixtures::Bytes bytes;
    std::unique_ptr<QVAssetManager> assets;
};

// Parameter id handed to init; it reappears as the number in the delegate's recorded calls, such
// as "start 53".
constexpr int lfoLengthId = 53;

struct Picker
{
    // currentValue is set before init because the choices take their starting selection from it
    // (0.4 selects note 2 in the layout test). The anchor gets bounds before updatePopupBounds,
    // and calls recorded during setup are cleared so each test sees only its own.
    explicit Picker (QVAssetManager* assets, float current = 0.0f)
    {
        host.setBounds (0, 0, 600, 300);
        delegate.currentValue = current;
        popup.init (lfoLengthId, &host, &delegate, assets);
        host.addAndMakeVisible (popup.getAnchor());
        popup.getAnchor().setBounds (200, 100, 34, 20);
        popup.updatePopupBounds();
        delegate.calls.clear();
    }

    juce::Component host;
    RecordingDelegate delegate;
    OrvanePopupList popup;
};

// The note the anchor shows, read from the width of its face (see Art).
int anchorNote (OrvanePopupList& popup)
{
    // Worked example: note 3's off image is 66 pixels wide, shown 33 wide, so this returns 3.
    return (int) popup.getAnchor().button.displayWidth - 30;
}

int parameterIdNamed (const char* name)
{
    // Linear search of the parameter name table; returns -1 when no name matches, which callers
    // assert against.
    for (int id = 0; id < kNumParameters; ++id)
        if (std::strcmp (ParameterNames[id], name) == 0)
            return id;

    return -1;
}

// The note length the engine plays for normalised value v of parameter id.
int engineNote (int id, float v)
{
    // Builds a parameter from the engine's min, max and type tables for id, so v goes through the
    // same normalised-to-real conversion and lengthMultiplierIndex the engine uses; the braces
    // leave every other field zeroed.
    JSParameter p {};
    p.min.f = ParameterMinValues[id];
    p.max.f = ParameterMaxValues[id];
    p.type = ParameterTypeMap[id];
    return lengthMultiplierIndex (jspRealFromNormalised (p, v).f);
}
} // namespace

TEST (PopupList, AnchorChoicesAndEngineAgreeOnTheNote)
{
    Art art;
    Picker picker (art.assets.get());
    auto& choices = picker.popup.getChoices();

    // The grid runs from -0.1 to 1.1 in steps of 0.005, so values outside 0..1 are checked too.
    std::vector<float> grid;
    for (int k = -20; k <= 220; ++k)
        grid.push_back ((float) k * 0.005f);
    // 0.1, 0.3, 0.5, 0.7 and 0.9 lie halfway between the k/5 values a choice sends, where rounding
    // decides the note; the nextafter neighbours, NaN and both infinities probe the edges.
    for (float v : { 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, std::nextafter (0.1f, 0.0f), std::nextafter (0.9f, 1.0f),
                     std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity() })
        grid.push_back (v);

    for (const char* name : { "LFO Length multiplier", "Delay length multiplier" })
    {
        const int id = parameterIdNamed (name);
        // ASSERT rather than EXPECT, since with id -1 engineNote would index the tables out of
        // range.
        ASSERT_GE (id, 0) << name;

        for (float v : grid)
        {
            SCOPED_TRACE (juce::String (name) + " at " + juce::String (v, 6));
            // Anchor and choices are separate widgets, so each is given the value before being
            // compared with the engine.
            picker.popup.getAnchor().setValue (v);
            choices.setValue (v);
            const int engine = engineNote (id, v);
            EXPECT_EQ (anchorNote (picker.popup), engine);
            EXPECT_EQ (choices.getSelectedIndex(), engine);
        }
    }

    // At 0.15 the engine plays note 1 (dotted 1/4): so do anchor and choices.
    picker.popup.getAnchor().setValue (0.15f);
    choices.setValue (0.15f);
    EXPECT_EQ (anchorNote (picker.popup), 1);
    EXPECT_EQ (choices.getSelectedIndex(), 1);
}

TEST (PopupList, ChoosingANoteSendsAFifthPerStepAndEveryoneShowsIt)
{
    Art art;
    Picker picker (art.assets.get());
    // Clicking the anchor opens the popup, whose choice buttons are then clicked one by one.
    picker.popup.btnClicked (&picker.popup.getAnchor().button);
    ASSERT_TRUE (picker.popup.isPresented());

    const int id = parameterIdNamed ("LFO Length multiplier");

    for (int note = 0; note < OrvanePopupList::numNotes; ++note)
    {
        SCOPED_TRACE (note);
        auto& choices = picker.popup.getChoices();
        // Another note is selected first because a click on the already selected choice sends
        // nothing; other wraps to 0 after the last note.
        const int other = (note + 1) % OrvanePopupList::numNotes;
        choices.setValue ((float) other / 5.0f);

        auto& button = choices.getSlot (note).button;
        picker.delegate.calls.clear();
        // A press and release at (2, 2), inside the button, make a complete click.
        button.mouseDown (mouseAt (button, 2, 2));
        button.mouseUp (mouseAt (button, 2, 2));

        // Each step is a fifth: note 2, for example, sends 0.4.
        const float sent = (float) note / 5.0f;
        // Start, change and end arrive in that order, and the popup stays open after a choice.
        EXPECT_EQ (picker.delegate.calls, (Calls { "start 53", "changed 53 " + juce::String (sent), "end 53" }));
        EXPECT_TRUE (picker.popup.isPresented());

        // The sent value is fed to the anchor here; anchor, choices and engine must then all land
        // on the chosen note.
        picker.popup.getAnchor().setValue (sent);
        EXPECT_EQ (anchorNote (picker.popup), note);
        EXPECT_EQ (choices.getSelectedIndex(), note);
        EXPECT_EQ (engineNote (id, sent), note);
    }
}

TEST (PopupList, InitLaysOutTwoRowsOfThreeAndSizesThePopup)
{
    // Note images of 2w x 2h = 40 x 30 pixels: w = 20, h = 15.
    Art art (40, 30);
    Picker picker (art.assets.get(), 0.4f);
    auto& popup = picker.popup;
    auto& choices = popup.getChoices();

    // 0.4 is two fifths, so index 2.
    EXPECT_EQ (choices.getSelectedIndex(), 2); // starts at the parameter's value
    // Choices sit at (15, 13) inside the popup; with w = 20 and h = 15 they are 70 x 80.
    EXPECT_EQ (choices.getBounds(), juce::Rectangle<int> (15, 13, 3 * 20 + 10, 2 * (15 + 25)));
    // To the right: x = ax + 23, y = ay - 8; 3w + 40 wide, 2h + 70 high.
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (223, 92, 100, 100));
    // Slot 4 is the second button of the second row: x = 20 + 5 (a column step of w + 5) and y =
    // 15 + 25 (a row step of h + 25).
    EXPECT_EQ (choices.getSlot (4).button.getBounds(), juce::Rectangle<int> (25, 40, 20, 15));

    popup.opensToTheLeft = true;
    popup.updatePopupBounds();
    // Opening left puts the popup's right edge one pixel past the anchor's left edge: x = 200 -
    // 100 + 1 = 101.
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (200 - 100 + 1, 92, 100, 100));

    // One row: W = 6w + 25, H = h + 25.
    choices.vertical = false;
    choices.divisions = 1;
    popup.opensToTheLeft = false;
    popup.updatePopupBounds();
    EXPECT_EQ (choices.getBounds(), juce::Rectangle<int> (15, 13, 6 * 20 + 25, 15 + 25));
    // Choices become 145 x 40; the popup stays 30 wider and 20 taller than its choices, as in the
    // two-row case where 70 x 80 sits in 100 x 100.
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (223, 92, 175, 60));
}

TEST (PopupList, AnchorShowsTheNoteImageAndThePressedImage)
{
    Art art;
    Picker picker (art.assets.get());
    auto& face = picker.popup.getAnchor().button;

    struct Row
    {
        float value;
        int note;
    };

    // 0.5 is two and a half fifths and lands on note 3; 1.0 gives the last note, 5.
    for (const auto r : { Row { 0.0f, 0 }, Row { 0.5f, 3 }, Row { 1.0f, 5 } })
    {
        picker.popup.getAnchor().setValue (r.value);
        EXPECT_EQ (anchorNote (picker.popup), r.note);
        // Half size: the 20 pixel high off image shows 10 high.
        EXPECT_EQ (face.displayHeight, 10.0f);
        EXPECT_TRUE (face.usePressedImage);
        // The pressed image is the mouse-down image, which Art paints blue.
        EXPECT_EQ (face.pressedImage.getPixelAt (0, 0), juce::Colours::blue);
    }
}

TEST (PopupList, ClickOutsideOnThePlateDismissesWithoutChange)
{
    Art art;
    Picker picker (art.assets.get());
    auto& popup = picker.popup;
    juce::Component other;
    picker.host.addAndMakeVisible (other);

    // Opening adds a plate covering the whole host just below the popup, which goes on top of
    // every other child.
    popup.btnClicked (&popup.getAnchor().button);

    auto& plate = popup.getPlate();
    ASSERT_EQ (plate.getParentComponent(), &picker.host);
    ASSERT_EQ (popup.getParentComponent(), &picker.host);
    EXPECT_EQ (picker.host.getChildren().getLast(), &popup);
    EXPECT_EQ (picker.host.getIndexOfChildComponent (&plate), picker.host.getNumChildComponents() - 2);
    EXPECT_EQ (plate.getBounds(), picker.host.getLocalBounds());
    EXPECT_TRUE (popup.isVisible());

    // A press anywhere on the plate closes the popup and removes the plate without reporting
    // anything to the delegate.
    plate.mouseDown (mouseAt (plate, 5, 5));

    EXPECT_FALSE (popup.isPresented());
    EXPECT_EQ (plate.getParentComponent(), nullptr);
    // The anchor and other keep their order once popup and plate are gone.
    EXPECT_EQ (picker.host.getIndexOfChildComponent (&other), 1);
    EXPECT_TRUE (picker.delegate.calls.empty());

    popup.dismiss(); // dismissing again does nothing
    // Only the anchor and other remain.
    EXPECT_EQ (picker.host.getNumChildComponents(), 2);
}

TEST (PopupList, DisabledPopupDoesNotOpen)
{
    Art art;
    Picker picker (art.assets.get());
    picker.popup.setEnabled (false);
    picker.popup.btnClicked (&picker.popup.getAnchor().button);
    EXPECT_FALSE (picker.popup.isPresented());
}

TEST (PopupList, BoxIsCutInHalvesAndTooSmallBoxesCountAsMissing)
{
    struct Row
    {
        int w, h;
        bool hasBox;
        float corner;
    };

    // 20 x 16 and 40 x 40 boxes are accepted; 20 x 3 and 3 x 20 count as missing, and 0 x 0 leaves
    // the entry out, all three falling back to a corner size of 5.
    const Row rows[] = {
        { 20, 16, true, 5.0f },
        { 40, 40, true, 10.0f },
        { 20, 3, false, 5.0f },
        { 3, 20, false, 5.0f },
        { 0, 0, false, 5.0f },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.w) + " x " + juce::String (r.h));
        juce::Image box;

        if (r.w > 0)
        {
            box = solidImage (r.w, r.h, juce::Colour (0xff112233));
            // A single distinct pixel at the centre shows whether the popup took its centre colour
            // from the box.
            box.setPixelAt (r.w / 2, r.h / 2, juce::Colour (0xff445566));
        }

        Art art (40, 30, box);
        Picker picker (art.assets.get());
        EXPECT_EQ (picker.popup.hasBoxImage(), r.hasBox);
        EXPECT_EQ (picker.popup.getCornerSize(), r.corner);
        // Without a usable box the centre colour falls back to 0xff202020.
        EXPECT_EQ (picker.popup.getCentreColour().getARGB(), r.hasBox ? 0xff445566u : 0xff202020u);
    }
}

TEST (PopupList, PaintsTheBoxTheArrowAndIsLeftOutOfTheHostBackground)
{
    juce::Image box = solidImage (40, 40, juce::Colour (0xff112233));
    box.setPixelAt (20, 20, juce::Colour (0xff445566));
    Art art (40, 30, box);
    Picker picker (art.assets.get());
    picker.popup.btnClicked (&picker.popup.getAnchor().button);

    auto& popup = picker.popup;
    const juce::Image out = paintedBy (popup);
    EXPECT_EQ (out.getPixelAt (popup.getWidth() - 12, popup.getHeight() / 2).getARGB(), 0xff445566u); // middle fill
    EXPECT_EQ (out.getPixelAt (popup.getWidth() - 3, 3).getARGB(), 0xff112233u); // corner
    EXPECT_EQ (out.getPixelAt (2, 10).getARGB(), 0xffffff00u);                     // arrow at (0, 7), 6 x 10

    QVBackground hostBackground;
    hostBackground.setColour (juce::Colours::black);
    // The probe reads the background image at twice the host's coordinates; the pixel inside the
    // open popup's area staying black shows the popup is not drawn into the host background.
    hostBackground.createImage (&picker.host, 600.0f, 300.0f);
    EXPECT_EQ (hostBackground.getImage().getPixelAt (2 * (popup.getX() + popup.getWidth() / 2), 2 * (popup.getY() + 8)),
               juce::Colours::black);
}

TEST (PopupList, MissingArchiveGivesUsableSizesAndPaints)
{
    // missingArchive supplies no images; 0.6 is three fifths, so index 3.
    Picker picker (&missingArchive(), 0.6f);
    auto& popup = picker.popup;
    EXPECT_FALSE (popup.hasBoxImage());
    EXPECT_FALSE (popup.getArrowImage().isValid());

    // Buttons of the nominal size: 34 x 20 each.
    EXPECT_EQ (popup.getChoices().getBounds(), juce::Rectangle<int> (15, 13, 3 * 34 + 10, 2 * (20 + 25)));
    EXPECT_EQ (popup.getChoices().getSelectedIndex(), 3);

    // The anchor gets the nominal size and shows the label on a plain face;
    // the choices show their labels too.
    EXPECT_EQ (popup.getAnchorSize(), juce::Rectangle<int> (34, 20));
    EXPECT_EQ (popup.getChoices().getSlot (5).button.shownLabel(), "1/16");
    popup.getAnchor().setValue (0.6f);
    EXPECT_EQ (popup.getAnchor().button.displayWidth, QVButton::nominalWidth);
    EXPECT_EQ (popup.getAnchor().button.displayHeight, QVButton::nominalHeight);

    popup.btnClicked (&popup.getAnchor().button);
    // Popup and choices are painted separately into one image because paint does not draw child
    // components; (3, 3) shows the fallback box colour.
    juce::Image out (juce::Image::ARGB, popup.getWidth(), popup.getHeight(), true);
    {
        juce::Graphics g (out);
        popup.paint (g);
        popup.getChoices().paintEntireComponent (g, false);
    }
    EXPECT_EQ (out.getPixelAt (3, 3).getARGB(), 0xff202020u);

    // Without a delegate the choices keep their own value.
    OrvanePopupList lone;
    lone.init (lfoLengthId, nullptr, nullptr, &missingArchive());
    lone.btnClicked (nullptr); // no host: nothing to open over
    EXPECT_FALSE (lone.isPresented());
}

#ifdef TAMRO_DEFAULT_ARCHIVE
// Compiled only when the build defines TAMRO_DEFAULT_ARCHIVE; checks that every note has all three
// state images and that the anchor takes half the size of the first note's off image.
TEST (PopupList, DefaultArchiveHasEveryImage)
{
    QVAssetManager assets (juce::File (TAMRO_DEFAULT_ARCHIVE));

    for (int i = 0; i < OrvanePopupList::numNotes; ++i)
        for (const char* state : { "_off.png", "_on.png", "_mousedown.png" })
            EXPECT_TRUE (QVGraphics::LoadImage (&assets, OrvanePopupList::noteImageName (i, state).toRawUTF8()).isValid())
                << OrvanePopupList::noteImageName (i, state);

    Picker picker (&assets);
    const auto first = QVGraphics::LoadImage (&assets, "radio_notepicker_1-2_off.png");
    EXPECT_EQ (picker.popup.getAnchorSize(), juce::Rectangle<int> (first.getWidth() / 2, first.getHeight() / 2));
    EXPECT_TRUE (picker.popup.hasBoxImage());
    EXPECT_TRUE (picker.popup.getArrowImage().isValid());
}
#endif

TEST (PopupList, HostDeletedFirstIsForgotten)
{
    // The host is owned here so it can be destroyed while the popup is open.
    auto host = std::make_unique<juce::Component>();
    host->setBounds (0, 0, 200, 100);
    OrvanePopupList popup;
    popup.init (lfoLengthId, host.get(), nullptr, &missingArchive());
    popup.btnClicked (nullptr);
    ASSERT_TRUE (popup.isPresented());

    // Destroying the host while open makes the popup drop its host pointer and report closed; a
    // later click or resized call leaves it closed.
    host.reset();
    EXPECT_EQ (popup.getHost(), nullptr);
    EXPECT_FALSE (popup.isPresented());
    popup.btnClicked (nullptr);
    popup.resized();
    EXPECT_FALSE (popup.isPresented());
}
