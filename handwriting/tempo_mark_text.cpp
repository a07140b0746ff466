// The metronome mark of a written tempo number: the beat is the denominator's note, or in a compound
// metre the dotted note of three of them.
#include <cstdio>

#include "handwriting/handwritten_objects.h"

namespace {

// The glyph of a single note of 1 / denominator of a whole; 0 when there is none.
char16_t GlyphOf(int32_t denominator) {
    char16_t glyph = kNoteGlyphWhole;
    for (int32_t d = 1; d <= 32; d *= 2, --glyph) {
        if (d == denominator) {
            return glyph;
        }
    }
    return 0;
}

}  // namespace

void FormatTempoMarkText(int32_t tempo, char16_t* out, int32_t numerator, int32_t denominator) {
    if (out == nullptr) {
        return;
    }
    if (numerator <= 0 || GlyphOf(denominator) == 0) {
        numerator = 4;
        denominator = 4;
    }
    int n = 0;
    // Compound metres beat in dotted notes of twice the denominator's value.
    if (numerator > 3 && numerator % 3 == 0 && denominator >= 2) {
        out[n++] = GlyphOf(denominator / 2);
        out[n++] = kNoteGlyphDot;
    } else {
        out[n++] = GlyphOf(denominator);
    }
    char digits[12];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(tempo));
    for (const char* c = digits; *c != 0 && n < kTempoMarkTextUnits - 1; ++c) {
        out[n++] = static_cast<char16_t>(*c);
    }
    out[n] = 0;
}
