// The plug-in's editor opened by the render host the way Linux hosts do, in
// an X server of the test's own (Xvfb with openbox), and the automation calls
// the plug-in makes to the host.
#include "E2ESupport.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <map>

namespace
{
// One automation call as the host reports it.
struct AutomationCall
{
    juce::String kind;  // "begin", "automate" or "end"
    int index = -1;
    float value = 0.0f;
};

std::vector<AutomationCall> automationCalls(const juce::String& output)
{
    std::vector<AutomationCall> calls;
    for (const auto& line : juce::StringArray::fromLines(output))
    {
        if (! line.startsWith("automation: "))
            continue;
        const auto words = juce::StringArray::fromTokens(line.fromFirstOccurrenceOf(": ", false, false), " ", "");
        AutomationCall c;
        c.kind = words[0];
        c.index = words[1].getIntValue();
        if (words.size() > 2)
            c.value = (float) words[2].getDoubleValue();
        calls.push_back(c);
    }
    return calls;
}

// The first whole number after prefix on the line that starts with it, -1
// when there is no such line.
long numberAfter(const juce::String& output, const juce::String& prefix)
{
    for (const auto& line : juce::StringArray::fromLines(output))
        if (line.startsWith(prefix))
            return line.fromFirstOccurrenceOf(prefix, false, false).retainCharacters("0123456789 ").trim().getLargeIntValue();
    return -1;
}

// Checks that calls hold exactly one gesture on parameter index: begin,
// at least one automate, end, in that order.
void expectOneGesture(const std::vector<AutomationCall>& calls, int index, const juce::String& output)
{
    ASSERT_GE(calls.size(), 3u) << output;
    EXPECT_EQ(calls.front().kind, "begin") << output;
    EXPECT_EQ(calls.back().kind, "end") << output;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].index, index) << output;
        if (i > 0 && i + 1 < calls.size())
        {
            EXPECT_EQ(calls[i].kind, "automate") << output;
        }
    }
}

juce::File editorProbePlugin()
{
    return juce::File(TAMRO_BINARY_DIR).getChildFile("fixtures/editor_probe_plugin.so");
}
} // namespace

TEST_F(EditorHostTest, EditorOpensAtItsReportedSizeAndDraws)
{
    // The picture is taken once the plug-in drew at both ends of the editor
    // (art or not).
    const auto png = file("editor.png");
    const auto r = render({ "--editor-sequence",
                            "open," + waitForDrawingAt(150, 60) + "," + waitForDrawingAt(950, 250) + ",png=" + png.getFullPathName(),
                            "--idle-ms", "100", "--wait-ms", hostWaitMs() });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto lines = juce::StringArray::fromLines(r.output);
    EXPECT_TRUE(lines.contains("editor: reported size 1024 x 335")) << r.output;
    EXPECT_TRUE(lines.contains("editor: window 1024 x 335")) << r.output;

    const auto image = juce::ImageFileFormat::loadFrom(png);
    ASSERT_TRUE(image.isValid()) << png.getFullPathName();
    EXPECT_EQ(image.getWidth(), 1024);
    EXPECT_EQ(image.getHeight(), 335);

    // Drawn by the plug-in: more than one colour, and mostly not the host
    // window's own black, which shows where nothing was painted.
    std::map<juce::uint32, int> colours;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int xx = 0; xx < image.getWidth(); xx += 3)
            ++colours[image.getPixelAt(xx, y).getARGB()];
    int samples = 0;
    for (const auto& c : colours)
        samples += c.second;
    EXPECT_GT(colours.size(), 1u);
    EXPECT_LT(colours[juce::Colours::black.getARGB()], samples / 2);
}

