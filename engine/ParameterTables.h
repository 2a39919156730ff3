#pragma once
#include <cstdint>

// The constant description of the synthesizer's 55 parameters, indexed by
// parameter id. Everything else (host parameters, controller map, engine
// parameter block, tooltips) is built from these tables.
constexpr int kNumParameters = 55;

// Parameter ids, in table order: name parameters by these, not by number.
// The order is the stored order of presets and of the host state; never
// reorder or insert.
namespace ParameterId
{
enum : int
{
    MainVolume,              //  0
    OscShape,                //  1
    OscPWM,                  //  2
    OscAttack,               //  3
    OscDecay,                //  4
    OscSustain,              //  5
    OscRelease,              //  6
    RotationFreqX,           //  7
    RotationFreqY,           //  8
    RotationMagX,            //  9
    RotationMagY,            // 10
    RotationKeySync,         // 11
    HPFreq,                  // 12
    HPReso,                  // 13
    LPFreq,                  // 14
    LPReso,                  // 15
    LPOffset,                // 16
    LPTime,                  // 17
    LFOShape,                // 18
    LFOPWM,                  // 19
    LFOFrequency,            // 20
    LFOPhaseOffset,          // 21
    LFOToLP,                 // 22
    LFOToHP,                 // 23
    LFOToGain,               // 24
    LFOToPitch,              // 25
    LFOKeySync,              // 26
    GainVelMod,              // 27
    LPFreqVelMod,            // 28
    LPOffsetVelMod,          // 29
    LFOLPModWheel,           // 30
    LFOHPModWheel,           // 31
    LFOGainModWheel,         // 32
    LFOPitchModWheel,        // 33
    DelayTempo,              // 34
    DelayFeedback,           // 35
    DelayWidth,              // 36
    DelayHP,                 // 37
    DelayLP,                 // 38
    DelayMix,                // 39
    DelaySwapChannels,       // 40
    ChorusDepth,             // 41
    ChorusFreq,              // 42
    ChorusLevel,             // 43
    EQLow,                   // 44
    EQMid,                   // 45
    EQHigh,                  // 46
    LegatoMode,              // 47
    LegatoTime,              // 48
    LFOAttack,               // 49
    PitchBendRange,          // 50
    LFOHostSync,             // 51
    DelayHostSync,           // 52
    LFOLengthMultiplier,     // 53
    DelayLengthMultiplier,   // 54

    Count
};
} // namespace ParameterId

static_assert(ParameterId::Count == kNumParameters, "one parameter id per table row");

extern const char* const ParameterNames[kNumParameters];
extern const float ParameterMinValues[kNumParameters];      // real value at normalised 0
extern const float ParameterMaxValues[kNumParameters];      // real value at normalised 1
extern const float ParameterDefaultValues[kNumParameters];  // normalised default
extern const int32_t ParameterTypeMap[kNumParameters];      // 0 linear, 1 integer, 2 squared
extern const int32_t ParameterMIDIMapping[kNumParameters];  // controller that drives the parameter

// Tempo-synchronised time tables, indexed by the rounded real value of a
// "length multiplier" parameter.
extern const float LFOHostMultMap[8];  // cycles per bar when the LFO follows the host's bar
extern const float TimeMultMap[7];     // beats per cycle / per delay length
