// The expression, technique, tempo and note readers. A text is judged before it is placed: too small for
// the page's resolution, or in the wrong style (expressions are italic, technique words upright), it is
// refused before any word is looked at. A placed text goes to the nearest note or rest of its stave, and
// an expression between the staves of a grand staff to the lower stave only when clearly nearer there.
#include "assembly/texts/expression_texts.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "assembly/stave_group_lookups.h"
#include "assembly/texts/chord_symbol_attach.h"
#include "assembly/texts/shared_text_routines.h"
#include "assembly/texts/text_marks.h"
#include "assembly/texts/word_lists.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "handwriting/handwritten_objects.h"
#include "score/staves/playback_words.h"
#include "score/staves/stave_records.h"

namespace {

// Texts smaller than a twentieth of an inch either way are specks, not words.
constexpr int32_t kSizeDivisor = 20;
// An expression or technique text lies within 0.6 inch of its stave's centre.
constexpr int32_t kStaveReachPercent = 60;
// Texts of this many units or more must show their style.
constexpr int32_t kStyledLength = 3;
// Counted in 16-bit units of the record's text, so any style mark in it counts as well.
constexpr int32_t kNoteTextMinUnits = 3;

// WordScan pairs this with IsControlChar: a character that passes both tests is not copied as a
// space.
bool IsCSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Only the ten ASCII digits count, whatever other digit forms the character set has.
bool IsCDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Length up to the terminator, so the text must be non-null and terminated. Style marks are
// counted like letters, which matters for the kStyledLength tests.
int32_t Units(const char16_t* text) {
    return static_cast<int32_t>(std::char_traits<char16_t>::length(text));
}

// At 300 units to the inch the least size is 15: a box 14 high is refused, one of 15 by 15 passes.
// The absolute values make the order of the edges irrelevant.
bool TooSmall(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t least = PageScaleValue() / kSizeDivisor;
    return std::abs(bottom - top) < least || std::abs(right - left) < least;
}

// The reader's output, which never grows past its buffer.
class OutText {
public:
    // Ends the buffer at once, so a scan that stores nothing leaves an empty text. It also wipes
    // whatever the caller had put there before.
    explicit OutText(char16_t* out) : out_(out) { out_[0] = 0; }
    void Append(char16_t c) {
        // With 256 units the last character goes to index 254 and the terminator to 255; what
        // comes after that is dropped without notice. The terminator is rewritten after each unit,
        // so the buffer is a valid text at every moment.
        if (n_ < kReadTextUnits - 1) {
            out_[n_++] = c;
            out_[n_] = 0;
        }
    }
    // A null text adds nothing.
    void Append(const char16_t* text) {
        for (; text != nullptr && *text != 0; ++text) {
            Append(*text);
        }
    }
    void Append(std::u16string_view text) {
        for (char16_t c : text) {
            Append(c);
        }
    }
    bool EndsWith(char16_t c) const { return n_ > 0 && out_[n_ - 1] == c; }

private:
    // Borrowed from the caller, who must provide kReadTextUnits units.
    char16_t* out_;
    int32_t n_ = 0;
};

// What sets one reader's scan apart from another's. Every character that startsWord accepts must
// be accepted by inWord too, or WordScan would stay at the same index without end.
struct WordRules {
    bool (*startsWord)(char16_t);
    bool (*inWord)(char16_t);
    // Characters taken off the end of a word for a second look in the list; their order here has
    // no meaning.
    const char16_t* trim;
    bool bracketMark;            // "(" is not stored but put back before the word
    int32_t caseSensitiveBelow;  // entries shorter than this compare with case significant
};

// Words are made of the letters of the system's character classes, so that the accented words of the
// lists ("piu", "tres" with their accents) are read whole.
bool Letter(char16_t c) {
    return Char_IsAlpha(c);
}
// An opening bracket may start an expression word, so that the scan sees it and can put it back
// before the word.
bool LetterOrBracket(char16_t c) {
    return Letter(c) || c == u'(';
}
// Anything else, a comma for example, ends the word and is then dropped by the scan, because it
// cannot start a word either.
bool ExpressionWordChar(char16_t c) {
    return Letter(c) || c == u'(' || c == u')' || c == u'-' || c == u'.' || c == u';';
}
// Brackets are not part of these words and fall out of the result: "(arco)" gives "arco".
bool TechniqueWordChar(char16_t c) {
    return Letter(c) || c == u'-' || c == u'.';
}

// The 3 makes list entries of one or two units match only in their exact case; an entry of three
// units or more matches in any case.
constexpr WordRules kExpressionRules = {LetterOrBracket, ExpressionWordChar, u")-.;", true, 3};
// No entry is shorter than 0 units, so case never counts here. ReadTempoText scans with these
// rules as well.
constexpr WordRules kTechniqueRules = {Letter, TechniqueWordChar, u"-.", false, 0};

// Tries the entries one after another until one is equal to the whole word; part of a word never
// matches. An empty word is refused first, so that it cannot match an empty entry.
bool ListHas(int list, const std::u16string& word, int32_t caseSensitiveBelow) {
    if (word.empty()) {
        return false;
    }
    const int32_t count = TextWordList_Count(list);
    for (int32_t n = 0; n < count; ++n) {
        const char16_t* entry = TextWordList_Entry16(list, n);
        // The length of the entry decides, not that of the word read.
        const bool caseSensitive = Units(entry) < caseSensitiveBelow;
        const int same =
            caseSensitive ? Str_CompareCase(word.c_str(), entry) : Str_CompareNoCase(word.c_str(), entry);
        if (same == 0) {
            return true;
        }
    }
    return false;
}

// The word scan: copies the text's words into out, each word of the list re-cased; true when at least
// one word was found in the list.
bool WordScan(const char16_t* text, int list, const WordRules& rules, char16_t* outBuffer) {
    // Zero-filled, so the space is an empty text if the lookup writes nothing.
    char16_t space[kSpaceTextUnits + 1] = {};
    Msgs_Lookup("MGS_space", space, kSpaceTextUnits + 1);
    // This clears outBuffer before the scan starts, so text must not lie in the same buffer.
    OutText out(outBuffer);
    const int32_t length = Units(text);
    bool found = false;
    int32_t i = 0;
    while (i < length) {
        const char16_t c = text[i];
        if (IsCSpace(c) && !IsControlChar(c)) {
            out.Append(space);
            ++i;
            continue;
        }
        // Style marks, digits and stray punctuation between words end up here and are left out of
        // the result.
        if (!rules.startsWord(c)) {
            ++i;
            continue;
        }
        std::u16string word;
        bool bracket = false;
        // A control character ends the word, so a style mark in the middle of a word splits it in
        // two. A bracket anywhere in an expression word moves to its front: "dol(ce" comes out as
        // "(dolce".
        for (; i < length && rules.inWord(text[i]) && !IsControlChar(text[i]); ++i) {
            if (rules.bracketMark && text[i] == u'(') {
                bracket = true;
            } else {
                word += text[i];
            }
        }
        std::u16string trimmed = word;
        // At least one character is kept. A bracket standing alone leaves the word empty, which is
        // why the size is tested before back() is used.
        while (trimmed.size() > 1 &&
               std::u16string_view(rules.trim).find(trimmed.back()) != std::u16string::npos) {
            trimmed.pop_back();
        }
        if (bracket) {
            out.Append(u'(');
        }
        // Both forms are tried because an entry may be listed with its punctuation or without:
        // "cresc." is found by an entry "cresc." in the first look and by "cresc" in the second.
        if (ListHas(list, word, rules.caseSensitiveBelow) ||
            ListHas(list, trimmed, rules.caseSensitiveBelow)) {
            // The word as read is stored, not the list's entry, so its punctuation stays and only
            // the case changes. The returned buffer is shared and is copied here before the next
            // call can overwrite it.
            out.Append(Text_MatchWordCase(word.c_str(), word.c_str()));
            found = true;
        } else {
            out.Append(word);
        }
        // The stop is normally stored already as part of the word; the look at the last stored
        // unit keeps "rit." from becoming "rit..".
        if (i > 0 && text[i - 1] == u'.' && !out.EndsWith(u'.')) {
            out.Append(u'.');
        }
        // The one space right after a word is copied as it stands. Further spaces go through the
        // first branch of the loop and are each replaced by the "MGS_space" text.
        if (i < length && IsCSpace(text[i]) && !IsControlChar(text[i])) {
            out.Append(text[i]);
            ++i;
        }
    }
    return found;
}

// Only marks in front of the first ordinary character count, because TextStyleMarks stops there.
bool ItalicMarked(const char16_t* text) {
    uint8_t marks[kStyleMarkBytes];
    TextStyleMarks(text, marks);
    return marks[kStyleMarkItalic] != 0;
}

// Copies a reader's output into a record, cut to its field.
void CopyInto(const TextRef& t, const char16_t* text) {
    // One unit of the field is kept for the terminator, so a field of 64 units takes 63 characters
    // at most.
    const int32_t n = std::min(TextLength(text, kReadTextUnits), t.Capacity() - 1);
    std::copy(text, text + n, t.Text());
    t.Text()[n] = 0;
}

// The text as the word readers see it. An engine dynamic carries its italic style in the style code
// instead of a mark: it gets the mark in front so that the style test holds for it as for a read text.
std::u16string ReaderText(const TextRef& t) {
    // Built from the record's length, so the copy is terminated whatever the record holds.
    std::u16string text(t.Text(), static_cast<size_t>(t.Length()));
    if (t.FromEngine() &&
        (t.Style() == TextStyleCode(false, true) || t.Style() == TextStyleCode(true, true))) {
        // The mark has to be in front, since TextStyleMarks reads leading marks only. It also adds
        // a unit: "mf" becomes three units long and so falls under the style test, which the mark
        // then satisfies.
        text.insert(text.begin(), kStyleItalicOn);
    }
    return text;
}

int32_t TextCentreY(const TextRef& t) {
    return CentreOf(t.Top(), t.Bottom());
}

// Says which array the index of a Target belongs to; with kNone the index has no meaning.
enum class Pick { kNone, kNote, kRest };
struct Target {
    Pick pick = Pick::kNone;
    int32_t index = -1;
};

// The arrays must be the ones the target was searched in. A target of kNone leaves everything
// untouched.
void AttachTo(const Target& target, NoteRecord* notes, SymbolRecord* symbols, int16_t kind, int32_t id) {
    if (target.pick == Pick::kNote) {
        AttachTextMark(&notes[target.index], kind, id);
    } else if (target.pick == Pick::kRest) {
        AttachTextMark(&symbols[target.index], kind, id);
    }
}

// The expression and technique placement, steps shared by both: the stave, a second stave of a grand
// staff, and the note or rest.
enum class Placement { kAttached, kElsewhere, kNotHere };

// A text whose class byte already equals ownClass skips the distance tests, but it must still lie
// in the stave group being worked on.
struct PlaceRules {
    uint8_t ownClass;
    bool falseWhenElsewhere;  // technique: a text of another group is no technique text here
};

// Finds the note or rest for a text whose nearest stave is v, with d as the distance the caller
// got for v. First the group and the distance are checked, then a second stave of the group may
// join, then the notes are searched, and the rests only if no note was found. Nothing is written
// except target.
Placement PlaceBesideStave(const TextRef& t, const PlaceRules& rules, const StaveRecord* staves,
                           int32_t staveCount, NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                           int32_t symbolCount, int32_t firstStave, int32_t v, int32_t d, Target* target) {
    // The two answers lead to different results in the attachers: kElsewhere makes them return
    // true, so no other reader gets the text, while kNotHere makes the technique attacher return
    // false and leaves the text open to others.
    const Placement elsewhere = rules.falseWhenElsewhere ? Placement::kNotHere : Placement::kElsewhere;
    if (v < 0 || v < firstStave || !SameGroup(staves, staveCount, v, firstStave)) {
        return elsewhere;
    }
    const int32_t res = PageScaleValue();
    const int32_t reach = res * kStaveReachPercent / 100;
    const int32_t centre = TextCentreY(t);
    const StaveRecord& sv = staves[v];
    // With 300 units to the inch the reach is 180 from the stave's centre. A text too far away, or
    // wholly left of the stave, counts as kElsewhere for technique texts too.
    if (t.ClassByte() != rules.ownClass &&
        (std::abs(StaveCentreY(sv) - centre) > reach || t.Right() < sv.leftX)) {
        return Placement::kElsewhere;
    }
    int32_t wd = 0;
    const int32_t w = NearestStaveByCentre(staves, staveCount, centre, v, &wd);
    // The text must be at least as near to the middle of the pair as to v. With v at 100 to 140
    // and w at 360 to 400 the middle is 250: a text centred at 200 is 50 from it and 80 from v's
    // centre, so w joins; one centred at 180 is 70 from it and 60 from v, so w stays out.
    const bool second = w >= firstStave && SameGroup(staves, staveCount, w, firstStave) &&
                        std::abs(centre - (sv.topY + staves[w].bottomY) / 2) <= d &&
                        std::abs(StaveCentreY(staves[w]) - centre) <= reach && staves[w].leftX <= t.Right();
    // Staves count from 1 in indexInSystem, while the candidate tests take numbers from 0. The
    // -1000 stands for no second stave.
    const int32_t s1 = sv.indexInSystem - 1;
    const int32_t s2 = second ? staves[w].indexInSystem - 1 : -1000;
    // A handicap for the second stave. With a gap of 20 and a best of 50, its note at distance 35
    // loses, but one at 25 wins and is stored as 45, so that a later note of v at 40 can still
    // take over.
    const int32_t gap = Stave_GapRounded(staves, staveCount, v);
    int32_t best = kFarAway;
    for (int32_t i = 0; notes != nullptr && i < noteCount; ++i) {
        const int32_t dx = std::abs(t.Left() - notes[i].left);
        // The strict comparison keeps the earlier note when two are equally near.
        if (IsCandidateNote(notes[i], s1) && dx < best) {
            *target = {Pick::kNote, i};
            best = dx;
        } else if (second && IsCandidateNote(notes[i], s2) && dx < best - gap) {
            *target = {Pick::kNote, i};
            best = dx + gap;
        }
    }
    // Any note found beats every rest, however near the rest is. As no note was taken, best still
    // has its starting value here.
    if (target->pick == Pick::kNone) {
        for (int32_t i = 0; symbols != nullptr && i < symbolCount; ++i) {
            const int32_t dx = std::abs(t.Left() - symbols[i].left);
            if (IsCandidateRest(symbols[i], s1) && dx < best) {
                *target = {Pick::kRest, i};
                best = dx;
            } else if (second && IsCandidateRest(symbols[i], s2) && dx < best - gap) {
                *target = {Pick::kRest, i};
                best = dx + gap;
            }
        }
    }
    return target->pick == Pick::kNone ? Placement::kElsewhere : Placement::kAttached;
}

}  // namespace

