// Deleting the item at the caret of the open score, with everything that points into its stream kept in
// step: the layout entries and page-image records, the stave-line ends, the page start rows, the
// selection, the tie marks of the deleted chord's voice and, with keepPitches, the spelling and beams
// after it.
#pragma once

// recordUndo: take an undo snapshot first (nothing selected) and mark the undo state changed at the end;
// anchorSpans: re-anchor the spans and texts of the caret's stave line afterwards; keepCaret: let the key
// handler move the caret to a neighbour instead of clearing it. The first clef of a stave line is never
// deleted, and its first key signature becomes a hidden one without accidentals.
void Score_DeleteItem(bool recordUndo, bool anchorSpans, bool keepCaret);
