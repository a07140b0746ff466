// The playback words and metronome marks. A word is looked for at every word start of a text, first as a
// two-word phrase, then as a single word, against the table in its order: the first entry that matches
// gives the word's meaning.
#include "score/staves/playback_words.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"

// Order matters where entries overlap. A phrase entry must equal the whole phrase, so "f" does not
// catch "fine"; a prefix entry needs only the opening letters, so "cres" catches "crescendo" and
// gives category 3, value 10. A text holds at most 31 units and its terminator. kPlaybackWordCount
// must follow the number of entries: a larger count would add zeroed entries with an empty text.
const PlaybackWord kPlaybackWords[kPlaybackWordCount] = {
    {u"Adagio", kMatchPhrase, 6, 60},
    {u"Allarg", kMatchPrefix, 7, 80},
    {u"Allegretto", kMatchPhrase, 6, 100},
    {u"Allegro", kMatchPhrase, 6, 120},
    {u"Andante", kMatchPhrase, 6, 80},
    {u"Con brio", kMatchPhrase, 6, 120},
    {u"Con moto", kMatchPhrase, 6, 120},
    {u"Grave", kMatchPhrase, 6, 50},
    {u"Largo", kMatchPhrase, 6, 50},
    {u"Lento", kMatchPhrase, 6, 60},
    {u"Maestoso", kMatchPhrase, 6, 70},
    {u"Meno mosso", kMatchPhrase, 7, 90},
    {u"Moderato", kMatchPhrase, 6, 100},
    {u"Molto allarg", kMatchPrefix, 7, 70},
    {u"Più allegro", kMatchPhrase, 7, 110},
    {u"Piu allegro", kMatchPhrase, 7, 110},
    {u"Più lento", kMatchPhrase, 7, 90},
    {u"Piu lento", kMatchPhrase, 7, 90},
    {u"Più mosso", kMatchPhrase, 7, 110},
    {u"Piu mosso", kMatchPhrase, 7, 110},
    {u"Poco allarg", kMatchPrefix, 7, 110},
    {u"Prestissimo", kMatchPhrase, 6, 180},
    {u"Presto", kMatchPhrase, 6, 160},
    {u"Stringendo", kMatchPhrase, 7, 110},
    {u"Stretto", kMatchPhrase, 7, 120},
    {u"Vivace", kMatchPhrase, 6, 120},
    {u"Vivo", kMatchPhrase, 6, 120},
    {u"Dotted eighths", kMatchPhrase, 9, 5},
    {u"Fast", kMatchPhrase, 6, 120},
    {u"Faster", kMatchPhrase, 7, 110},
    {u"Quickly", kMatchPhrase, 6, 120},
    {u"Heavy swing", kMatchPhrase, 9, 3},
    {u"Light swing", kMatchPhrase, 9, 1},
    {u"Lively", kMatchPhrase, 6, 120},
    {u"Moderate", kMatchPrefix, 6, 100},
    {u"Notes inégales", kMatchPhrase, 9, 4},
    {u"Notes inegales", kMatchPhrase, 9, 4},
    {u"Slow", kMatchPhrase, 6, 60},
    {u"Slowly", kMatchPhrase, 6, 60},
    {u"Slower", kMatchPhrase, 7, 90},
    {u"Straight", kMatchPhrase, 9, 0},
    {u"Swing", kMatchPhrase, 9, 2},
    {u"Swung", kMatchPhrase, 9, 2},
    {u"Very fast", kMatchPhrase, 6, 160},
    {u"Very slow", kMatchPhrase, 6, 40},
    {u"With movement", kMatchPhrase, 6, 120},
    {u"En pressant", kMatchPhrase, 7, 110},
    {u"En retenant", kMatchPhrase, 7, 90},
    {u"Lent", kMatchPrefix, 6, 60},
    {u"Vif", kMatchPhrase, 6, 120},
    {u"Vite", kMatchPhrase, 6, 120},
    {u"Vivement", kMatchPhrase, 6, 160},
    {u"Bewegt", kMatchPhrase, 6, 100},
    {u"Langsam", kMatchPhrase, 6, 60},
    {u"Lebhaft", kMatchPhrase, 6, 120},
    {u"Mässig", kMatchPhrase, 6, 100},
    {u"Schnell", kMatchPhrase, 6, 160},
    {u"Schneller", kMatchPhrase, 6, 180},
    {u"ppp", kMatchPrefix, 1, 34},
    {u"pp", kMatchPhrase, 1, 40},
    {u"p", kMatchPhrase, 1, 48},
    {u"mp", kMatchPhrase, 1, 56},
    {u"mf", kMatchPhrase, 1, 66},
    {u"f", kMatchPhrase, 1, 77},
    {u"ff", kMatchPhrase, 1, 89},
    {u"fff", kMatchPrefix, 1, 100},
    {u"loud", kMatchPrefix, 1, 77},
    {u"fort", kMatchPrefix, 1, 77},
    {u"dehors", kMatchPhrase, 1, 77},
    {u"soft", kMatchPrefix, 1, 38},
    {u"quiet", kMatchPrefix, 1, 48},
    {u"stacc", kMatchPrefix, 5, 50},
    {u"legato", kMatchPhrase, 5, 100},
    {u"non legato", kMatchPrefix, 5, 90},
    {u"decres", kMatchPrefix, 3, -10},
    {u"cres", kMatchPrefix, 3, 10},
    {u"augment", kMatchPrefix, 2, 10},
    {u"dim", kMatchPrefix, 3, -10},
    {u"marcato", kMatchPrefix, 4, 30},
    {u"senza sord", kMatchPrefix, 8, -1},
    {u"sans sourd", kMatchPrefix, 8, -1},
    {u"sord", kMatchPrefix, 2, -15},
    {u"sourd", kMatchPrefix, 2, -15},
    {u"una corda", kMatchPhrase, 2, -15},
    {u"tre cord", kMatchPrefix, 2, -15},
    {u"solo", kMatchPrefix, 2, 15},
    {u"sf", kMatchPrefix, 4, 30},
    {u"fz", kMatchPhrase, 4, 30},
    {u"rf", kMatchPrefix, 4, 30},
    {u"pizz", kMatchPrefix, 8, 45},
    {u"arco", kMatchPrefix, 8, -1},
    {u"Alto Sax", kMatchPrefix, 8, 65},
    {u"Baritone Sax", kMatchPrefix, 8, 67},
    {u"Cel", kMatchPhrase, 8, 8},
    {u"Celest", kMatchPrefix, 8, 8},
    {u"Cl", kMatchPhrase, 8, 71},
    {u"Clar", kMatchPrefix, 8, 71},
    {u"Cor A", kMatchPrefix, 8, 69},
    {u"Eng H", kMatchPrefix, 8, 69},
    {u"English H", kMatchPrefix, 8, 69},
    {u"fp", kMatchPrefix, 1, 48},
    {u"Fl", kMatchPhrase, 8, 73},
    {u"Flute", kMatchPrefix, 8, 73},
    {u"Glock", kMatchPrefix, 8, 9},
    {u"Mar", kMatchPhrase, 8, 12},
    {u"Marim", kMatchPrefix, 8, 12},
    {u"meno f", kMatchPrefix, 1, 71},
    {u"meno p", kMatchPrefix, 1, 52},
    {u"nat", kMatchPhrase, 8, -1},
    {u"naturale", kMatchPhrase, 8, -1},
    {u"non leg", kMatchPrefix, 5, 90},
    {u"Ob", kMatchPhrase, 8, 68},
    {u"Oboe", kMatchPrefix, 8, 68},
    {u"ord", kMatchPhrase, 8, -1},
    {u"Picc", kMatchPrefix, 8, 72},
    {u"più f", kMatchPrefix, 1, 83},
    {u"piu f", kMatchPrefix, 1, 83},
    {u"più p", kMatchPrefix, 1, 44},
    {u"piu p", kMatchPrefix, 1, 44},
    {u"Sax", kMatchPrefix, 8, 66},
    {u"silent", kMatchPrefix, 1, 0},
    {u"snap pizz", kMatchPrefix, 8, 45},
    {u"Soprano Sax", kMatchPrefix, 8, 64},
    {u"tacet", kMatchPhrase, 1, 0},
    {u"Tenor Sax", kMatchPrefix, 8, 66},
    {u"tenuto", kMatchPhrase, 5, 100},
    {u"tre corde", kMatchPhrase, 2, 15},
    {u"tutti", kMatchPhrase, 8, -1},
    {u"Xyl", kMatchPrefix, 8, 13},
};