// Plain ASCII letters only, narrower than the Letter test of the word scan: an accented letter
// does not count here.
bool IsAlphaChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The cheap tests come first, then fixed dynamics, then the general word table, then the
// expression list. After a refusal out may still hold the stripped text, so callers must use it
// only when the answer is true.
bool ReadExpressionText(const char16_t* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        char16_t* out) {
    if (text == nullptr || out == nullptr) {
        return false;
    }
    out[0] = 0;
    // Texts of one or two units, such as "p", pass without a mark. Marks are counted, so "mf"
    // behind a bold mark alone is three units long and is refused.
    if (Units(text) >= kStyledLength && !ItalicMarked(text)) {
        return false;
    }
    if (TooSmall(left, top, right, bottom)) {
        return false;
    }
    // The stripped text is never longer than the source; a longer source is cut to the buffer.
    std::u16string stripped(text);
    Text_StripControlChars(stripped.data(), stripped.data());
    // Stripping leaves the string's size as it was, with leftovers behind the new terminator.
    // Without this cut the comparisons below would never match a text that had marks.
    stripped.resize(std::char_traits<char16_t>::length(stripped.c_str()));
    stripped.resize(std::min<size_t>(stripped.size(), kReadTextUnits - 1));
    std::copy(stripped.begin(), stripped.end(), out);
    out[stripped.size()] = 0;
    // Misreadings of the commonest dynamic.
    for (const char16_t* misread : {u"ml", u"rnf", u"nif", u"mj"}) {
        // The whole text must be equal, case included, so a longer word that contains "ml" is not
        // touched. The three units copied are the two letters and the terminator.
        if (stripped == misread) {
            std::copy_n(u"mf", 3, out);
            return true;
        }
    }
    if (stripped == u"j") {
        std::copy_n(u"f", 2, out);
        return true;
    }
    // The stripped copy in out is already the right answer.
    if (stripped == u"fz") {
        return true;
    }
    uint8_t category = 0;
    int32_t value = 0;
    // Looked up without the style marks. The accepted categories return the stripped text in its
    // own case; a word of another category is not refused yet, as the expression list may still
    // have it.
    if (Tempo_FromWord(out, &category, &value)) {
        switch (category) {
            case kWordDynamic:
            case kWordColour:
            case kWordHairpin:
            case kWordArticulation:
            case kWordInstrument:
                return true;
            default:
                break;
        }
    }
    // Tested this late so that the dynamics and table words above are read even without the list.
    if (!TextWordList_Loaded(kWordListExpression)) {
        return false;
    }
    // The scan gets the original text, skips its marks itself and replaces the stripped copy in
    // out.
    return WordScan(text, kWordListExpression, kExpressionRules, out);
}

