// The word cost. Costs are kept in 64 bits while they are summed: the data file's values are not ours to
// bound, and a cost that does not fit an int32 is as bad as the largest one that does.
#include "engine/text/word_cost.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/text/spelling_data.h"
#include "engine/text/user_dictionary.h"

namespace {

// Puts a price on a text as a printed word, a higher cost meaning a worse one. Spell_WordCost ties
// the rest together: it normalises the text, has Spell_Split cut it into three parts, prices the
// core by letter statistics or by the user dictionary, adds the punctuation and scales the sum.
// The rates and character classes come from the spelling data, which must be loaded first. The
// chord tests use neither the data nor the dictionary and work on the text alone.
constexpr uint8_t kApostrophe = 0x91;
constexpr uint8_t kLigatureFi = 0x9E;
constexpr uint8_t kLigatureFl = 0x9F;
constexpr uint8_t kSharp = 0x87;
constexpr uint8_t kFlat = 0x88;
// Texts of this many characters or more are refused, so a chord name has at most 7.
constexpr int kChordNameChars = 8;
constexpr int kSuffixChars = 15;

// Indexed by the core's length. LengthCost goes on from here with a straight line that meets the
// last entry: 7 * 9 - 17 = 46, then 53 for a length of 10.
constexpr int32_t kLengthCosts[] = {0, 19, 14, 14, 19, 23, 32, 37, 42, 46};

// Written with plain # and b; IsSuffix turns the printed sharp and flat codes into these before it
// compares.
constexpr const char* kChordSuffixes[] = {
    "maj", "Maj",   "m",     "min",   "Min",     "aug",     "dim",    "7",     "maj7", "Maj7",
    "m7",  "min7",  "Min7",  "dim7",  "mmaj7",   "m(maj7)", "7maj5",  "6",     "m6",   "min6",
    "9",   "maj9",  "m9",    "min9",  "11",      "13",      "sus",    "sus4",  "4",    "sus2",
    "2",   "7sus",  "7sus4", "6add9", "6(add9)", "add9",    "(add9)", "-5",    "b5",   "(b5)",
    "7-5", "7b5",   "7(b5)", "m7-5",  "m7b5",    "m7(b5)",  "+5",     "#5",    "(#5)", "7+5",
    "7#5", "7(#5)", "m7+5",  "m7#5",  "m7(#5)",  "7-9",     "7b9",    "7(b9)", "5",    "(no3)",
};
static_assert(std::size(kChordSuffixes) == 60);

int64_t Cost(SpellCost which) {
    return Spell_Data().costs[which];
}

uint8_t Byte(char c) {
    return static_cast<uint8_t>(c);
}

// The printed apostrophe and the ligatures become what a dictionary holds.
std::string Normalised(const char* text) {
    std::string out;
    // The limit is tested before each character, so a ligature met at 29 characters makes 31. The
    // core buffer of SpellSplit has room for 31 and a NUL.
    for (const char* p = text; *p != 0 && static_cast<int>(out.size()) < kSpellWordChars; ++p) {
        switch (Byte(*p)) {
            case kApostrophe:
                out += '\'';
                break;
            case kLigatureFi:
                out += "fi";
                break;
            case kLigatureFl:
                out += "fl";
                break;
            default:
                out += *p;
        }
    }
    return out;
}

int64_t LengthCost(int length) {
    return length < static_cast<int>(std::size(kLengthCosts)) ? kLengthCosts[length]
                                                              : 7 * int64_t{length} - 17;
}

// A single character has a price of its own. An empty text comes here with length 0 and pays
// kCostWierd alone.
int64_t LoneCost(uint8_t c, int length) {
    if (length == 1)
        return Spell_Data().loneCosts[c];
    return Cost(kCostWierd) + length * Cost(kCostWierdPerLen);
}

// Walks the part from its outer end inwards: characters allowed beside a word cost the unknown rate until
// the first that is not, from which on every character costs the bad rate.
int64_t WalkPunctuation(const std::string& part, bool fromEnd, uint32_t allowed) {
    int64_t cost = 0;
    // Stays set once it is set: if the second of three characters, counted from outside, is not
    // allowed, the part costs one unknown rate and two bad rates.
    bool bad = false;
    for (size_t k = 0; k < part.size(); ++k) {
        const uint8_t c = Byte(part[fromEnd ? part.size() - 1 - k : k]);
        if (!Spell_HasClass(c, allowed))
            bad = true;
        cost += bad ? Cost(kCostBadPuncPer1) : Cost(kCostUnknownPuncPer1);
    }
    return cost;
}

// A part found whole in its list pays the known rate for each character, and an empty part costs
// nothing. Only a part that is not listed is walked.
int64_t PunctuationCost(const std::string& before, const std::string& after) {
    int64_t a = 0;
    if (after.empty() || Spell_InPunctuationList(kPuncAfterWord, after.c_str()))
        a = static_cast<int64_t>(after.size()) * Cost(kCostKnownPuncPer1);
    else
        a = WalkPunctuation(after, true, kSpellOkAfterWord);
    if (before.empty() || Spell_InPunctuationList(kPuncBeforeWord, before.c_str()))
        a += static_cast<int64_t>(before.size()) * Cost(kCostKnownPuncPer1);
    else
        a += WalkPunctuation(before, false, kSpellOkBeforeWord);
    return a;
}

int32_t Clamped(int64_t cost) {
    return static_cast<int32_t>(std::clamp<int64_t>(cost, INT32_MIN, INT32_MAX));
}

bool IsSuffix(const char* text) {
    char suffix[kSuffixChars + 1];
    size_t n = 0;
    for (; text[n] != 0 && n < kSuffixChars; ++n) {
        const uint8_t c = Byte(text[n]);
        suffix[n] = c == kSharp ? '#' : c == kFlat ? 'b' : text[n];
    }
    suffix[n] = 0;
    return std::any_of(std::begin(kChordSuffixes), std::end(kChordSuffixes),
                       [&suffix](const char* s) { return std::strcmp(s, suffix) == 0; });
}

bool IsNoteName(const std::string& text) {
    return Spell_IsNoteName(text.c_str());
}

}  // namespace

