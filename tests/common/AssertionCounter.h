#pragma once
#include <juce_core/juce_core.h>
#include <iostream>

// Counts the JUCE assertions logged while it lives (the build logs them
// instead of stopping).
class AssertionCounter : public juce::Logger
{
public:
    AssertionCounter() { juce::Logger::setCurrentLogger(this); }
    ~AssertionCounter() override { juce::Logger::setCurrentLogger(nullptr); }

    void logMessage(const juce::String& message) override
    {
        if (message.contains("JUCE Assertion failure"))
            failures.add(message);
        std::cerr << message << std::endl;
    }

    juce::StringArray failures;
};
