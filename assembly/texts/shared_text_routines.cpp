// The shared text routines. Record texts are read only up to their capacity, so a record without its
// terminator (a damaged page) is never read past its field.
#include "assembly/texts/shared_text_routines.h"

#include <algorithm>
#include <cstring>

#include "assembly/texts/text_records.h"
#include "foundation/text/text_conversion.h"
#include "platform/text/text_classes.h"

namespace {

// Compared with all that is left of the text, so a numeral counts only at its end.
constexpr const char16_t* kRomanNumerals[] = {u"i",  u"ii",  u"iii",  u"iv", u"v",
                                              u"vi", u"vii", u"viii", u"ix", u"x"};
// A claimer fails against a text longer than its own length plus the greater of this and half of it.
constexpr int32_t kMergeSlackMin = 4;
// Used in length mode only: an overlapped text of four units or more makes the claimer fail.
constexpr int32_t kLengthModeMaxUnits = 3;

// One buffer for all calls: a result holds only until the next call, and two threads must not use
// it at once.
struct MatchWordCaseState {
    char16_t buffer[kMatchWordCaseUnits] = {};
};
MatchWordCaseState g_matchWordCase;

// Takes a quarter of the text's height off above and below, so lines that just touch do not count.
// A text from 100 to 140 is tested as 110 to 130.
bool Overlaps(const TextRef& t, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t q = (t.Bottom() - t.Top()) / 4;
    return t.Right() > left && t.Left() < right && t.Bottom() - q > top && t.Top() + q < bottom;
}

enum class Claim { kTaken, kFailed };

// Decides about one overlapped text. A taken text is marked consumed at once; a failed claim
// leaves it as it was.
Claim ClaimAgainst(const TextRef& other, char16_t* claimer, int32_t capacity, bool mergeMode, bool lengthMode,
                   bool keepCopyright) {
    const int32_t b = other.Length();
    if (mergeMode) {
        if (other.Kind() == kTextKindCopyright && !keepCopyright) {
            return Claim::kFailed;
        }
        const int32_t a = TextLength(claimer, capacity);
        // A claimer of 6 units takes a text of up to 10 and fails against 11; one of 20 takes up
        // to 30.
        if (a + std::max(kMergeSlackMin, a / 2) < b) {
            return Claim::kFailed;
        }
        // Carries a syllable's dash over: "glori" over "glori-" becomes "glori-". There must be
        // room for the dash and the terminator, and a text that is a dash alone passes nothing on.
        if (a > 0 && a < capacity - 1 && b > 1) {
            const char16_t tail = other.Text()[b - 1];
            const char16_t last = claimer[a - 1];
            if ((tail == u'_' || tail == u'-') && last != u'_' && last != u'-') {
                claimer[a] = tail;
                claimer[a + 1] = 0;
            }
        }
    } else if (lengthMode && b > kLengthModeMaxUnits) {
        return Claim::kFailed;
    }
    other.Kind() = kTextKindConsumed;
    return Claim::kTaken;
}

}  // namespace

void TextStyleMarks(const char16_t* text, uint8_t out[kStyleMarkBytes]) {
    std::fill(out, out + kStyleMarkBytes, 0);
    if (text == nullptr) {
        return;
    }
    // Stops at the first ordinary character, so a mark later in the text has no effect.
    for (const char16_t* p = text; *p != 0 && IsControlChar(*p); ++p) {
        if (*p == kStyleItalicOn) {
            out[kStyleMarkItalic] = 1;
        } else if (*p == kStyleBoldOn) {
            out[kStyleMarkBold] = 1;
        }
    }
}

// True means the claim failed. Texts consumed before the failing one stay consumed.
bool ResolveOverlappingTexts(TextItem* items, int32_t itemCount, TextLine* lines, int32_t lineCount,
                             int32_t left, int32_t top, int32_t right, int32_t bottom, char16_t* claimer,
                             int32_t capacity, bool mergeMode, bool lengthMode, bool keepCopyright) {
    // Negative counts are taken as zero; one index then runs through the items and on into the
    // lines.
    const int32_t count = std::max(itemCount, 0) + std::max(lineCount, 0);
    for (int32_t k = 0; k < count; ++k) {
        const TextRef other = k < itemCount ? TextOf(&items[k]) : TextOf(&lines[k - std::max(itemCount, 0)]);
        if (other.FromEngine() || !Overlaps(other, left, top, right, bottom)) {
            continue;
        }
        if (ClaimAgainst(other, claimer, capacity, mergeMode, lengthMode, keepCopyright) == Claim::kFailed) {
            return true;
        }
    }
    return false;
}

const char16_t* Text_MatchWordCase(const char16_t* read, const char16_t* word) {
    char16_t* out = g_matchWordCase.buffer;
    int32_t lower = 0;
    int32_t upper = 0;
    for (const char16_t* p = read; p != nullptr && *p != 0; ++p) {
        lower += Char_IsLower(*p) ? 1 : 0;
        upper += Char_IsUpper(*p) ? 1 : 0;
    }
    const int32_t length = word == nullptr ? 0 : TextLength(word, kMatchWordCaseUnits - 1);
    // "Dolce" has more small letters than capitals and keeps its first letter, with the rest
    // lowered. "RIT", or a text without small letters, becomes all capitals.
    const bool capitalise = lower > 0 && upper <= lower;
    for (int32_t i = 0; i < length; ++i) {
        out[i] = capitalise ? (i == 0 ? word[0] : TextCase_Lower(word[i])) : TextCase_Upper(word[i]);
    }
    out[length] = 0;
    // A roman numeral ending a name ("Sonata ii") is written in capitals whatever the rest.
    for (int32_t start = 0; start < length; ++start) {
        // A numeral may start only at the beginning or after a space: "sonata ii" becomes "sonata
        // II", while "ii sonata" stays as it is.
        if (start > 0 && out[start - 1] != u' ') {
            continue;
        }
        const bool numeral =
            std::any_of(std::begin(kRomanNumerals), std::end(kRomanNumerals),
                        [&](const char16_t* n) { return Str_CompareNoCase(out + start, n) == 0; });
        if (numeral) {
            for (int32_t i = start; i < length; ++i) {
                out[i] = TextCase_Upper(out[i]);
            }
            break;
        }
    }
    return out;
}
