#pragma once
// Some of Qt's drawing code (its AVX2 routines) returns with the upper
// halves of the vector registers still in use. An SSE instruction run
// after it then merges its result into those halves, waiting on the
// register's previous value: a loop whose iterations are independent is
// serialised, three times slower on our lines. Clearing the halves first
// (vzeroupper) costs a cycle.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace quillmap {

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx")]] inline void VideMoitiesHautesAvx() { _mm256_zeroupper(); }
#endif

// Call before SSE code that may follow Qt's.
inline void VideMoitiesHautes() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) VideMoitiesHautesAvx();
#endif
}

}  // namespace quillmap
