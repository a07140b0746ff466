/*
 * Writes one recognised symbol as score item bytes and adds its rectangle to the page items.
 * WriteSymbol passes the record to Dispatch, which has Geometry set the scale of the symbol's
 * stave and then picks a writer by kind. Writing also changes state that later calls read: the
 * clef of each stream, which kind 15 repeats, and the numerator, denominator code and bar start in
 * the GroupWriter, which Writer_CombineBar uses. A bar line ends its bar in a fixed order:
 * tuplets, combination, bar line byte, new bar start.
 */
#include "stages/writing/symbol_writing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "score/staves/stave_records.h"
#include "score/streams/score_items.h"
#include "stages/symbol_arrays.h"
#include "stages/writing/chord_writing.h"
#include "stages/writing/text_writing.h"

namespace {

constexpr int kMaxDigits = 3;
// The numerator has the five bits above the item type: 31 gives (31 << 3) | 3 = 251, the largest
// that fits the byte.
constexpr int32_t kMaxNumerator = 31;

bool IsDigit(int kind) {
    return kind >= 32 && kind <= 41;
}

bool IsSpanItem(const uint8_t* item) {
    return (item[0] & 7) == kItemSpan && (item[0] == 0x8E || item[0] == 0xF6);
}

// The span items of [from, to) in order.
std::vector<int32_t> SpanItems(int slot, int32_t from, int32_t to) {
    std::vector<int32_t> found;
    const uint8_t* bytes = WriterStream_Bytes(slot);
    const int32_t used = std::min(to, WriterStream_Length(slot));
    for (int32_t pos = from; bytes != nullptr && pos < used;) {
        const int32_t length = ScoreStream_ItemLength(bytes, used, pos);
        if (length == 0) {
            break;
        }
        if (IsSpanItem(bytes + pos)) {
            found.push_back(pos);
        }
        pos += length;
    }
    return found;
}

int32_t ParseNumber(const std::vector<int>& digits, size_t start, size_t length) {
    int32_t v = 0;
    for (size_t i = start; i < start + length; ++i) {
        v = v * 10 + digits[i];
    }
    return v;
}

// Tries the longest run of digits first, then shorter ones from left to right, so one misread
// digit need not lose the number. Numerator digits 3 and 4 make 34, over the limit, and give 3;
// denominator digits 3 and 8 give 8. An empty list gives -1.
template <typename Accept>
int32_t FirstNumber(const std::vector<int>& digits, Accept accept) {
    for (size_t length = digits.size(); length >= 1; --length) {
        for (size_t start = 0; start + length <= digits.size(); ++start) {
            const int32_t v = ParseNumber(digits, start, length);
            if (accept(v)) {
                return v;
            }
        }
    }
    return -1;
}

struct SymbolGeometry {
    int32_t stave = -1;
    int32_t topY = 0;  // y of the top position code
    int32_t bottomY = 0;
    int32_t signTop = 0;  // y0 of keys and time signatures
};

// Without a stave the y values stay 0 and stave is -1, which callers test before they index the
// staves. signTop lies 4 half spaces above the stave's top, shifted by valueB.
SymbolGeometry Geometry(GroupWriter& w, const SymbolRecord& s) {
    SymbolGeometry g;
    g.stave = Writer_SetScaleFor(w, s.staveInGroup);
    if (g.stave < 0) {
        return g;
    }
    g.topY = Stave_YOfQuarterStep(w.staves, w.staveCount, g.stave, s.left, s.topCode);
    g.bottomY = Stave_YOfQuarterStep(w.staves, w.staveCount, g.stave, s.left, s.bottomCode);
    g.signTop = static_cast<int32_t>(Stave_TopYAt(w.staves, g.stave, s.left) + w.staves[g.stave].valueB -
                                     4 * w.halfSpace);
    return g;
}

bool Put(GroupWriter& w, uint8_t a) {
    return Writer_Append(w, &a, 1);
}

bool Put(GroupWriter& w, uint8_t a, uint8_t b) {
    const uint8_t bytes[2] = {a, b};
    return Writer_Append(w, bytes, 2);
}

// Reads the digits of one signature in array order, from index on, and tells the rows by top
// position code: 4 for the numerator, 8 for the denominator. Records of other staves and doubtful
// ones are passed over.
bool WriteTimeFromDigits(GroupWriter& w, int32_t index, const SymbolGeometry& g) {
    const SymbolRecord& s = w.arrays->symbols[index];
    std::vector<int> upper, lower;
    int32_t lastUpper = -1, lastLower = -1, previous = s.left;
    int32_t left = s.left, right = s.right;
    for (int32_t i = index; i < w.SymbolCount(); ++i) {
        SymbolRecord& d = w.arrays->symbols[i];
        if (d.staveInGroup != s.staveInGroup || d.doubt > kDoubtValid) {
            continue;
        }
        // A digit more than one and a half of its widths from the one before ends the signature:
        // at width 20 the limit is 30 pixels.
        if (!IsDigit(d.kind) || std::abs(d.left - previous) > (d.right - d.left) * 3 / 2) {
            break;
        }
        previous = d.left;
        // Marked at once so that SelectNext does not offer the digit again, even if no signature
        // comes of it. A digit left of the last one in its row is used up without joining the
        // number.
        d.doubt = kDoubtWritten;
        left = std::min<int32_t>(left, d.left);
        right = std::max<int32_t>(right, d.right);
        if (d.topCode == 4 && d.left >= lastUpper) {
            upper.push_back(d.kind - 32);
            lastUpper = d.left;
        } else if (d.topCode == 8 && d.left >= lastLower) {
            lower.push_back(d.kind - 32);
            lastLower = d.left;
        }
        if (upper.size() >= kMaxDigits || lower.size() >= kMaxDigits) {
            break;
        }
    }
    if (upper.empty() || lower.empty()) {
        return true;
    }
    const int32_t numerator = FirstNumber(upper, [](int32_t v) { return v >= 1 && v <= kMaxNumerator; });
    const int32_t denominator =
        FirstNumber(lower, [](int32_t v) { return v >= 1 && v <= 128 && (v & (v - 1)) == 0; });
    if (numerator < 0 || denominator < 0) {
        return true;
    }
    // For 6/8 the code is 7 - 3 = 4 and the bytes are 0x33 and 0x04, or 0x0C with the origin flag
    // set.
    const int code = Log2Level(denominator);
    if (!Put(w, static_cast<uint8_t>((numerator << 3) | 3),
             static_cast<uint8_t>(code | ((s.originFlag & 1) << 3)))) {
        return false;
    }
    const int32_t lines = g.stave >= 0 ? w.staves[g.stave].lines : 5;
    PageItems_Add(left, right, static_cast<int32_t>(g.signTop + 4 * w.halfSpace),
                  static_cast<int32_t>(g.signTop + (2 * lines + 2) * w.halfSpace), false, 0);
    w.numerator = numerator;
    w.denominatorCode = code;
    return true;
}

bool WriteTimeSign(GroupWriter& w, const SymbolRecord& s, const SymbolGeometry& g, uint8_t a, uint8_t b,
                   int32_t numerator, int32_t code) {
    if (!Put(w, a, b)) {
        return false;
    }
    const int32_t lines = g.stave >= 0 ? w.staves[g.stave].lines : 5;
    PageItems_Add(s.left, s.right, static_cast<int32_t>(g.signTop + 4 * w.halfSpace),
                  static_cast<int32_t>(g.signTop + (2 * lines + 2) * w.halfSpace), false, 0);
    w.numerator = numerator;
    w.denominatorCode = code;
    return true;
}

bool WriteBarLine(GroupWriter& w, const SymbolRecord& s, const SymbolGeometry& g) {
    // Tuplets go first because closing one inserts bytes before its beam group, inside the bar
    // that is then combined.
    for (int v = 0; v < kWriterVoices; ++v) {
        if (!BeamGroup_CloseTuplet(w, v)) {
            return false;
        }
    }
    if (!w.noteListMode) {
        Writer_CombineBar(w);
    }
    if (!Put(w, static_cast<uint8_t>((s.kind - 48) << 3))) {
        return false;
    }
    // Taken between the bar line and the placeholder, so whatever WritePlaceholder adds belongs to
    // the new bar.
    w.barStart = WriterStream_Length(w.slot);
    PageItems_Add(s.left, s.right, g.topY, g.bottomY, false, 0);
    w.barStartEntry = PageItems_Count();
    return WritePlaceholder(w, false);
}

// Marks and tuplet items precede the rest's own bytes, while articulations are added to its second
// byte afterwards; hence two walks over the attachments, each with position set back to 0.
bool WriteRest(GroupWriter& w, int32_t index, const SymbolGeometry& g) {
    if (!WriteStartPlaceholders(w)) {
        return false;
    }
    const SymbolRecord& s = w.arrays->symbols[index];
    const bool multiBar = s.kind == 74;
    const int32_t left = multiBar ? (s.left + s.right) / 2 : s.left;
    int32_t position = 0, reference = 0;
    for (int code; (code = Symbol_NextAttachment(w, index, &reference, 1, &position)) >= 0;) {
        bool ok = true;
        if (code >= 208 && code <= 215) {
            const SymbolMark& m = s.marks[position - 1];
            ok = WriteMarkItem(w, code, reference, m.left, m.right, m.top, m.bottom);
        } else if (code == 192) {
            const int32_t y = s.tupletY[1] - s.tupletY[0];
            ok = WriteTupletMarkItem(w, reference, s.voice, s.left, s.right, y, y);
        }
        if (!ok) {
            return false;
        }
    }
    uint8_t b0, b1;
    // The value is split, low four bits in the first byte and six more in the second: value 20 in
    // voice 1 gives 0x4D and 0x41.
    if (multiBar) {
        b0 = static_cast<uint8_t>(((s.value & 0x0F) << 4) | 0x0D);
        b1 = static_cast<uint8_t>(((s.voice & 3) << 6) | ((s.value >> 4) & 0x3F));
    } else {
        // Kind 69 gives 0x55, or 0xD5 with the rest flag. In the second byte value must stay below
        // 4, as bits 2 and 3 are for the articulation; value 1, voice 2 and a context score of 100
        // give 1 + 16 + 128 = 0x91.
        b0 = static_cast<uint8_t>(((s.kind - 64) << 4) | 5 | ((s.restFlag & 1) << 7));
        b1 = static_cast<uint8_t>(
            (s.value + (s.contextScore >= 100 ? 0x10 : 0) + (s.originFlag & 1) * 32 + s.voice * 64) & 0xFF);
    }
    // Kept as an offset, which stays good if the stream's memory moves while frame items are
    // appended.
    const int32_t at = WriterStream_Length(w.slot);
    if (!Put(w, b0, b1)) {
        return false;
    }
    PageItems_Add(left, s.right, g.topY, g.bottomY, true, s.itemTag);
    position = 0;
    for (int code; (code = Symbol_NextAttachment(w, index, &reference, 1, &position)) >= 0;) {
        if (code >= 144 && code <= 148 && !multiBar) {
            // Counted from code 144: 146 sets 0x08, 147 sets 0x0C and the others 0x04 in the
            // rest's second byte.
            static constexpr uint8_t kBits[5] = {1, 1, 2, 3, 1};
            WriterStream_Bytes(w.slot)[at + 1] |= static_cast<uint8_t>(kBits[code - 144] << 2);
        } else if (code == 176 && !WriteChordFrameItem(w, reference, left)) {
            return false;
        }
    }
    position = 0;
    for (int code; (code = Symbol_NextText(w, index, &reference, &position)) >= 0;) {
        // The number is not written here: its index waits in the voice's slot for the tuplet, and
        // the text is marked as used.
        if (code == kTextCodeTuplet) {
            TextRef t;
            if (Writer_Text(w, reference, &t)) {
                w.tupletText[s.voice & 3] = reference;
                t.Kind() = kTextWritten;
            }
        } else if ((code == kTextCodeChordSymbol || (code >= 19 && code <= 28 && code != 23)) &&
                   !WriteAttachedText(w, code, reference, left, false)) {
            return false;
        }
    }
    return true;
}

bool Dispatch(GroupWriter& w, int32_t index) {
    const SymbolRecord s = w.arrays->symbols[index];
    const int kind = s.kind;
    if (kind < 1 || kind > 74) {
        return true;
    }
    const SymbolGeometry g = Geometry(w, s);
    const int slot = std::clamp(w.slot, 0, 64);
    if (kind >= 1 && kind <= 11) {
        int32_t placed = kind;
        // Only an ordinary stave of five lines has its clef kind corrected by place. A clef more
        // than 24 half spaces (12 stave spaces) right of the stave's start counts as a change, as
        // does one that Symbols_ClefChange finds.
        if (g.stave >= 0 && w.staves[g.stave].lines == 5 && w.staves[g.stave].kind == kStaveOrdinary) {
            const bool change = s.left > w.staves[g.stave].leftX + 24.0 * w.halfSpace ||
                                Symbols_ClefChange(w.arrays->symbols, w.SymbolCount(), s);
            placed = ClefKindForPlace(kind, s.topCode, s.bottomCode, change);
        }
        if (!Put(w, static_cast<uint8_t>(((placed - 1) << 3) | 1), static_cast<uint8_t>(s.value & 0xFF))) {
            return false;
        }
        PageItems_Add(s.left, s.right, g.topY, g.bottomY, false, 0);
        WriterClefState.clef[slot] = static_cast<int16_t>(placed);
        WriterClefState.variant[slot] = s.value;
        return true;
    }
    if (kind == 15) {
        const int clef = std::clamp<int>(WriterClefState.clef[slot], 1, 32);
        if (!Put(w, static_cast<uint8_t>(((clef - 1) << 3) | 1),
                 static_cast<uint8_t>(WriterClefState.variant[slot] & 0xFF))) {
            return false;
        }
        PageItems_Add(s.left, s.right, g.topY, g.bottomY, false, 0);
        return true;
    }
    if (kind >= 16 && kind <= 18) {
        // With value 3, kind 16 gives 0x32 and kind 17 gives 0x3A; kind 18 ignores the value.
        const uint8_t b = kind == 16   ? static_cast<uint8_t>((s.value << 4) | 2)
                          : kind == 17 ? static_cast<uint8_t>((s.value << 4) | 10)
                                       : 2;
        if (!Put(w, b)) {
            return false;
        }
        PageItems_Add(s.left, s.right, g.signTop, static_cast<int32_t>(g.signTop + 16 * w.halfSpace), false,
                      0);
        return true;
    }
    if (IsDigit(kind)) {
        return WriteTimeFromDigits(w, index, g);
    }
    if (kind == 42) {
        return WriteTimeSign(w, s, g, 0x23, s.originFlag ? 0x2D : 0x25, 4, 5);
    }
    if (kind == 43) {
        return WriteTimeSign(w, s, g, 0x13, 0x26, 2, 6);
    }
    if (kind >= 48 && kind <= 57) {
        return WriteBarLine(w, s, g);
    }
    if ((kind >= 64 && kind <= 71) || kind == 74) {
        return WriteRest(w, index, g);
    }
    return true;
}

}  // namespace

