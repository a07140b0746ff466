// Reading the spelling data. The language data is a fixed sequence of keys and values; every token is read
// with the token reader, the character-set tokens with room for 255 characters. Anything out of place,
// too long or too many fails the whole load with "Xspllinit" and leaves the previous data in place.
#include "engine/text/spelling_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/data_folder.h"
#include "engine/engine_config.h"
#include "engine/text/user_dictionary.h"

namespace {

constexpr const char* kTagSpelling = "Xspllinit";
constexpr int kKeyBytes = 32;
constexpr int kClassTokenBytes = 256;
constexpr size_t kPunctuationEntries = 250;
constexpr size_t kPunctuationChars = 4;
constexpr size_t kUnsafeSegments = 64;
constexpr size_t kUnsafeInGoodWord = 32;
constexpr size_t kUnsafeChars = 3;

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

std::unique_ptr<SpellingData> g_spelling = std::make_unique<SpellingData>();

void SetCaseMaps(SpellingData* d) {
    for (int i = 0; i < 256; ++i)
        d->toLower[i] = d->toUpper[i] = static_cast<uint8_t>(i);
    auto pair = [d](int upper, int lower) {
        d->toLower[upper] = static_cast<uint8_t>(lower);
        d->toUpper[lower] = static_cast<uint8_t>(upper);
    };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 32);
    for (int c = 0xC0; c <= 0xD6; ++c)
        pair(c, c + 32);
    for (int c = 0xD8; c <= 0xDE; ++c)
        pair(c, c + 32);
    pair(0x81, 0x82);
    pair(0x85, 0x86);
}

struct Reader {
    FILE* f;
    bool ok = true;

    // A token of at most capacity - 1 characters; a longer one means the file is not ours.
    std::string Word(int capacity = kKeyBytes) {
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
bool ReadList(Reader* r, const char* endKey, size_t maxChars, size_t maxCount,
              std::vector<std::string>* list) {
    for (;;) {
        const std::string token = r->Word();
        if (!r->ok)
            return false;
        if (token == endKey)
            return true;
        if (token.size() > maxChars || list->size() >= maxCount)
            return false;
        list->push_back(token);
    }
}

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
    for (int c = 0; c < 256; ++c) {
        if (!(d->classes[c] & (0x1 | 0x8)))
            d->classes[c] |= kSpellCannotStart;
        if (!(d->classes[c] & (0x2 | 0x10)))
            d->classes[c] |= kSpellCannotEnd;
    }
    r.Expect("SymbolTypesEnd");
    r.Expect("PuncStringsStart");
    r.Expect("beforeword");
    const char* ends[] = {"afterword", "beforenumber", "afternumber", "PuncStringsEnd"};
    for (int list = 0; list < 4 && r.ok; ++list) {
        if (!ReadList(&r, ends[list], kPunctuationChars, kPunctuationEntries, &d->punctuation[list]))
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
    for (int c = 0; c < 256 && r.ok; ++c) {
        if ((d->classes[c] & kSpellKnownSymbol) && d->loneCosts[c] == 0)
            return false;
    }
    r.Expect("UnsafeStringSegStart");
    r.Expect("unsafesegs");
    if (!r.ok || !ReadList(&r, "unsafeingoodword", kUnsafeChars, kUnsafeSegments, &d->unsafeSegments) ||
        !ReadList(&r, "UnsafeStringSegsEnd", kUnsafeChars, kUnsafeInGoodWord, &d->unsafeInGoodWord)) {
        return false;
    }
    auto byThree = [](const std::string& a, const std::string& b) { return a.compare(0, 3, b, 0, 3) < 0; };
    for (auto& list : d->punctuation)
        std::sort(list.begin(), list.end(), byThree);
    std::sort(d->unsafeSegments.begin(), d->unsafeSegments.end());
    std::sort(d->unsafeInGoodWord.begin(), d->unsafeInGoodWord.end());
    return r.ok;
}

bool ReadSyllables(FILE* f, SpellingData* d) {
    if (Efile_Length(f) != kSyllableFileBytes || Efile_ReadInt32LE(f) != kSpellAlphabet)
        return false;
    uint8_t skipped[256];
    constexpr int n = kSpellAlphabet;
    return std::fread(skipped, 1, 256, f) == 256 && std::fread(d->letterOf, 1, 256, f) == 256 &&
           std::fread(d->singles, 1, n, f) == size_t(n) &&
           std::fread(skipped, 1, n % 4, f) == size_t(n % 4) &&
           std::fread(d->pairs, 1, n * n, f) == size_t(n * n) &&
           std::fread(skipped, 1, (n * n) % 4, f) == size_t((n * n) % 4) &&
           std::fread(d->triples, 1, n * n * n, f) == size_t(n * n * n);
}

}  // namespace

const char* Spell_Init() {
    auto data = std::make_unique<SpellingData>();
    SetCaseMaps(data.get());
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
    g_spelling = std::move(data);
    return Userdict_Init();
}

void Spell_Free() {}

const SpellingData& Spell_Data() {
    return *g_spelling;
}

uint8_t Spell_ToLower(uint8_t c) {
    return g_spelling->toLower[c];
}

bool Spell_HasClass(uint8_t c, uint32_t flag) {
    return (g_spelling->classes[c] & flag) != 0;
}
