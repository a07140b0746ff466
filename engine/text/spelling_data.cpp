// Reading the spelling data. The language data is a fixed sequence of keys and values; every token is read
// with the token reader, the character-set tokens with room for 255 characters. Anything out of place,
// too long or too many fails the whole load with "Xspllinit" and leaves the previous data in place.
#include "engine/text/spelling_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "engine/engine_config.h"
#include "engine/maths/sorting.h"
#include "engine/text/user_dictionary.h"

namespace {

constexpr const char* kTagSpelling = "Xspllinit";
constexpr int kKeyBytes = 32;
constexpr int kClassTokenBytes = 256;
constexpr size_t kPunctuationChars = 4;
constexpr size_t kUnsafeChars = 3;

// Entry k here goes with entry k of kClassFlags, in the order in which the file gives its sets.
// That is not the numeric order of the flags: mustbeword, 0x100, stands before numberstart, 0x8. A
// new key needs its flag at the same index, or the later classes shift.
constexpr const char* kClassKeys[] = {"knownsymbols",   "wordstart",      "wordend",        "wordmiddle",
                                      "mustbeword",     "numberstart",    "numberend",      "numbermiddle",
                                      "mustbenumber",   "wordseparator",  "hyphenator",     "styleindicator",
                                      "widthindicator", "couldbegraphic", "uppercase",      "lowercase",
                                      "okbeforeword",   "okafterword",    "okbeforenumber", "okafternumber"};
constexpr uint32_t kClassFlags[] = {0x40000000, 0x1,     0x2,     0x4,      0x100,    0x8,     0x10,
                                    0x20,       0x200,   0x400,   0x800,    0x1000,   0x2000,  0x10000,
                                    0x20000,    0x40000, 0x80000, 0x100000, 0x200000, 0x400000};
constexpr const char* kCostKeys[kSpellCosts] = {"tgramtowordfreq_len3",
                                                "tgramtowordfreq_len4",
                                                "tgramtowordfreq_per1",
                                                "notindictcost",
                                                "wierdtgramcharcost",
                                                "ucifornonucicost",
                                                "blockcapscost",
                                                "twoletterwordcost",
                                                "wordtoolongcost",
                                                "inuserdictcost",
                                                "wierdcost",
                                                "wierdperlencost",
                                                "nodictwordcost",
                                                "nodictwordperlencost",
                                                "numbercost",
                                                "numberperlencost",
                                                "numberperlensqcostx10",
                                                "wordseparatorcost",
                                                "apostropheesscost",
                                                "knownpuncper1cost",
                                                "unknownpuncper1cost",
                                                "badpuncper1cost"};

// Starts as empty tables with working case maps, so the accessors have something to read before
// Spell_Init succeeds. It is replaced only by another whole set, hence never null.
std::unique_ptr<SpellingData> g_spelling = [] {
    auto data = std::make_unique<SpellingData>();
    Spell_SetCaseMaps(data.get());
    return data;
}();

// A failure sticks: once ok is false, Expect and Int read nothing more, so a run of steps can be
// checked once at its end. Word has no such guard and reads whenever it is called.
struct Reader {
    FILE* f;
    bool ok = true;

