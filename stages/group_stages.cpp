// The stave-group stages put into the pipeline's hooks.
#include "stages/group_stages.h"

#include "assembly/note_makers.h"
#include "assembly/note_relations.h"
#include "assembly/rest_checks.h"
#include "assembly/stave_group_lookups.h"
#include "stages/bar_rests.h"
#include "stages/heads/neighbour_stave_twins.h"
#include "stages/heads/stems_read_as_bar_lines.h"
#include "stages/notes/articulation_templates.h"
#include "stages/notes/articulations.h"
#include "stages/notes/note_symbol_overlaps.h"
#include "stages/symbols/bar_count_reading.h"
#include "stages/symbols/big_symbol_regions.h"
#include "stages/symbols/clef_octave_marks.h"
#include "stages/symbols/octave_lines.h"
#include "stages/symbols/symbol_context.h"
#include "stages/writing/chord_writing.h"

// Adapts the stave-group passes to the signatures of the pipeline's hooks. Each stage unpacks the
// group context into its arrays, its staves and g->first, and hands them to the passes that do the
// work. Counts go by address where a pass may change them, so the next pass or stage starts from
// what the last one left. The stages keep no state of their own between calls, and
// GroupStages_Install offers them to the hooks.
bool GroupStages_NoteRestToSymbols(StaveGroupContext* g) {
    PageArrays* a = g->arrays;
    NoteRest_ToSymbols(g->staves, g->first, *g->staveCount, a->notes, &a->noteCount, a->symbols,
                       &a->symbolCount);
    return true;
}

bool GroupStages_MarkDuplicateHeads(StaveGroupContext* g) {
    MarkDuplicateHeads(g->arrays->notes, &g->arrays->noteCount, 0);
    return true;
}

bool GroupStages_RemoveClashesWithRests(StaveGroupContext* g) {
    PageArrays* a = g->arrays;
    // The two twin passes come first because they may change the note count; the bar-line passes
    // below take that count by value and so work with the heads that are left. The clash pass runs
    // last, on what remains of both arrays.
    Notes_DropSearchedTwins(a->notes, &a->noteCount);
    Heads_DropTwinsOfNeighbourStaves(g->staves, *g->staveCount, g->first, a->notes, &a->noteCount);
    Shapes_SplitDoubleBarsAtStems(a->notes, a->noteCount, a->symbols, a->symbolCount);
    Shapes_DropBarLinesAtStems(a->notes, a->noteCount, a->symbols, &a->symbolCount);
    RemoveClashesWithRests(a->notes, &a->noteCount, a->symbols, &a->symbolCount);
    return true;
}

bool GroupStages_ResolveNoteSymbolOverlaps(StaveGroupContext* g) {
    PageArrays* a = g->arrays;
    // SymbolContextScore is handed over directly, not through the symbolContextScore hook, so
    // another function put in that hook does not change the scoring here.
    ResolveNoteSymbolOverlaps(a->notes, &a->noteCount, a->symbols, &a->symbolCount, g->staves, *g->staveCount,
                              g->first, SymbolContextScore);
    return true;
}

bool GroupStages_RecogniseArticulations(StaveGroupContext* g) {
    PageArrays* a = g->arrays;
    // The templates are collected for each group: the notation data can be loaded or replaced between pages.
    ArticulationTemplateSet set = ArticulationTemplates_Load();
    ArticulationInput input;
    // The page picture holds whole 32-bit words a row, one bit a pixel.
    input.page = NotePageBits{g->pixels, (g->width + 31) / 32 * 4, g->width, g->height};
    input.staves = g->staves;
    input.staveCount = *g->staveCount;
    input.group = g->first;
    input.texts = a->texts;
    input.textCount = a->textCount;
    input.textLines = a->textLines;
    input.textLineCount = a->textLineCount;
    // With no templates the matcher fields keep their defaults and the pass still runs. Otherwise
    // input borrows pointers into set, so set must stay alive and its codes unchanged until the
    // call below returns.
    if (!set.codes.empty()) {
        input.templateCodes = set.codes.data();
        input.templateCount = static_cast<int32_t>(set.codes.size());
        input.confidence = ArticulationTemplates_Confidence;
        input.matcherContext = &set;
    }
    // Unlike the other stages here that return a bool, this one passes on the result of its pass
    // instead of a constant true.
    return RecogniseArticulations(input, a->notes, &a->noteCount, a->symbols, &a->symbolCount);
}

