// The word spelling beam. The strings of one step are made cheapest first by a merge of the candidates'
// streams: each candidate reads the previous step's list in order, and the candidate whose next string is
// cheapest stands in front. The confidence mixes how well the characters matched with how likely a word
// of that length and spelling is.
#include "engine/text/word_spelling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine_fatal.h"
#include "engine/objects/text_candidates.h"
#include "engine/text/character_cuts.h"
#include "engine/text/spelling_data.h"
#include "engine/text/word_cost.h"

namespace {

constexpr char kUnknownChar = '~';
constexpr int32_t kUnknownCharCost = 5120;
constexpr int32_t kUnknownWordCost = 61440;
// Higher than Confidence can reach: with both chances at their floor of 0.00001 it gives about
// 11789, so a word with an unread segment ranks as less certain than a spelled one.
constexpr int32_t kUnknownConfidenceCost = 14336;

struct BeamEntry {
    // Room for 31 characters and the closing zero, the longest word Segspell_Word lets through;
    // Extend appends without a check of its own.
    char text[kSpellBeamStringChars];
    int32_t cost;
};

struct SpellState {
    BeamEntry tables[2][kSpellBeamEntries];
};

// One pair of lists serves every call, so two words can't be spelled at the same time on different
// threads.
SpellState g_spell;

struct Reader {
    uint8_t character;
    int32_t cost;  // the candidate's own cost
    int read;      // index into the current list
};

int64_t NextTotal(const BeamEntry* list, const Reader& r) {
    const int32_t entry = list[r.read].cost;
    return entry >= kSpellNoString ? kSpellNoString : int64_t{entry} + r.cost;
}

// Held below kSpellNoString so that a dear candidate isn't taken for the end of a list, and at 0
// or more so that a longer string is never cheaper than the one it extends.
int32_t CandidateCost(const CandRecord* record, int j) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{record->a[j]} + record->b[j], 0, kSpellNoString - 1));
}

// One step of the beam: the current list extended by every candidate of the record, at most limit strings,
// cheapest first.
void Extend(const BeamEntry* current, BeamEntry* next, const CandRecord* record, int limit) {
    Reader readers[kCandMaxCandidates];
    const int m = std::clamp(record->count, 0, kCandMaxCandidates);
    // All readers start at the list's first string, so the front one is the cheapest only if the
    // record lists its candidates by rising cost.
    for (int j = 0; j < m; ++j)
        readers[j] = {record->characters[j], CandidateCost(record, j), 0};
    int made = 0;
    while (m > 0 && made < limit) {
        Reader& f = readers[0];
        const int64_t total = NextTotal(current, f);
        if (total >= kSpellNoString)
            break;
        BeamEntry& out = next[made];
        const BeamEntry& from = current[f.read];
        const size_t length = std::strlen(from.text);
        std::memcpy(out.text, from.text, length);
        out.text[length] = static_cast<char>(f.character);
        out.text[length + 1] = 0;
        out.cost = static_cast<int32_t>(std::min<int64_t>(total, kSpellNoString - 1));
        f.read += 1;
        // Back in the order past every candidate whose next string is cheaper.
        const int64_t mine = NextTotal(current, f);
        // With list costs 100 and 130 and candidates costing 5 and 20, the totals start at 105 and
        // 120. Taking 105 moves that reader on to 135, so the 120 reader passes it, and the
        // strings come out as 105, 120, 135, 150.
        for (int j = 0; j + 1 < m && NextTotal(current, readers[j + 1]) < mine; ++j)
            std::swap(readers[j], readers[j + 1]);
        // A refused string's slot is simply written over by the next one. The first string stays
        // even when implausible, so that the test alone can't empty the beam.
        if (made == 0 || Segspell_IsPlausible(out.text))
            ++made;
    }
    // The closing entry takes a slot beyond the strings, which is why limit must stay below
    // kSpellBeamEntries.
    next[made].text[0] = 0;
    next[made].cost = kSpellNoString;
}

CandCutList CutsOf(const SegPath* path) {
    return {path->count, path->cuts};
}

void ChooseBest(const BeamEntry* list, WordResult* w, int mode) {
    int64_t best = INT64_MAX;
    for (int i = 0; list[i].cost < kSpellNoString; ++i) {
        const int32_t e = Spell_WordCost(list[i].text, mode);
        // Only the choice uses this mixed total; spellcost keeps the word cost alone. On a tie the
        // earlier string wins, and an empty list leaves w's text as it was.
        const int64_t t = int64_t{e} + int64_t{list[i].cost} * Cand_CostFactor();
        if (t < best) {
            best = t;
            std::strncpy(w->text, list[i].text, kWordResultChars - 1);
            w->text[kWordResultChars - 1] = 0;
            w->spellcost = e;
        }
    }
}

void Confidence(const SegPath* path, int first, int end, WordResult* w, int mode) {
    const CandCutList cuts = CutsOf(path);
    double a = 0;
    for (int i = first; i < end; ++i)
        a += Cand_SpanCost(&cuts, i, static_cast<uint8_t>(w->text[i - first]));
    // Costs are natural logarithms times 1024, so a sum of 1024 gives a chance of about 0.37.
    double pc = std::exp(-a / 1024.0);
    const int L = end - first;
    double pl = L <= 31 ? std::pow(0.9, L + 2) : 0.0;
    if (mode == kSpellLetters) {
        // Needs the spellcost that ChooseBest has set. An average of up to 3000 a character is
        // free, and each further 1000 divides the chance by four.
        const double x = (static_cast<double>(w->spellcost) / std::max(1, w->nchars) - 3000.0) / 1000.0;
        pl *= std::pow(0.25, std::max(0.0, x));
    }
    // Keeps the division and the logarithm below away from 0 and 1.
    pc = std::clamp(pc, 0.00001, 0.99999);
    pl = std::clamp(pl, 0.00001, 0.99999);
    // The geometric mean of the two odds, turned back into a chance and then a cost: 0.8 and 0.5
    // give a root of 0.5, a chance of 2/3 and a cost of 415.
    const double cost = -1024.0 * std::log(1.0 / (1.0 + std::sqrt((1 - pc) * (1 - pl) / (pc * pl))));
    w->confcost = static_cast<int32_t>(std::lround(cost));
}