    // A token of at most capacity - 1 characters; a longer one means the file is not ours.
    std::string Word(int capacity = kKeyBytes) {
        // One byte over the capacity lets an overlong token be noticed instead of cut to fit: at
        // the default 32, 31 characters pass and 32 fail.
        std::vector<char> buffer(static_cast<size_t>(capacity) + 1);
        const int n = Token_ReadWord(f, buffer.data(), capacity + 1);
        if (n == 0 || n > capacity - 1)
            ok = false;
        return std::string(buffer.data(), static_cast<size_t>(n));
    }
    void Expect(const char* key) {
        if (ok && Word() != key)
            ok = false;
    }
    int32_t Int() {
        int value = 0;
        if (!ok || std::fscanf(f, " %d", &value) != 1)
            ok = false;
        return value;
    }
};

// Tokens up to the end key, each at most maxChars long, at most maxCount of them.
bool ReadList(Reader* r, const char* endKey, size_t maxChars, int maxCount, SpellSegment* list, int* count) {
    // The end key is tested before the limits because it may be longer than an entry, as
    // beforenumber is with maxChars 4, and because it must be accepted when the list is already
    // full. A list with no entries is valid.
    for (;;) {
        const std::string token = r->Word();
        if (!r->ok)
            return false;
        if (token == endKey)
            return true;
        if (token.size() > maxChars || *count >= maxCount)
            return false;
        std::memcpy(list[*count], token.c_str(), token.size() + 1);
        *count += 1;
    }
}

// Strings that agree in their first three characters count as equal. Sorting and
// Spell_InPunctuationList must both use this comparison, or the binary search can miss entries.
int CompareThree(const void* a, const void* b) {
    return std::strncmp(static_cast<const char*>(a), static_cast<const char*>(b), 3);
}

int CompareWhole(const void* a, const void* b) {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// Writes into d as it goes and may leave it half filled on failure, so the caller must discard it
// then.
bool ReadLanguageData(FILE* f, SpellingData* d) {
    Reader r{f};
    r.Expect("SymbolTypesStart");
    for (size_t k = 0; k < std::size(kClassKeys) && r.ok; ++k) {
        r.Expect(kClassKeys[k]);
        const std::string set = r.Word(kClassTokenBytes);
        for (unsigned char c : set)
            d->classes[c] |= kClassFlags[k];
    }
    if (!r.ok)
        return false;
    // These two flags have no key in the file; they follow from the start and end sets, so those
    // must be read first. A character in wordmiddle alone ends up with 0x4 + 0x4000 + 0x8000 =
    // 0xC004.
    for (int c = 0; c < 256; ++c) {
        if (!(d->classes[c] & (0x1 | 0x8)))
            d->classes[c] |= kSpellCannotStart;
        if (!(d->classes[c] & (0x2 | 0x10)))
            d->classes[c] |= kSpellCannotEnd;
    }
    r.Expect("SymbolTypesEnd");
    r.Expect("PuncStringsStart");
    r.Expect("beforeword");
    // The key that opens a list also closes the one before it: afterword ends the list that
    // beforeword opened. The order is that of SpellPunctuationList.
    const char* ends[] = {"afterword", "beforenumber", "afternumber", "PuncStringsEnd"};
    for (int list = 0; list < 4 && r.ok; ++list) {
        if (!ReadList(&r, ends[list], kPunctuationChars, kSpellPunctuationEntries, d->punctuation[list],
                      &d->punctuationCount[list]))
            return false;
    }
    r.Expect("DictionaryCostsStart");
    for (int k = 0; k < kSpellCosts && r.ok; ++k) {
        r.Expect(kCostKeys[k]);
        d->costs[k] = r.Int();
    }
    r.Expect("DictionaryCostsEnd");
    r.Expect("LoneCostsStart");
    while (r.ok) {
        const std::string token = r.Word();
        if (!r.ok || token == "LoneCostsEnd")
            break;
        if (token.size() != 1)
            return false;
        d->loneCosts[static_cast<unsigned char>(token[0])] = r.Int();
    }
    // Zero stands for a cost that was not given, so a known symbol needs a nonzero one; an
    // explicit 0 fails the load too.
    for (int c = 0; c < 256 && r.ok; ++c) {
        if ((d->classes[c] & kSpellKnownSymbol) && d->loneCosts[c] == 0)
            return false;
    }
    r.Expect("UnsafeStringSegStart");
    r.Expect("unsafesegs");
    if (!r.ok ||
        !ReadList(&r, "unsafeingoodword", kUnsafeChars, kSpellUnsafeSegments, d->unsafeSegments,
                  &d->unsafeSegmentCount) ||
        !ReadList(&r, "UnsafeStringSegsEnd", kUnsafeChars, kSpellUnsafeInGoodWord, d->unsafeInGoodWord,
                  &d->unsafeInGoodWordCount)) {
        return false;
    }
    for (int list = 0; list < kSpellPunctuationLists; ++list)
        Smooth_Sort(d->punctuation[list], d->punctuationCount[list], sizeof(SpellSegment), CompareThree);
    Smooth_Sort(d->unsafeSegments, d->unsafeSegmentCount, sizeof(SpellSegment), CompareWhole);
    Smooth_Sort(d->unsafeInGoodWord, d->unsafeInGoodWordCount, sizeof(SpellSegment), CompareWhole);
    return r.ok;
}

// A longer file passes, a shorter one does not. The last check makes a letter either an index
// below 27, the size the n-gram tables are built on, or the no-letter mark.
bool ReadSyllables(FILE* f, SpellingData* d) {
    if (Efile_Length(f) < kSyllableFileBytes || Efile_ReadInt32LE(f) != kSpellAlphabet)
        return false;
    uint8_t skipped[256];
    constexpr int n = kSpellAlphabet;
    // The chain of reads is the file's layout and must keep its order. The skips are plain
    // remainders, 27 % 4 = 3 and 729 % 4 = 1, not fill up to a multiple of 4. With the leading
    // integer, 4 + 256 + 256 + 27 + 3 + 729 + 1 + 19683 = 20959 bytes are read, so the last 3 of
    // the 20962 asked for stay unread.
    return std::fread(skipped, 1, 256, f) == 256 && std::fread(d->letterOf, 1, 256, f) == 256 &&
           std::fread(d->singles, 1, n, f) == size_t(n) &&
           std::fread(skipped, 1, n % 4, f) == size_t(n % 4) &&
           std::fread(d->pairs, 1, n * n, f) == size_t(n * n) &&
           std::fread(skipped, 1, (n * n) % 4, f) == size_t((n * n) % 4) &&
           std::fread(d->triples, 1, n * n * n, f) == size_t(n * n * n) &&
           std::all_of(std::begin(d->letterOf), std::end(d->letterOf),
                       [](uint8_t letter) { return letter < kSpellAlphabet || letter == kSpellNoLetter; });
}

}  // namespace

// Builds a fresh set and swaps it in after both files have parsed, which is what keeps the earlier
// data on failure. Each file is closed before its result is tested, so no return leaves one open.
const char* Spell_Init() {
    auto data = std::make_unique<SpellingData>();
    Spell_SetCaseMaps(data.get());
    FILE* f = Efile_Open(Datapath_LangData(EngineLanguage()), "r");
    if (f == nullptr)
        return kTagSpelling;
    const bool language = ReadLanguageData(f, data.get());
    std::fclose(f);
    if (!language)
        return kTagSpelling;
    f = Efile_Open(Datapath_SyllableGrams(EngineLanguage()), "rb");
    if (f == nullptr)
        return kTagSpelling;
    const bool syllables = ReadSyllables(f, data.get());
    std::fclose(f);
    if (!syllables)
        return kTagSpelling;
    // This frees the old tables, so pointers and references got from the accessors are dead from
    // here. The user dictionary starts with the new tables in place, and they stay even if it
    // fails.
    g_spelling = std::move(data);
    return Userdict_Init();
}

// Releases nothing: the tables stay readable until they are replaced or the program ends.
void Spell_Free() {}

// Upper and lower case pair up in the letters of ASCII, in the two ranges of Latin 1 letters, and in the
// engine's own two pairs of codes.
void Spell_SetCaseMaps(SpellingData* d) {
    for (int i = 0; i < 256; ++i)
        d->toLower[i] = d->toUpper[i] = static_cast<uint8_t>(i);
    auto pair = [d](int upper, int lower) {
        d->toLower[upper] = static_cast<uint8_t>(lower);
        d->toUpper[lower] = static_cast<uint8_t>(upper);
    };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 32);
    // The ranges leave out 0xD7, the multiplication sign, whose code + 32 is the division sign and
    // not a small letter. 0xDF and 0xFF have no partner in Latin 1 and keep mapping to themselves.
    for (int c = 0xC0; c <= 0xD6; ++c)
        pair(c, c + 32);
    for (int c = 0xD8; c <= 0xDE; ++c)
        pair(c, c + 32);
    pair(0x81, 0x82);
    pair(0x85, 0x86);
}