namespace {

// Cutting a phrase here cannot create a false match, since no table text is longer than 31 units.
constexpr size_t kPhraseUnits = 255;
constexpr int kNoteWordCount = 5;
constexpr int kNoteWordCapacity = 256;
constexpr int32_t kMetronomeMin = 10;
constexpr int32_t kMetronomeMax = 999;
constexpr int32_t kMidiMin = 1;
constexpr int32_t kMidiMax = 127;

// Note-value symbols of a metronome text: 1 a thirty-second, 2 a sixteenth, 3 an eighth, 4 a quarter,
// 5 a half, 6 a whole note and 7 the dot.
enum NoteSymbol { kThirtySecond = 1, kSixteenth, kEighth, kQuarter, kHalf, kWhole, kDot, kSymbolCount };

// Beat units: 0 whole, 1 half, 2 quarter, 3 eighth, 4 sixteenth, 5 thirty-second; 7 to 12 the same
// dotted, from the dotted whole. Their lengths in quarter notes:
constexpr double kBeatUnitQuarters[13] = {4, 2, 1, 0.5, 0.25, 0.125, 0, 6, 3, 1.5, 0.75, 0.375, 0.1875};
// The unit assumed when a mark names no note value; its factor of 1 leaves the number unchanged.
constexpr int32_t kBeatUnitQuarter = 2;

// The range 127 to 159 takes in 0x85, which IsWhiteSpace accepts, so that unit is no word break
// either.
bool IsControl(char16_t unit) {
    return unit < 32 || (unit >= 127 && unit <= 159);
}

bool IsWhiteSpace(char16_t unit) {
    return unit == 0x20 || (unit >= 9 && unit <= 13) || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

// A word break is white space that is not a control character (so a tab is not one).
bool IsWordBreak(char16_t unit) {
    // Drops 9 to 13 and 0x85 from the white space. PhraseFrom copies those units into the phrase
    // like letters, while the no-break space 0xA0 does count as a break.
    return IsWhiteSpace(unit) && !IsControl(unit);
}

// Punctuation marks: ASCII punctuation and symbols, the Latin-1 ones, general punctuation and the CJK and
// full-width marks.
bool IsPunctuation(char16_t unit) {
    if (unit < 0x80) {
        return (unit >= 0x21 && unit <= 0x2F) || (unit >= 0x3A && unit <= 0x40) ||
               (unit >= 0x5B && unit <= 0x60) || (unit >= 0x7B && unit <= 0x7E);
    }
    if (unit >= 0xA1 && unit <= 0xBF) {
        // These three are the ordinal signs and the micro sign, which behave as letters and stay
        // in the phrase.
        return unit != 0xAA && unit != 0xB5 && unit != 0xBA;
    }
    // 0xD7 and 0xF7 are the multiplication and division signs, which stand among the accented
    // Latin-1 letters.
    return unit == 0xD7 || unit == 0xF7 || (unit >= 0x2010 && unit <= 0x2027) ||
           (unit >= 0x2030 && unit <= 0x205E) || (unit >= 0x3001 && unit <= 0x3003) ||
           (unit >= 0x3008 && unit <= 0x3011) || (unit >= 0x3014 && unit <= 0x301F) ||
           (unit >= 0xFF01 && unit <= 0xFF0F) || (unit >= 0xFF1A && unit <= 0xFF20) ||
           (unit >= 0xFF3B && unit <= 0xFF40) || (unit >= 0xFF5B && unit <= 0xFF65);
}

bool IsWordUnit(char16_t unit) {
    return Char_IsAlnum(unit) || Char_IsCJK(unit);
}

// The phrase from the word start up to the stop-th word break (not included), without punctuation.
std::u16string PhraseFrom(const char16_t* text, size_t length, size_t start, int stop, bool* heldBreak) {
    std::u16string phrase;
    int breaks = 0;
    *heldBreak = false;
    for (size_t i = start; i < length && phrase.size() < kPhraseUnits; ++i) {
        const char16_t unit = text[i];
        if (IsWordBreak(unit)) {
            // With stop 2 the first break is kept as the space between two words and the second
            // ends the phrase. heldBreak is set only for a break that is kept, so it tells the
            // caller whether a shorter phrase exists.
            if (++breaks == stop) {
                break;
            }
            *heldBreak = true;
        }
        // Dropped marks let "Allegro," equal the entry "Allegro". Prefix entries do not gain from
        // this, as MatchWord compares them with the raw text.
        if (IsPunctuation(unit)) {
            continue;
        }
        phrase.push_back(unit);
    }
    return phrase;
}

// Takes both the raw text at the word and the cleaned phrase, because the two kinds of entry
// compare different things. The outputs may be null and are left alone when nothing matches.
bool MatchWord(const char16_t* atWord, const std::u16string& phrase, uint8_t* category, int32_t* value) {
    for (const PlaybackWord& word : kPlaybackWords) {
        bool matched;
        if (word.match == kMatchPrefix) {
            // Only as many units as the entry has are compared, so the match may end inside a
            // word: "sforzando" matches "sf".
            matched = Str_CompareNoCaseN(atWord, word.text, static_cast<int>(u16len(word.text))) == 0;
        } else {
            matched = Str_CompareNoCase(phrase.c_str(), word.text) == 0;
        }
        if (matched) {
            if (category != nullptr) {
                *category = word.category;
            }
            if (value != nullptr) {
                *value = word.value;
            }
            return true;
        }
    }
    return false;
}

// The shortest note value present wins, whatever its place in the text: quarter and eighth
// together give 3, the eighth. A dot anywhere adds 7 to the code, so a dotted quarter is 2 + 7 =
// 9. Code 6 is never produced.
int32_t BeatUnit(const bool (&symbols)[kSymbolCount]) {
    const NoteSymbol order[] = {kThirtySecond, kSixteenth, kEighth, kQuarter, kHalf, kWhole};
    const int32_t plain[] = {5, 4, 3, 2, 1, 0};
    const int32_t dotted[] = {12, 11, 10, 9, 8, 7};
    for (int i = 0; i < 6; ++i) {
        if (symbols[order[i]]) {
            return symbols[kDot] ? dotted[i] : plain[i];
        }
    }
    // A dot without a note value is ignored here.
    return kBeatUnitQuarter;
}

}  // namespace

bool Tempo_FromWord(const char16_t* text, uint8_t* category, int32_t* value) {
    if (text == nullptr) {
        return false;
    }
    const size_t length = u16len(text);
    size_t pos = 0;
    for (;;) {
        // Digits, spaces and marks before a word are passed over, so "(cresc.)" is tried from its
        // "c".
        while (pos < length && !Char_IsAlpha(text[pos])) {
            ++pos;
        }
        if (pos >= length) {
            return false;
        }
        bool heldBreak = false;
        // Two words go first so that "Very slow" gives 40, and "Più allegro" is read as a relative
        // 110 before the scan can reach "allegro" and answer 120.
        const std::u16string phrase = PhraseFrom(text, length, pos, 2, &heldBreak);
        if (MatchWord(text + pos, phrase, category, value)) {
            return true;
        }
        // Without a kept break the one-word phrase would be the same, so the second search is
        // skipped. It also serves a trailing space: "Allegro " fails as a phrase, then "Allegro"
        // matches. Prefix entries see the same raw text both times, so only phrase entries can
        // newly match.
        if (heldBreak) {
            bool unused = false;
            if (MatchWord(text + pos, PhraseFrom(text, length, pos, 1, &unused), category, value)) {
                return true;
            }
        }
        const size_t wordStart = pos;
        while (pos < length && IsWordUnit(text[pos])) {
            ++pos;
        }
        // A unit can count as a letter and yet not as a word unit; stepping over it keeps the loop
        // from standing still.
        if (pos == wordStart) {
            ++pos;
        }
    }
}

bool Tempo_ParseMark(const char16_t* text, int32_t* value, int32_t* beatUnit) {
    if (text == nullptr) {
        return false;
    }
    bool symbols[kSymbolCount] = {};
    const size_t length = u16len(text);
    for (size_t i = 0; i < length; ++i) {
        // The symbols are the code units 1 to 7 themselves, and this test keeps the index inside
        // the array.
        if (text[i] >= kThirtySecond && text[i] <= kDot) {
            symbols[text[i]] = true;
        }
    }
    // The resources' words for eighth, quarter, half, whole and dot count as those symbols.
    for (int k = 0; k < kNoteWordCount; ++k) {
        char16_t word[kNoteWordCapacity] = {};
        // The buffer is zeroed, so a string that cannot be loaded stays empty and is skipped
        // below.
        LoadStringW(nullptr, kNoteWordResourceFirst + k, word, kNoteWordCapacity);
        if (word[0] != 0 && Str_Find(text, word, false, false, nullptr)) {
            // Resource k maps to symbol 3 + k, from the eighth (3) to the dot (7). Sixteenths and
            // thirty-seconds have no word and are recognised only by their symbols.
            symbols[kEighth + k] = true;
        }
    }
    // The number is the last run of decimal digits.
    size_t end = length;
    // Searching from the end passes over trailing text and picks the upper figure of a range:
    // "100-120" gives 120.
    while (end > 0 && !(text[end - 1] >= '0' && text[end - 1] <= '9')) {
        --end;
    }
    if (end == 0) {
        return false;
    }
    size_t start = end;
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') {
        --start;
    }
    int32_t number = 0;
    for (size_t i = start; i < end; ++i) {
        // Capping at 1000 at every digit keeps a long run from overflowing and still leaves it
        // above the accepted maximum. Leading zeros do no harm: "0096" gives 96.
        number = std::min<int32_t>(number * 10 + (text[i] - '0'), kMetronomeMax + 1);
    }
    if (number < kMetronomeMin || number > kMetronomeMax) {
        return false;
    }
    const int32_t unit = BeatUnit(symbols);
    // The number stays as written because the caller also receives its unit. Both outputs are set
    // only once the mark is accepted.
    if (beatUnit != nullptr) {
        *beatUnit = unit;
        if (value != nullptr) {
            *value = number;
        }
        return true;
    }
    // Adding 0.5 before truncating rounds to the nearest whole number, as the product is positive.
    // A dotted quarter at 60 gives 60 × 1.5 = 90, and a sixteenth at 10 gives 2.5, rounded to 3.
    // The range test applied to the written number, so the result may lie outside it: a dotted
    // whole note at 999 gives 5994.
    if (value != nullptr) {
        *value = static_cast<int32_t>(std::trunc(number * kBeatUnitQuarters[unit] + 0.5));
    }
    return true;
}

// Zero and negative values become 1, so the table's 0 for "tacet" and its -1 for "arco" would not
// survive this call.
int32_t Midi_ClampValue(int32_t value) {
    return std::clamp(value, kMidiMin, kMidiMax);
}