TEST_F(EditorHostTest, EditorOpensAndClosesTwentyTimesWithoutGrowingMemory)
{
    const auto r = render({ "--editor-open-close", "20", "--idle-ms", "100" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (int round = 1; round <= 20; ++round)
        ASSERT_GT(numberAfter(r.output, "editor: round " + juce::String(round) + " of 20, rss "), 0) << r.output;

    // AddressSanitizer keeps freed memory in quarantine, so the resident size
    // grows there without a leak; that build finds leaks itself at exit.
    if (TAMRO_SANITIZED)
        return;

    // A leaked editor costs at least its 1024 x 335 backing image (1.3 MB),
    // so 15 leaked rounds would add 20 MB; allocator noise stays far below.
    const long afterFew = numberAfter(r.output, "editor: round 5 of 20, rss ");
    const long afterAll = numberAfter(r.output, "editor: round 20 of 20, rss ");
    EXPECT_LT(afterAll - afterFew, 8 * 1024) << r.output;
}

TEST_F(EditorHostTest, DragsInAnEditorReachTheHostAsGestures)
{
    // The probe turns a drag into automation of its parameter 3 with the
    // pointer's x over its 200-pixel width: the host's pointer input must
    // land in the plug-in's own child window, and every call be reported.
    // A drag, then a click (a drag that does not move), in that order.
    const auto r = run({ "--plugin", editorProbePlugin().getFullPathName(), "--drag", "20,50,180,60",
                         "--drag", "150,40,150,40", "--idle-ms", "100" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(juce::StringArray::fromLines(r.output).contains("editor: reported size 200 x 100")) << r.output;

    const auto calls = automationCalls(r.output);
    const auto secondBegin = std::find_if(calls.begin() + 1, calls.end(), [](const auto& c) { return c.kind == "begin"; });
    ASSERT_NE(secondBegin, calls.end()) << r.output;
    const std::vector<AutomationCall> drag(calls.begin(), secondBegin), click(secondBegin, calls.end());

    expectOneGesture(drag, 3, r.output);
    ASSERT_GE(drag.size(), 4u);
    EXPECT_NEAR(drag[1].value, 20.0f / 199.0f, 1e-6f);
    EXPECT_NEAR(drag[drag.size() - 2].value, 180.0f / 199.0f, 1e-6f);
    for (size_t i = 2; i + 1 < drag.size(); ++i)
        EXPECT_GE(drag[i].value, drag[i - 1].value) << r.output;

    expectOneGesture(click, 3, r.output);
    for (size_t i = 1; i + 1 < click.size(); ++i)
        EXPECT_NEAR(click[i].value, 150.0f / 199.0f, 1e-6f) << r.output;
}

TEST_F(EditorHostTest, DragOnAParameterWidgetReachesTheHostAsItsAutomation)
{
    // One widget per page of the editor (default layout): its parameter and
    // a drag, in editor pixels, from its centre away from its default value.
    struct WidgetDrag
    {
        const char* page;
        int parameterId;
        int x1, y1, x2, y2;
    };
    const std::vector<WidgetDrag> widgetDrags {
        { "osc", ParameterId::RotationFreqX, 311, 120, 311, 70 },    // fader "FREQ X"
        { "LFO-filter", ParameterId::LFOToLP, 515, 179, 515, 150 },  // knob "LP" of the LFO
        { "effects", ParameterId::DelayWidth, 819, 59, 819, 90 },    // knob "WIDTH"
        { "master", ParameterId::MainVolume, 951, 248, 951, 220 },   // knob "OUTPUT"
    };

    for (const auto& d : widgetDrags)
    {
        SCOPED_TRACE(d.page);
        const auto r = render({ "--drag", juce::String(d.x1) + "," + juce::String(d.y1) + "," + juce::String(d.x2) + "," + juce::String(d.y2),
                                "--idle-ms", "200" });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto calls = automationCalls(r.output);
        expectOneGesture(calls, d.parameterId, r.output);
        // The value moved away from the default, in the drag's direction.
        ASSERT_GE(calls.size(), 3u);
        const float last = calls[calls.size() - 2].value;
        const float start = ParameterDefaultValues[d.parameterId];
        EXPECT_EQ(last > start, d.y2 < d.y1) << r.output;
        EXPECT_NE(last, start) << r.output;
    }
}

TEST_F(EditorHostTest, EachPageShowsItsWidgetsOnTheBackground)
{
    // The built plug-in reads its art from the machine-wide folder, which
    // here is the test's own, without it: these colours are those of the
    // plain widgets on the fill.
    REQUIRE_OWN_MACHINE_FOLDER();

    const juce::uint32 fill = 0xd3e6f2, handle = 0x333333, knobFace = 0xfafafa, plainKnob = 0x646b6f;
    struct NamedProbe
    {
        const char* what;
        int x, y;
        juce::uint32 colour;
    };
    const NamedProbe probes[] = {
        { "osc: pad area", 150, 60, fill },
        { "osc: fader FREQ X handle", 311, 130, handle },
        { "LFO-filter: pad area", 600, 60, fill },
        { "LFO-filter: knob LP face", 515, 185, knobFace },
        { "effects: beside the EQ", 900, 250, fill },
        { "effects: fader LEVEL handle", 796, 168, handle },
        { "effects: knob MID face", 866, 170, knobFace },
        { "master: below the knobs", 850, 300, fill },
        { "master: knob OUTPUT", 950, 250, plainKnob },
    };
    // The picture is taken once every probe shows its colour; a probe that
    // never does fails the host's wait, which names it and what it saw.
    const auto png = file("pages.png");
    juce::StringArray sequence { "open" };
    for (const auto& p : probes)
        sequence.add(waitFor({ p.x, p.y, p.colour }));
    sequence.add("png=" + png.getFullPathName());
    const auto r = render({ "--editor-sequence", sequence.joinIntoString(","), "--idle-ms", "100", "--wait-ms", hostWaitMs() });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto image = juce::ImageFileFormat::loadFrom(png);
    ASSERT_TRUE(image.isValid()) << png.getFullPathName();

    for (const auto& p : probes)
        EXPECT_TRUE(shows(image, { p.x, p.y, p.colour }))
            << p.what << ": " << image.getPixelAt(p.x, p.y).toDisplayString(true);
}

TEST_F(RenderHostTest, ChunkLoadedByTheHostIsReportedAsAutomation)
{
    // The plug-in tells the host about every value a loaded chunk sets, as
    // automation without a gesture around it.
    const auto chunk = defaultChunkWith("changed.chunk", { { 7, 0.25f }, { 40, 1.0f } });
    const auto r = render({ "--load-chunk", chunk.getFullPathName(), "--report-automation" });
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const auto calls = automationCalls(r.output);
    ASSERT_EQ((int) calls.size(), kNumParameters) << r.output;
    for (int i = 0; i < kNumParameters; ++i)
    {
        EXPECT_EQ(calls[(size_t) i].kind, "automate");
        EXPECT_EQ(calls[(size_t) i].index, i);
    }
    EXPECT_EQ(calls[7].value, 0.25f);
    EXPECT_EQ(calls[40].value, 1.0f);
    EXPECT_EQ(calls[0].value, ParameterDefaultValues[0]);

    // Without the option the host keeps quiet about automation.
    const auto quiet = render({ "--load-chunk", chunk.getFullPathName() });
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_TRUE(automationCalls(quiet.output).empty()) << quiet.output;
}

TEST_F(RenderHostTest, EditorWithoutAnXServerFailsWithAMessage)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    const auto r = render({ "--editor" });
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);

    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(r.output.contains("DISPLAY is not set")) << r.output;
}