// Head and tail are counted without regard to each other. Two marks that can neither start nor end
// a word give head 2 and tail 2, so both parts hold them and the core length becomes 0 instead of
// -2.
void Spell_Split(const char* text, SpellSplit* split) {
    const int n = static_cast<int>(std::strlen(text));
    int head = 0;
    while (head < 3 && head < n && Spell_HasClass(Byte(text[head]), kSpellCannotStart))
        ++head;
    int tail = 0;
    while (tail < 3 && tail < n && Spell_HasClass(Byte(text[n - 1 - tail]), kSpellCannotEnd))
        ++tail;
    std::memcpy(split->before, text, static_cast<size_t>(head));
    split->before[head] = 0;
    std::memcpy(split->after, text + n - tail, static_cast<size_t>(tail));
    split->after[tail] = 0;
    const int length = std::max(0, n - head - tail);
    // Anything past 31 characters of core is dropped, and coreLength gives the kept length.
    const int kept = std::min(length, kSpellWordChars + 1);
    std::memcpy(split->core, text + head, static_cast<size_t>(kept));
    split->core[kept] = 0;
    split->coreLength = kept;
}

SpellWordClass Spell_WordClass(const char* core, int length) {
    if (length <= 0)
        return kWordOther;
    const uint8_t first = Byte(core[0]);
    // Tests all that follows the first character. In a core of one character the last is also the
    // first, so it must be allowed both to start and to end.
    auto inner = [core, length](uint32_t middle, uint32_t end) {
        for (int i = 1; i < length - 1; ++i) {
            if (!Spell_HasClass(Byte(core[i]), middle))
                return false;
        }
        return Spell_HasClass(Byte(core[length - 1]), end);
    };
    if (Spell_HasClass(first, kSpellWordStart)) {
        if (!inner(kSpellWordMiddle, kSpellWordEnd))
            return kWordOther;
        // The shape is read from the letters alone: apostrophes and hyphens do not change it.
        int letters[kSpellWordChars + 1];
        int count = 0;
        for (int i = 0; i < length && count < kSpellWordChars + 1; ++i) {
            if (Spell_IsUpper(Byte(core[i])) || Spell_IsLower(Byte(core[i])))
                letters[count++] = Byte(core[i]);
        }
        auto anyFrom = [&](int from, bool upper) {
            for (int i = from; i < count; ++i) {
                if (upper ? Spell_IsUpper(letters[i]) : Spell_IsLower(letters[i]))
                    return true;
            }
            return false;
        };
        if (count > 0 && Spell_IsUpper(letters[0])) {
            // The second letter settles the shape. After a lower-case one no further capital may
            // come, so Paris is capitalised and McDonald is kWordOther. Otherwise no lower-case
            // letter may appear, so USA and a lone A are capitals.
            if (count > 1 && Spell_IsLower(letters[1]))
                return anyFrom(2, true) ? kWordOther : kWordCapitalised;
            return anyFrom(0, false) ? kWordOther : kWordCapitals;
        }
        // A core with no upper or lower-case letter at all also ends here and counts as lower
        // case.
        return anyFrom(0, true) ? kWordOther : kWordLowerCase;
    }
    if (Spell_HasClass(first, kSpellNumberStart))
        return inner(kSpellNumberMiddle, kSpellNumberEnd) ? kWordNumber : kWordOther;
    return kWordOther;
}

