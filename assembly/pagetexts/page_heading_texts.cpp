// Titles, credits, copyright notices and page foot texts. A page text is told by where it stands
// (above the first stave or below the last), by its words (credit words, copyright words) and by how far
// it sits from the page's side edges; the text keeps its words and box and only its kind changes.
#include "assembly/pagetexts/page_heading_texts.h"

#include <algorithm>

#include "assembly/pagetexts/page_text_support.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/text_control_chars.h"
#include "assembly/texts/word_lists.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"

using namespace pagetexts;

namespace {

// A movement title may be a roman number alone ("IV"); these starts spare it the three-letter rule.
constexpr const char16_t* kRomanStarts[] = {u"I", u"II", u"IV", u"V", u"VI", u"IX", u"X", u"XI", u"XX"};

// The message texts that tell a copyright notice, with the room each may take.
constexpr int kCopyrightSignUnits = 16;
// The pattern buffer in HoldsMessageText is sized by this value and clamps every capacity to it,
// so a longer message text needs this raised as well.
constexpr int kCopyrightWordUnits = 64;

// A credit is read only where its side margin is at least this many times the other side's.
constexpr int64_t kMarginRatio = 2;

// Digits, spaces and punctuation do not count, so "No. 12" has two letters and falls short of the
// three that CreditWords and ComposerByPosition ask for.
int32_t CountLetters(const char16_t* text, int32_t length) {
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        n += Char_IsAlpha(text[i]) ? 1 : 0;
    }
    return n;
}

int32_t CountLettersAndDigits(const char16_t* text, int32_t length) {
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        n += Char_IsAlnum(text[i]) ? 1 : 0;
    }
    return n;
}

// Only the start is compared, without regard to case, so "Vivace" passes by its "V" just as "IV"
// passes by its "I".
bool BeginsWithRoman(const char16_t* text, int32_t length) {
    for (const char16_t* start : kRomanStarts) {
        const int32_t n = TextLength(start, 4);
        if (n <= length && Str_CompareNoCaseN(start, text, n) == 0) {
            return true;
        }
    }
    return false;
}

// The refusals that all page-text readers share.
bool RefusedAsPageText(const TextRef& r) {
    return RecogScale.HandwritingPass || r.FromEngine();
}

// Relies on the first record being the page's top stave, with y growing downwards. A box whose
// bottom just touches the stave's top line is not above it, and without staves nothing is.
bool AboveFirstStave(int32_t bottom, const StaveRecord* staves, int32_t staveCount) {
    return staveCount > 0 && bottom < staves[0].topY;
}

// A credit word counts only as a whole word at its end: the text ends there or goes on with a space, a
// comma, a hyphen, a full stop or a line feed.
bool EndsCreditWord(char16_t next) {
    return next == 0 || next == u' ' || next == u',' || next == u'-' || next == u'.' || next == u'\n';
}

// Whether a word of the list stands in the text, case significant.
bool HoldsListWord(const char16_t* text, int32_t length, int list) {
    if (!TextWordList_Loaded(list)) {
        return false;
    }
    const int32_t words = TextWordList_Count(list);
    for (int32_t i = 0; i < length;) {
        int32_t matched = 0;
        // The first entry in list order that matches is taken, not the longest. A word that begins
        // with another entry must therefore stand before that entry in the list, or the shorter
        // one hides it.
        for (int32_t w = 0; w < words && matched == 0; ++w) {
            const char16_t* word = TextWordList_Entry16(list, w);
            // Measuring stops one unit past the text's length, which is enough for the next test
            // to refuse an entry too long to fit. Null and empty entries get length 0 and match
            // nothing.
            const int32_t n = word != nullptr ? TextLength(word, length + 1) : 0;
            if (n > 0 && n <= length - i && Str_CompareCaseN(word, text + i, n) == 0) {
                matched = n;
            }
        }
        // A match may end exactly at the text's end; the unit read here is then the closing 0,
        // which counts as an end.
        if (matched > 0 && EndsCreditWord(text[i + matched])) {
            return true;
        }
        // The search goes on behind a word that matched without counting.
        i += matched > 0 ? matched : 1;
    }
    return false;
}

