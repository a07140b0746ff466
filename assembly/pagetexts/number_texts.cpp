// Page, bar and tuplet numbers. A number is read after the look-alike letters the OCR kit gives for
// digits are turned back into digits; its place decides what it counts: a page number outside the band
// of the staves, a bar number over its stave at a bar line, a tuplet number near the notes it spans.
#include "assembly/pagetexts/number_texts.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "assembly/pagetexts/page_text_support.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/text_control_chars.h"
#include "foundation/text/text_conversion.h"

using namespace pagetexts;

namespace {

// A number text longer than this is no number.
constexpr int32_t kNumberUnits = 15;
// A page number may carry at most this many other units ("- 12 -", "Page 3").
constexpr int32_t kPageNumberOtherUnits = 6;
// Letters beside a look-alike number that make a word of the text.
constexpr int32_t kWordLetters = 3;
// Tuplet numbers that the page prints and the handwriting mode writes.
constexpr int32_t kLargestTuplet = 9;
constexpr int32_t kLeastWrittenTuplet = 2;
constexpr int32_t kLargestWrittenTuplet = 10;
// A tuplet number is no taller than this many stave gaps.
constexpr int32_t kTupletHeightGaps = 4;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool AllDigits(const char16_t* text) {
    if (text[0] == 0) {
        return false;
    }
    for (; *text != 0; ++text) {
        if (!IsDigit(*text)) {
            return false;
        }
    }
    return true;
}

// The text without its control characters, look-alike letters made digits; false when it is too long to
// be a number.
bool CleanNumber(const TextRef& t, char16_t out[kTextItemUnits]) {
    if (t.Length() > kNumberUnits) {
        return false;
    }
    for (int32_t i = 0; i < kTextItemUnits; ++i) {
        out[i] = t.Text()[i];
    }
    out[kNumberUnits] = 0;
    Text_StripControlChars(out, out);
    return true;
}

int32_t WholeNumber(const char16_t* text) {
    return AllDigits(text)
               ? SmallNumberOf(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)))
               : -1;
}

bool InNumberRange(int32_t n, int32_t low, int32_t high) {
    return n >= low && n <= high;
}

void SetText(const TextRef& t, const char16_t* text) {
    const int32_t n =
        std::min<int32_t>(static_cast<int32_t>(std::char_traits<char16_t>::length(text)), t.Capacity() - 1);
    std::copy(text, text + n, t.Text());
    t.Text()[n] = 0;
}

int32_t TupletDistance(const NoteRecord& n, int32_t x) {
    return std::abs(CentreOf(n.left, n.right) - x);
}

// A number set in the gap of a bracket as short as its note ("|3|") touches the bracket's hooks, which are
// read as strokes at its ends: a one, a bar, a bracket or a comma. A single digit from 2 to 9 between two
// such strokes is the number alone; the strokes go.
void StripBracketHooks(char16_t* text) {
    if (std::char_traits<char16_t>::length(text) != 3 || text[1] < u'2' || text[1] > u'9') {
        return;
    }
    const std::u16string_view left = u"1|lI[(";
    const std::u16string_view right = u"1|lI])}{,";
    if (left.find(text[0]) == std::u16string_view::npos || right.find(text[2]) == std::u16string_view::npos) {
        return;
    }
    text[0] = text[1];
    text[1] = 0;
}

