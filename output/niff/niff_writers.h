// One small writer for every NIFF list, chunk and tag type, on the current storage, and the readers that
// mirror them. The field layout of every chunk's fixed part and of every tag's data is kept in one table,
// which both the writers and the readers follow, so what is written is what is read back.
#pragma once

#include <cstdint>

#include "output/niff/niff_storage.h"

// ---- Primitive types, in the file's byte order ----
bool NIFFIOWriteBYTE(NIFFIOFile* file, uint8_t value);
bool NIFFIOWriteSIGNEDBYTE(NIFFIOFile* file, int8_t value);
bool NIFFIOWriteSHORT(NIFFIOFile* file, int32_t value);
bool NIFFIOWriteFONTIDX(NIFFIOFile* file, int32_t value);
bool NIFFIOWriteLONG(NIFFIOFile* file, int32_t value);
bool NIFFIOWriteSTROFFSET(NIFFIOFile* file, int32_t value);
// Numerator in the low 16 bits, denominator in the high 16 bits; written numerator first.
bool NIFFIOWriteRATIONAL(NIFFIOFile* file, uint32_t value);
bool NIFFIOWriteCLTEntry(NIFFIOFile* file, RIFFIOFOURCC id, int32_t length);
bool NIFFIOReadBYTE(NIFFIOFile* file, uint8_t* value);
bool NIFFIOReadSIGNEDBYTE(NIFFIOFile* file, int8_t* value);
bool NIFFIOReadSHORT(NIFFIOFile* file, int16_t* value);
bool NIFFIOReadFONTIDX(NIFFIOFile* file, int16_t* value);
bool NIFFIOReadLONG(NIFFIOFile* file, int32_t* value);
bool NIFFIOReadSTROFFSET(NIFFIOFile* file, int32_t* value);
bool NIFFIOReadRATIONAL(NIFFIOFile* file, int16_t* numerator, int16_t* denominator);
bool NIFFIOReadCLTEntry(NIFFIOFile* file, RIFFIOFOURCC* id, int32_t* length);

// Packs a RATIONAL argument.
constexpr uint32_t NiffRational(int32_t numerator, int32_t denominator) {
    return (static_cast<uint32_t>(numerator) & 0xFFFF) | (static_cast<uint32_t>(denominator) & 0xFFFF) << 16;
}

// ---- Lists ----
bool NIFFIOStartNiff();
bool NIFFIOEndNiff();
bool NIFFIOStartSetupSection();
bool NIFFIOEndSetupSection();
bool NIFFIOStartParts();
bool NIFFIOEndParts();
bool NIFFIOStartDataSection();
bool NIFFIOEndDataSection();
bool NIFFIOStartPage();
bool NIFFIOEndPage();
bool NIFFIOStartSystem();
bool NIFFIOEndSystem();
bool NIFFIOStartStaff();
bool NIFFIOEndStaff();
bool NIFFIOStartGraphics();
bool NIFFIOEndGraphics();
bool NIFFIOStartFontDescs();
bool NIFFIOEndFontDescs();
bool NIFFIOStartGroupings();
bool NIFFIOEndGroupings();
bool NIFFIOStartInfo();
bool NIFFIOEndInfo();

// ---- Chunks without a fixed part ----
bool NIFFIOchunkAugDot();
bool NIFFIOchunkChunkLengthTable();
bool NIFFIOchunkEpsGraphic();
bool NIFFIOchunkGlissando();
bool NIFFIOchunkPageHeader();
bool NIFFIOchunkPortamento();
bool NIFFIOchunkPsType1Font();
bool NIFFIOchunkPsType3Font();
bool NIFFIOchunkSlur();
bool NIFFIOchunkStaffHeader();
bool NIFFIOchunkStem();
bool NIFFIOchunkStringTable();
bool NIFFIOchunkSystemHeader();
bool NIFFIOchunkTagActivate();
bool NIFFIOchunkTagInactivate();
bool NIFFIOchunkTie();
bool NIFFIOchunkTuplet();

