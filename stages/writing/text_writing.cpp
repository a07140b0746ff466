/*
 * Encodes texts and chord symbols as items of one type byte, a length and a body, and appends them
 * to the output streams. Page texts go to stream 0 through one shared template, while attached
 * texts and chord frames go through the group writer with offsets from their owner and the stave
 * middle. The stream version decides how wide the length is and how characters are stored, so
 * bodies are cut to what the length can count before it is written. After a successful append the
 * item's rectangle is registered, and a text is also marked written.
 */
#include "stages/writing/text_writing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"
#include "score/streams/score_items.h"

namespace {

constexpr int32_t kPageTextReserve = 80;
constexpr int32_t kPageLineReserve = 600;
// Below the long-text stream version a page text line keeps at most this many characters.
constexpr int32_t kShortStreamLineUnits = 224;
constexpr int32_t kShortLengthMax = 255;
constexpr int32_t kLongLengthMax = 0xFFFF;
constexpr uint8_t kChordSymbolFirstByte = 0x77;
constexpr uint8_t kChordSymbolLength = 7;
// Value of a frame record's baseFret when it has no fingering to pack.
constexpr uint8_t kNoFrame = 255;
constexpr char16_t kNoteSignCode = 8;

using Bytes = std::vector<uint8_t>;

// One switch for three things that must agree: a two-byte length, 16-bit characters and the longer
// limit for page text lines.
bool LongTexts() {
    return StreamVersion() >= kStreamVersionLongTexts;
}

// Low byte first in the long form: 300 becomes 0x2C, 0x01. The clamp limits only the number, not
// the body, so callers cut the text with TextRoom beforehand; otherwise length and body would
// disagree.
void PutLength(Bytes& b, int32_t n) {
    if (LongTexts()) {
        n = std::min(n, kLongLengthMax);
        b.push_back(static_cast<uint8_t>(n & 0xFF));
        b.push_back(static_cast<uint8_t>(n >> 8));
    } else {
        b.push_back(static_cast<uint8_t>(std::min(n, kShortLengthMax)));
    }
}

// Low byte first; a negative value keeps its two's complement form, so -2 becomes 0xFE, 0xFF.
void Put16(Bytes& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// The text's bytes in the stream version's form, at most maxBytes of them (whole characters).
Bytes EncodeText(const char16_t* text, int32_t units, int32_t maxBytes) {
    Bytes out;
    if (LongTexts()) {
        // Halving rounds down, so a 16-bit character is never split: a room of 65531 bytes takes
        // 32765 characters, or 65530 bytes.
        const int32_t n = std::min(units, maxBytes / 2);
        for (int32_t i = 0; i < n; ++i) {
            Put16(out, text[i]);
        }
        return out;
    }
    // The conversion takes a terminated string, and the source may fill its array with no
    // terminator, hence the copy of exactly `units` characters.
    std::u16string copy(text, static_cast<size_t>(units));
    const char* system = Str_ToSystemText(copy.c_str(), 0);
    const size_t n = std::min(std::strlen(system), static_cast<size_t>(std::max(maxBytes, 0)));
    out.assign(system, system + n);
    return out;
}

// What the length field can count of a text after `fixed` bytes of the body.
int32_t TextRoom(int32_t fixed) {
    return (LongTexts() ? kLongLengthMax : kShortLengthMax) - fixed;
}

int32_t TruncateHalfMm(double pixels) {
    return static_cast<int32_t>(PixelsToHalfMm(pixels));
}

// Rounds halves away from zero, where TruncateHalfMm drops the fraction: 2.6 gives 3 here and 2
// there, -2.6 gives -3 and -2.
int32_t RoundHalfMm(double pixels) {
    const double v = PixelsToHalfMm(pixels);
    return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5);
}

// Zero when the writer has no current stave, so vertical offsets are then measured from y = 0.
int32_t StaveMiddle(const GroupWriter& w) {
    if (w.stave < 0 || w.staves == nullptr) {
        return 0;
    }
    const StaveRecord& s = w.staves[w.stave];
    return (s.topY + s.bottomY) / 2;
}

// Zero is free to mean "not a page text" because no listed kind maps to it.
uint8_t PageTextFirstByte(int kind) {
    switch (kind) {
        case 1:
            return 0x2F;
        case 2:
            return 0x37;
        case 3:
            return 0x3F;
        case 4:
            return 0x47;
        case 17:
            return 0xCF;
        case 18:
            return 0x8F;
        default:
            return 0;
    }
}

// Shared by text items and text lines, which have the same field names. A kind that is not a page
// text counts as success and stays untouched. `capacity` bounds the search for the terminator, and
// `maxUnits` may then shorten the result further.
template <typename Record>
bool WritePageText(Record& r, int32_t capacity, int32_t maxUnits) {
    const uint8_t first = PageTextFirstByte(r.kind);
    if (first == 0) {
        return true;
    }
    int32_t units = 0;
    while (units < capacity && r.text[units] != 0) {
        ++units;
    }
    units = std::min(units, maxUnits);
    const Bytes text = EncodeText(r.text, units, TextRoom(4));
    Bytes b;
    b.push_back(first);
    // The 4 counts the two 16-bit coordinates. Ten characters in the long form give a length of 24
    // and an item of 27 bytes with the type byte and the length field.
    PutLength(b, static_cast<int32_t>(text.size()) + 4);
    Put16(b, PixelsToFifthMm(r.left));
    Put16(b, PixelsToFifthMm(r.baseline));
    b.insert(b.end(), text.begin(), text.end());
    // On failure the record keeps its kind and no rectangle is added.
    if (!WriterStream_Append(0, b.data(), static_cast<int32_t>(b.size()))) {
        return false;
    }
    PageItems_Add(r.left, r.right, r.top, r.bottom, false, 0);
    r.kind = kTextWritten;
    return true;
}

}  // namespace

