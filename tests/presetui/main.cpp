#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// Components, fonts and images need JUCE's GUI subsystem; nothing here opens
// a window, so the tests run without a display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