// A bracket's number over a rest (a quaver, a rest and a quaver) or between the two notes of a short
// bracket (a crotchet and a quaver) overlaps no note: it belongs to the nearer of the notes on either side
// of it, each at most two gaps away, unless a bar line stands between them, as it does under a bar number.
// Two notes of one value with no rest between them make no such tuplet alone: the number is left alone,
// unless the two are beamed: a beam's number stands over the beam's middle, which falls between two heads
// when the group's notes are of an even count or spaced apart by an accidental.
int32_t NoteBesideBracketNumber(const TextRef& t, const NoteRecord* notes, int32_t noteCount, int32_t stave,
                                int32_t gap, const SymbolRecord* symbols, int32_t symbolCount) {
    int32_t left = -1, right = -1;
    for (int32_t i = 0; i < noteCount; ++i) {
        const NoteRecord& n = notes[i];
        if (!Candidate(n, stave)) {
            continue;
        }
        if (n.right <= t.Left() && t.Left() - n.right <= 2 * gap &&
            (left < 0 || n.right > notes[left].right)) {
            left = i;
        }
        if (n.left >= t.Right() && n.left - t.Right() <= 2 * gap &&
            (right < 0 || n.left < notes[right].left)) {
            right = i;
        }
    }
    if (left < 0 || right < 0) {
        return -1;
    }
    bool restBetween = false;
    for (int32_t i = 0; i < symbolCount; ++i) {
        const SymbolRecord& b = symbols[i];
        const int32_t x = CentreOf(b.left, b.right);
        if (b.staveInGroup != stave || x <= notes[left].right || x >= notes[right].left) {
            continue;
        }
        if (IsBarlineKind(b.kind)) {
            return -1;
        }
        restBetween = restBetween || IsRestKind(b.kind);
    }
    const bool beamed = notes[left].beamFlags[0] != 0 && notes[right].beamFlags[0] != 0;
    if (!restBetween && !beamed && notes[left].value == notes[right].value) {
        return -1;
    }
    const int32_t xc = TextCentreX(t);
    return TupletDistance(notes[left], xc) <= TupletDistance(notes[right], xc) ? left : right;
}

}  // namespace

char16_t BracketedTupletDigit(const char16_t* text, int32_t width, int32_t height) {
    const int32_t length = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
    if (length < 2 || 4 * width < 5 * height) {
        return 0;
    }
    // The italic three may be read as a "g"; after a single left piece it is the number.
    const bool three = text[1] == u'g';
    int32_t digit = three ? 1 : 0;
    while (!three && digit < length && (text[digit] < u'2' || text[digit] > u'9')) {
        ++digit;
    }
    const std::u16string_view hooks = u"457";
    // A digit that a right piece may be read as is the number only after a left piece.
    if (digit == length || (digit == 0 && hooks.find(text[0]) != std::u16string_view::npos)) {
        return 0;
    }
    // The bracket's arms may be read as dashes of any length.
    const std::u16string_view before = u"LruUwMt-_\u2013\u2014[(|lI1 ";
    const std::u16string_view after = u"4571HafydA-_\u2013\u2014])}|lIJ,.! ";
    for (int32_t i = 0; i < length; ++i) {
        const std::u16string_view pieces = i < digit ? before : after;
        if (i != digit && pieces.find(text[i]) == std::u16string_view::npos) {
            return 0;
        }
    }
    return three ? u'3' : text[digit];
}

int32_t SmallNumberOf(const char16_t* digits, int32_t count) {
    int32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        value = value * 10 + (digits[i] - u'0');
        if (value > kLargestPrintedNumber) {
            return -1;
        }
    }
    return value;
}

bool ReadPageNumber(const TextRef& t, const StaveRecord* staves, int32_t staveCount, bool lastGroup) {
    if (!t.Valid() || RecogScale.HandwritingPass || t.FromEngine() || staveCount < 1) {
        return false;
    }
    if (t.Bottom() >= staves[0].topY && t.Top() <= staves[staveCount - 1].bottomY) {
        return false;
    }
    const int32_t dpi = PageScaleValue();
    if (t.Bottom() - t.Top() < dpi / 20) {
        return false;
    }
    char16_t clean[kTextItemUnits];
    if (!CleanNumber(t, clean)) {
        return false;
    }
    char16_t written[kTextItemUnits];
    std::copy(clean, clean + kTextItemUnits, written);
    Str_LettersToDigits(clean);
    const int32_t length = static_cast<int32_t>(std::char_traits<char16_t>::length(clean));
    int32_t start = 0;
    while (start < length && !IsDigit(clean[start])) {
        ++start;
    }
    int32_t end = start;
    while (end < length && IsDigit(clean[end])) {
        ++end;
    }
    if (end == start || length - (end - start) >= kPageNumberOtherUnits) {
        return false;
    }
    // A number made only of letters that look like digits is none when the text beside it holds a word of
    // three letters or more: the S of "Suite" or "Dances", a short title, is no 5; an "S" alone may be.
    int32_t letters = 0;
    for (int32_t u = 0; u < length; ++u) {
        letters += (u < start || u >= end) && Char_IsAlpha(written[u]) ? 1 : 0;
    }
    if (std::none_of(written + start, written + end, IsDigit) && letters >= kWordLetters) {
        return false;
    }
    if (!InNumberRange(SmallNumberOf(clean + start, end - start), 1, kLargestPrintedNumber)) {
        return false;
    }
    const int32_t width = PageImageWidth();
    const int32_t edge = t.Left() > width / 2 ? width - t.Right() : t.Left();
    t.Style() = static_cast<int16_t>(std::clamp<int32_t>(edge, INT16_MIN, INT16_MAX));
    if (lastGroup) {
        t.Kind() = kTextKindPageNumber;
    }
    return true;
}