bool ReadTechniqueText(const char16_t* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       char16_t* out) {
    if (text == nullptr || out == nullptr) {
        return false;
    }
    out[0] = 0;
    // The reverse of the expression test: from three units on, an italic mark rules the text out,
    // while shorter texts pass in either style.
    if (Units(text) >= kStyledLength && ItalicMarked(text)) {
        return false;
    }
    if (TooSmall(left, top, right, bottom) || !TextWordList_Loaded(kWordListTechnique) || text[0] == 0) {
        return false;
    }
    return WordScan(text, kWordListTechnique, kTechniqueRules, out);
}

// Style is not tested, so upright and italic tempo texts both pass. The tempo list must be loaded
// even for a metronome mark, which does not use it.
bool ReadTempoText(char16_t* text, int32_t left, int32_t top, int32_t right, int32_t bottom, char16_t* out) {
    if (text == nullptr || out == nullptr) {
        return false;
    }
    out[0] = 0;
    if (TooSmall(left, top, right, bottom) || !TextWordList_Loaded(kWordListTempo)) {
        return false;
    }
    const int32_t length = Units(text);
    int32_t p = -1;
    for (int32_t i = 0; i < length && p < 0; ++i) {
        const char16_t c = text[i];
        const bool glyph = c >= kNoteGlyphThirtySecond && c <= kNoteGlyphWhole;
        // A "j" counts as a note only when an equals sign follows directly or after one space, so
        // the letter inside a word is not taken for one.
        const bool jEquals = c == u'j' && ((i + 1 < length && text[i + 1] == u'=') ||
                                           (i + 2 < length && text[i + 1] == u' ' && text[i + 2] == u'='));
        if (glyph || jEquals) {
            p = i;
        }
    }
    // Two digits are required as well: "j = 96" passes, "j = 9" goes on to the word tests.
    if (p >= 0 && std::count_if(text, text + length, IsCDigit) >= 2) {
        OutText o(out);
        o.Append(std::u16string_view(text, static_cast<size_t>(length)));
        if (text[p] == u'j') {
            text[p] = kNoteGlyphQuarter;
        }
        return true;
    }
    uint8_t category = 0;
    int32_t value = 0;
    // A known tempo word keeps its whole text, digits and punctuation included; only what comes
    // through the list scan below is cleaned.
    if (Tempo_FromWord(text, &category, &value) &&
        (category == kWordTempo || category == kWordRelativeTempo)) {
        OutText o(out);
        o.Append(std::u16string_view(text, static_cast<size_t>(length)));
        return true;
    }
    return WordScan(text, kWordListTempo, kTechniqueRules, out);
}

