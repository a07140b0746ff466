// The text and chord-symbol objects that the handwriting symbol placement hands to the recognition back
// end's text writers, one per object of the bar being transcribed, and the metronome-mark text it makes
// from a written number.
#pragma once

#include <cstdint>

#include "view/long_rect.h"

constexpr int kHandwrittenTextUnits = 256;

// A written text: a lyric, expression, technique or tempo word, or (after a marker unit) a coda, segno,
// pedal or ornament word. The text is 0-terminated within its field.
struct HandwrittenTextObject {
    char16_t text[kHandwrittenTextUnits] = {};
    LongRect rect;
};

// A written chord symbol: root and bass note names 0 to 16 and the suffix kind 0 to 49.
struct HandwrittenChordObject {
    uint8_t root = 0;
    uint8_t kind = 0;
    uint8_t bass = 0;
    LongRect rect;
};

// Room a metronome-mark text needs, terminator included.
constexpr int kTempoMarkTextUnits = 16;
// The note-value codes of the text drawing (32nd to whole note, and the dot) that a metronome mark starts
// with.
constexpr char16_t kNoteGlyphThirtySecond = 1;
constexpr char16_t kNoteGlyphQuarter = 4;
constexpr char16_t kNoteGlyphWhole = 6;
constexpr char16_t kNoteGlyphDot = 7;

// Writes the metronome mark for tempo beats a minute into out (kTempoMarkTextUnits units): the note glyph
// of the beat, dotted in compound metres (6/8, 9/8, 12/16 ...), then the number. A time signature that is
// missing or not one the glyphs can show counts as 4/4.
void FormatTempoMarkText(int32_t tempo, char16_t* out, int32_t numerator, int32_t denominator);
