#pragma once

// 1 in the sanitizer build (set by the top-level CMakeLists.txt).
#ifndef TAMRO_SANITIZED
#define TAMRO_SANITIZED 0
#endif

// How long a test waits at most for a state it polls for: a window shown, a
// picture drawn, a process started or ended. A poll ends as soon as its
// state holds, so the limit costs nothing when things go well; it only
// decides when a state that never comes fails the test. CI machines are
// shared and busy, and the sanitizers slow everything several times over.
constexpr int kStateDeadlineMs = TAMRO_SANITIZED ? 180000 : 60000;
