// Tidying the bars of the shown page by where their items were drawn: a chord drawn in one column with a
// rest goes before it in the stream, chords and rests that share a column across voices are flagged, and
// spans and texts go next to their chords. Runs over the layout table of the shown page.
#pragma once

#include <cstdint>

// The whole page, bar by bar: orders and flags each bar that holds a chord and anchors the spans (and
// with withTexts the texts) of its stave line. Writes the page's data and answers whether a chord moved,
// in which case the page is drawn once more.
bool ScorePage_ProcessChordEntries(bool withTexts);
// In the caret's bar, moves every chord drawn in one column with an earlier rest in front of that rest.
// The caret, itemToShow, the selection and *other (may be null) follow the entries they name. True when
// a chord moved; nothing happens while there is no caret.
bool Bar_OrderByLayout(int32_t* other);
// Sets and clears the column flags of the chords and single rests of the caret's bar.
void Bar_MarkShared();
