#include "MidiSchedule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDefaultSecondsPerQuarter = 0.5;  // 120 beats per minute, the file default

// A tempo change in file ticks: from tick on, a quarter note lasts secondsPerQuarter.
struct TickSegment
{
    double tick;
    double seconds;
    double secondsPerQuarter;
};

struct TimedMessage
{
    double tick;
    juce::MidiMessage message;
};
} // namespace

bool MidiSchedule::load(const juce::File& file, double sampleRate, double tempoOverride, juce::String& error)
{
    events.clear();
    tempoMap.clear();
    endSample = 0;
    rate = sampleRate;

    if (! file.existsAsFile())
    {
        error = "MIDI file not found: " + file.getFullPathName();
        return false;
    }

    juce::FileInputStream stream(file);
    juce::MidiFile midiFile;
    if (! stream.openedOk() || ! midiFile.readFrom(stream, false))
    {
        error = "not a valid Standard MIDI File: " + file.getFullPathName();
        return false;
    }

    const int timeFormat = midiFile.getTimeFormat();
    if (timeFormat == 0)
    {
        error = "MIDI file has no time division: " + file.getFullPathName();
        return false;
    }

    std::vector<TimedMessage> messages;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        const auto* track = midiFile.getTrack(t);
        for (int i = 0; i < track->getNumEvents(); ++i)
        {
            const auto& m = track->getEventPointer(i)->message;
            messages.push_back({ m.getTimeStamp(), m });
        }
    }
    // Tracks are merged by time; at equal times the earlier track comes first.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.tick < b.tick; });

    const bool hasOverride = tempoOverride > 0.0;
    std::vector<TickSegment> segments;
    double ticksPerSecond = 0.0;
    double ticksPerQuarter = 0.0;

    if (timeFormat > 0)
    {
        ticksPerQuarter = (double) (timeFormat & 0x7fff);
        segments.push_back({ 0.0, 0.0, hasOverride ? 60.0 / tempoOverride : kDefaultSecondsPerQuarter });

        if (! hasOverride)
        {
            for (const auto& m : messages)
            {
                if (! m.message.isTempoMetaEvent())
                    continue;
                const double spq = m.message.getTempoSecondsPerQuarterNote();
                if (! (spq > 0.0) || ! std::isfinite(spq))
                    continue;  // a tempo of zero microseconds per quarter is meaningless
                auto& last = segments.back();
                if (m.tick <= last.tick)
                    last.secondsPerQuarter = spq;
                else
                    segments.push_back({ m.tick, last.seconds + (m.tick - last.tick) / ticksPerQuarter * last.secondsPerQuarter, spq });
            }
        }

        for (const auto& s : segments)
            tempoMap.push_back({ s.seconds, s.tick / ticksPerQuarter, 60.0 / s.secondsPerQuarter });
    }
    else
    {
        // SMPTE division: frames per second times ticks per frame.
        const int framesPerSecond = -(timeFormat >> 8);
        ticksPerSecond = (double) framesPerSecond * (double) (timeFormat & 0xff);
        if (ticksPerSecond <= 0.0)
        {
            error = "MIDI file has an invalid time division: " + file.getFullPathName();
            return false;
        }
        tempoMap.push_back({ 0.0, 0.0, hasOverride ? tempoOverride : 120.0 });
    }

    auto secondsOf = [&](double tick) {
        if (timeFormat < 0)
            return tick / ticksPerSecond;
        auto it = std::upper_bound(segments.begin(), segments.end(), tick,
                                   [](double t, const TickSegment& s) { return t < s.tick; });
        const auto& s = *(it - 1);
        return s.seconds + (tick - s.tick) / ticksPerQuarter * s.secondsPerQuarter;
    };

    for (const auto& m : messages)
    {
        const double seconds = secondsOf(m.tick);
        if (! std::isfinite(seconds) || seconds > kMaxSeconds)
        {
            error = "MIDI file is longer than " + juce::String((int) kMaxSeconds) + " seconds: " + file.getFullPathName();
            events.clear();
            return false;
        }
        const int64_t sample = (int64_t) std::llround(seconds * sampleRate);
        endSample = std::max(endSample, sample);

        const auto* raw = m.message.getRawData();
        const int size = m.message.getRawDataSize();
        if (size < 1 || size > 3 || raw[0] < 0x80 || raw[0] >= 0xF0)
            continue;  // meta events, system exclusive and system messages are not sent

        Event e;
        e.sample = sample;
        for (int i = 0; i < size; ++i)
            e.data[i] = raw[i];
        events.push_back(e);
    }
    return true;
}

void MidiSchedule::makeEmpty(double sampleRate, double tempo)
{
    rate = sampleRate;
    events.clear();
    endSample = 0;
    tempoMap.assign(1, { 0.0, 0.0, tempo > 0.0 ? tempo : 120.0 });
}

const MidiSchedule::TempoSegment& MidiSchedule::segmentAt(double seconds) const
{
    auto it = std::upper_bound(tempoMap.begin(), tempoMap.end(), seconds,
                               [](double s, const TempoSegment& seg) { return s < seg.startSeconds; });
    return it == tempoMap.begin() ? tempoMap.front() : *(it - 1);
}

double MidiSchedule::getTempoAt(int64_t sample) const
{
    return segmentAt((double) sample / rate).bpm;
}

double MidiSchedule::getPpqAt(int64_t sample) const
{
    const double seconds = (double) sample / rate;
    const auto& s = segmentAt(seconds);
    return s.startBeats + (seconds - s.startSeconds) * s.bpm / 60.0;
}
