/*
 * Exercises InstrumentChannel with its real InstrumentVoice objects: the 32 voices and 55
 * parameters it builds, which MIDI messages lock and queue an action, controller, bend and note
 * handling, legato glides, rounding of the pitch bend range, sample rate changes, and a voice that
 * ends by itself while its key is down. Each test feeds MIDI through midiIn or the midi handlers,
 * then calls block, which prepares one buffer starting at frame 0 and renders it, so the queued
 * messages take effect. State is then read from the channel or from single voices.
 */
#include "engine/InstrumentChannel.h"
#include "engine/InstrumentVoice.h"
#include "engine/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
struct LockLog
{
    int locks = 0;
    int unlocks = 0;
};

void countingLock(bool lock, void* context)
{
    auto* log = static_cast<LockLog*>(context);
    (lock ? log->locks : log->unlocks)++;
}

class InstrumentChannelTest : public ::testing::Test
{
protected:
    LockLog log;
    // Built at 88200 Hz with the counting lock, so tests can check how often the channel locked.
    InstrumentChannel channel{88200.0, countingLock, &log};
    unsigned long frame = 0;

    // One block: prepare, then render n frames.
    void block(int n)
    {
        // Every block starts at frame 0, so messages stamped 0..n-1 land inside it.
        channel.prepareForSampleBuffer(0, n);
        for (int i = 0; i < n; ++i)
        {
            float out[2] = {0.0f, 0.0f};
            channel.getFrame((unsigned long) i, out);
            lastOut[0] = out[0];
            lastOut[1] = out[1];
        }
    }

    InstrumentVoice* voice(int index) { return static_cast<InstrumentVoice*>(channel.getVoice(index)); }

    // Finds the voice holding a note by its frequency parameter, since a test does not know which
    // voice a note was given. Returns null if no held voice matches.
    InstrumentVoice* heldVoiceFor(float frequency)
    {
        for (int i = 0; i < InstrumentChannel::kNumVoices; ++i)
            if (voice(i)->isNoteOn() && voice(i)->getParameter(InstrumentVoice::kFrequency) == frequency)
                return voice(i);
        return nullptr;
    }

    float lastOut[2] = {0.0f, 0.0f};
};
} // namespace

TEST_F(InstrumentChannelTest, BuildsThirtyTwoVoicesAndTheParameterBlock)
{
    std::set<SynthBase::Voice*> distinct;
    for (int i = 0; i < InstrumentChannel::kNumVoices; ++i)
    {
        ASSERT_NE(channel.getVoice(i), nullptr);
        EXPECT_EQ(channel.getVoice(i)->isFree, 1);
        EXPECT_EQ(channel.getVoice(i)->sampleRate, 88200.0);
        distinct.insert(channel.getVoice(i));
    }
    EXPECT_EQ(distinct.size(), 32u);
    // Indexes outside 0..31 return null.
    EXPECT_EQ(channel.getVoice(-1), nullptr);
    EXPECT_EQ(channel.getVoice(32), nullptr);

    EXPECT_EQ(channel.getNumParameters(), 55);
    EXPECT_EQ(channel.getParameterBlock()->count, 55u);
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::DelayTempo).f, 114.0f);
    EXPECT_EQ(channel.getNumTailSamples(), 300);
    EXPECT_EQ(channel.getEffects().getSampleRate(), 88200.0);
    EXPECT_EQ(channel.getOutputChannelCount(), 2);
    EXPECT_EQ(channel.getPitchBend(), 0.0);
    EXPECT_EQ(channel.getModulation(), 0.0);
    EXPECT_EQ(channel.getSustain(), 0.0f);
    EXPECT_EQ(channel.barPhase, SynthBase::Channel::kNoBarPosition);

    // The voice created last plays the first note.
    channel.midiIn(0x90, 69, 100, 0, true);
    block(4);
    EXPECT_TRUE(voice(31)->isNoteOn());
    // Note 69 maps to 440 Hz, and velocity 100 is scaled to 100/127.
    EXPECT_EQ(voice(31)->getParameter(InstrumentVoice::kFrequency), 440.0f);
    EXPECT_FLOAT_EQ(voice(31)->getParameter(InstrumentVoice::kVelocity), 100.0f / 127.0f);
}

