// The whole engine (channel, 32 voices, effects) under every parameter
// extreme, random settings, MIDI across the keyboard and host rates from
// 22050 to 192000 Hz: the output must stay finite and bounded.
#include "engine/InstrumentChannel.h"
#include "engine/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Collects results across blocks: the largest magnitude among finite samples, plus a flag that
// turns false at the first NaN or infinity and never turns back; non-finite samples are kept out
// of the peak.
struct Sweep
{
    double peak = 0.0;
    bool finite = true;
};

// Renders frames frames one at a time from the shared frame counter, so the next call continues
// where this one stopped. When the host has a bar position, the bar phase moves 1/50000 per frame
// and wraps into [0, 1), so a bar always lasts 50000 frames whatever the tempo.
void renderBlock(InstrumentChannel& channel, unsigned long& frame, int frames, Sweep& sweep)
{
    channel.prepareForSampleBuffer(frame, frames);
    for (int i = 0; i < frames; ++i, ++frame)
    {
        float out[2] = {0.0f, 0.0f};
        if (channel.barPhase != SynthBase::Channel::kNoBarPosition)
            channel.barPhase = std::fmod(channel.barPhase + 1.0 / 50000.0, 1.0);
        channel.getFrame(frame, out);
        for (float v : out)
        {
            if (!std::isfinite(v))
                sweep.finite = false;
            else
                sweep.peak = std::max(sweep.peak, (double) std::fabs(v));
        }
    }
}

// The first pass sets each parameter once with no ramp time. Then 16 blocks of 512 frames follow,
// each with events at offsets 3 to 100 inside the block. Eight silent blocks after all notes off
// let releases and effect tails run.
void play(InstrumentChannel& channel, double engineRate, const std::vector<float>& values, Sweep& sweep)
{
    unsigned long frame = 0;
    const int block = 512;
    const double seconds = block / engineRate;
    for (int id = 0; id < kNumParameters; ++id)
        channel.setParameter(id, values[(size_t) id]);

    // The table reaches both ends of the MIDI note range; each step also plays the mirror note 127
    // - note, so step 1 plays 21 at velocity 17 and 106 at velocity 127.
    const int notes[] = {0, 21, 48, 60, 69, 84, 108, 127};
    for (int step = 0; step < 16; ++step)
    {
        // Keep the host ramps going as the processor does.
        for (int id = 0; id < kNumParameters; ++id)
            channel.setParameter(id, values[(size_t) id], seconds);
        const int note = notes[step % 8];
        channel.midiIn(0x90, (unsigned char) note, (unsigned char) (step * 17 % 128), 3, true);
        channel.midiIn(0x90, (unsigned char) (127 - note), 127, 40, true);
        // 0x7F, 0x7F is the top 14-bit bend value and 0, 0 the bottom, so bends go up on steps 1,
        // 5, 9, 13 and down on 3, 7, 11, 15.
        if (step % 4 == 1)
            channel.midiIn(0xE0, 0x7F, 0x7F, 10, true);  // bend up fully
        if (step % 4 == 3)
            channel.midiIn(0xE0, 0x00, 0x00, 10, true);  // bend down fully
        channel.midiIn(0xB0, 1, (unsigned char) (step * 9 % 128), 20, true);
        // Sustain pedal is down for steps where step % 6 is 0 to 2 and up for 3 to 5.
        channel.midiIn(0xB0, 64, step % 6 < 3 ? 127 : 0, 30, true);
        // On steps 2, 5, 8, 11 and 14, releases the note five places ahead in the table; step 2
        // releases notes[7] = 127.
        if (step % 3 == 2)
            channel.midiIn(0x80, (unsigned char) notes[(step + 5) % 8], 64, 100, true);
        renderBlock(channel, frame, block, sweep);
    }
    // Everything off, let the releases and tails run.
    for (int note = 0; note < 128; ++note)
        channel.midiIn(0x80, (unsigned char) note, 0, 0, true);
    // Pedal up after the note offs, so notes held only by the pedal also reach their release.
    channel.midiIn(0xB0, 64, 0, 0, true);
    for (int i = 0; i < 8; ++i)
        renderBlock(channel, frame, block, sweep);
}

