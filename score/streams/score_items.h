// The byte-coded item streams that hold a score's music: the process-wide stream version, the length rule
// every walker steps by, the bar-item codes and the decoders that turn one item into what the score
// readers consume. Items are decoded in place; nothing is unpacked ahead of time.
#pragma once

#include <cstdint>

#include "output/beat_counter.h"

// An item is addressed by its first byte; a stream is the start of its item bytes. The length in use
// is kept beside the stream in its stream table.
typedef uint8_t ScoreItem;
typedef ScoreItem* ScoreStream;

// ---- Stream version ----------------------------------------------------------------------------------
// One byte for every stream in memory: below 3, text items have a 1-byte length and 8-bit characters;
// from 3 on a 16-bit length and UTF-16 characters.
constexpr uint8_t kStreamVersionCurrent = 5;
constexpr uint8_t kStreamVersionLongTexts = 3;

uint8_t StreamVersion();
void SetStreamVersion(uint8_t version);
bool StreamHasLongTexts();
int TextItemHeaderSize();

// ---- Items -------------------------------------------------------------------------------------------
enum ScoreItemKind {
    kItemBar = 0,
    kItemClef = 1,
    kItemKey = 2,
    kItemTimeSig = 3,
    kItemChord = 4,
    kItemRest = 5,
    kItemSpan = 6,
    kItemText = 7,
};

// The invisible markers of a stave stream.
constexpr uint8_t kEndOfSystem = 0x80;
constexpr uint8_t kPageBreak = 0x88;
constexpr uint8_t kEndOfStream = 0x90;

// Bar item codes beyond the bar-line styles 0 to 9.
constexpr int kBarCodeNormal = 0;
constexpr int kBarCodeStartRepeat = 2;
constexpr int kBarCodeLine9 = 9;
constexpr int kBarCodeEndOfSystem = 10;
constexpr int kBarCodePageBreak = 11;
constexpr int kBarCodeEndOfStream = 12;

// Fixed item lengths and the chord head.
constexpr int kChordHeadSize = 5;
constexpr int kSpanItemLength = 5;

int ScoreItem_Kind(const ScoreItem* item);
// The item's length in bytes from its first bytes, under the current stream version. Never fails: the
// walkers bound a damaged length by the used length (see ScoreStream_ItemLength).
int32_t itemLength(const ScoreItem* item);

// ---- Walking a stream whose bytes came from outside ---------------------------------------------------
// Message keys of a damaged stream.
constexpr const char* kErrStreamTruncated = "ER_streamtrunc";  // an item runs past the stream's end
constexpr const char* kErrItemDamaged = "ER_itemdamaged";  // an item too short for its fields, or meaningless

// Walkers of streams read from outside step with this: the decoders of kinds 0 to 6 read only within
// the item's own length, so an item this accepts is safe to hand them.
// The length of the item at pos when the whole item lies within the used length (its length bytes
// included); 0 when it does not, or when pos is outside 0 .. used - 1.
int32_t ScoreStream_ItemLength(const ScoreItem* stream, int32_t used, int32_t pos);
// Walks the whole stream: null when every item lies within the used length, else kErrStreamTruncated
// with the offset of the first item that does not in *badPos (may be null).
const char* ScoreStream_Check(const ScoreItem* stream, int32_t used, int32_t* badPos);

// ---- Kind 0: bar lines and markers --------------------------------------------------------------------
int BarItem_Code(const ScoreItem* item);
bool BarItem_IsBarLine(int code);
// MusicXML bar-style word of codes 1 to 8, "" otherwise.
const char* BarLine_StyleName(int code);
// "forward" for codes 2 and 13, "backward" for 3 and 4, "" otherwise.
const char* BarLine_RepeatDirection(int code);

// ---- Kind 1: clef -------------------------------------------------------------------------------------
constexpr int kClefCodeMax = 10;
constexpr int kClefCodePercussion = 10;