// Takes the whole text arrays and not a single text, because both the chord symbol reader and the
// clearing of overlapped texts work on them. The record is changed here only after a note or rest
// was found.
bool AttachExpressionText(TextItem* items, int32_t itemCount, TextLine* lines, int32_t lineCount, bool isLine,
                          const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t noteCount,
                          SymbolRecord* symbols, int32_t symbolCount, int32_t firstStave, int32_t textId) {
    const TextRef t = TextById(textId, items, itemCount, lines, lineCount);
    if (!t.Valid()) {
        return false;
    }
    // In the handwriting pass only texts already classed as expressions are taken; an engine lyric
    // is never one.
    if ((t.FromEngine() && t.ClassByte() == kTextClassLyric) ||
        (RecogScale.HandwritingPass && t.ClassByte() != kTextClassExpression)) {
        return false;
    }
    char16_t out[kReadTextUnits] = {};
    // A text that already has the class is taken as it stands, without the tests of size, style
    // and words.
    const bool own = t.ClassByte() == kTextClassExpression;
    if (own) {
        std::copy(t.Text(), t.Text() + t.Length(), out);
    } else {
        const std::u16string text = ReaderText(t);
        if (!ReadExpressionText(text.c_str(), t.Left(), t.Top(), t.Right(), t.Bottom(), out)) {
            return false;
        }
    }
    int32_t d = 0;
    const int32_t v = NearestStaveByCentre(staves, staveCount, TextCentreY(t), -1, &d);
    bool chord = false;
    // A lone "F" may be the chord symbol of that name.
    if (!own && std::u16string_view(out) == u"F") {
        chord = AttachChordSymbolText(items, itemCount, lines, lineCount, isLine, staves, staveCount, notes,
                                      noteCount, symbols, symbolCount, firstStave, textId);
    }
    // The text is an expression but belongs to another group, or the chord reader took it. True
    // keeps the other readers away from it.
    if (v < firstStave || chord || firstStave < 0 || firstStave >= staveCount) {
        return true;
    }
    Target target;
    const Placement placed = PlaceBesideStave(t, {kTextClassExpression, false}, staves, staveCount, notes,
                                              noteCount, symbols, symbolCount, firstStave, v, d, &target);
    if (placed != Placement::kAttached) {
        return true;
    }
    // The cut copy goes into the record first, because the lowering works on the record's own
    // text. Technique texts are not lowered.
    CopyInto(t, out);
    WStr_ToLowerInPlace(t.Text());
    AttachTo(target, notes, symbols, kMarkExpression, textId);
    // With the switch off the mark is attached all the same, but the text counts as consumed.
    if (!ReadTextTypeOn(kSwitchExpressions)) {
        t.Kind() = kTextKindConsumed;
        return true;
    }
    // An engine word replaces the kit's reading of the same spot. With all three modes off no text
    // can make the claim fail, so each overlapping read text is consumed; engine texts, this one
    // included, are passed over.
    if (t.FromEngine()) {
        ResolveOverlappingTexts(items, itemCount, lines, lineCount, t.Left(), t.Top(), t.Right(), t.Bottom(),
                                t.Text(), t.Capacity(), false, false, false);
    }
    t.Kind() = kTextKindExpression;
    return true;
}

