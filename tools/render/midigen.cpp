// tamro_midigen: writes the MIDI files shipped in data/midi.
//
//   tamro_midigen OUTPUT_FOLDER
//
// silence.mid  one track, 480 ticks per quarter, tempo 120, 4/4, no notes,
//              end of track at tick 1920: exactly 2.0 seconds long.
// demo.mid     one track, 480 ticks per quarter, tempo 120, 4/4, at the
//              default sound: four bars of chords (A minor, F, C, G) held by
//              the sustain pedal, a bass line under them with a pitch-bend
//              scoop into bars 2 and 4, a closing A minor with a fall-off
//              bend in bar 5, end of track at tick 8640 (bar 5 plus two
//              beats): exactly 9.0 seconds long.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>

namespace
{
constexpr int kTicksPerQuarter = 480;

juce::MidiMessage at(juce::MidiMessage m, int tick)
{
    m.setTimeStamp((double) tick);
    return m;
}

void addHeader(juce::MidiMessageSequence& track)
{
    track.addEvent(at(juce::MidiMessage::tempoMetaEvent(500000), 0));  // 120 beats per minute
    track.addEvent(at(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0));
}

void addNote(juce::MidiMessageSequence& track, int note, int velocity, int startTick, int lengthTicks)
{
    track.addEvent(at(juce::MidiMessage::noteOn(1, note, (juce::uint8) velocity), startTick));
    track.addEvent(at(juce::MidiMessage::noteOff(1, note), startTick + lengthTicks));
}

bool write(const juce::File& file, const juce::MidiMessageSequence& track)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(kTicksPerQuarter);
    midi.addTrack(track);
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (! out.openedOk() || ! midi.writeTo(out, 0))
    {
        std::fprintf(stderr, "tamro_midigen: cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    std::printf("wrote %s\n", file.getFullPathName().toRawUTF8());
    return true;
}

juce::MidiMessageSequence silence()
{
    juce::MidiMessageSequence track;
    addHeader(track);
    track.addEvent(at(juce::MidiMessage::endOfTrack(), 4 * kTicksPerQuarter));
    return track;
}

// Pitch wheel values: 0 is the full bend down, 8192 the centre.
constexpr int kBendCentre = 8192;

// A bend from the wheel value 'from' back to the centre in eight steps over
// lengthTicks, starting at startTick.
void addBendToCentre(juce::MidiMessageSequence& track, int from, int startTick, int lengthTicks)
{
    constexpr int steps = 8;
    for (int i = 0; i <= steps; ++i)
        track.addEvent(at(juce::MidiMessage::pitchWheel(1, from + (kBendCentre - from) * i / steps),
                          startTick + lengthTicks * i / steps));
}

void addSustainPedal(juce::MidiMessageSequence& track, bool down, int tick)
{
    track.addEvent(at(juce::MidiMessage::controllerEvent(1, 64, down ? 127 : 0), tick));
}

juce::MidiMessageSequence demo()
{
    const int beat = kTicksPerQuarter;
    const int bar = 4 * beat;
    const int eighth = beat / 2;
    juce::MidiMessageSequence track;
    addHeader(track);

    // Each bar: a chord (third and fifth over the bass's root) and the bass
    // root struck together for a beat and held by the sustain pedal through
    // the first half of the bar, then the bass alone in eighths.
    const int chords[4][2] = { { 60, 64 }, { 57, 60 }, { 55, 64 }, { 59, 62 } };
    const int roots[4] = { 45, 41, 48, 43 };
    // Bass: (offset from the bar's root, start in eighths, length in eighths).
    const int bass[][3] = { { 0, 0, 2 }, { 7, 4, 1 }, { 12, 5, 1 }, { 0, 6, 1 }, { 10, 7, 1 } };
    for (int b = 0; b < 4; ++b)
    {
        for (int note : chords[b])
            addNote(track, note, 80, b * bar, beat);
        for (const auto& n : bass)
            addNote(track, roots[b] + n[0], 100, b * bar + n[1] * eighth, n[2] * eighth - 20);
        addSustainPedal(track, true, b * bar + 30);
        addSustainPedal(track, false, b * bar + 2 * beat - 30);
    }

    // Scoops: from a whole tone below up to pitch over an eighth, on the
    // downbeats of bars 2 and 4.
    addBendToCentre(track, 0, bar, eighth);
    addBendToCentre(track, 0, 3 * bar, eighth);

    // Closing A minor over the bass A with a fall-off of a semitone in its
    // second eighth; the wheel returns to the centre once the notes have faded.
    const int end = 4 * bar;
    for (int note : { 45, 60, 64 })
        addNote(track, note, 90, end, beat);
    for (int i = 1; i <= 8; ++i)
        track.addEvent(at(juce::MidiMessage::pitchWheel(1, kBendCentre - 4096 * i / 8), end + eighth + eighth * i / 8));
    track.addEvent(at(juce::MidiMessage::pitchWheel(1, kBendCentre), end + 3 * beat / 2));

    track.addEvent(at(juce::MidiMessage::endOfTrack(), end + 2 * beat));
    return track;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tamro_midigen OUTPUT_FOLDER\n");
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf(stderr, "tamro_midigen: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    const bool ok = write(folder.getChildFile("silence.mid"), silence()) && write(folder.getChildFile("demo.mid"), demo());
    return ok ? 0 : 1;
}