// Uses the single, the pair or all overlapping triples, depending on the length, and adds the
// length's own cost. A length of 0 costs 0.
int32_t Spell_LetterCost(const char* core, int length) {
    const SpellingData& d = Spell_Data();
    const int64_t wierd = Cost(kCostWierdTgramChar);
    auto letter = [&d, core](int i) { return d.letterOf[Byte(core[i])]; };
    auto lowerThenUpper = [core](int i) {
        return Spell_IsLower(Byte(core[i])) && Spell_IsUpper(Byte(core[i + 1]));
    };
    int64_t cost = 0;
    if (length == 1) {
        cost = letter(0) == kSpellNoLetter ? wierd : d.singles[letter(0)];
    } else if (length == 2) {
        if (lowerThenUpper(0) || letter(0) == kSpellNoLetter || letter(1) == kSpellNoLetter)
            cost = wierd;
        else
            cost = d.pairs[letter(0) * kSpellAlphabet + letter(1)];
    } else if (length >= 3) {
        int64_t sum = 0;
        for (int i = 0; i + 2 < length; ++i) {
            // Catches a change of case such as USa. One capital before lower-case letters is left
            // to the table, so an ordinary capitalised word is not punished.
            const bool capitalsThenLower = Spell_IsUpper(Byte(core[i])) && Spell_IsUpper(Byte(core[i + 1])) &&
                                           Spell_IsLower(Byte(core[i + 2]));
            // kSpellNoLetter must be ruled out before the letters are made into a table index.
            if (lowerThenUpper(i) || lowerThenUpper(i + 1) || capitalsThenLower ||
                letter(i) == kSpellNoLetter || letter(i + 1) == kSpellNoLetter ||
                letter(i + 2) == kSpellNoLetter) {
                sum += wierd;
            } else {
                sum +=
                    d.triples[(letter(i) * kSpellAlphabet + letter(i + 1)) * kSpellAlphabet + letter(i + 2)];
            }
        }
        // Brings the length - 2 triples, of three letters each, back to a cost for length letters.
        // Five letters whose triples add up to 90 give 5 * 90 / 9 = 50; for three letters the sum
        // stays as it is.
        cost = length * sum / (3 * int64_t{length - 2});
    }
    return Clamped(cost + LengthCost(std::max(0, length)));
}

