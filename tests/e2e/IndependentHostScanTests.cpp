#include "E2ESupport.h"

#include <cstdlib>

// Another Linux host's plug-in scanner, where the machine has one (Debian's
// ardour package ships it): it must see the instrument as our own host does.
TEST_F(RenderHostTest, AnIndependentHostScannerSeesTheInstrument)
{
    // The scanner is not built with the sanitizers, so it cannot load a plug-in that is.
    if (TAMRO_SANITIZED)
        GTEST_SKIP() << "the sanitizer build's plug-in needs a host built with the sanitizers";
    const juce::File scanner("/usr/lib/ardour7/ardour-vst-scanner");
    if (! scanner.existsAsFile())
        GTEST_SKIP() << "no independent VST2 scanner on this machine (Debian package ardour)";

    // The scanner keeps its cache below HOME, which points at this test's folder.
    const juce::File copy = file("Tamro.so");
    ASSERT_TRUE(plugin().copyFileTo(copy));
    setenv("LD_LIBRARY_PATH", "/usr/lib/ardour7", 1);

    juce::ChildProcess process;
    ASSERT_TRUE(process.start(juce::StringArray { scanner.getFullPathName(), "-f", "-v", copy.getFullPathName() },
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const juce::String output = process.readAllProcessOutput();
    ASSERT_TRUE(process.waitForProcessToFinish(kCommandDeadlineMs));
    unsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(process.getExitCode(), 0u) << output;

    const juce::String info = output.fromFirstOccurrenceOf("<VST2Info", false, false).upToFirstOccurrenceOf(">", false, false);
    ASSERT_TRUE(info.isNotEmpty()) << output;
    auto attribute = [&info](const char* name) {
        return info.fromFirstOccurrenceOf(juce::String(" ") + name + "=\"", false, false).upToFirstOccurrenceOf("\"", false, false);
    };
    EXPECT_EQ(attribute("name"), "Tamro");
    EXPECT_EQ(attribute("creator"), "Quorvanda");
    EXPECT_EQ(attribute("category"), "Instrument");
    EXPECT_EQ(attribute("id").getLargeIntValue(), ('V' << 24) | ('r' << 16) | ('o' << 8) | 'b');
    EXPECT_EQ(attribute("n_inputs"), "0");
    EXPECT_EQ(attribute("n_outputs"), "2");
    EXPECT_EQ(attribute("n_midi_inputs"), "1");
    EXPECT_EQ(attribute("n_midi_outputs"), "0");
    EXPECT_EQ(attribute("is_instrument"), "1");
    EXPECT_EQ(attribute("has_editor"), "1");
    EXPECT_FALSE(output.contains("JUCE Assertion failure")) << output;
}
