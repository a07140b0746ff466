// The score window's editing state: the caret and the selection (indices into the layout table of the
// shown page), the current item copied from the caret into the item buffer of its kind, and the operation
// that makes an entry, or the last click, the caret.
#pragma once

#include <cstdint>

#include "documents/page_store/page_buffer.h"
#include "score/streams/score_items.h"

constexpr int kSelectionCapacity = 1024;
constexpr int kHeadFlagCount = 31;
constexpr int kItemKinds = 8;
// The longest item of each kind: a chord of 31 noteheads, a span item, a text of the 16-bit length.
constexpr int kChordBufferBytes = kChordHeadSize + 31;
constexpr int kTextBufferBytes = 3 + 0xFFFF;
// clickLine value for a click that belongs to the whole page; currentLine value for no known line.
constexpr int32_t kLineWholePage = -2;
constexpr int32_t kLineUnknown = -2;

// Rectangle of four int32 values in the order left, right, top, bottom.
struct CaretRect {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

struct EditingStateRecord {
    int32_t caret = -1;
    // -1 in the selection marks an entry that is to be dropped.
    int16_t selection[kSelectionCapacity] = {};
    int16_t selectionCount = 0;
    // One per notehead of the chord at the caret, non-zero = selected.
    uint8_t headFlags[kHeadFlagCount] = {};
    // The entry that Selection_ComputeRect makes current; -1 places the caret from the last click.
    int32_t itemToShow = -1;
    // The last click in drawing units, and its stave line (kLineWholePage for the whole page).
    int32_t clickX = 0;
    int32_t clickY = 0;
    int32_t clickLine = kLineWholePage;
    // The stave line of the caret's item.
    int32_t currentLine = kLineUnknown;
    // The current item: its kind, the item buffer of that kind, and its length (0 when not copied).
    int32_t currentKind = 0;
    ScoreItem* currentItem = nullptr;
    int32_t currentItemLength = 0;
    // The caret was put on the first usable entry of a line because nothing lay left of the click (or a
    // text was converted at the caret): the next insert goes before the caret item instead of after it.
    // Every store clears it.
    bool caretAtStart = false;
    // The voice chosen on the toolbar, 0 to 3.
    int32_t currentVoice = 0;
    // The caret item's page-image rectangle and centre, the same widened by 8 pixels in the page-image
    // view, and its drawing rectangle widened by 4 x the view scale; the page x of the click that placed
    // the caret.
    CaretRect caretRect = {};
    int32_t caretCentreX = 0;
    int32_t caretCentreY = 0;
    CaretRect imageViewRect = {};
    CaretRect drawingRect = {};
    int32_t clickPageX = 0;
};
extern EditingStateRecord Editing;

// One buffer per item kind, each holding the longest item of its kind, and the text buffer used while a
// text item is rebuilt.
ScoreItem* ItemBuffer(int kind);
ScoreItem* TextItemBuffer();

// Makes the entry Editing.itemToShow current, or, when that is -1, places the caret from the last
// click. keepItemBuffers: leave the chord and rest buffers as they are (otherwise they are prepared for
// an insertion at the new caret).
void Selection_ComputeRect(bool keepItemBuffers);

// Corrects every index the editing state holds (caret, itemToShow, the selection and *other when given)
// for an entry moved from index `from` to index `to`, the entries in between shifting by one.
void EditingIndices_Move(int32_t from, int32_t to, int32_t* other);
// While set, every entry move also corrects *index (the tidying pass keeps its copy of the caret there
// while the caret itself walks the page); null ends it.
void EditingIndices_Keep(int32_t* index);
// Moves a layout entry from `from` to `to` with its page-image rectangle and page value, the entries in
// between shifting by one place, and corrects the editing indices (EditingIndices_Move).
void LayoutEntries_Move(int32_t from, int32_t to, int32_t* other);