bool GroupStages_ClassifyGroupTexts(StaveGroupContext* g) {
    PageArrays* a = g->arrays;
    // The row measure here is the number of whole 32-bit words less one: a width of 100 gives 131
    // / 32 = 4 words, so 3. The articulation stage describes the same row in bytes, as 16, so the
    // two values are not interchangeable.
    BitPage page{g->pixels, (g->width + 31) / 32 - 1, g->width, g->height};
    // An octave line's figure is the line's, not a word of the system over it.
    if (g->pixels != nullptr && !RecogScale.HandwritingPass) {
        // This must precede the classification below, which would otherwise take the figure for a
        // word. It needs the page picture, so it is left out when there are no pixels.
        OctaveLines_Mark(page, g->staves, *g->staveCount, g->first, a->symbols, &a->symbolCount, a->notes,
                         a->noteCount, a->texts, a->textCount);
    }
    ClassifyGroupTexts(g->staves, *g->staveCount, g->first, a->symbols, &a->symbolCount, a->texts,
                       &a->textCount, a->textLines, &a->textLineCount);
    // Handwritten counts are the ink's, not the music font's.
    if (!RecogScale.HandwritingPass) {
        // Runs after the classification because it takes the symbol and text counts by value, as
        // that pass left them.
        BarCounts_ReadAgain(g->staves, *g->staveCount, g->first, a->symbols, a->symbolCount, a->texts,
                            a->textCount, BarCounts_ReadFromPage, &page);
    }
    // Runs in the handwriting pass as well, and without a picture: a null page then stands for the
    // missing pixels, and the texts are still passed.
    ClefOctave_MarkFromTexts(g->staves, *g->staveCount, g->first, a->symbols, a->symbolCount, a->texts,
                             a->textCount, g->pixels != nullptr ? &page : nullptr, a->textLines,
                             a->textLineCount);
    return true;
}

bool GroupStages_CombineBarRests(StaveGroupContext* g) {
    PageArrays* a = g->arrays;
    // This pass takes g->first before the stave count, as NoteRest_ToSymbols does, while the rest
    // check below takes the count first. Keep to each pass's own order when copying a call.
    CombineBarRests(g->staves, g->first, *g->staveCount, a->symbols, &a->symbolCount, a->notes,
                    &a->noteCount);
    return true;
}

bool GroupStages_CheckRestsAgainstNotes(StaveGroupContext* g) {
    PageArrays* a = g->arrays;
    // Both counts go by address, so this check may change the notes as well as the symbols.
    CheckRestsAgainstNotes(g->staves, *g->staveCount, g->first, a->symbols, &a->symbolCount, a->notes,
                           &a->noteCount);
    return true;
}

ObjectExtent GroupStages_SymbolExtent(const StaveGroupContext* g, int type, int32_t index) {
    const PageArrays* a = g->arrays;
    ObjectExtent e;
    // All four start at the no-extent mark, so a value the pass leaves alone can be told from a
    // real coordinate.
    int32_t x0 = kNoExtent, x1 = kNoExtent, y0 = kNoExtent, y1 = kNoExtent;
    SymbolExtent(a->notes, a->noteCount, a->symbols, g->staves, *g->staveCount, g->first, type, index, &x0,
                 &x1, &y0, &y1);
    // x0 alone decides whether there is an extent. If it is still unset, the caller gets a default
    // ObjectExtent; otherwise all four values are copied as they stand.
    if (x0 == kNoExtent)
        return e;
    e.x0 = x0;
    e.x1 = x1;
    e.y0 = y0;
    e.y1 = y1;
    return e;
}

int32_t GroupStages_CountLinkedNotes(const StaveGroupContext* g, int32_t i) {
    const PageArrays* a = g->arrays;
    return CountLinkedNotes(a->notes, &a->noteCount, i, g->staves, *g->staveCount, g->first);
}

// Only null hooks are filled, so a caller that wants its own stage must set it before this call,
// and calling again changes nothing. A new stage needs its own test and assignment here, or its
// hook stays empty.
void GroupStages_Install(StaveGroupHooks* h) {
    if (h->noteRestToSymbols == nullptr)
        h->noteRestToSymbols = GroupStages_NoteRestToSymbols;
    if (h->markDuplicateHeads == nullptr)
        h->markDuplicateHeads = GroupStages_MarkDuplicateHeads;
    if (h->removeClashesWithRests == nullptr)
        h->removeClashesWithRests = GroupStages_RemoveClashesWithRests;
    if (h->resolveNoteSymbolOverlaps == nullptr)
        h->resolveNoteSymbolOverlaps = GroupStages_ResolveNoteSymbolOverlaps;
    if (h->recogniseArticulations == nullptr)
        h->recogniseArticulations = GroupStages_RecogniseArticulations;
    if (h->classifyGroupTexts == nullptr)
        h->classifyGroupTexts = GroupStages_ClassifyGroupTexts;
    if (h->combineBarRests == nullptr)
        h->combineBarRests = GroupStages_CombineBarRests;
    if (h->checkRestsAgainstNotes == nullptr)
        h->checkRestsAgainstNotes = GroupStages_CheckRestsAgainstNotes;
    if (h->symbolExtent == nullptr)
        h->symbolExtent = GroupStages_SymbolExtent;
    // This function and NoteX go into their hooks directly, with no wrapper to unpack the group
    // context.
    if (h->symbolContextScore == nullptr)
        h->symbolContextScore = SymbolContextScore;
    if (h->countLinkedNotes == nullptr)
        h->countLinkedNotes = GroupStages_CountLinkedNotes;
    if (h->noteX == nullptr)
        h->noteX = NoteX;
}