// The character costs weighted by the segments' widths, so that a wide misread weighs more than a narrow one.
void CharCost(const SegPath* path, int first, int end, WordResult* w) {
    const CandCutList cuts = CutsOf(path);
    EngineArray<CutCell>& cells = Findcuts_Cells();
    int64_t weighted = 0, widths = 0;
    for (int i = first; i < end; ++i) {
        const CutCell& a = cells.At(path->cuts[i]);
        const CutCell& b = cells.At(path->cuts[i + 1] - 1);
        const int64_t width = int64_t{std::max(a.right, b.right)} - std::min(a.left, b.left);
        weighted += width * Cand_CharCost(&cuts, i, static_cast<uint8_t>(w->text[i - first]));
        widths += width;
    }
    // Widths 10 and 30 with costs 100 and 500 average 400, so the two characters cost 800 where a
    // plain sum gives 600. The division comes first and drops its remainder.
    const int64_t cost = weighted / std::max<int64_t>(1, widths) * (end - first);
    w->charcost = static_cast<int32_t>(std::clamp<int64_t>(cost, INT32_MIN, INT32_MAX));
}

}  // namespace

void Segspell_Word(const SegPath* path, int first, int end, int limit, WordResult* w, int mode) {
    EngineCheckPointer(path);
    EngineCheckPointer(w);
    // The end may equal count because the path holds one cut more than it has segments, and
    // cuts[end] is read below.
    if (first < 0 || end <= first || end > path->count || end - first > kSpellMaxWordChars || limit < 1 ||
        limit > kSpellBeamEntries - 1) {
        EngineStop(kEngineTagBadArgument);
    }
    const CandCutList cuts = CutsOf(path);
    *w = {};
    for (int i = first; i <= end; ++i)
        w->cuts[i - first] = path->cuts[i];
    w->pathcost = path->cost;
    w->nchars = end - first;
    bool unknown = false;
    for (int i = first; i < end; ++i) {
        const CandRecord* record = Cand_Get(&cuts, i);
        const bool none = record == nullptr || record->count <= 0;
        // The first candidates are a provisional text: the beam replaces it, but a word with an
        // unknown segment keeps it, with the mark in the gaps.
        w->text[i - first] = none ? kUnknownChar : static_cast<char>(record->characters[0]);
        unknown = unknown || none;
    }
    w->text[end - first] = 0;
    if (unknown) {
        // Three characters cost 3 * 5120 + 61440 = 76800, however many of them are unknown.
        w->spellcost = kUnknownCharCost * w->nchars + kUnknownWordCost;
        w->confcost = kUnknownConfidenceCost;
    } else {
        g_spell = {};
        BeamEntry* current = g_spell.tables[0];
        BeamEntry* next = g_spell.tables[1];
        const CandRecord* record = Cand_Get(&cuts, first);
        // No null check is needed, since the loop above found candidates for every segment. The
        // limit applies only from the second character on.
        const int m = std::min(record->count, kCandMaxCandidates);
        for (int j = 0; j < m; ++j) {
            current[j].text[0] = static_cast<char>(record->characters[j]);
            current[j].text[1] = 0;
            current[j].cost = CandidateCost(record, j);
        }
        current[m].cost = kSpellNoString;
        for (int i = first + 1; i < end; ++i) {
            Extend(current, next, Cand_Get(&cuts, i), limit);
            std::swap(current, next);
        }
        ChooseBest(current, w, mode);
        Confidence(path, first, end, w, mode);
    }
    // Comes last because it prices the final text, including that of a word the beam skipped.
    CharCost(path, first, end, w);
}

bool Segspell_IsPlausible(const char* text) {
    // State 0 is before the first letter or digit, 1 a word without lower case so far, 2 a number,
    // 3 a word that has had lower case; 4, 5 and 6 follow the first character that can't stand
    // inside 2, 1 and 3. State 7 refuses, and ending in another state accepts, so an empty string
    // passes.
    int state = 0;
    for (const char* p = text; *p != 0; ++p) {
        const uint8_t c = static_cast<uint8_t>(*p);
        const bool W = Spell_IsMustBeWord(c), N = Spell_IsMustBeNumber(c);
        const bool lower = Spell_IsLower(c), upper = Spell_IsUpper(c);
        const bool WM = Spell_IsWordMiddle(c), NX = Spell_IsNumberMiddle(c);
        switch (state) {
            case 0:
                // The number test comes before the word test, so a character in both classes
                // starts a number.
                state = c == kUnknownChar ? 7 : N ? 2 : (W && lower) ? 3 : W ? 1 : 0;
                break;
            case 1:
                state = !WM ? 5 : lower ? 3 : N ? 7 : 1;
                break;
            case 2:
                state = !NX ? 4 : W ? 7 : 2;
                break;
            case 3:
                state = !WM ? 6 : N ? 7 : upper ? 7 : 3;
                break;
            case 4:
                state = !N ? 7 : W ? 7 : 4;
                break;
            case 5:
                state = lower ? 6 : !N ? 7 : W ? 7 : 5;
                break;
            case 6:
                state = upper ? 7 : !N ? 7 : W ? 7 : 6;
                break;
        }
        if (state == 7)
            return false;
    }
    return true;
}
