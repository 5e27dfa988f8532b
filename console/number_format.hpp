// The number format: a sign place ("-" or a blank, also for negative zero), the exact value
// rounded to 7 significant digits with halves away from zero and trailing zeros dropped, in
// fixed form when 1-7 digits stand before the point and the exponent is at least -7 (no zero
// before the point), else in E form; then one trailing blank.
//   4500 -> " 4500 "     0.5 -> " .5 "     -12.25 -> "-12.25 "     12345678 -> " 1.234568E+07 "
#pragma once

#include <string>

namespace x7 {

// The whole item print_number writes for x, trailing blank included.
std::string format_number(float x);

}  // namespace x7
