// Text items at the caret: reading the text of an anchored text or a page text, building a text item from
// a text and a position, and replacing the text at the caret, moving it between the two families (an
// anchored text after its note in a stave, a page text in slot 0) when its new sub-kind asks for it.
#pragma once

#include <cstdint>
#include <memory>

#include "score/streams/score_items.h"

// The text does not fit the length field of its item.
constexpr const char* kErrTextTooLong = "ER_texttoolong";
// Room left after the characters of Item_GetText's text for the caller's editing.
constexpr int kTextEditingRoom = 1023;

// The characters of an anchored text or page text whose bytes lie within available, 0-terminated and with
// room for 1,023 more units; null for any other item, or when the item does not lie within available.
std::unique_ptr<char16_t[]> Item_GetText(const ScoreItem* item, int32_t available);

// Writes a complete text item of the sub-kind into buffer (which holds kTextBufferBytes): its characters
// in the current stream version's layout and its position, x and y in drawing units (an anchored text's
// offsets from its note, a page text's place on the page). False, after reporting kErrTextTooLong and
// with nothing written, when the text does not fit the item's length field.
bool TextItem_Build(ScoreItem* buffer, int subKind, const char16_t* text, int32_t x, int32_t y);

// Puts the text with the sub-kind at the caret, in place of the caret's text item: edited in place within
// its family, or deleted and built anew as a page text (or anchored to the first note of the nearest
// stave line) when the sub-kind belongs to the other family. recordUndo: an undo snapshot first. False,
// with nothing changed, when there is no caret text, the text is too long, or a page text finds no line
// or note to go to.
bool Item_SetText(const char16_t* text, int subKind, bool recordUndo);