bool TitleText(const TextRef& r, const StaveRecord* staves, int32_t staveCount, bool lastGroup) {
    if (RefusedAsPageText(r)) {
        return false;
    }
    Terminate(r);
    const int32_t length = r.Length();
    // The second try skips one leading unit, so that "(II)", with only two letters, still passes
    // as a roman number despite its bracket.
    const bool roman = length > 0 && (BeginsWithRoman(r.Text(), length) ||
                                      (length > 1 && BeginsWithRoman(r.Text() + 1, length - 1)));
    if (!roman && CountLettersAndDigits(r.Text(), length) < 3) {
        return false;
    }
    if (!AboveFirstStave(r.Bottom(), staves, staveCount)) {
        return false;
    }
    // With titles switched off the text is consumed at once, in whichever group it is met; only a
    // wanted title waits for the last group.
    r.Kind() =
        ReadTextTypeOn(kSwitchTitles) ? (lastGroup ? kTextKindTitle : kTextKindHeldBack) : kTextKindConsumed;
    return true;
}

bool CreditWords(const TextRef& r, const StaveRecord* staves, int32_t staveCount, bool lastGroup) {
    if (RefusedAsPageText(r)) {
        return false;
    }
    Terminate(r);
    const int32_t length = r.Length();
    if (CountLetters(r.Text(), length) <= 2 || !AboveFirstStave(r.Bottom(), staves, staveCount)) {
        return false;
    }
    uint8_t result = 0;
    // Lyricist words are tried first, so a text with words of both lists becomes a lyricist
    // credit. It can still become a composer credit when lyricists are switched off.
    if (ReadTextTypeOn(kSwitchLyricists) && HoldsListWord(r.Text(), length, kWordListLyricist)) {
        result = kTextKindLyricist;
    } else if (ReadTextTypeOn(kSwitchComposers) && HoldsListWord(r.Text(), length, kWordListComposer)) {
        result = kTextKindComposer;
    }
    // No kind has been written yet, so a text without a wanted credit word stays as it was for
    // another reader.
    if (result == 0) {
        return false;
    }
    // The credit found is not stored before the last group; the words have to be searched again
    // then.
    r.Kind() = lastGroup ? result : kTextKindHeldBack;
    return true;
}

// left / right margin, or right / left, where a margin of 0 counts as a very large ratio.
bool MarginRatioAtLeast(int64_t numerator, int64_t divisor) {
    // The whole-number division drops the remainder: margins of 1999 and 1000 give 1 and fail,
    // 2000 and 1000 give 2 and pass.
    return divisor == 0 || numerator / divisor >= kMarginRatio;
}

// A composer credit stands towards the right edge. On a page 2400 wide, a box from 1500 to 2100
// has margins 1500 and 300, ratio 5, and passes; a centred box from 800 to 1600 has ratio 1 and is
// refused.
bool ComposerByPosition(const TextRef& r, const StaveRecord* staves, int32_t staveCount, bool lastGroup) {
    if (RefusedAsPageText(r)) {
        return false;
    }
    Terminate(r);
    if (CountLetters(r.Text(), r.Length()) <= 2 || !AboveFirstStave(r.Bottom(), staves, staveCount)) {
        return false;
    }
    const int64_t width = PageImageWidth();
    if (!MarginRatioAtLeast(r.Left(), width - r.Right())) {
        return false;
    }
    // Before the last group the answer is true but the kind stays unchanged, whereas
    // LyricistByPosition marks the text as held back.
    if (lastGroup) {
        r.Kind() = ReadTextTypeOn(kSwitchComposers) ? kTextKindComposer : kTextKindHeldBack;
    }
    return true;
}

// The mirror of ComposerByPosition, with the right margin as the numerator. Two letters are enough
// here, where a composer needs three.
bool LyricistByPosition(const TextRef& r, const StaveRecord* staves, int32_t staveCount, bool lastGroup) {
    if (RefusedAsPageText(r)) {
        return false;
    }
    Terminate(r);
    if (CountLetters(r.Text(), r.Length()) <= 1 || !AboveFirstStave(r.Bottom(), staves, staveCount)) {
        return false;
    }
    const int64_t width = PageImageWidth();
    if (!MarginRatioAtLeast(width - r.Right(), r.Left())) {
        return false;
    }
    if (!lastGroup) {
        r.Kind() = kTextKindHeldBack;
    } else {
        r.Kind() = ReadTextTypeOn(kSwitchLyricists) ? kTextKindLyricist : kTextKindConsumed;
    }
    return true;
}

