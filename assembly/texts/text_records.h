// The page's text records (TextItem for short texts, TextLine for long ones; recognition/reading/
// recognised_records.h) as the text passes see them: the values of their class and kind bytes, the style
// code, text ids, and the writers that turn handwritten text objects into records.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "view/long_rect.h"

struct StaveRecord;
struct HandwrittenTextObject;

// A text is named by its TextItem index, or by this base plus its TextLine index.
constexpr int32_t kTextLineIdBase = 4096;
constexpr int32_t kTextIdIndexMask = 0xFFF;

// First units that mark a flow-control word ("CODA", "ENDING1" ...) and a pedal or ornament word.
constexpr char16_t kFlowWordMarker = 0xFFFF;
constexpr char16_t kPedalWordMarker = 0xFFFE;

// Style marks among the characters of a read text: bold, italic and underline on and off.
constexpr char16_t kStyleBoldOn = 13;
constexpr char16_t kStyleBoldOff = 14;
constexpr char16_t kStyleItalicOn = 15;
constexpr char16_t kStyleItalicOff = 16;
constexpr char16_t kStyleUnderlineOn = 17;
constexpr char16_t kStyleUnderlineOff = 18;

constexpr uint8_t kTextFromEngine = 1;  // flags bit 0

// Where a text came from (classByte).
constexpr uint8_t kTextClassRead = 0;
constexpr uint8_t kTextClassExpression = 6;
constexpr uint8_t kTextClassTechnique = 7;
constexpr uint8_t kTextClassTempo = 8;
constexpr uint8_t kTextClassChord = 10;
constexpr uint8_t kTextClassLyric = 13;
constexpr uint8_t kTextClassTuplet = 16;
constexpr uint8_t kTextClassCoda = 19;
constexpr uint8_t kTextClassSegno = 20;
constexpr uint8_t kTextClassEnding = 21;
constexpr uint8_t kTextClassPedalFirst = 50;  // to 57, in the order of kOrnamentWords
constexpr int kOrnamentWordCount = 8;
extern const char16_t* const kOrnamentWords[kOrnamentWordCount];

// What the text passes decided (kind).
constexpr uint8_t kTextKindNone = 0;
constexpr uint8_t kTextKindTitle = 1;
constexpr uint8_t kTextKindComposer = 2;
constexpr uint8_t kTextKindLyricist = 3;
constexpr uint8_t kTextKindCopyright = 4;
constexpr uint8_t kTextKindPageNumber = 5;
constexpr uint8_t kTextKindExpression = 6;
constexpr uint8_t kTextKindTechnique = 7;
constexpr uint8_t kTextKindTempo = 8;
constexpr uint8_t kTextKindNote = 9;
constexpr uint8_t kTextKindChord = 10;
constexpr uint8_t kTextKindLyric = 13;
constexpr uint8_t kTextKindTuplet = 16;
constexpr uint8_t kTextKindSubtitle = 17;
constexpr uint8_t kTextKindPageFoot = 18;
constexpr uint8_t kTextKindCoda = 19;
constexpr uint8_t kTextKindSegno = 20;
constexpr uint8_t kTextKindEnding = 21;
constexpr uint8_t kTextKindMultiRest = 22;
constexpr uint8_t kTextKindBuilder = 23;
constexpr uint8_t kTextKindRepeatFirst = 25;  // to 27
constexpr uint8_t kTextKindPedalFirst = 50;   // to 99
constexpr uint8_t kTextKindHeldBack = 100;
constexpr uint8_t kTextKindConsumed = 255;

// Switches of "Read text type %d" that the text passes consult; switch n governs result kind n + 1.
constexpr int kSwitchTitles = 0;
constexpr int kSwitchComposers = 1;
constexpr int kSwitchLyricists = 2;
constexpr int kSwitchCopyrights = 3;
constexpr int kSwitchExpressions = 5;
constexpr int kSwitchTechnique = 6;
constexpr int kSwitchTempo = 7;
constexpr int kSwitchNoteTexts = 8;
constexpr int kSwitchChords = 9;
constexpr int kSwitchLyrics = 12;
constexpr int kSwitchStaveNames = 13;
constexpr int kSwitchTuplets = 15;
// Whether switch n is on in the reading settings; false for a number outside 0 to 31.
bool ReadTextTypeOn(int n);