TEST_F(InstrumentChannelTest, NoteMessagesHonourTheLockFlagOthersAlwaysLock)
{
    // midiIn with locked true queues both note messages without locking, while midiNoteOn with
    // false locks once.
    channel.midiIn(0x90, 60, 100, 0, true);
    channel.midiIn(0x80, 60, 0, 2, true);
    EXPECT_EQ(log.locks, 0);
    channel.midiNoteOn(1, 62, 0.5f, 0, false);
    EXPECT_EQ(log.locks, 1);

    // The bend and the two controllers each lock even though the flag is true, taking the tally to
    // 4, and six messages are now queued.
    channel.midiIn(0xE0, 0, 0x40, 0, true);
    channel.midiIn(0xB0, 1, 64, 0, true);
    channel.midiIn(0xB0, 64, 127, 0, true);
    EXPECT_EQ(log.locks, 4);
    EXPECT_EQ(log.unlocks, 4);
    EXPECT_EQ(channel.getIncomingCount(), 6);

    // Controllers other than modulation and sustain queue nothing.
    channel.midiIn(0xB0, 7, 100, 0, true);
    channel.midiIn(0xB0, 65, 100, 0, true);
    channel.midiControlChange(0, 0, 1.0f, 0, false);
    EXPECT_EQ(channel.getIncomingCount(), 6);
}

TEST_F(InstrumentChannelTest, ControllerAndBendMessagesSetTheChannelState)
{
    channel.midiIn(0xE0, 0x7F, 0x7F, 3, true);
    // Bend bytes 0x7F, 0x7F give 1.0. Modulation at 127 sent on channel 2 still sets the
    // modulation to 1.
    channel.midiIn(0xB2, 1, 127, 5, true);
    channel.midiIn(0xB0, 64, 127, 6, true);
    block(8);
    EXPECT_EQ(channel.getPitchBend(), 1.0);
    EXPECT_EQ(channel.getModulation(), 1.0);
    EXPECT_EQ(channel.getSustain(), 1.0f);

    channel.midiIn(0xE0, 0, 0x40, 0, true);
    channel.midiIn(0xB0, 64, 0, 0, true);
    block(2);
    // The centre bend is stored as the float 1/16383 widened to double, not as 0.
    EXPECT_EQ(channel.getPitchBend(), (double) (8192.0f / 16383.0f * 2.0f - 1.0f));
    EXPECT_EQ(channel.getSustain(), 0.0f);
}

TEST_F(InstrumentChannelTest, NotesOutsideTheMidiRangeAreIgnored)
{
    // Notes -1, 128 and 1000 queue nothing, and 0xC0 as a data byte is rejected by the decoder.
    for (int note : {-1, 128, 1000})
    {
        channel.midiNoteOn(0, note, 1.0f, 0, true);
        channel.midiNoteOff(0, note, 1.0f, 0, true);
    }
    channel.midiIn(0x90, 0xC0, 100, 0, true);
    EXPECT_EQ(channel.getIncomingCount(), 0);
}

TEST_F(InstrumentChannelTest, HostileMessagesQueuedDirectlyAreHarmless)
{
    // Unknown types, note 500 on a note on and note -3 on a note off are queued as they are. After
    // a block every voice must still be free.
    SynthBase::Channel::ActionMessage m;
    for (int type : {-1, 5, 1000})
    {
        m.type = type;
        channel.addActionMessage(m, true);
    }
    m.type = 0;
    m.note = 500;
    m.value = 440.0;
    channel.addActionMessage(m, true);
    m.type = 1;
    m.note = -3;
    channel.addActionMessage(m, true);
    block(4);
    for (int i = 0; i < InstrumentChannel::kNumVoices; ++i)
        EXPECT_EQ(channel.getVoice(i)->isFree, 1);
}

TEST_F(InstrumentChannelTest, NoteOffReleasesAndVelocityZeroIsANoteOff)
{
    channel.midiIn(0x90, 60, 100, 0, true);
    channel.midiIn(0x90, 64, 100, 0, true);
    block(8);
    // Voices are looked up by the float cast of the map entry, the same value the voice's
    // frequency parameter is compared with.
    InstrumentVoice* v60 = heldVoiceFor((float) SynthBase::MIDIFrequecyMap[60]);
    InstrumentVoice* v64 = heldVoiceFor((float) SynthBase::MIDIFrequecyMap[64]);
    ASSERT_NE(v60, nullptr);
    ASSERT_NE(v64, nullptr);

    channel.midiIn(0x80, 60, 0, 0, true);
    // Velocity 0 on status 0x90 acts as a note off for key 64.
    channel.midiIn(0x90, 64, 0, 1, true);
    block(4);
    EXPECT_FALSE(v60->isNoteOn());
    EXPECT_FALSE(v64->isNoteOn());
    EXPECT_EQ(v60->getEnvelopeStage(), InstrumentVoice::kRelease);
}