int32_t ClefKindForPlace(int32_t kind, int32_t topCode, int32_t bottomCode, bool change) {
    if (kind >= 3 && kind <= 6) {
        // The middle of the sign is the C's line: position 12 - 2 (line - 1), so the line is
        // (28 - (top + bottom)) / 4, rounded.
        const int32_t line = std::clamp((30 - (topCode + bottomCode)) / 4, 1, 5);
        return line == 5 ? 7 : 2 + line;
    }
    if (kind == 7 || kind == 8) {
        // The usual F clef starts at position 4, the one on the middle line at 6; where the sign ends tells
        // nothing, as a heavier design reaches a space lower (the usual one 4 to 10, or 4 to 12).
        return topCode >= 6 ? 7 : 8;
    }
    if (kind == 1 || kind == 2) {
        // The usual G clef starts at position 0 (a change's smaller sign at 2); one line lower is G1.
        return topCode - (change ? 2 : 0) >= 2 ? 1 : 2;
    }
    return kind;
}

bool WriteSymbol(GroupWriter& w, int32_t index) {
    const bool ok = Dispatch(w, index) && !w.failed;
    // Marked even when nothing was written; otherwise SelectNext would return a symbol of an
    // unhandled kind without end.
    w.arrays->symbols[index].doubt = kDoubtWritten;
    w.noSymbolYet = false;
    if (!ok) {
        w.failed = true;
    }
    return ok;
}

