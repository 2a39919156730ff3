#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The events of a Standard MIDI File, all tracks merged, at sample positions
// for one sample rate, together with the tempo map that the host reports to
// the plug-in.
class MidiSchedule
{
public:
    struct Event
    {
        int64_t sample = 0;
        unsigned char data[3] = {};
    };

    // Reads file. tempoOverride > 0 replaces the file's tempo map by that fixed
    // tempo (beats per minute). On failure returns false with a reason in error.
    bool load(const juce::File& file, double sampleRate, double tempoOverride, juce::String& error);

    // An empty schedule (no file): no events, length 0, the given tempo.
    void makeEmpty(double sampleRate, double tempo);

    // Channel messages only (notes, controllers, pitch bend, ...), sorted by
    // sample; events at the same sample keep the file's order.
    const std::vector<Event>& getEvents() const { return events; }

    // Sample position of the file's last event of any kind, end of track included.
    int64_t getEndSample() const { return endSample; }

    double getTempoAt(int64_t sample) const;
    double getPpqAt(int64_t sample) const;

    // Longest file the tool renders: one hour.
    static constexpr double kMaxSeconds = 3600.0;

private:
    // From startSeconds on, the tempo is bpm; startBeats is the position in
    // quarter notes at startSeconds.
    struct TempoSegment
    {
        double startSeconds;
        double startBeats;
        double bpm;
    };

    const TempoSegment& segmentAt(double seconds) const;

    double rate = 44100.0;
    std::vector<Event> events;
    std::vector<TempoSegment> tempoMap;
    int64_t endSample = 0;
};