bool ReadBarNumber(const TextRef& t, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                   int32_t noteCount, int32_t first, int32_t textId, const SymbolRecord* symbols,
                   int32_t symbolCount) {
    if (!t.Valid() || RecogScale.HandwritingPass || t.FromEngine()) {
        return false;
    }
    char16_t clean[kTextItemUnits];
    if (!CleanNumber(t, clean)) {
        return false;
    }
    Str_LettersToDigits(clean);
    if (!InNumberRange(WholeNumber(clean), 1, kLargestPrintedNumber)) {
        return false;
    }
    const int32_t dpi = PageScaleValue();
    const int32_t yc = TextCentreY(t);
    const int32_t v = NearestStaveByCentreY(staves, staveCount, yc);
    if (v < 0 || !InGroupOf(staves, staveCount, v, first)) {
        return false;
    }
    const StaveRecord& stave = staves[v];
    if (stave.topY < t.Bottom() || std::abs(StaveCentre(stave) - yc) > dpi * 60 / 100) {
        return false;
    }
    const int32_t s = NumberInGroup(staves, v);
    // Away from the stave's start a bar number stands over a bar line.
    if (t.Left() - stave.leftX > dpi / 2) {
        const int32_t xc = TextCentreX(t);
        bool atBarline = false;
        for (int32_t i = 0; i < symbolCount && !atBarline; ++i) {
            const SymbolRecord& b = symbols[i];
            atBarline = IsBarlineKind(b.kind) && b.staveInGroup == s &&
                        std::abs(CentreOf(b.left, b.right) - xc) <= dpi / 2;
        }
        if (!atBarline) {
            return false;
        }
    }
    int32_t before = -1;
    int32_t leftmost = -1;
    for (int32_t i = 0; i < noteCount; ++i) {
        const NoteRecord& n = notes[i];
        if (!Candidate(n, s)) {
            continue;
        }
        if (n.left < t.Left() && (before < 0 || n.left > notes[before].left)) {
            before = i;
        }
        if (leftmost < 0 || n.left < notes[leftmost].left) {
            leftmost = i;
        }
    }
    const int32_t chosen = before >= 0 ? before : leftmost;
    if (chosen < 0) {
        return false;
    }
    AddTextMark(&notes[chosen], kMarkBarNumber, textId);
    SetText(t, clean);
    t.Kind() = kTextKindConsumed;
    return true;
}

namespace {

// A text's box has the height of its line of texts: a figure beside a taller word (a dynamic just over it)
// stands in a box taller than itself. A single figure no wider than this many gaps is of a tuplet number's
// size, whatever its line's height.
constexpr double kTupletFigureWidestGaps = 1.5;

bool FigureOfATupletsWidth(const char16_t* clean, const TextRef& t, int32_t gap) {
    return clean[0] != 0 && clean[1] == 0 && t.Right() - t.Left() <= kTupletFigureWidestGaps * gap;
}

}  // namespace

