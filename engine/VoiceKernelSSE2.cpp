// The lane kernel with 2 voices side by side, compiled for sse2; run only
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
#pragma GCC target("sse2")

namespace
{
#define TAMRO_LANES 2
#include "engine/VoiceKernel.h"
#undef TAMRO_LANES
} // namespace

void renderVoiceLanesSSE2(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count)
{
    renderAll(state, inputs, count);
}

void exp2LanesSSE2(const float* x, float* result, int count)
{
    exp2All(x, result, count);
}

#pragma GCC pop_options