bool AttachTechniqueText(const TextRef& t, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                         int32_t noteCount, SymbolRecord* symbols, int32_t symbolCount, int32_t firstStave,
                         int32_t textId) {
    if (!t.Valid() || t.FromEngine() ||
        (RecogScale.HandwritingPass && t.ClassByte() != kTextClassTechnique)) {
        return false;
    }
    char16_t out[kReadTextUnits] = {};
    if (t.ClassByte() == kTextClassTechnique) {
        std::copy(t.Text(), t.Text() + t.Length(), out);
    } else if (!ReadTechniqueText(t.Text(), t.Left(), t.Top(), t.Right(), t.Bottom(), out)) {
        return false;
    }
    // Comes before the placement because firstStave is used there as an index into the staves.
    if (firstStave < 0 || firstStave >= staveCount) {
        return false;
    }
    int32_t d = 0;
    const int32_t v = NearestStaveByCentre(staves, staveCount, TextCentreY(t), -1, &d);
    Target target;
    const Placement placed = PlaceBesideStave(t, {kTextClassTechnique, true}, staves, staveCount, notes,
                                              noteCount, symbols, symbolCount, firstStave, v, d, &target);
    // Only the group test gives this answer. A technique word of this group that is too far away,
    // or finds no note or rest, gets kElsewhere and is reported as dealt with.
    if (placed == Placement::kNotHere) {
        return false;
    }
    if (placed == Placement::kElsewhere) {
        return true;
    }
    CopyInto(t, out);
    AttachTo(target, notes, symbols, kMarkTechnique, textId);
    // As with expressions, the switch decides only the kind; the mark is attached either way.
    t.Kind() = ReadTextTypeOn(kSwitchTechnique) ? kTextKindTechnique : kTextKindConsumed;
    return true;
}

