// Numbers: the precision the game computes in, and its way of making whole numbers.
//
// Every value the game keeps is a single (float). A formula is evaluated in `Ext`, the x87
// extended format on x86-64 (double elsewhere is acceptable), and rounded to single exactly
// once, when it is stored or printed:  s.altitude = to_single(Ext(s.altitude) + jolt);
// Comparisons compare the values as evaluated, before that rounding.
#pragma once

#include <cmath>

namespace x7 {

using Ext = long double;

// The one rounding from the evaluation precision to the stored precision.
inline float to_single(Ext value) { return static_cast<float>(value); }

// Largest whole number not above x, on the value as evaluated (2.7 -> 2, -2.5 -> -3).
// It stays a floating value, so that no range can overflow.
inline Ext floor_int(Ext x) { return std::floor(x); }

// -1, 0 or 1.
inline int sgn(Ext x) { return (x > 0) - (x < 0); }

}  // namespace x7
