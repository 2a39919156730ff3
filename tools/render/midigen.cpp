// tamro_midigen: writes the MIDI files shipped in data/midi.
//
//   tamro_midigen OUTPUT_FOLDER
//
// silence.mid  one track, 480 ticks per quarter, tempo 120, 4/4, no notes,
//              end of track at tick 1920: exactly 2.0 seconds long.
// demo.mid     one track, 480 ticks per quarter, tempo 120, 4/4: four bars of
//              chords (A minor, F, C, G) under a melody, a modulation-wheel
//              swell in the third bar, end of track at tick 8640 (bar 5 plus
//              two beats for the release): exactly 9.0 seconds long.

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

juce::MidiMessageSequence demo()
{
    const int beat = kTicksPerQuarter;
    const int bar = 4 * beat;
    juce::MidiMessageSequence track;
    addHeader(track);

    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } };
    for (int b = 0; b < 4; ++b)
        for (int note : chords[b])
            addNote(track, note, 80, b * bar, bar - beat / 4);

    // Melody: (note, start in eighths, length in eighths) over the four bars.
    const int melody[][3] = { { 76, 0, 2 },  { 74, 2, 1 },  { 72, 3, 1 },  { 71, 4, 2 },  { 72, 6, 2 },
                              { 77, 8, 3 },  { 76, 11, 1 }, { 74, 12, 4 }, { 72, 16, 2 }, { 71, 18, 1 },
                              { 72, 19, 1 }, { 76, 20, 4 }, { 74, 24, 2 }, { 71, 26, 2 }, { 67, 28, 4 } };
    const int eighth = beat / 2;
    for (const auto& m : melody)
        addNote(track, m[0], 100, m[1] * eighth, m[2] * eighth - 20);

    // Modulation wheel up and back down across the third bar.
    for (int i = 0; i <= 16; ++i)
    {
        const int value = i <= 8 ? i * 127 / 8 : (16 - i) * 127 / 8;
        track.addEvent(at(juce::MidiMessage::controllerEvent(1, 1, value), 2 * bar + i * beat / 4));
    }

    track.addEvent(at(juce::MidiMessage::endOfTrack(), 4 * bar + 2 * beat));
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