int ClefItem_Code(const ScoreItem* item);
int ClefItem_Variant(const ScoreItem* item);
// NIFF shape, reference line step from the bottom line, NIFF octave number. A clef code above 10 or a
// line count outside 1 to 6 fails the export check; an octave variant above 4 fails it as a damaged item.
void ClefItem_Decode(const ScoreItem* item, int* shape, int* referenceStep, int* octave, int staveLines);
bool ClefShape_IsPitched(int shape);

// ---- Kind 2: key signature ----------------------------------------------------------------------------
// 0 none, 1-7 sharps, 8-14 one to seven flats; + 64 when hidden.
void KeyItem_Decode(const ScoreItem* item, int* keyIndex);

// ---- Kind 3: time signature ---------------------------------------------------------------------------
// notReported: byte 1 bit 7 (hidden, skipped by the readers). pickup: byte 1 bit 3 (the opening pickup
// bar's signature, also not drawn).
void TimeSigItem_Decode(const ScoreItem* item, bool* notReported, FileExporting::CTimeSig* signature,
                        bool* pickup);

// ---- Kind 5: rest -------------------------------------------------------------------------------------
constexpr int kRestShapeMultiBar = 12;

// Value 0..8 (1/128 up to the breve), dots 0..3; each dot adds half the previous addition.
CBeatCounter NoteValue_Length(int value, int dots);
int NoteValue_RestShape(int value);
// A multi-bar rest (byte 0 bit 3) gets shape 12, barLength as its length and its bar count; a single
// rest its value's shape and length, dots and the shared-column flag (barCount 0).
void RestItem_Decode(const ScoreItem* item, int* voice, CBeatCounter* length, int* shape, int* dots,
                     bool* aligned, const FileExporting::CTimeSig& barLength, int* barCount);

// ---- Read-ahead walks ---------------------------------------------------------------------------------
// Questions some decoders ask by reading on in the stave from the item. The score reader that calls a
// decoder (CTSReader, output/readers/score_reader.h) answers them with its read-ahead readers; passing
// null takes the decoder's no-walk path.
class ScoreReadAhead {
public:
    virtual ~ScoreReadAhead() = default;
    // Notes inside the span of the tuplet item.
    virtual int ReadTuplet(const ScoreItem* item, int stave) = 0;
    // Length of the next note (any voice) after the item; 0 when the system ends first.
    virtual CBeatCounter NextNoteLength(const ScoreItem* item, int stave) = 0;
    // End position of the slur that the slur item starts.
    virtual CBeatCounter ReadSlur(const ScoreItem* item, int stave) = 0;
    // Whether the head at staffStep of the chord item is tied to a following note.
    virtual bool FindTieEnd(const ScoreItem* item, int stave, int staffStep, int voice) = 0;
    // Chords in the beam group that starts at the chord item.
    virtual int ReadBeam(const ScoreItem* item, int stave, int voice) = 0;
};

// ---- Kind 6: span items -------------------------------------------------------------------------------
enum SpanSubType {
    kSpanTuplet = 0,
    kSpanSlur = 1,
    kSpanTie = 2,
    kSpanPedal = 10,
    kSpanOrnament = 12,
};
// Code and detail of the export check that a tuplet whose ratio or span is unusable fails; the walk
// skips such an item.
constexpr uint8_t kTupletCheckCode = 1;
constexpr uint8_t kTupletCheckDetail = 4;
// Code of the export check that an item fails when it holds a value its format gives no meaning (a clef
// octave variant above 4, an ornament byte above 5): the exporters report it as kErrItemDamaged.
constexpr uint8_t kDamagedItemCheckCode = 2;

int Kind6Item_SubType(const ScoreItem* item);
int SpanItem_Voice(const ScoreItem* item);
// 14-bit span length in 1/128 notes.
int SpanItem_Length128(const ScoreItem* item);
// ratio: (byte 3 & 0x7F) over 128 / (byte 4 + 1), unreduced; span: the 14-bit length / 128; bracket
// shape 7 with byte 3 bit 7, else 1. The note count is walked only when noteCount and reader are given
// (0 otherwise). A zero ratio or span fails the export check (code 1, detail 4) before anything is walked.
void Kind6Item_DecodeSpan(const ScoreItem* item, int stave, ScoreReadAhead* reader,
                          FileExporting::CTimeSig* ratio, CBeatCounter* span, int* bracketShape, int* voice,
                          int* noteCount);
