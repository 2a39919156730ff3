#pragma once
#include <cstdint>

// The constant description of the synthesizer's 55 parameters, indexed by
// parameter id. Everything else (host parameters, controller map, engine
// parameter block, tooltips) is built from these tables.
constexpr int kNumParameters = 55;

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