// A null text is priced as an empty one. Scaling is done in 64 bits and the clamp comes last, so a
// huge cost sticks at INT32_MAX instead of wrapping round.
int32_t Spell_WordCost(const char* text, int mode) {
    const std::string word = Normalised(text != nullptr ? text : "");
    const int n = static_cast<int>(word.size());
    SpellSplit split;
    Spell_Split(word.c_str(), &split);
    const int L = split.coreLength;
    int64_t cost = 0;
    if (mode == kSpellLetters) {
        std::string after = split.after;
        // Underscores and hyphens at the very end cost nothing in this mode; one with another mark
        // after it stays and is paid for.
        while (!after.empty() && (after.back() == '_' || after.back() == '-'))
            after.pop_back();
        cost = PunctuationCost(split.before, after) + Spell_LetterCost(split.core, L);
    } else if (mode == kSpellDictionary) {
        // The whole text is tested, not the core, because splitting could take off a bracket or
        // sign that belongs to the chord's name.
        if (Spell_IsChordName(word.c_str())) {
            cost = Cost(kCostInUserDict);
        } else {
            const SpellWordClass wordClass = Spell_WordClass(split.core, L);
            // Without a core the two parts may hold the same characters, so the whole text takes
            // the lone price and no punctuation cost is added.
            if (wordClass == kWordOther) {
                cost = L > 0 ? LoneCost(Byte(split.core[0]), L) + PunctuationCost(split.before, split.after)
                             : LoneCost(Byte(word.c_str()[0]), n);
            } else {
                // A held word costs the same at any length, while an unknown one grows dearer with
                // each character of its core.
                cost = Userdict_Contains(split.core, wordClass)
                           ? Cost(kCostInUserDict)
                           : Cost(kCostNoDictWord) + L * Cost(kCostNoDictWordPerLen);
                cost += PunctuationCost(split.before, split.after);
            }
        }
    } else if (mode == kSpellChords) {
        cost = Spell_IsChordName(word.c_str()) ? Cost(kCostInUserDict) : LoneCost(Byte(word.c_str()[0]), n);
    } else {
        cost = Cost(kCostNoDictWord) + n * Cost(kCostNoDictWordPerLen);
    }
    return Clamped(cost * kSpellCostScale);
}

// Only the letters listed below take each sign, so Bb and F# pass while Cb and E# do not.
bool Spell_IsNoteName(const char* text) {
    const size_t n = std::strlen(text);
    if (n < 1 || n > 2 || text[0] < 'A' || text[0] > 'G')
        return false;
    if (n == 1)
        return true;
    const uint8_t second = Byte(text[1]);
    const bool sharp = second == '#' || second == kSharp;
    const bool flat = second == 'b' || second == kFlat;
    switch (text[0]) {
        case 'A':
        case 'D':
        case 'G':
            return sharp || flat;
        case 'B':
        case 'E':
            return flat;
        default:  // C and F
            return sharp;
    }
}

bool Spell_IsChord(const char* text) {
    const size_t n = std::strlen(text);
    if (n >= kChordNameChars)
        return false;
    if (Spell_IsNoteName(text))
        return true;
    // Both root lengths are tried because a b may be a flat or begin the suffix: Bb5 passes at
    // once as B with b5, Bbm only as Bb with m. Keeping head below n leaves at least one character
    // of suffix.
    for (size_t head = 1; head <= 2 && head < n; ++head) {
        if (IsNoteName(std::string(text, head)) && IsSuffix(text + head))
            return true;
    }
    return false;
}

bool Spell_IsChordName(const char* text) {
    if (std::strlen(text) >= kChordNameChars)
        return false;
    if (Spell_IsChord(text))
        return true;
    const char* slash = std::strchr(text, '/');
    // The first slash divides the name: Am7/G is the chord Am7 and the note G. What follows must
    // be a bare note, so C/D/E fails on D/E.
    return slash != nullptr && Spell_IsChord(std::string(text, slash).c_str()) && Spell_IsNoteName(slash + 1);
}