TEST_F(InstrumentChannelTest, KeyStruckAgainWhileHeldChangesNothing)
{
    channel.midiIn(0x90, 60, 127, 0, true);
    block(8);
    InstrumentVoice* v = heldVoiceFor((float) SynthBase::MIDIFrequecyMap[60]);
    ASSERT_NE(v, nullptr);
    const int stage = v->getEnvelopeStage();

    // Striking 60 again at velocity 10 keeps velocity 1.0 (127/127) and the envelope stage, and
    // only one voice holds a note.
    channel.midiIn(0x90, 60, 10, 0, true);
    block(1);
    EXPECT_EQ(v->getParameter(InstrumentVoice::kVelocity), 1.0f);
    EXPECT_EQ(v->getEnvelopeStage(), stage);
    int held = 0;
    for (int i = 0; i < InstrumentChannel::kNumVoices; ++i)
        held += voice(i)->isNoteOn() ? 1 : 0;
    EXPECT_EQ(held, 1);
}

TEST_F(InstrumentChannelTest, LegatoGlidesTheHeldVoiceWithoutANewAttack)
{
    // A mode value of 1.0 switches legato on. The 2000 frames take the voice past its attack, so a
    // retrigger would show in the stage.
    channel.setParameter(ParameterId::LegatoMode, 1.0f);
    ASSERT_EQ(channel.getLegatoState(), 1);
    const float legatoSeconds = channel.getParameterReal(ParameterId::LegatoTime).f;  // 0.25 s by default

    channel.midiIn(0x90, 60, 127, 0, true);
    block(2000);
    InstrumentVoice* v = voice(31);
    ASSERT_TRUE(v->isNoteOn());
    const int stage = v->getEnvelopeStage();
    ASSERT_NE(stage, InstrumentVoice::kAttack);

    const float from = (float) SynthBase::MIDIFrequecyMap[60];
    const float to = (float) SynthBase::MIDIFrequecyMap[72];
    channel.midiIn(0x90, 72, 64, 0, true);
    block(100);
    // The frequency parameter and the velocity take the new values at once, while the sounding
    // frequency glides. With the default 0.25 s, the glide spans 22050 frames; 100 frames in, it
    // has moved 100/22050 of the way from about 261.63 to 523.25 Hz, about 262.81 Hz.
    EXPECT_EQ(v->getParameter(InstrumentVoice::kFrequency), to);
    EXPECT_FLOAT_EQ(v->getParameter(InstrumentVoice::kVelocity), 64.0f / 127.0f);
    EXPECT_EQ(v->getEnvelopeStage(), stage);
    // A linear glide over the legato time: 100 frames in.
    const float expected = from + (to - from) * 100.0f / (legatoSeconds * 88200.0f);
    EXPECT_NEAR(v->getFrequency(), expected, 0.01f);
    EXPECT_TRUE(voice(30)->isFree);  // no second voice

    // The first key's note off does nothing; the new key's releases the voice.
    channel.midiIn(0x80, 60, 0, 0, true);
    block(1);
    EXPECT_TRUE(v->isNoteOn());
    channel.midiIn(0x80, 72, 0, 0, true);
    block(1);
    EXPECT_FALSE(v->isNoteOn());
}

TEST_F(InstrumentChannelTest, LegatoFollowsTheRampedModeValue)
{
    // The state reads 1 only above 0.5: 0.5 gives 0 and 0.51 gives 1. After a one-second ramp from
    // 0 toward 1 begins, it still reads 0, so the state follows the current ramped value rather
    // than the target.
    channel.setParameter(ParameterId::LegatoMode, 0.5f);
    EXPECT_EQ(channel.getLegatoState(), 0);
    channel.setParameter(ParameterId::LegatoMode, 0.51f);
    EXPECT_EQ(channel.getLegatoState(), 1);

    channel.setParameter(ParameterId::LegatoMode, 0.0f);
    channel.setParameter(ParameterId::LegatoMode, 1.0f, 1.0);  // ramp over a second
    EXPECT_EQ(channel.getLegatoState(), 0);
}

