#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

// The plug-in creates its per-user folder below the home folder when it is
// loaded. The end-to-end tests load the real plug-in, in this process and in
// the render host, so they run with HOME pointing at a temporary folder that
// is removed at the end; the real per-user folders are never touched.
int main(int argc, char** argv)
{
    const juce::File home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getChildFile("tamro_e2e_home_" + juce::String((int) getpid()));
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv("XDG_CONFIG_HOME");

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