bool TextItems_Collect(TextItem* texts, const int32_t* count, TextLine* lines, const int32_t* lineCount) {
    // A null pointer or a negative count means no items, and a count beyond the allocated array is
    // cut to it.
    const int32_t n = count != nullptr && texts != nullptr ? std::clamp(*count, 0, kTextItemsAllocated) : 0;
    const int32_t m =
        lineCount != nullptr && lines != nullptr ? std::clamp(*lineCount, 0, kTextLinesAllocated) : 0;
    // Reserving comes before the loops, so a refusal leaves every record as it was.
    if (!RecogStream_Reserve(0, n * kPageTextReserve + m * kPageLineReserve)) {
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (!WritePageText(texts[i], kTextItemUnits, kTextItemUnits)) {
            return false;
        }
    }
    const int32_t lineUnits = LongTexts() ? kTextLineUnits : kShortStreamLineUnits;
    for (int32_t i = 0; i < m; ++i) {
        if (!WritePageText(lines[i], kTextLineUnits, lineUnits)) {
            return false;
        }
    }
    return true;
}

void TempoMark_DefaultText(TextItem* text, int32_t numerator, int32_t denominatorCode) {
    if (text == nullptr) {
        return;
    }
    // Numerators such as 6, 9 and 12 are compound and get a third sign code, 7, after the note; 3
    // itself stays simple.
    const bool compound = numerator != 3 && numerator % 3 == 0;
    char16_t out[kTextItemUnits] = {};
    switch (denominatorCode) {
        case 4:
            if (compound) {
                Str_Format(out, kTextItemUnits, u"~%c%c%c = 66", 8, 4, 7);
            } else {
                Str_Format(out, kTextItemUnits, u"~%c%c = 200", 8, 3);
            }
            break;
        case 5:
            if (compound) {
                Str_Format(out, kTextItemUnits, u"~%c%c%c = 33", 8, 5, 7);
            } else {
                Str_Format(out, kTextItemUnits, u"~%c%c = 100", 8, 4);
            }
            break;
        case 6:
            Str_Format(out, kTextItemUnits, u"~%c%c = 50", 8, 5);
            break;
        default:
            return;
    }
    // Copies the whole zero-filled buffer, which also clears any tail of a longer old text. The
    // new text starts with "~", so it no longer matches the bare-sign test in WriteAttachedText.
    std::memcpy(text->text, out, sizeof(out));
}