bool AttachTempoText(const TextRef& t, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                     int32_t noteCount, SymbolRecord* symbols, int32_t symbolCount, int32_t firstStave,
                     int32_t textId) {
    if (!t.Valid() || t.FromEngine() || (RecogScale.HandwritingPass && t.ClassByte() != kTextClassTempo)) {
        return false;
    }
    const bool own = t.ClassByte() == kTextClassTempo;
    char16_t out[kReadTextUnits] = {};
    if (own) {
        std::copy(t.Text(), t.Text() + t.Length(), out);
    } else {
        // The reader may write the quarter-note code into the text; it needs the text terminated.
        if (t.Length() >= t.Capacity()) {
            return false;
        }
        if (!ReadTempoText(t.Text(), t.Left(), t.Top(), t.Right(), t.Bottom(), out)) {
            return false;
        }
    }
    const int32_t centre = TextCentreY(t);
    int32_t stave = -1;
    int32_t best = kFarAway;
    for (int32_t i = 0; staves != nullptr && i < staveCount; ++i) {
        // Only staves whose lower edge lies below that of the text are looked at, as tempo words
        // stand above their stave.
        const int32_t below = staves[i].bottomY - t.Bottom();
        if (below > 0 && below <= best) {
            stave = i;
            best = std::abs(centre - StaveCentreY(staves[i]));
        }
    }
    // A text already classed as tempo may stand below every stave and then goes to the nearest
    // one.
    if (stave < 0 && own) {
        stave = NearestStaveByCentre(staves, staveCount, centre, -1, nullptr);
    }
    if (stave < 0 || stave < firstStave || !SameGroup(staves, staveCount, stave, firstStave)) {
        return false;
    }
    const StaveRecord& s = staves[stave];
    // With 300 units to the inch, a text ending at 590 is refused for a stave that starts at 900,
    // as the 310 between them is more than an inch.
    if (!own && (s.topY - t.Bottom() > PageScaleValue() || t.Right() < s.leftX)) {
        return false;
    }
    const int32_t n = s.indexInSystem - 1;
    Target target;
    int32_t nearest = kFarAway;
    for (int32_t i = 0; notes != nullptr && i < noteCount; ++i) {
        const int32_t dx = std::abs(t.Left() - notes[i].left);
        if (IsCandidateNote(notes[i], n) && dx < nearest) {
            target = {Pick::kNote, i};
            nearest = dx;
        }
    }
    // The distance carries over from the notes, so here a rest wins when it is strictly nearer,
    // unlike in the expression placement.
    for (int32_t i = 0; symbols != nullptr && i < symbolCount; ++i) {
        const int32_t dx = std::abs(t.Left() - symbols[i].left);
        if (IsCandidateRest(symbols[i], n) && dx < nearest) {
            target = {Pick::kRest, i};
            nearest = dx;
        }
    }
    if (target.pick == Pick::kNone) {
        return false;
    }
    CopyInto(t, out);
    AttachTo(target, notes, symbols, kMarkTempo, textId);
    t.Kind() = ReadTextTypeOn(kSwitchTempo) ? kTextKindTempo : kTextKindConsumed;
    return true;
}