// ---- Chunks with a fixed part (fields in file order; RATIONALs packed) ----
bool NIFFIOchunkAccidental(uint8_t shape);
bool NIFFIOchunkAltEndingGraphic(uint8_t a, int32_t text);
bool NIFFIOchunkArpeggio(uint8_t shape);
bool NIFFIOchunkArticulation(int32_t shape);
bool NIFFIOchunkBarline(uint8_t type, uint8_t extendsTo, int32_t staves);
bool NIFFIOchunkBeam(uint8_t left, uint8_t right);
bool NIFFIOchunkChordSymbol(int32_t text);
bool NIFFIOchunkClef(uint8_t shape, int8_t staffStep, uint8_t octave);
bool NIFFIOchunkCustomGraphic(int32_t value);
bool NIFFIOchunkDefaultValues(int32_t f1, int32_t f2, int32_t f3, int32_t f4, int32_t f5, int32_t f6,
                              uint8_t b1, uint8_t b2);
bool NIFFIOchunkDynamic(uint8_t code);
bool NIFFIOchunkFiguredBass(int32_t text);
bool NIFFIOchunkFingering(uint8_t value);
bool NIFFIOchunkFontDescription(int32_t name, int32_t size, int32_t spaceHeight, int32_t where,
                                uint8_t style);
bool NIFFIOchunkFontSymbol(RIFFIOFOURCC id, int32_t value, uint8_t byte);
bool NIFFIOchunkGuitarGrid(uint8_t strings, uint8_t frets, int32_t text);
bool NIFFIOchunkGuitarTabNumber(uint8_t number, int8_t step);
bool NIFFIOchunkHarpPedal(int32_t text);
bool NIFFIOchunkHairpin(uint8_t direction);
bool NIFFIOchunkKeySigNonstandard(uint8_t count);
bool NIFFIOchunkKeySignature(int8_t standardCode);
bool NIFFIOchunkLine(uint8_t shape);
bool NIFFIOchunkLyric(int32_t text, uint8_t verse);
bool NIFFIOchunkMeasureNumbering(uint8_t a, uint8_t b, int32_t c, int32_t font, uint8_t d, uint8_t e,
                                 uint8_t f);
bool NIFFIOchunkMidiDataStream(uint8_t value);
// The version text is copied with at most 8 characters and filled with 0 bytes.
bool NIFFIOchunkNiffInfo(const char* version, uint8_t programType, uint8_t standardUnits,
                         int32_t absoluteUnits, int32_t midiClocksPerQuarter);
bool NIFFIOchunkNotehead(uint8_t shape, int8_t staffStep, uint32_t duration);
bool NIFFIOchunkOctaveSign(uint8_t a, uint8_t b, uint8_t c, int32_t text);
bool NIFFIOchunkOrnament(int32_t shape);
bool NIFFIOchunkPart(int32_t partId, int32_t name, int32_t abbreviation, uint8_t staves, int8_t midiChannel,
                     int8_t midiCable, int8_t transposition);
bool NIFFIOchunkPedalOrgan(uint8_t value);
bool NIFFIOchunkPedalPiano(uint8_t value);
bool NIFFIOchunkParenthesis(uint8_t value);
bool NIFFIOchunkRepeatSign(int32_t graphical, uint8_t logical);
bool NIFFIOchunkRest(uint8_t shape, int8_t staffStep, uint32_t duration);
bool NIFFIOchunkRehearsalMark(int32_t text, uint8_t enclosure);
bool NIFFIOchunkSystemSeparator(uint8_t value);
bool NIFFIOchunkStaffGrouping(uint8_t type, int32_t first, int32_t last);
bool NIFFIOchunkText(int32_t text);
bool NIFFIOchunkTimeSignature(int8_t top, uint8_t bottom);
bool NIFFIOchunkTimeSigNonstandard(uint8_t value);
bool NIFFIOchunkTremolo(uint8_t a, uint8_t b);
bool NIFFIOchunkTempoMarkingNonstandard(uint8_t value);
bool NIFFIOchunkTempoMarking(int32_t text, uint32_t beat, int32_t beatsPerMinute);
bool NIFFIOchunkTimeSlice(uint8_t type, uint32_t startTime);

