// The lane kernel with 8 voices side by side, compiled for avx512f,avx512dq,avx512vl; run only
// where the CPU has it (VoiceLanes checks).
#include "engine/Sine.h"
#include "engine/TangentRatio.h"
#include "engine/VoiceFrameMath.h"
#include "engine/VoiceLanes.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl")

namespace
{
#define TAMRO_LANES 8
#define TAMRO_AVX2 0
#include "engine/VoiceKernel.h"
#undef TAMRO_LANES
#undef TAMRO_AVX2
} // namespace

bool renderVoiceLanesAVX512(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count)
{
    return renderAll(state, inputs, count);
}

void exp2LanesAVX512(const float* x, float* result, int count)
{
    exp2All(x, result, count);
}

#pragma GCC pop_options
