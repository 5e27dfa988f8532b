/*
 * Checks the byte-to-character and character-to-byte conversions against each other, pins sample
 * glyphs, and requires -1 for characters that no byte shows.
 */
#include "console/glyphs.hpp"

#include <gtest/gtest.h>

namespace x7::test {
namespace {

TEST(Glyphs, EveryByteHasOneGlyphThatLeadsBack) {
    // Byte 0 is left out because it shows a blank, as 32 does, and U+0020 can lead back to one
    // byte only: 32.
    for (int c = 1; c < 256; ++c) {
        const char32_t u = cp437_to_unicode(static_cast<unsigned char>(c));
        EXPECT_EQ(unicode_to_cp437(u), c)
            << "byte " << c << " glyph U+" << std::hex << static_cast<unsigned>(u);
    }
}

TEST(Glyphs, KnownGlyphs) {
    struct Pair {
        unsigned char byte;
        char32_t glyph;
    };
    for (const Pair& p :
         {Pair{0, U' '},   Pair{1, U'☺'},   Pair{7, U'•'},       Pair{13, U'♪'},  Pair{27, U'←'},
          Pair{31, U'▼'},  Pair{' ', U' '}, Pair{'A', U'A'},     Pair{'~', U'~'}, Pair{127, U'⌂'},
          Pair{128, U'Ç'}, Pair{158, U'₧'}, Pair{169, U'⌐'},     Pair{176, U'░'}, Pair{196, U'─'},
          Pair{219, U'█'}, Pair{225, U'ß'}, Pair{230, U'µ'},     Pair{238, U'ε'}, Pair{249, U'∙'},
          Pair{250, U'·'}, Pair{254, U'■'}, Pair{255, U'\u00a0'}}) {
        EXPECT_EQ(cp437_to_unicode(p.byte), p.glyph) << "byte " << int(p.byte);
    }
}

TEST(Glyphs, CharactersOutsideTheSet) {
    // β is refused although byte 225 resembles it, since that byte stands for ß; lookalikes are
    // not folded together.
    for (char32_t u :
         {U'€', U'β', U'ő', U'\u00ad', U'\U0001F600', char32_t{0x110000}, char32_t{0x80}}) {
        EXPECT_EQ(unicode_to_cp437(u), -1) << "U+" << std::hex << static_cast<unsigned>(u);
    }
}

}  // namespace
}  // namespace x7::test