uint8_t AttachedTextFirstByte(int code) {
    switch (code) {
        case 19:
            return 0x0F;
        case 20:
            return 0xAF;
        case 21:
            return 0xB7;
        case 22:
            return 0xBF;
        case 23:
            return 0xC7;
        case 24:
            return 0x07;
        case 25:
            return 0x4F;
        case 26:
            return 0x57;
        case 27:
            return 0x67;
        case 28:
            return 0x27;
        default:
            return 0;
    }
}

// Packs root into the low five bits of n1, the suffix across the top three bits of n1 and the low
// bits of n2, and the bass above it in n2. Root 5, suffix 10 and no separate bass give n1 = (5 +
// 320) & 0xFF = 69 and n2 = 1 + 40 = 41. Without a recognised root both bytes stay 0.
void ChordNameBytes(const char16_t* name, int32_t capacity, uint8_t* n1, uint8_t* n2) {
    *n1 = 0;
    *n2 = 0;
    if (name == nullptr || capacity < 1 || name[0] == 0 || WritingServices.parseChordNoteName == nullptr) {
        return;
    }
    std::u16string copy;
    for (int32_t i = 0; i < capacity && name[i] != 0; ++i) {
        copy.push_back(name[i]);
    }
    int rootLength = 0;
    const int root = WritingServices.parseChordNoteName(copy.c_str(), &rootLength);
    if (root < 0) {
        return;
    }
    // The parsers run in sequence, each starting where the previous one stopped. Clamping keeps
    // `at` within the string, at most on its terminator.
    size_t at = std::min(copy.size(), static_cast<size_t>(std::max(rootLength, 0)));
    int suffixLength = 0;
    int suffix = WritingServices.parseChordSuffix != nullptr
                     ? WritingServices.parseChordSuffix(copy.c_str() + at, &suffixLength)
                     : -1;
    // An unrecognised suffix consumes nothing, so the bass is looked for directly after the root.
    if (suffix < 0) {
        suffix = 0;
        suffixLength = 0;
    }
    at = std::min(copy.size(), at + static_cast<size_t>(std::max(suffixLength, 0)));
    int bassLength = 0;
    int bass = WritingServices.parseChordBass != nullptr
                   ? WritingServices.parseChordBass(&copy[at], &bassLength)
                   : -1;
    // A chord with no separate bass stands on its root.
    if (bass < 0) {
        bass = root;
    }
    *n1 = static_cast<uint8_t>((root + suffix * 32) & 0xFF);
    *n2 = static_cast<uint8_t>(((suffix >> 3) + bass * 8) & 0xFF);
}