void Writer_CombineBar(GroupWriter& w) {
    if (WritingServices.combineCandidateRows == nullptr || w.failed) {
        return;
    }
    const int32_t end = WriterStream_Length(w.slot);
    if (end <= w.barStart) {
        return;  // an empty bar has nothing to combine
    }
    const std::vector<int32_t> before = SpanItems(w.slot, w.barStart, end);
    // An open span is remembered by its rank among the bar's spans, since its position may change.
    // With spans at 110 and 140, one open at 140 has rank 1 and takes the position of the second
    // span after the rewrite. -1 stands for a span outside this bar.
    int ordinal[kOpenSpanSlots];
    for (int k = 0; k < kOpenSpanSlots; ++k) {
        ordinal[k] = -1;
        const auto at = std::find(before.begin(), before.end(), w.spans[k].position);
        if (w.spans[k].position >= w.barStart && at != before.end()) {
            ordinal[k] = static_cast<int>(at - before.begin());
        }
    }
    const int32_t newEnd = WritingServices.combineCandidateRows(w.slot, w.barStart, end, w.barStartEntry,
                                                                w.numerator, w.denominatorCode, w.slot);
    if (newEnd < 0) {
        return;
    }
    // The rewrite keeps the bar's spans in their order but may move them.
    const std::vector<int32_t> after = SpanItems(w.slot, w.barStart, WriterStream_Length(w.slot));
    for (int k = 0; k < kOpenSpanSlots; ++k) {
        if (ordinal[k] < 0) {
            continue;
        }
        if (ordinal[k] < static_cast<int>(after.size())) {
            w.spans[k].position = after[static_cast<size_t>(ordinal[k])];
        } else {
            // The rewritten bar has no span of that rank, so the slot is emptied; the old position
            // could now point into other bytes.
            w.spans[k] = OpenSpan{};
        }
    }
}

int Log2Level(int32_t x) {
    // log2 is exact for powers of two, where a quotient of logarithms can fall just short of the integer.
    if (x < 1) {
        return 7;
    }
    // 8 gives 4 and 128 gives 0. Other numbers truncate: 6 gives about 4.4, so 4.
    return static_cast<int>(7.0 - std::log2(static_cast<double>(x)));
}
