#include "MidiSchedule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

void appendVariableLength(juce::MemoryOutputStream& out, uint32_t value)
{
    // Four bytes of seven bits at most, as readers expect.
    value = std::min<uint32_t>(value, 0x0FFFFFFFu);
    uint8_t bytes[4];
    int n = 0;
    do
    {
        bytes[n++] = (uint8_t) (value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.writeByte((char) (bytes[--n] | 0x80));
    out.writeByte((char) bytes[0]);
}

// The events of one track without its sysex escape events (F7 <length>
// <bytes>); the delta time of a dropped event is added to the next event's.
// Every other event is measured by JUCE's own event parser and copied as it
// stands. Where that parser would stop reading the track, so does this copy.
juce::MemoryBlock trackWithoutSysexEscapes(const uint8_t* data, int size)
{
    juce::MemoryOutputStream out;
    uint8_t lastStatusByte = 0;
    uint32_t carriedDelta = 0;
    int p = 0;
    while (p < size)
    {
        const auto delta = juce::MidiMessage::readVariableLengthValue(data + p, size - p);
        if (! delta.isValid())
            break;
        p += delta.bytesUsed;
        if (p >= size)
            break;

        if (data[p] == 0xF7)
        {
            const auto length = juce::MidiMessage::readVariableLengthValue(data + p + 1, size - p - 1);
            if (! length.isValid() || length.value > size - p - 1 - length.bytesUsed)
                break;
            p += 1 + length.bytesUsed + length.value;
            carriedDelta += (uint32_t) delta.value;
            continue;
        }

        int used = 0;
        const juce::MidiMessage message(data + p, size - p, used, lastStatusByte, 0.0);
        if (used <= 0)
            break;
        appendVariableLength(out, carriedDelta + (uint32_t) delta.value);
        carriedDelta = 0;
        out.write(data + p, (size_t) used);
        p += used;
        const uint8_t first = *message.getRawData();
        if ((first & 0xF0) != 0xF0)
            lastStatusByte = first;
    }
    return out.getMemoryBlock();
}

// A copy of a Standard MIDI File without sysex escape events, which JUCE's
// file reader does not know (it asserts and reads their bytes as further
// events). Everything else is copied unchanged; a file whose header or track
// chunks cannot be followed is returned as it is, for JUCE's reader to judge.
juce::MemoryBlock withoutSysexEscapes(const juce::MemoryBlock& file)
{
    const auto* d = static_cast<const uint8_t*>(file.getData());
    const size_t size = file.getSize();

    // The header, possibly inside a RIFF wrapper: "MThd" at one of the first words.
    size_t header = 0;
    while (header + 8 <= size && header <= 32 && std::memcmp(d + header, "MThd", 4) != 0)
        header += 4;
    if (header + 14 > size || std::memcmp(d + header, "MThd", 4) != 0)
        return file;
    const uint32_t headerLength = juce::ByteOrder::bigEndianInt(d + header + 4);
    if (headerLength < 6 || headerLength > size - header - 8)
        return file;
    const int numTracks = juce::ByteOrder::bigEndianShort(d + header + 10);

    size_t pos = header + 8 + headerLength;
    juce::MemoryOutputStream out;
    out.write(d, pos);
    for (int t = 0; t < numTracks && pos + 8 <= size; ++t)
    {
        const uint32_t chunkSize = juce::ByteOrder::bigEndianInt(d + pos + 4);
        if (chunkSize > size - pos - 8 || chunkSize > (uint32_t) std::numeric_limits<int>::max())
            break;
        if (std::memcmp(d + pos, "MTrk", 4) != 0)
        {
            out.write(d + pos, 8 + chunkSize);
        }
        else
        {
            const auto track = trackWithoutSysexEscapes(d + pos + 8, (int) chunkSize);
            out.write("MTrk", 4);
            out.writeIntBigEndian((int) track.getSize());
            out << track;
        }
        pos += 8 + chunkSize;
    }
    out.write(d + pos, size - pos);
    return out.getMemoryBlock();
}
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

    // JUCE's reader takes files of up to 200 MB.
    constexpr juce::int64 kMaxFileBytes = 200 * 1024 * 1024;
    juce::MemoryBlock bytes;
    juce::MidiFile midiFile;
    bool readable = file.getSize() <= kMaxFileBytes && file.loadFileAsData(bytes);
    if (readable)
    {
        const auto cleaned = withoutSysexEscapes(bytes);
        juce::MemoryInputStream stream(cleaned, false);
        readable = midiFile.readFrom(stream, false);
    }
    if (! readable)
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