// Unlike the other attachers, this one refuses the text outright when its switch is off, and it
// leaves the characters of the record as they were read.
bool AttachNoteText(const TextRef& t, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                    int32_t noteCount, int32_t firstStave, int32_t textId) {
    if (!t.Valid() || t.FromEngine() || RecogScale.HandwritingPass || !ReadTextTypeOn(kSwitchNoteTexts)) {
        return false;
    }
    const char16_t* text = t.Text();
    const int32_t length = t.Length();
    // At least one letter or digit is needed, so a row of dashes or dots is not a note text.
    if (length < kNoteTextMinUnits || std::none_of(text, text + length, Char_IsAlnum)) {
        return false;
    }
    const int32_t v = NearestStaveByCentre(staves, staveCount, TextCentreY(t), -1, nullptr);
    if (v < 0 || v < firstStave || !SameGroup(staves, staveCount, v, firstStave)) {
        return false;
    }
    const int32_t s = staves[v].indexInSystem - 1;
    const int32_t centre = CentreOf(t.Left(), t.Right());
    int32_t chosen = -1;
    int32_t best = 0;
    for (int32_t i = 0; notes != nullptr && i < noteCount; ++i) {
        const int32_t dx = std::abs(centre - CentreOf(notes[i].left, notes[i].right));
        // The first candidate is taken at any distance, so the 0 in best is never compared.
        // Centres are used, not left edges, and there is no limit on how far the note may be.
        if (IsCandidateNote(notes[i], s) && (chosen < 0 || dx < best)) {
            chosen = i;
            best = dx;
        }
    }
    if (chosen < 0) {
        return false;
    }
    AttachTextMark(&notes[chosen], kMarkNoteText, textId);
    t.Kind() = kTextKindNote;
    return true;
}