// A pattern from the message tables; an empty text (a table without the key's text) matches nothing.
bool HoldsMessageText(const char16_t* text, const char* key, int capacity) {
    // The buffer starts zeroed and is one unit longer than the largest capacity passed on, so a
    // lookup that writes nothing leaves the empty pattern tested below.
    char16_t pattern[kCopyrightWordUnits + 1] = {};
    Msgs_Lookup(key, pattern, std::min(capacity, kCopyrightWordUnits));
    return pattern[0] != 0 && Str_Find(text, pattern, false, false, nullptr);
}

bool HoldsCopyrightWords(const char16_t* text) {
    int32_t at = 0;
    return HoldsMessageText(text, "MGS_copyrightsym", kCopyrightSignUnits) ||
           HoldsMessageText(text, "MGS_copyrightstr", kCopyrightWordUnits) ||
           Str_Find(text, u"@", false, false, nullptr) ||
           HoldsMessageText(text, "MGS_allrightsreservedstr", kCopyrightWordUnits) ||
           FindBracketedC(text, &at);
}

bool CopyrightText(const TextRef& r, const StaveRecord* staves, int32_t staveCount, bool lastGroup) {
    if (RefusedAsPageText(r) || staveCount < 1) {
        return false;
    }
    Terminate(r);
    // A notice may begin level with the last stave's bottom line, while PageFootText wants its
    // text strictly below. The position is tested first, which spares texts higher up the word
    // search.
    if (r.Top() < staves[staveCount - 1].bottomY || !HoldsCopyrightWords(r.Text())) {
        return false;
    }
    if (lastGroup) {
        if (ReadTextTypeOn(kSwitchCopyrights)) {
            // The words are rewritten only once the last group settles the kind; earlier groups
            // leave them as read.
            NormaliseCopyrightSign(r.Text());
            r.Kind() = kTextKindCopyright;
        } else {
            r.Kind() = kTextKindConsumed;
        }
    }
    return true;
}

bool PageFootText(const TextRef& r, const StaveRecord* staves, int32_t staveCount, bool set) {
    if (RefusedAsPageText(r) || staveCount < 1) {
        return false;
    }
    if (r.Top() <= staves[staveCount - 1].bottomY) {
        return false;
    }
    if (set) {
        r.Kind() = ReadTextTypeOn(kSwitchNoteTexts) ? kTextKindPageFoot : kTextKindConsumed;
    }
    return true;
}

// The caller's found and top carry over from one call to the next, so calls for lines and then for
// texts yield one smallest top for both arrays.
template <class Record>
void SmallestTopOfKind(const Record* records, int32_t count, uint8_t kind, bool* found, int32_t* top) {
    for (int32_t i = 0; i < count; ++i) {
        if (records[i].kind == kind && (!*found || records[i].top < *top)) {
            *top = records[i].top;
            *found = true;
        }
    }
}

// Kinds 19 to 21 lie outside this range, although IsSymbolTextKind in the support header includes
// them.
bool IsSymbolKind(uint8_t kind) {
    return kind >= 50 && kind <= 99;
}

// Lyrics, page foot texts and texts of no kind are all taken; only consumed texts and kinds 50 to
// 99 are spared. Texts of the engine's own reading are consumed instead, since they never become
// page texts.
template <class Record>
void TakeIntoCopyright(Record* records, int32_t count, int32_t top) {
    for (int32_t i = 0; i < count; ++i) {
        Record& r = records[i];
        if (r.kind != kTextKindConsumed && !IsSymbolKind(r.kind) && r.top >= top) {
            r.kind = (r.flags & kTextFromEngine) != 0 ? kTextKindConsumed : kTextKindCopyright;
        }
    }
}

template <class Record>
void TakeIntoPageFoot(Record* records, int32_t count, int32_t top) {
    constexpr uint8_t kLyric = 13;
    for (int32_t i = 0; i < count; ++i) {
        Record& r = records[i];
        if (r.kind == kLyric && r.top >= top) {
            r.kind = (r.flags & kTextFromEngine) != 0 ? kTextKindConsumed : kTextKindPageFoot;
        }
    }
}

