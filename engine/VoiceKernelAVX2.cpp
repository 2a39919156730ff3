// The lane kernel with 4 voices side by side, compiled for avx2; run only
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
#pragma GCC target("avx2")

namespace
{
#define TAMRO_LANES 4
#define TAMRO_AVX2 1
#include "engine/VoiceKernel.h"
#undef TAMRO_LANES
#undef TAMRO_AVX2
} // namespace

bool renderVoiceLanesAVX2(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count)
{
    return renderAll(state, inputs, count);
}

void exp2LanesAVX2(const float* x, float* result, int count)
{
    exp2All(x, result, count);
}

#pragma GCC pop_options