namespace {

// Asks fn about the items first, then the lines, and stops at the first yes. A null array counts
// as empty. The casts only serve to build a TextRef, so fn must not write through it.
template <typename Fn>
bool AnyText(const TextItem* items, int32_t itemCount, const TextLine* lines, int32_t lineCount, Fn fn) {
    for (int32_t i = 0; items != nullptr && i < itemCount; ++i) {
        if (fn(TextOf(const_cast<TextItem*>(&items[i])))) {
            return true;
        }
    }
    for (int32_t i = 0; lines != nullptr && i < lineCount; ++i) {
        if (fn(TextOf(const_cast<TextLine*>(&lines[i])))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool TextOverlapsBox(int32_t left, int32_t top, int32_t right, int32_t bottom, const TextItem* items,
                     int32_t itemCount, const TextLine* lines, int32_t lineCount) {
    return AnyText(items, itemCount, lines, lineCount, [&](const TextRef& t) {
        // A text from 100 to 140 has a quarter of 10, so the box must start above 130 and end
        // below 110. Kinds are not looked at, so consumed texts count too.
        const int32_t q = (t.Bottom() - t.Top()) / 4;
        return t.Left() < right && left < t.Right() && top < t.Bottom() - q && t.Top() + q < bottom;
    });
}

bool OverlapsSymbolText(int32_t left, int32_t top, int32_t right, int32_t bottom, const TextItem* items,
                        int32_t itemCount, const TextLine* lines, int32_t lineCount) {
    return AnyText(items, itemCount, lines, lineCount, [&](const TextRef& t) {
        const uint8_t k = t.Kind();
        const char16_t first = t.Text()[0];
        // The two marker characters identify a pedal or flow word by its first unit, whatever its
        // kind is at that time.
        const bool symbol = (k >= kTextKindCoda && k <= kTextKindEnding) ||
                            (k >= kTextKindPedalFirst && k <= 99) || first == kPedalWordMarker ||
                            first == kFlowWordMarker;
        // For a box 80 wide the text must be wider than 60, so a small sign inside a wide box does
        // not count.
        return symbol && t.Left() < right && left < t.Right() && t.Top() < bottom && top < t.Bottom() &&
               (right - left) * 3 / 4 < t.Right() - t.Left();
    });
}

int TextWordShape(const char16_t* text) {
    if (text == nullptr || text[0] == 0) {
        return 1;
    }
    int32_t vowels = 0;
    int32_t digits = 0;
    int32_t letters = 0;
    int32_t hyphens = 0;
    for (const char16_t* p = text; *p != 0; ++p) {
        vowels += Char_IsVowel(*p) ? 1 : 0;
        digits += IsCDigit(*p) ? 1 : 0;
        letters += IsAlphaChar(*p) ? 1 : 0;
        hyphens += *p == u'-' ? 1 : 0;
    }
    // "a", "12" and "-" give 1, "an" gives 0, "mf" and "--" give 2: exactly one hyphen counts, two
    // do not.
    if (vowels > 0 || digits > 0 || hyphens == 1) {
        return letters < 2 ? 1 : 0;
    }
    return 2;
}
