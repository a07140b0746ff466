// Stand-ins for the reference-pattern and spelling routines the text reader calls, in use only until the
// units that own them are built into the program (theirs then take the place of these): no class data,
// no candidates, no chord names, a word spelled from its first candidates.
#include "engine/text/reader_links.h"

#include <algorithm>
#include <cstring>

#define TEXTREAD_STAND_IN __attribute__((weak))

TEXTREAD_STAND_IN const TextRefClass* Textlref_Class(int32_t) {
    return nullptr;
}

TEXTREAD_STAND_IN void Textlref_Classify(CandRecord* record, const uint8_t*, int, int) {
    record->count = 0;
}

TEXTREAD_STAND_IN int32_t Textlref_ClassCost(int32_t, const int32_t*, const int32_t*) {
    return 0;
}

TEXTREAD_STAND_IN void Textlref_DensityCost(int32_t, int32_t, int32_t out[2]) {
    out[0] = out[1] = 0;
}

TEXTREAD_STAND_IN bool Spell_IsChordName(const char*) {
    return false;
}

TEXTREAD_STAND_IN void Segspell_Word(const SegPath* path, int first, int end, int, WordResult* w, int) {
    std::memset(w, 0, sizeof *w);
    const int n = std::clamp(end - first, 0, 31);
    for (int i = 0; i <= n; ++i) {
        w->cuts[i] = path->cuts[first + i];
    }
    w->nchars = n;
    w->pathcost = path->cost;
    const CandCutList list{path->count, path->cuts};
    for (int i = 0; i < n; ++i) {
        const CandRecord* r = Cand_Get(&list, first + i);
        w->text[i] = r != nullptr && r->count > 0 ? static_cast<char>(r->characters[0]) : '~';
    }
}

TEXTREAD_STAND_IN void Badwords_Search(PathTable*, WordResult*, BadwordsCostFn, BadwordsCostFn,
                                       BadwordsCostFn, int32_t, int) {}
