// The stave-group stages of the recognition stages that the pipeline calls through its hooks, each
// reading and writing the group's arrays.
#pragma once

#include "recognition/reading/stave_group.h"

bool GroupStages_NoteRestToSymbols(StaveGroupContext* group);
bool GroupStages_MarkDuplicateHeads(StaveGroupContext* group);
bool GroupStages_RemoveClashesWithRests(StaveGroupContext* group);
bool GroupStages_ResolveNoteSymbolOverlaps(StaveGroupContext* group);
bool GroupStages_RecogniseArticulations(StaveGroupContext* group);
bool GroupStages_ClassifyGroupTexts(StaveGroupContext* group);
bool GroupStages_CombineBarRests(StaveGroupContext* group);
bool GroupStages_CheckRestsAgainstNotes(StaveGroupContext* group);
ObjectExtent GroupStages_SymbolExtent(const StaveGroupContext* group, int type, int32_t index);
int32_t GroupStages_CountLinkedNotes(const StaveGroupContext* group, int32_t i);

// Fills the hooks that are still empty with the stages above.
void GroupStages_Install(StaveGroupHooks* hooks);
