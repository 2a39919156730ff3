#pragma once

// Watches for preset changes made outside this plug-in instance and reports
// them to its delegate: the message "r" when the user preset folder changed,
// otherwise the Base64 text of a preset file or state chunk to apply.
class PresetChangeObserver
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void presetChangeObserverCallback(const char* sender, const char* message) = 0;
    };
};
