#pragma once

#include <cmath>

// Sine, cosine and arc tangent of 80-bit values with the x87 instructions,
// which is how the drawings' own arithmetic was done, and several times faster
// than the C library's 80-bit versions. Out of the instructions' range (and on
// other processors) the C library answers.

inline void SinCos80(long double x, long double& sine, long double& cosine) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  if (std::fabs(x) < 1e15L) {
    __asm__("fsincos" : "=t"(cosine), "=u"(sine) : "0"(x));
    return;
  }
#endif
  sine = std::sin(x);
  cosine = std::cos(x);
}

inline long double Sin80(long double x) {
  long double s = 0;
  long double c = 0;
  SinCos80(x, s, c);
  return s;
}

inline long double Cos80(long double x) {
  long double s = 0;
  long double c = 0;
  SinCos80(x, s, c);
  return c;
}

inline long double ArcTan80(long double x) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  if (std::isfinite(x)) {
    long double result = 0;
    __asm__("fpatan" : "=t"(result) : "0"(1.0L), "u"(x) : "st(1)");
    return result;
  }
#endif
  return std::atan(x);
}