// The numbers are Unicode code points: 199 and 231 are C and c with a cedilla, 262 to 269 the
// capital and small C with acute, circumflex, dot above and caron.
bool IsBracketedCLetter(char16_t c) {
    return c == u'C' || c == u'c' || c == 199 || c == 231 || (c >= 262 && c <= 269);
}

}  // namespace

// This and the five readers after it test the reference first, so that the inner reader never
// works on one that names no record.
bool ReadTitleText(const TextRef& text, const StaveRecord* staves, int32_t staveCount, bool lastGroup) {
    return text.Valid() && TitleText(text, staves, staveCount, lastGroup);
}

bool ReadCreditWords(const TextRef& text, const StaveRecord* staves, int32_t staveCount, bool lastGroup) {
    return text.Valid() && CreditWords(text, staves, staveCount, lastGroup);
}

bool ReadComposerByPosition(const TextRef& text, const StaveRecord* staves, int32_t staveCount,
                            bool lastGroup) {
    return text.Valid() && ComposerByPosition(text, staves, staveCount, lastGroup);
}

bool ReadLyricistByPosition(const TextRef& text, const StaveRecord* staves, int32_t staveCount,
                            bool lastGroup) {
    return text.Valid() && LyricistByPosition(text, staves, staveCount, lastGroup);
}

bool ReadCopyrightText(const TextRef& text, const StaveRecord* staves, int32_t staveCount, bool lastGroup) {
    return text.Valid() && CopyrightText(text, staves, staveCount, lastGroup);
}

bool ReadPageFootText(const TextRef& text, const StaveRecord* staves, int32_t staveCount, bool set) {
    return text.Valid() && PageFootText(text, staves, staveCount, set);
}

// The top is settled over both arrays before any kind changes. With notices at 3100 among the
// lines and 3050 among the texts, a lyric line at 3060 is still taken.
void ExtendCopyright(TextItem* texts, int32_t textCount, TextLine* lines, int32_t lineCount) {
    bool found = false;
    int32_t top = 0;
    SmallestTopOfKind(lines, lineCount, kTextKindCopyright, &found, &top);
    SmallestTopOfKind(texts, textCount, kTextKindCopyright, &found, &top);
    if (!found) {
        return;
    }
    TakeIntoCopyright(lines, lineCount, top);
    TakeIntoCopyright(texts, textCount, top);
}

void ExtendPageFoot(TextItem* texts, int32_t textCount, TextLine* lines, int32_t lineCount) {
    bool found = false;
    int32_t top = 0;
    SmallestTopOfKind(lines, lineCount, kTextKindPageFoot, &found, &top);
    SmallestTopOfKind(texts, textCount, kTextKindPageFoot, &found, &top);
    if (!found) {
        return;
    }
    TakeIntoPageFoot(lines, lineCount, top);
    TakeIntoPageFoot(texts, textCount, top);
}

// Each unit is checked for 0 before the next is read, so a text that ends after "(" or "(C" is
// never read past its end.
bool IsBracketedC(const char16_t* text) {
    return text != nullptr && text[0] == u'(' && text[1] != 0 && text[2] != 0 &&
           IsBracketedCLetter(text[1]) && (text[2] == u')' || text[2] == u'J' || text[2] == u'j');
}

// Gives the first place only, and leaves position unwritten when nothing is found; callers may
// pass null for it.
bool FindBracketedC(const char16_t* text, int32_t* position) {
    if (text == nullptr) {
        return false;
    }
    for (int32_t i = 0; text[i] != 0; ++i) {
        if (IsBracketedC(text + i)) {
            if (position != nullptr) {
                *position = i;
            }
            return true;
        }
    }
    return false;
}

void NormaliseCopyrightSign(char16_t* text) {
    if (text == nullptr || !ReadTextTypeOn(kSwitchCopyrights)) {
        return;
    }
    // The result never outgrows the text, so it is rebuilt in place.
    int32_t out = 0;
    for (int32_t in = 0; text[in] != 0;) {
        // Three units shrink to one, so out never overtakes in and no unread unit is overwritten:
        // the seven units of "(cJ AB@" become five, a sign at each end.
        if (IsBracketedC(text + in)) {
            text[out++] = kCopyrightSign;
            in += 3;
        } else {
            text[out++] = text[in] == u'@' ? kCopyrightSign : text[in];
            ++in;
        }
    }
    // Ends the text at its new length; without it the tail of the longer old text would still
    // show.
    text[out] = 0;
}