TEST_F(InstrumentChannelTest, PitchBendRangeIsTheRoundedTargetTakenOncePerBlock)
{
    EXPECT_EQ(channel.getPitchBendRange(), 2.0f);
    block(1);
    EXPECT_EQ(channel.getPitchBendRange(), 2.0f);  // roundf(1.9999)

    // Real 1 + 11 x 0.5 = 6.5 rounds half away from zero.
    channel.setParameter(ParameterId::PitchBendRange, 0.5f, 10.0);
    EXPECT_EQ(channel.getPitchBendRange(), 2.0f);
    // After one block the range is rounded from the target 6.5 to 7, while the real value, ramping
    // over 10 seconds, is still below 3.
    block(4);
    EXPECT_LT(channel.getParameterReal(ParameterId::PitchBendRange).f, 3.0f);  // still ramping
    EXPECT_EQ(channel.getPitchBendRange(), 7.0f);

    // 1 + 11 x 0.4 = 5.4, which rounds to 5.
    channel.setParameter(ParameterId::PitchBendRange, 0.4f);  // 5.4
    block(1);
    EXPECT_EQ(channel.getPitchBendRange(), 5.0f);
}

TEST_F(InstrumentChannelTest, SampleRateChangeRetunesVoicesAndEffectsButNotTheRampRate)
{
    // Voices and effects take the new rate, while the parameter block keeps 88200 for its ramps.
    channel.setSamplerate(96000.0);
    for (int i = 0; i < InstrumentChannel::kNumVoices; ++i)
        EXPECT_EQ(channel.getVoice(i)->sampleRate, 96000.0);
    EXPECT_EQ(channel.getEffects().getSampleRate(), 96000.0);
    EXPECT_EQ(channel.getParameterBlock()->sampleRate, 88200.0f);

    // Zero, negative, NaN and infinite rates are all ignored, leaving 96000 in place.
    for (double bad : {0.0, -44100.0, std::nan(""), (double) INFINITY})
    {
        channel.setSamplerate(bad);
        EXPECT_EQ(channel.getEffects().getSampleRate(), 96000.0);
        EXPECT_EQ(channel.getVoice(0)->sampleRate, 96000.0);
    }
}

TEST_F(InstrumentChannelTest, FrameEndClearsTheChangedList)
{
    // Ramped changes to all 55 parameters fill the changed list, and a single frame empties it.
    for (int id = 0; id < 55; ++id)
        channel.setParameter(id, ParameterDefaultValues[id], 0.01);
    EXPECT_EQ(channel.getParameterBlock()->changedCount, 55u);
    float out[2] = {0.0f, 0.0f};
    channel.getFrame(0, out);
    EXPECT_EQ(channel.getParameterBlock()->changedCount, 0u);
}

TEST_F(InstrumentChannelTest, PlaysAndFadesOutCleanly)
{
    channel.midiIn(0x90, 57, 127, 0, true);
    // Note 57 at full velocity, rendered for 8820 frames (a tenth of a second): every sample must
    // be finite and the peak above zero.
    channel.prepareForSampleBuffer(0, 8820);
    float peak = 0.0f;
    for (int i = 0; i < 8820; ++i)
    {
        float out[2] = {0.0f, 0.0f};
        channel.getFrame((unsigned long) i, out);
        ASSERT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1])) << i;
        peak = std::max(peak, std::fabs(out[0]));
    }
    EXPECT_GT(peak, 0.0f);
}

// With "Osc 1 Sustain" at 0 a voice ends after its decay with the key still
// down. The key's late note off must not reach the voice once it has been
// reused for another note.
TEST_F(InstrumentChannelTest, LateNoteOffOfASelfEndedVoiceLeavesItsReuseAlone)
{
    channel.setParameter(ParameterId::OscAttack, 0.0f);  // shortest attack
    channel.setParameter(ParameterId::OscDecay, 0.0f);  // shortest decay
    channel.setParameter(ParameterId::OscSustain, 0.0f);  // no sustain
    channel.midiIn(0x90, 60, 127, 0, true);
    // With the shortest attack and decay and no sustain, 2000 frames are enough for voice 31 to
    // end by itself.
    block(2000);
    InstrumentVoice* v = voice(31);
    ASSERT_EQ(v->isFree, 1) << "the voice should have ended by itself";

    // Sustain is set back to full so the reused voice keeps holding its note.
    channel.setParameter(ParameterId::OscSustain, 1.0f);
    channel.midiIn(0x90, 64, 127, 0, true);
    block(4);
    ASSERT_TRUE(v->isNoteOn());  // reused: freed last, used first
    ASSERT_EQ(v->getParameter(InstrumentVoice::kFrequency), (float) SynthBase::MIDIFrequecyMap[64]);

    // The late note off for 60 must leave voice 31, now playing 64, held and out of its release
    // stage.
    channel.midiIn(0x80, 60, 0, 0, true);
    block(4);
    EXPECT_TRUE(v->isNoteOn());
    EXPECT_NE(v->getEnvelopeStage(), InstrumentVoice::kRelease);
}
