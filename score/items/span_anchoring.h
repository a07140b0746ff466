// Anchoring the spans (slurs, pedal marks, ornaments), hairpins and texts of one stave line to the chord
// they were drawn nearest to: each is moved in its stream next to that chord, and a slur gets the number
// of chords it spans, which is then turned into its length.
#pragma once

#include <cstdint>

// Set by the score document reader right after a score document was opened: the next anchoring also
// refuses items of 512 bytes or more, and clears the flag when it finds the layout table inconsistent.
extern bool scoreOpenCheck;

struct SpanAnchorServiceState {
    // Turns the chord counts of the slurs anchored in bytes first .. *end of a stream into their length
    // form (byte 1 and byte 2 bits 0-5 the length in 1/128 notes, byte 2 bits 6-7 the voice). Null takes
    // the score model's own count of the chords' written values.
    void (*SlurItems_SetLengths)(uint8_t* stream, int32_t first, int32_t* end) = nullptr;
};
extern SpanAnchorServiceState SpanAnchorServices;

// Anchors the spans and hairpins of stream slot s on stave line `line` (and with withTexts its texts).
// Nothing happens for a negative slot or line. An entry that names no whole item of its stream empties
// the layout table, so that the page is laid out again, and changes nothing else.
void Line_AnchorSpans(int32_t s, int32_t line, bool withTexts);