// length: the 14-bit length / 128; with extend, plus the next note's length; with shorten, replaced by
// the end the slur walk finds. Without a reader neither walk runs.
void SlurItem_Decode(const ScoreItem* item, int stave, ScoreReadAhead* reader, CBeatCounter* length,
                     int* voice, bool extend, bool shorten);
// 2 for a pedal release (byte 3 = 1), 1 for pedal down.
int PedalItem_Kind(const ScoreItem* item);
// MusicXML ornament code: 7 trill, 2 inverted mordent, 1 mordent, 5 turn, 6 inverted turn, 0 none.
// Byte 3 above 5 fails the export check as a damaged item.
int OrnamentItem_Kind(const ScoreItem* item);

// ---- Kind 7: text items -------------------------------------------------------------------------------
enum TextSubKind {
    kTextMisc = 0,
    kTextLyric = 1,
    kTextRehearsal = 4,
    kTextTitle = 5,
    kTextComposer = 6,
    kTextLyricist = 7,
    kTextCopyright = 8,
    kTextCoda = 9,
    kTextSegno = 10,
    kTextEnding = 12,
    kTextPositioned = 13,
    kTextChordSymbol = 14,
    kTextPositionedMark = 16,
    kTextPageText = 17,
    kTextCrescendo = 18,
    kTextDiminuendo = 19,
    kTextPageNumber = 20,
    kTextDynamic = 21,
    kTextTechnique = 22,
    kTextMetronome = 23,
    kTextOtherAnchored = 24,
    kTextSubtitle = 25,
};

// How a sub-kind's body starts: two sign-magnitude offset bytes, x and y as 16-bit values, the hairpin
// geometry, or nothing.
enum TextPositionForm { kTextPosNone, kTextPosOffsets, kTextPosXY, kTextPosHairpin };
constexpr int kHairpinGeometrySize = 7;

int Kind7Item_SubKind(const ScoreItem* item);
TextPositionForm Kind7Item_PositionForm(int subKind);
// Page texts live in slot 0 and carry an absolute position.
bool Kind7Item_IsPageText(int subKind);
// The body length field (the bytes after the header), under the current stream version.
int32_t Kind7Item_BodyLength(const ScoreItem* item);
// A sign-magnitude position byte: bit 7 negative, bits 0-6 magnitude.
int TextItem_SignedOffset(uint8_t byte);

// The readers below take the bytes available from the item to its stream's used length. They answer
// false, with empty or zero results, when the item or the fields they read do not lie within both the
// item and the available bytes; the caller reports kErrItemDamaged.

// Coda or segno text: style 1 for sub-kind 10, 2 otherwise; the characters from body byte 2, widened to
// 16 bits (8-bit characters are in the system encoding), 0-terminated and cut to the capacity.
bool TextItem_Decode(const ScoreItem* item, int32_t available, int* style, char16_t* text, int capacity);
// Ending: the bar count from body byte 2; the number is the last digit 1 to 9 of the label from body
// byte 3 on, 1 when it has none.
bool EndingItem_Decode(const ScoreItem* item, int32_t available, int* number, int* barCount);
// The two unsigned 16-bit values at the start of the body.
bool Kind7Item_Offsets(const ScoreItem* item, int32_t available, int* first, int* second);
// Hairpin geometry; the length given is 1/1.
bool Kind7Item_DecodeLine(const ScoreItem* item, int32_t available, CBeatCounter* length, int* startX,
                          int* startY, int* endX, int* endY, int* opening);
// Hairpin type for the readers: 2 crescendo (sub-kind 18), 1 diminuendo (19), 0 otherwise.
int Kind7Item_HairpinType(int subKind);
