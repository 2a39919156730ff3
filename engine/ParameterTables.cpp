/*
 * Defines the per-parameter tables, each kNumParameters long and indexed by the same parameter id:
 * names, real value ranges, normalised defaults, mapping types and controller numbers, plus two
 * short multiplier tables. ParameterMapping::realValue turns a normalised value n into (max - min)
 * x n + min using the min and max tables.
 */
#include "engine/ParameterTables.h"

const char* const ParameterNames[kNumParameters] = {
    "Main Volume",
    "Osc 1 Shape",
    "Osc 1 PWM",
    "Osc 1 Attack",
    "Osc 1 Decay",
    "Osc 1 Sustain",
    "Osc 1 Release",
    "Osc 1 Rotation Freq X",
    "Osc 1 Rotation Freq Y",
    "Osc 1 Rotation Mag X",
    "Osc 1 Rotation Mag Y",
    "Osc 1 Rotation KeySync",
    "Osc 1 HP freq",
    "Osc 1 HP reso",
    "Osc 1 LP freq",
    "Osc 1 LP reso",
    "Osc 1 LP offset",
    "Osc 1 LP Time",
    "LFO 1 Shape",
    "LFO 1 PWM",
    "LFO 1 Frequency",
    "LFO 1 PhaseOffset",
    "LFO 1 LP",
    "LFO 1 HP",
    "LFO 1 GAIN",
    "LFO 1 PITCH",
    "LFO 1 Key Sync",
    "Gain Vel mod",
    "LP freq vel mod",
    "LP offset vel mod",
    "LFO 1 LP mod wheel",
    "LFO 1 HP mod wheel",
    "LFO 1 Gain mod wheel",
    "LFO 1 Pitch mod wheel",
    "Delay tempo",
    "Delay feedback",
    "Delay width",
    "Delay HP",
    "Delay LP",
    "Delay Mix",
    "Delay Swap CH",
    "Chorus Depth",
    "Chorus Freq",
    "Chorus Level",
    "EQ Low",
    "EQ Mid",
    "EQ High",
    "Legato Mode",
    "Legato Time",
    "LFO 1 Attack",
    "Pitch Bend range",
    "LFO Host Sync",
    "Delay Host Sync",
    "LFO Length multiplier",
    "Delay length multiplier",
};

// Lower bounds of each real value. Together with ParameterMaxValues they set the span of the
// linear mapping, so Delay tempo maps 0..1 onto 60..240.
const float ParameterMinValues[kNumParameters] = {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.03f, 0.0f, 0.03f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 60.0f, 0.0f, 0.0f, 0.0f, 0.07f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

const float ParameterMaxValues[kNumParameters] = {
    1.0f, 1.0f, 0.92f, 1.0f, 1.0f, 1.0f, 1.0f, 5.0f,
    5.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2.5f, 1.0f, 3.0f,
    1.0f, 4.0f, 1.0f, 0.92f, 10.0f, 1.0f, 1.0f, 1.0f,
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
    1.0f, 1.0f, 240.0f, 0.95f, 1.0f, 0.8f, 1.0f, 1.0f,
    1.0f, 0.01f, 6.0f, 1.0f, 2.0f, 2.0f, 2.0f, 1.0f,
    0.5f, 4.0f, 12.0f, 1.0f, 1.0f, 5.0f, 5.0f,
};

// Defaults are normalised, not real. Delay tempo's 0.3 plays as 60 + 180 x 0.3 = 114. Pitch Bend
// range's 0.0909 plays as 1 + 11 x 0.0909 ≈ 2.0, which pitchBendRangeSemitones rounds to 2.
const float ParameterDefaultValues[kNumParameters] = {
    0.5f, 0.213333f, 0.38f, 0.04f, 0.189552f, 0.888889f, 0.062687f, 0.073333f,
    0.06f, 0.29f, 0.04f, 0.0f, 0.308f, 0.384f, 0.392f, 0.444f,
    0.5f, 0.333333f, 0.0f, 0.0f, 0.5f, 0.173333f, 0.06f, 0.241237f,
    0.11f, 0.01f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.3f, 0.3f, 0.8f, 0.1f, 0.9f, 0.2f,
    0.0f, 0.2f, 0.4f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f,
    0.5f, 0.1f, 0.0909f, 0.0f, 0.0f, 0.4f, 0.6f,
};

// Every entry is 0, the linear type in jspRealFromNormalised, matching the single linear formula
// that ParameterMapping::realValue applies to all ids.
const int32_t ParameterTypeMap[kNumParameters] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0,
};

// Controller number for each id: id 0 takes 7, and each later id n takes n + 9, so the last id,
// 54, takes 63.
const int32_t ParameterMIDIMapping[kNumParameters] = {
    7, 10, 11, 12, 13, 14, 15, 16, 17, 18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
    29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
    39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 58,
    59, 60, 61, 62, 63,
};

const float LFOHostMultMap[8] = { 1.0f, 4.0f / 3.0f, 2.0f, 8.0f / 3.0f, 4.0f, 8.0f, 8.0f, 0.0f };

const float TimeMultMap[7] = { 4.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.5f, 0.5f };
