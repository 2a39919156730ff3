// The lane kernel with 8 voices side by side, compiled for AVX-512 (F, DQ and
// VL); run only where the CPU has it (VoiceLanes checks).
#define TAMRO_LANES 8
#define TAMRO_TARGET "avx512f,avx512dq,avx512vl"
#define TAMRO_KERNEL(name) name##AVX512
#include "engine/VoiceKernel.h"
