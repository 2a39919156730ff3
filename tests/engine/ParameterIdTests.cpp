/*
 * Checks that each ParameterId constant equals the index of its row in the parameter tables, and
 * that ParameterNames holds the matching name at that index, one row per parameter in id order.
 */
#include "engine/ParameterTables.h"

#include <gtest/gtest.h>

#include <cstring>

// Every named id points at the table row of its parameter: a name moved or
// left out shifts the rows after it and fails here.
TEST(ParameterIds, NameTheirTableRows)
{
    // Pairs an id constant with the name its table row must carry.
    struct Row { int id; const char* name; };
    // Rows are listed in id order, so entry i must hold id i; names must equal the table strings
    // exactly, spaces and case included.
    const Row rows[] = {
        { ParameterId::MainVolume, "Main Volume" },
        { ParameterId::OscShape, "Osc 1 Shape" },
        { ParameterId::OscPWM, "Osc 1 PWM" },
        { ParameterId::OscAttack, "Osc 1 Attack" },
        { ParameterId::OscDecay, "Osc 1 Decay" },
        { ParameterId::OscSustain, "Osc 1 Sustain" },
        { ParameterId::OscRelease, "Osc 1 Release" },
        { ParameterId::RotationFreqX, "Osc 1 Rotation Freq X" },
        { ParameterId::RotationFreqY, "Osc 1 Rotation Freq Y" },
        { ParameterId::RotationMagX, "Osc 1 Rotation Mag X" },
        { ParameterId::RotationMagY, "Osc 1 Rotation Mag Y" },
        { ParameterId::RotationKeySync, "Osc 1 Rotation KeySync" },
        { ParameterId::HPFreq, "Osc 1 HP freq" },
        { ParameterId::HPReso, "Osc 1 HP reso" },
        { ParameterId::LPFreq, "Osc 1 LP freq" },
        { ParameterId::LPReso, "Osc 1 LP reso" },
        { ParameterId::LPOffset, "Osc 1 LP offset" },
        { ParameterId::LPTime, "Osc 1 LP Time" },
        { ParameterId::LFOShape, "LFO 1 Shape" },
        { ParameterId::LFOPWM, "LFO 1 PWM" },
        { ParameterId::LFOFrequency, "LFO 1 Frequency" },
        { ParameterId::LFOPhaseOffset, "LFO 1 PhaseOffset" },
        { ParameterId::LFOToLP, "LFO 1 LP" },
        { ParameterId::LFOToHP, "LFO 1 HP" },
        { ParameterId::LFOToGain, "LFO 1 GAIN" },
        { ParameterId::LFOToPitch, "LFO 1 PITCH" },
        { ParameterId::LFOKeySync, "LFO 1 Key Sync" },
        { ParameterId::GainVelMod, "Gain Vel mod" },
        { ParameterId::LPFreqVelMod, "LP freq vel mod" },
        { ParameterId::LPOffsetVelMod, "LP offset vel mod" },
        { ParameterId::LFOLPModWheel, "LFO 1 LP mod wheel" },
        { ParameterId::LFOHPModWheel, "LFO 1 HP mod wheel" },
        { ParameterId::LFOGainModWheel, "LFO 1 Gain mod wheel" },
        { ParameterId::LFOPitchModWheel, "LFO 1 Pitch mod wheel" },
        { ParameterId::DelayTempo, "Delay tempo" },
        { ParameterId::DelayFeedback, "Delay feedback" },
        { ParameterId::DelayWidth, "Delay width" },
        { ParameterId::DelayHP, "Delay HP" },
        { ParameterId::DelayLP, "Delay LP" },
        { ParameterId::DelayMix, "Delay Mix" },
        { ParameterId::DelaySwapChannels, "Delay Swap CH" },
        { ParameterId::ChorusDepth, "Chorus Depth" },
        { ParameterId::ChorusFreq, "Chorus Freq" },
        { ParameterId::ChorusLevel, "Chorus Level" },
        { ParameterId::EQLow, "EQ Low" },
        { ParameterId::EQMid, "EQ Mid" },
        { ParameterId::EQHigh, "EQ High" },
        { ParameterId::LegatoMode, "Legato Mode" },
        { ParameterId::LegatoTime, "Legato Time" },
        { ParameterId::LFOAttack, "LFO 1 Attack" },
        { ParameterId::PitchBendRange, "Pitch Bend range" },
        { ParameterId::LFOHostSync, "LFO Host Sync" },
        { ParameterId::DelayHostSync, "Delay Host Sync" },
        { ParameterId::LFOLengthMultiplier, "LFO Length multiplier" },
        { ParameterId::DelayLengthMultiplier, "Delay length multiplier" },
    };
    // Checked at compile time: adding or removing a parameter without updating this list stops the
    // build.
    static_assert(sizeof(rows) / sizeof(rows[0]) == kNumParameters, "one row per parameter");

    for (int i = 0; i < kNumParameters; ++i)
    {
        // Two constants with one value, or a gap in the ids, make some entry disagree with its
        // index.
        EXPECT_EQ(rows[i].id, i) << rows[i].name;
        // EXPECT_STREQ compares characters, not pointers, and the streamed id names the failing
        // row.
        EXPECT_STREQ(ParameterNames[rows[i].id], rows[i].name) << "id " << rows[i].id;
    }
}