// 16 plain, 17 bold, 18 italic, 19 bold italic; the third argument is not used.
int16_t TextStyleCode(bool bold, bool italic, int unused = 0);

// The length of a record's text, never past its capacity (a damaged record may lack its terminator).
int32_t TextLength(const char16_t* text, int32_t capacity);

// Either record behind a text id, seen through their common fields. Empty (no record) for an id that
// names no record in use.
struct TextRef {
    TextItem* item = nullptr;
    TextLine* line = nullptr;

    bool Valid() const { return item != nullptr || line != nullptr; }
    char16_t* Text() const { return item != nullptr ? item->text : line->text; }
    int32_t Capacity() const { return item != nullptr ? kTextItemUnits : kTextLineUnits; }
    int32_t Length() const { return TextLength(Text(), Capacity()); }
    uint8_t& ClassByte() const { return item != nullptr ? item->classByte : line->classByte; }
    uint8_t& Kind() const { return item != nullptr ? item->kind : line->kind; }
    int16_t& Left() const { return item != nullptr ? item->left : line->left; }
    int16_t& Top() const { return item != nullptr ? item->top : line->top; }
    int16_t& Right() const { return item != nullptr ? item->right : line->right; }
    int16_t& Bottom() const { return item != nullptr ? item->bottom : line->bottom; }
    int16_t& Baseline() const { return item != nullptr ? item->baseline : line->baseline; }
    int16_t& Style() const { return item != nullptr ? item->style : line->style; }
    uint8_t& Flags() const { return item != nullptr ? item->flags : line->flags; }
    bool FromEngine() const { return (Flags() & kTextFromEngine) != 0; }
};
TextRef TextById(int32_t id, TextItem* items, int32_t itemCount, TextLine* lines, int32_t lineCount);
inline TextRef TextOf(TextItem* item) {
    return TextRef{item, nullptr};
}
inline TextRef TextOf(TextLine* line) {
    return TextRef{nullptr, line};
}

// The box and bytes a writer gives a new record besides its text.
struct TextRecordFields {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    int16_t baseline = 0;
    int16_t style = 16;
    uint8_t classByte = 0;
    uint8_t flags = 0;
};

// Stores a text in a cleared record: the next TextItem when it has at most 15 units and fewer than
// kMaxTextItems are in use, else the next TextLine while fewer than kMaxTextLines are (a longer text is
// cut at 255 units). Answers the new text's id, or -1 when both arrays are full.
int32_t TextRecords_Add(const char16_t* text, int32_t length, const TextRecordFields& fields, TextItem* items,
                        int32_t* itemCount, TextLine* lines, int32_t* lineCount);

// The handwriting mode's writers, one per kind of text object of the bar being transcribed. Each answers
// true when it stored the text, and also when both arrays were full.
bool AddHandwrittenTupletTexts(const StaveRecord* staves, int32_t staveCount, int32_t firstStave,
                               TextItem* items, int32_t* itemCount, TextLine* lines, int32_t* lineCount);
bool AddHandwrittenText(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                        TextLine* lines, int32_t* lineCount);
bool AddHandwrittenText6(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                         TextLine* lines, int32_t* lineCount);
bool AddHandwrittenText7(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                         TextLine* lines, int32_t* lineCount);
bool AddHandwrittenText8(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                         TextLine* lines, int32_t* lineCount, int32_t numerator, int32_t denominator);
// The text is the flow marker and "ENDING" with the number text; the box is that of the volta number, and
// style holds the ending value.
bool AddHandwrittenEnding(const char16_t* numberText, int32_t endingValue, const LongRect& box,
                          TextItem* items, int32_t* itemCount, TextLine* lines, int32_t* lineCount);
// False, writing nothing, for a word other than those of the class.
bool AddHandwrittenCodaSegno(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                             TextLine* lines, int32_t* lineCount);
bool AddHandwrittenOrnamentWord(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                                TextLine* lines, int32_t* lineCount);
