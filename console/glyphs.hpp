// The PC character set (code page 437) and Unicode: the glyph each byte shows as, and the
// byte a typed character stands for.
//
// Bytes 32-126 are ASCII; 1-31 and 127 are their PC glyphs (1 is U+263A, 27 is U+2190, 127 is
// U+2302); 128-255 are the letters, box drawing and symbols of the set. Byte 0 shows as a blank.
#pragma once

namespace x7 {

// The glyph of the byte c.
char32_t cp437_to_unicode(unsigned char c);

// The byte whose glyph is u, or -1 when the set has none. ASCII maps to itself (0-127), so the
// control codes map to their own bytes; their glyphs (U+263A ...) map to the same bytes.
int unicode_to_cp437(char32_t u);

}  // namespace x7
