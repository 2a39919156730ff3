// The lane kernel with 2 voices side by side, compiled for SSE2 (which every
// x86-64 CPU has).
#define TAMRO_LANES 2
#define TAMRO_TARGET "sse2"
#define TAMRO_KERNEL(name) name##SSE2
#include "engine/VoiceKernel.h"
