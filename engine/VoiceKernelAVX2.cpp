// The lane kernel with 4 voices side by side, compiled for AVX2; run only where
// the CPU has it (VoiceLanes checks).
#define TAMRO_LANES 4
#define TAMRO_TARGET "avx2"
#define TAMRO_KERNEL(name) name##AVX2
#include "engine/VoiceKernel.h"