const SpellingData& Spell_Data() {
    return *g_spelling;
}

// Copies before the old set is released, so passing Spell_Data() itself works. The lists are not
// sorted here: data must bring its punctuation in the order of CompareThree, or lookups can miss.
void Spell_SetData(const SpellingData& data) {
    auto copy = std::make_unique<SpellingData>(data);
    Spell_SetCaseMaps(copy.get());
    g_spelling = std::move(copy);
}

uint8_t Spell_ToLower(uint8_t c) {
    return g_spelling->toLower[c];
}

uint8_t Spell_ToUpper(uint8_t c) {
    return g_spelling->toUpper[c];
}

// With several bits in flag, one match is enough.
bool Spell_HasClass(uint8_t c, uint32_t flag) {
    return (g_spelling->classes[c] & flag) != 0;
}

bool Spell_IsWordMiddle(uint8_t c) {
    return Spell_HasClass(c, kSpellWordMiddle);
}
bool Spell_IsMustBeWord(uint8_t c) {
    return Spell_HasClass(c, kSpellMustBeWord);
}
bool Spell_IsNumberMiddle(uint8_t c) {
    return Spell_HasClass(c, kSpellNumberMiddle);
}
bool Spell_IsMustBeNumber(uint8_t c) {
    return Spell_HasClass(c, kSpellMustBeNumber);
}
bool Spell_IsHyphenator(uint8_t c) {
    return Spell_HasClass(c, kSpellHyphenator);
}
bool Spell_IsStyleIndicator(uint8_t c) {
    return Spell_HasClass(c, kSpellStyleIndicator);
}
bool Spell_IsWidthIndicator(uint8_t c) {
    return Spell_HasClass(c, kSpellWidthIndicator);
}
bool Spell_CouldBeGraphic(uint8_t c) {
    return Spell_HasClass(c, kSpellCouldBeGraphic);
}
bool Spell_IsUpper(uint8_t c) {
    return Spell_HasClass(c, kSpellUpperCase);
}
bool Spell_IsLower(uint8_t c) {
    return Spell_HasClass(c, kSpellLowerCase);
}

const SpellSegment* Spell_UnsafeSegments(int* count) {
    *count = g_spelling->unsafeSegmentCount;
    return g_spelling->unsafeSegments;
}

const SpellSegment* Spell_UnsafeInGoodWord(int* count) {
    *count = g_spelling->unsafeInGoodWordCount;
    return g_spelling->unsafeInGoodWord;
}

// A text shorter than three characters must match in full, since its NUL takes part in the
// comparison: "." does not find "..", while "...." finds "...". An empty list finds nothing.
bool Spell_InPunctuationList(SpellPunctuationList list, const char* text) {
    const int count = g_spelling->punctuationCount[list];
    return std::bsearch(text, g_spelling->punctuation[list], static_cast<size_t>(count), sizeof(SpellSegment),
                        CompareThree) != nullptr;
}