bool ReadTupletNumber(TextItem* item, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                      int32_t noteCount, int32_t first, int32_t textId, const SymbolRecord* symbols,
                      int32_t symbolCount) {
    if (item == nullptr) {
        return false;
    }
    const TextRef t = TextOf(item);
    const bool handwriting = RecogScale.HandwritingPass;
    const bool handwrittenPage = RecogScale.HandwrittenPage;
    const uint8_t textClass = t.ClassByte();
    if (t.FromEngine() || !ReadTextTypeOn(kSwitchTuplets) ||
        (handwriting && textClass != kTextClassTuplet && textClass != kTextClassLyric)) {
        return false;
    }
    char16_t clean[kTextItemUnits];
    if (!CleanNumber(t, clean)) {
        return false;
    }
    const bool writtenLyric = handwriting && textClass == kTextClassLyric;
    if (writtenLyric) {
        if (!InNumberRange(WholeNumber(clean), kLeastWrittenTuplet, kLargestWrittenTuplet)) {
            return false;
        }
    } else {
        // Flats and sharps that stick to a tuplet digit are read as part of it.
        char16_t* out = clean;
        for (const char16_t* in = clean; *in != 0; ++in) {
            if (*in != u'b' && *in != u'#') {
                *out++ = *in;
            }
        }
        *out = 0;
        if (const char16_t digit = BracketedTupletDigit(clean, t.Right() - t.Left(), t.Bottom() - t.Top())) {
            clean[0] = digit;
            clean[1] = 0;
        }
        Str_LettersToDigits(clean);
        StripBracketHooks(clean);
        if (!InNumberRange(WholeNumber(clean), 1, kLargestTuplet)) {
            return false;
        }
    }
    const int32_t dpi = PageScaleValue();
    const int32_t near = dpi * 60 / 100;
    const int32_t yc = TextCentreY(t);
    const int32_t sIndex = NearestStaveByCentreY(staves, staveCount, yc);
    if (sIndex < 0 || !InGroupOf(staves, staveCount, sIndex, first)) {
        return false;
    }
    const StaveRecord& S = staves[sIndex];
    if ((!handwrittenPage && std::abs(StaveCentre(S) - yc) > near) || t.Right() < S.leftX) {
        return false;
    }
    // A number between the staves of a grand staff may belong to the notes of the other stave.
    int32_t tIndex = -1;
    {
        int64_t best = 0;
        for (int32_t i = 0; i < staveCount; ++i) {
            const int64_t d = std::llabs(int64_t{StaveCentre(staves[i])} - yc);
            if (i != sIndex && (tIndex < 0 || d <= best)) {
                tIndex = i;
                best = d;
            }
        }
        if (tIndex >= 0) {
            const StaveRecord& T = staves[tIndex];
            const bool between = std::abs(CentreOf(S.topY, T.bottomY) - yc) < std::abs(StaveCentre(S) - yc);
            if (!InGroupOf(staves, staveCount, tIndex, first) || !between ||
                std::abs(StaveCentre(T) - yc) > near || t.Right() < T.leftX) {
                tIndex = -1;
            }
        }
    }
    const int32_t gap = Stave_GapRounded(staves, staveCount, sIndex);
    const int32_t sNumber = NumberInGroup(staves, sIndex);
    const int32_t tNumber = tIndex >= 0 ? NumberInGroup(staves, tIndex) : -1;
    const int32_t xc = TextCentreX(t);
    int32_t chosen = -1;
    int64_t best = 0;
    int32_t leftmost = -1;
    for (int32_t i = 0; i < noteCount; ++i) {
        const NoteRecord& n = notes[i];
        const bool onS = Candidate(n, sNumber);
        const bool onT = tNumber >= 0 && Candidate(n, tNumber);
        if (!onS && !onT) {
            continue;
        }
        if (!handwrittenPage && !(t.Left() < n.right && n.left < t.Right())) {
            continue;
        }
        if (leftmost < 0 || n.left < notes[leftmost].left) {
            leftmost = i;
        }
        const int64_t d = int64_t{TupletDistance(n, xc)} + (onS ? 0 : gap);
        if (chosen < 0 || d < best) {
            chosen = i;
            best = d;
        }
    }
    if (chosen < 0 && !handwrittenPage) {
        chosen = NoteBesideBracketNumber(t, notes, noteCount, sNumber, gap, symbols, symbolCount);
    }
    if (chosen < 0) {
        return false;
    }
    if (writtenLyric) {
        if (chosen == leftmost && t.Left() < notes[leftmost].left) {
            return false;
        }
    } else if (!handwriting && !FigureOfATupletsWidth(clean, t, gap) &&
               t.Bottom() - t.Top() > kTupletHeightGaps * gap) {
        return false;
    }
    AddTextMark(&notes[chosen], kMarkTupletNumber, textId);
    SetText(t, clean);
    t.Kind() = kTextKindTuplet;
    return true;
}