bool WriteAttachedText(GroupWriter& w, int code, int32_t reference, int32_t ownerLeft, bool ownerIsNote) {
    TextRef t;
    if (w.failed || !Writer_Text(w, reference, &t)) {
        // A reference that yields no text is not an error: the result is false only if the writer
        // has already failed.
        return !w.failed;
    }
    // Must run before the text is encoded below. The null `line` shows the reference belongs to
    // the text items, so it can index that array.
    if (code == kTextCodeTempo && t.line == nullptr && t.Text()[0] == kNoteSignCode) {
        TempoMark_DefaultText(&w.arrays->texts[reference], w.numerator, w.denominatorCode);
    }
    const int32_t dx = TruncateHalfMm(t.Left() - ownerLeft);
    const double dyPixels = StaveMiddle(w) - t.Baseline();
    Bytes b;
    if (code == kTextCodeChordSymbol) {
        const int32_t dy =
            t.line != nullptr && ownerIsNote ? RoundHalfMm(dyPixels) : TruncateHalfMm(dyPixels);
        uint8_t n1 = 0, n2 = 0;
        ChordNameBytes(t.Text(), t.Capacity(), &n1, &n2);
        b.push_back(kChordSymbolFirstByte);
        PutLength(b, kChordSymbolLength);
        // The 2, 0, 0 are the frame bytes of a named symbol without a fingering, the same as
        // WriteChordFrameItem gives for kNoFrame.
        b.insert(b.end(), {SignMagnitudeByte(dx), SignMagnitudeByte(dy), 2, 0, 0, n1, n2});
    } else {
        const uint8_t first = AttachedTextFirstByte(code);
        if (first == 0) {
            return true;
        }
        // Code 27 alone carries a style byte, which takes one more byte from the text's room.
        const bool styled = code == 27;
        const int32_t fixed = styled ? 3 : 2;
        // The length field counts the text: a longer text is cut to what it can count, so that the next
        // item is never read from inside this one.
        const Bytes text = EncodeText(t.Text(), t.Length(), TextRoom(fixed));
        b.push_back(first);
        PutLength(b, static_cast<int32_t>(text.size()) + fixed);
        b.push_back(SignMagnitudeByte(dx));
        b.push_back(SignMagnitudeByte(TruncateHalfMm(dyPixels)));
        if (styled) {
            b.push_back(static_cast<uint8_t>(t.Style()));
        }
        b.insert(b.end(), text.begin(), text.end());
    }
    if (!Writer_Append(w, b.data(), static_cast<int32_t>(b.size()))) {
        return false;
    }
    PageItems_Add(t.Left(), t.Right(), t.Top(), t.Bottom(), false, 0);
    t.Kind() = kTextWritten;
    return true;
}

// An index outside the frame array writes nothing and succeeds. The record is not marked
// afterwards, so a second call appends the symbol again.
bool WriteChordFrameItem(GroupWriter& w, int32_t frame, int32_t ownerLeft) {
    if (w.failed || w.arrays->frames == nullptr || frame < 0 || frame >= w.arrays->frameCount) {
        return !w.failed;
    }
    const ChordFrameRecord& f = w.arrays->frames[frame];
    const bool named = f.name[0] != 0;
    uint8_t f1 = named ? 2 : 0, f2 = 0, f3 = 0;
    // Six 3-bit string values are packed low bits first across three bytes, after a fingering
    // flag, a name flag and the base fret. Unnamed, with base fret 1 and strings 0, 1, 0, 2, 3, 0,
    // this gives f1 = 1 + 4 = 5, f2 = 2 and f3 = 1 + 12 = 13. The first and fourth strings
    // straddle byte borders.
    if (f.baseFret != kNoFrame) {
        const int32_t s1 = f.strings[0] & 7, s2 = f.strings[1] & 7, s3 = f.strings[2] & 7;
        const int32_t s4 = f.strings[3] & 7, s5 = f.strings[4] & 7, s6 = f.strings[5] & 7;
        f1 = static_cast<uint8_t>((1 | (named ? 2 : 0) | (f.baseFret << 2) | ((s1 & 3) << 6)) & 0xFF);
        f2 = static_cast<uint8_t>(((s1 >> 2) | (s2 << 1) | (s3 << 4) | ((s4 & 1) << 7)) & 0xFF);
        f3 = static_cast<uint8_t>(((s4 >> 1) | (s5 << 2) | (s6 << 5)) & 0xFF);
    }
    uint8_t n1 = 0, n2 = 0;
    ChordNameBytes(f.name, kTextItemUnits, &n1, &n2);
    const int32_t dx = RoundHalfMm(f.left - ownerLeft);
    const int32_t dy = RoundHalfMm(StaveMiddle(w) - f.bottom);
    Bytes b;
    b.push_back(kChordSymbolFirstByte);
    PutLength(b, kChordSymbolLength);
    b.insert(b.end(), {SignMagnitudeByte(dx), SignMagnitudeByte(dy), f1, f2, f3, n1, n2});
    if (!Writer_Append(w, b.data(), static_cast<int32_t>(b.size()))) {
        return false;
    }
    PageItems_Add(f.left, f.right, f.top, f.bottom, false, 0);
    return true;
}