TEST(ChannelSweep, OutputStaysFiniteAndBounded)
{
    // Fixed seed: the three random settings are the same on every run.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    for (double hostRate : {22050.0, 44100.0, 96000.0, 192000.0})
    {
        const double engineRate = 2.0 * hostRate;
        std::vector<std::vector<float>> settings;
        // Six settings per rate: all zero, all one, the defaults and three random sets.
        settings.push_back(std::vector<float>(kNumParameters, 0.0f));
        settings.push_back(std::vector<float>(kNumParameters, 1.0f));
        settings.push_back(std::vector<float>(ParameterDefaultValues, ParameterDefaultValues + kNumParameters));
        for (int r = 0; r < 3; ++r)
        {
            std::vector<float> values;
            for (int id = 0; id < kNumParameters; ++id)
                values.push_back(unit(random));
            settings.push_back(values);
        }
        for (size_t s = 0; s < settings.size(); ++s)
        {
            for (int host = 0; host < 3; ++host)
            {
                // Built at 88200 and then re-rated to the engine rate, which is twice the host
                // rate.
                InstrumentChannel channel(88200.0, nullptr, nullptr);
                channel.setSamplerate(engineRate);
                // No play head; a playing host at 60 bpm; one at 240 bpm.
                channel.hostTempo = host == 0 ? 0.0 : (host == 1 ? 60.0 : 240.0);
                // Host 0 uses kNoBarPosition, so renderBlock leaves the bar phase untouched.
                channel.barPhase = host == 0 ? SynthBase::Channel::kNoBarPosition : 0.0;
                Sweep sweep;
                play(channel, engineRate, settings[s], sweep);
                EXPECT_TRUE(sweep.finite) << "host rate " << hostRate << " setting " << s << " host " << host;
                EXPECT_LT(sweep.peak, 20.0) << "host rate " << hostRate << " setting " << s << " host " << host;
            }
        }
    }
}

TEST(ChannelSweep, ReratingKeepsTheDelayTimeAtHighRates)
{
    InstrumentChannel channel(88200.0, nullptr, nullptr);
    // Four beats at 60 bpm are 4 s, and at 384000 that is 1536000 frames; the length can only
    // reach this if the line's capacity follows the rate.
    channel.setSamplerate(384000.0);
    channel.setParameter(ParameterId::DelayTempo, 0.0f);  // 60 bpm
    channel.setParameter(ParameterId::DelayLengthMultiplier, 0.0f);  // four beats
    channel.setParameter(ParameterId::DelayHostSync, 0.0f);
    Sweep sweep;
    unsigned long frame = 0;
    renderBlock(channel, frame, 16, sweep);
    EXPECT_EQ(channel.getEffects().getDelayLine(1).getLength(), 1536000);
    EXPECT_TRUE(sweep.finite);
}

TEST(ChannelSweep, NoteThroughTheWholeChainComesOutAndDecays)
{
    InstrumentChannel channel(88200.0, nullptr, nullptr);
    channel.setParameter(ParameterId::DelayMix, 0.0f);  // delay out of the mix
    unsigned long frame = 0;
    Sweep sounding;
    channel.midiIn(0x90, 69, 100, 0, true);
    // 8820 frames are 0.1 s at the default 88200 rate.
    renderBlock(channel, frame, 8820, sounding);
    EXPECT_GT(sounding.peak, 0.01);
    channel.midiIn(0x80, 69, 0, 0, true);
    Sweep after;
    // 200 blocks of 882 frames are 2 s at 88200.
    for (int i = 0; i < 200; ++i)
        renderBlock(channel, frame, 882, after);
    // Release (about 0.15 s) and tail have died away.
    Sweep silent;
    renderBlock(channel, frame, 882, silent);
    EXPECT_TRUE(after.finite && silent.finite);
    EXPECT_LT(silent.peak, 1e-3);
}
} // namespace
