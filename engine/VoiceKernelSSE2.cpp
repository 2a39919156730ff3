// The lane kernel with 2 voices side by side, compiled for sse2 (which
// every x86-64 CPU has).
#include "engine/Sine.h"
#include "engine/TangentRatio.h"
#include "engine/VoiceFrameMath.h"
#include "engine/VoiceLanes.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("sse2")

namespace
{
#define TAMRO_LANES 2
#define TAMRO_AVX2 0
#include "engine/VoiceKernel.h"
#undef TAMRO_LANES
#undef TAMRO_AVX2
} // namespace

bool renderVoiceLanesSSE2(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count)
{
    return renderAll(state, inputs, count);
}

void exp2LanesSSE2(const float* x, float* result, int count)
{
    exp2All(x, result, count);
}

#pragma GCC pop_options