// ---- Tags ----
bool NIFFIOtag1(int32_t horizontal, int32_t vertical);
bool NIFFIOtag2(uint8_t value);
bool NIFFIOtag3(RIFFIOFOURCC anchor);
bool NIFFIOtag4(uint8_t value);
bool NIFFIOtag5(int32_t a, int32_t b);
bool NIFFIOtag6(int32_t a, int32_t b);
bool NIFFIOtag7(int32_t value);
bool NIFFIOtag8(int32_t font, const char* text);
bool NIFFIOtag9(int32_t value);
bool NIFFIOtag10();
bool NIFFIOtag11(int32_t value);
bool NIFFIOtag12(int32_t value);
bool NIFFIOtag13(int32_t font);
bool NIFFIOtag14(uint32_t grace);
bool NIFFIOtag15(int32_t value);
bool NIFFIOtag16();
bool NIFFIOtag17(int32_t value);
bool NIFFIOtag18(int32_t value);
bool NIFFIOtag19();
bool NIFFIOtag20();
bool NIFFIOtag21(uint8_t value);
bool NIFFIOtag22(uint8_t a, uint8_t b, uint8_t c);
bool NIFFIOtag23(int32_t a, uint8_t b);
bool NIFFIOtag24(int32_t a, int32_t b, uint8_t c, uint8_t d);
bool NIFFIOtag25();
bool NIFFIOtag26();
bool NIFFIOtag27(uint8_t value);
bool NIFFIOtag28(int32_t value);
bool NIFFIOtag29(uint8_t lines);
bool NIFFIOtag30(uint8_t value);
bool NIFFIOtag31(int8_t a, int8_t b, int8_t c);
bool NIFFIOtag32(int32_t partId);
bool NIFFIOtag33(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
bool NIFFIOtag34(int32_t value);
bool NIFFIOtag35(int32_t value);
bool NIFFIOtag36();
bool NIFFIOtag37();
bool NIFFIOtag38();
bool NIFFIOtag39();
bool NIFFIOtag40();
bool NIFFIOtag41();
bool NIFFIOtag42(int8_t value);
bool NIFFIOtag43(int32_t value);
bool NIFFIOtag44(uint8_t value);
bool NIFFIOtag45(uint32_t first, uint32_t second, uint8_t grouping);
bool NIFFIOtag46(uint8_t value);
bool NIFFIOtag47(int32_t voice);
bool NIFFIOtag48(int32_t value);

// ---- Layouts and readers ----
// One letter a field: B BYTE, b SIGNEDBYTE, S SHORT, F FONTIDX, L LONG, O STROFFSET, R RATIONAL, C FOURCC,
// V the 8-character version text, T a 2-character text. Null for an id that is not a NIFF chunk or tag.
const char* NiffChunkLayout(RIFFIOFOURCC id);
const char* NiffTagLayout(uint8_t id);
// Bytes a layout takes in the file.
int32_t NiffLayoutBytes(const char* layout);

// What a reader gives: every field in order (a RATIONAL as numerator then denominator, a FOURCC as its
// 32-bit id), texts beside.
struct NIFFIOFields {
    static constexpr int kMaxValues = 12;
    int count = 0;
    int32_t value[kMaxValues] = {};
    char text[9] = {};
};

// Reads a chunk's fixed part; the position must be at its contents (after descend). False for a chunk
// type without fields or whose fixed part does not fit in the chunk.
bool NIFFIOReadChunkFields(NIFFIOFile* file, const RIFFIOChunk* chunk, NIFFIOFields* fields);
// Reads a tag's data; the position must be behind its size byte (after descend). False for an unknown tag
// or one whose data does not fit in its size.
bool NIFFIOReadTagFields(NIFFIOFile* file, const NIFFIOTag* tag, NIFFIOFields* fields);
