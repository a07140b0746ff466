// The engine's score description: the finished result of one page as a tree of page, systems, staves and
// bars with their elements, slurs, lyrics, texts, dynamics, flow controls and floating symbols. The page
// pipeline builds it at its end; the rest of the program reads the recognised music only through the
// Mscript_ accessors. Positions are in description units, 16 to the page's stave spacing, unless a field
// says pixels. Everything lives in engine heap blocks and is released with the page.
#pragma once

#include <cstdint>

#include "engine/maths/fractions.h"
#include "engine/maths/geometry.h"
#include "engine/objects/object_point.h"

// The byte counts include the terminator, so a title keeps at most 255 characters.
inline constexpr int kScoreTitleBytes = 256;
inline constexpr int kScoreImagePathBytes = 264;
// The fixed size of a chord's note array. Code that loops by nnotes has to hold it to this limit,
// as Mscript_AddChords copies a record's count unchanged.
inline constexpr int kChordNotes = 10;
inline constexpr int kChordArticulationRefs = 6;
inline constexpr int kSyllableTextBytes = 32;
inline constexpr int kTextBytes = 101;
inline constexpr int kBarChordResults = 100;
inline constexpr int kBarClefResults = 20;
inline constexpr int kBarKeySigResults = 20;
inline constexpr int kMaxBeamIds = 100;
inline constexpr int32_t kUnusedNoteP = 100;
inline constexpr int32_t kEmptyBoxValue = INT32_MIN;  // 0x80000000
inline constexpr int32_t kInventedPixel = -999;

// Object-graph kinds that a description refers to beside the fixed-size symbol types.
inline constexpr int32_t kObjectStem = 1;
inline constexpr int32_t kObjectHead = 2;
inline constexpr int32_t kObjectBeam = 3;
inline constexpr int32_t kObjectSlur = 5;

// The enum values are stored in plain integer fields of the records, so comparing them needs a
// cast, as in Mscript_FinishBar's test for BarlineType::Single.
enum class ClefShape : int8_t { Treble, Bass, Alto, TrebleUp8, TrebleDown8, BassUp8, BassDown8 };
enum class Accidental : uint8_t {
    None,
    Sharp,
    Flat,
    Natural,
    DoubleSharp,
    DoubleFlat,
    NaturalSharp,
    NaturalFlat
};
// The numbers follow the order here: note heads are 0 to 4 and rests 5 to 14. An entry put in the
// middle renumbers all that come after it.
enum class NoteShape : uint8_t {
    Breve,
    SBreve,
    Minim,
    Solid,
    Grace,
    BreveRest,
    SBreveRest,
    MinimRest,
    CrotchetRest,
    QuaverRest,
    SQuaverRest,
    DSQuaverRest,
    HDSQuaverRest,
    MultiBarRest,
    InvisibleRest
};
enum class BarlineType : uint8_t { Single, Double, Leftrepeat, Rightrepeat, Backtobackrepeat, ThinThick };
// Hairpins are 0 and 1, and lettered marks start at 2. Flow controls use the same struct, so a
// type of 0 is Hairpindim in a stave's dynamics array and Coda in its flow control array.
enum class DynamicType : uint8_t {
    Hairpindim,
    Hairpincres,
    Dyn_pppp,
    Dyn_ppp,
    Dyn_pp,
    Dyn_p,
    Dyn_mp,
    Dyn_mf,
    Dyn_f,
    Dyn_ff,
    Dyn_fff,
    Dyn_ffff,
    Dyn_fp,
    Dyn_sf,
    Dyn_fz,
    Dyn_sfz,
    Dyn_sffz,
    Dyn_sfp,
    Dyn_sfpp
};
enum class FlowControlType : uint8_t { Coda, Segno, Ending1, Ending2, Ending3, Ending4 };
enum class FloatingSymbolType : uint8_t {
    PedalEngage,
    PedalRelease,
    PedalVariable,
    OrnamentTrill,
    OrnamentUpperMordent,
    OrnamentLowerMordent,
    OrnamentTurn,
    OrnamentInvertedTurn
};
// A chord is 0, so a cleared element already reads as a chord and kind must be set for the others.
// AppendElement accepts the range from kElementClef to kElementBarline, which ties it to this
// order.
enum ElementKind : uint8_t {
    kElementChord = 0,
    kElementClef = 1,
    kElementKeySig = 2,
    kElementTimeSig = 3,
    kElementBarline = 4
};

struct ObjectRef {
    int32_t type;
    int32_t index;
};
// Has to be assigned explicitly: a zeroed ObjectRef holds type 0 and index 0.
inline constexpr ObjectRef kNoObject = {-1, -1};

// (row, column).
struct ScorePoint {
    // The conversions return braced pairs with the row first, so the two members cannot change
    // places without changing those too.
    int32_t row;
    int32_t column;
};

struct ScoreNote {
    int32_t staveoffset;
    int32_t p;  // half spaces below the middle line
    int32_t objtype, objindex;
    uint8_t accid;
    // Arrives in pixels and is turned into units when the chord is added; for a rest it stays as
    // it came.
    int32_t accid_dc;
    uint8_t work[20];  // the bar calculation's own
    uint8_t shape;
    uint8_t normalside;
};

// After Mscript_FinishBar the ids count from 0 within the bar, and nofleft of a beam's first chord
// and nofright of its last are 0.
struct ScoreBeam {
    int32_t id, nofnodes, nofleft, nofright;
};

// One record serves chords and rests, told apart by Chord_IsRest. Adding it fills flagposn for
// both and headend for chords alone, while the box stays in pixels.
struct ScoreChord {
    Fraction fraction0, fraction1;
    int16_t tupletNum, tupletDen;
    int32_t tupletID;
    int32_t nofmmrestbars;
    uint8_t accent, staccato, marcato, staccatissimo, tenuto, pause, upbow, downbow, trill, mordent,
        invmordent;
    int32_t naugdots;
    int32_t nnotes;
    ScoreNote notes[kChordNotes];
    int32_t nflags;
    ScoreBeam beam;
    // For a chord this is the stem's end of the box, for a rest the box centre, as a row and
    // column on the stave.
    ScorePoint flagposn;
    int32_t headend;
    uint8_t virtualstem, stemup, stemslash;
    int32_t workIndex0, workIndex1;  // the bar calculation's own
    uint8_t workFlag;
    int32_t workValue;
    int32_t boxTop, boxLeft, boxBottom, boxRight;  // pixels
    uint8_t workBytes[8];
    ObjectRef articulations[kChordArticulationRefs];
};

// y and x keep the pixel centre as handed in, while centre is worked out from them once, on
// adding. A later change to one does not reach the other.
struct ScoreClef {
    int8_t shape;
    int32_t y, x;  // pixel centre
    int32_t objtype, objindex;
    ScorePoint centre;
    Fraction timeslice;
    int32_t pitchposn;
};

struct ScoreKeySig {
    int32_t key;  // sharps positive, flats negative
    int32_t y, x;
    int32_t objtype, objindex;
    ScorePoint centre;
    // Set to kFractionNull on adding, whatever the record brought.
    Fraction timeslice;
};

struct ScoreTimeSig {
    uint8_t showasalpha;
    int32_t top, bottom;
    int32_t y, x;
    int32_t objtype, objindex;
    ScorePoint centre;
    Fraction timeslice;
};

// As the bar calculation hands it over, origcentre holds (-1, the bar line's column), pixelleft and
// pixelright are replaced by the adder's arguments, and leftlinex and rightlinex are pixels from the
// stave's first column.
struct ScoreBarline {
    uint8_t type;
    ScorePoint origcentre;  // pixels
    int32_t pixelleft, pixelright;
    // After adding, these hold units from the stave's first column, while origcentre and the two
    // fields above stay in pixels.
    int32_t leftlinex, rightlinex;
    Fraction timeslice;
    uint8_t invented;
};

// kind says which union member may be read. The whole element is cleared with memset, so its
// members must stay plain data. Each element takes the room of a chord, the largest member.
struct ScoreElement {
    uint8_t kind;
    union {
        ScoreChord chord;
        ScoreClef clef;
        ScoreKeySig keysig;
        ScoreTimeSig timesig;
        ScoreBarline barline;
    };
};

// A null elements goes with capacity 0. Entries between nelements and elementcapacity are not part
// of the bar, even where a removed key signature still lies there.
struct ScoreBar {
    int32_t nelements;
    int32_t elementcapacity;
    ScoreElement* elements;
};

// The rows of the end points count from the top line of the system's first stave, not from the
// stave the slur was given with. The sign of radius gives the side of the curve, and its size is
// at least half the sum of the ends' row and column distances.
struct ScoreSlur {
    ScorePoint leftpt, rightpt;
    int32_t radius;
    int32_t y0, x0, y1, x1;
    int32_t pixelradius;
    int32_t attachIndex0, attach0[3];
    int32_t attachIndex1, attach1[3];
    int32_t attachIndex2, attachIndex3;
    uint8_t attachFlag;
};

struct ScoreLyricElement {
    uint8_t extender;
    int32_t c0, c1;
    // All zero when the syllable was added without a box.
    int32_t box[4];
    char text[kSyllableTextBytes];
    int32_t midc;
};

struct ScoreLyricLine {
    int32_t abot;
    int32_t height;
    int32_t style;
    ObjectPoint p0, p1;  // pixels
    // No capacity is kept beside this count, so it also states the size of the block, which is
    // resized for each syllable. The same holds for the lists of a stave other than its bars.
    int32_t nelements;
    ScoreLyricElement* elements;
};

struct ScoreText {
    int32_t abot;
    // c0 can be negative for text that starts left of the stave. c1 gets the same value when the
    // text is added.
    int32_t c0, c1;
    int32_t height;
    int32_t y0, x0, y1, x1;
    int32_t style;
    uint8_t type;
    char text[kTextBytes];
};

// Dynamics and flow controls share this layout.
struct ScoreDynamic {
    uint8_t type;
    int32_t r, c;
    // Columns of the box's left and right edges; an edge left of the stave's start becomes 0.
    int32_t c0, c1;
    int32_t left, top, right, bottom;  // pixels
    ObjectRef ref0, ref1;
};
using ScoreFlowControl = ScoreDynamic;

struct ScoreFloatingSymbol {
    uint8_t type;
    int32_t r, c;
    int32_t left, top, right, bottom;  // pixels
    ObjectRef ref;
};

// top, left and width are places on the page, while the marks and elements under the stave are
// measured from its own top line and left end.
struct ScoreStave {
    uint8_t voicessplit;
    // Set on the stave above the join. Mscript_Build settles it within each system and then evens
    // it out across the leading systems of equal stave count, so it can differ from the staff
    // table.
    uint8_t joinedtobelow;
    int32_t stavelink;
    uint8_t invented;
    int32_t top;
    int32_t left, width;
    // Four spaces, whatever the number of lines: 64 when the stave's spacing equals the page's.
    int32_t size;
    int32_t nbars, barcapacity;
    ScoreBar* bars;
    int32_t nlyriclines;
    ScoreLyricLine* lyriclines;
    int32_t ntexts;
    ScoreText* texts;
    int32_t ndynamics;
    ScoreDynamic* dynamics;
    int32_t nflowcontrols;
    ScoreFlowControl* flowcontrols;
    int32_t nfloatingsymbols;
    ScoreFloatingSymbol* floatingsymbols;
};

// Mscript_Build allocates staves once for nstaves entries, while slurs grows as slurs are added.
struct ScoreSystem {
    int32_t top, left;
    int32_t width, height;
    int32_t nstaves;
    ScoreStave* staves;
    int32_t slurcapacity, nslurs;
    ScoreSlur* slurs;
};

struct ScorePage {
    // These two are in units and the next two in pixels. On a page without staves or a measured
    // spacing the unit extent is 0.
    int32_t width, height;
    int32_t origwidth, origheight;
    int32_t skewangle;
    int32_t rowoffset, coloffset;
    // In 1/1024 pixel, the divisor of the conversions; 0 when none was measured.
    int32_t spacing;
    int32_t nsystems;
    ScoreSystem* systems;
    char imagefpath[kScoreImagePathBytes];
};

struct ScoreDescription {
    // This is 0 between Mscript_SetTitle and Mscript_Build and 1 afterwards, since the page array
    // has room for a single page.
    int32_t npages;
    ScorePage* pages;
    char title[kScoreTitleBytes];
    uint8_t preedit;
    int32_t miditempo;
    int32_t midivelocity;
    uint8_t midirepeats;
    uint8_t midilyrics;
};

// The one description of the engine.
ScoreDescription& Mscript_Description();

// Conversions (pixels in, description units out; S is the page's stave spacing in 1/1024 pixel).
int32_t Mscript_ToUnits(int32_t pixels);
// Takes the height in the scale of S and not in whole pixels: a height equal to S gives 16.
int32_t Mscript_HeightToUnits(int32_t height);
ScorePoint Mscript_PagePoint(int32_t row, int32_t column);
int32_t Mscript_StaveCol(int32_t stave, int32_t x);
int32_t Mscript_StaveRow(int32_t y, int32_t stave, int32_t x);
ScorePoint Mscript_StavePoint(int32_t stave, int32_t y, int32_t x);
ScorePoint Mscript_StavePointRaw(int32_t stave, int32_t y, int32_t x);
ScorePoint Mscript_SystemPoint(int32_t system, int32_t stave, int32_t y, int32_t x);

// Building, in the page pipeline's order; stave arguments are staff-table indices unless named
// "in system".
void Mscript_SetTitle(const char* title);
void Mscript_Build(const char* imagePath);
// To be called for each stave of the system, as every stave keeps its own bars and the element
// adders write to the last of them.
void Mscript_NewBar(int32_t system, int32_t staveInSystem);
void Mscript_AddChords(int32_t system, int32_t staveInSystem, const ScoreChord* records, int32_t count);
void Mscript_AddClef(int32_t system, int32_t staveInSystem, const ScoreClef& record);
void Mscript_AddKeySig(int32_t system, int32_t staveInSystem, const ScoreKeySig& record);
void Mscript_AddTimeSig(int32_t system, int32_t staveInSystem, const ScoreTimeSig& record);
void Mscript_AddBarline(int32_t system, int32_t staveInSystem, const ScoreBarline& record, int32_t pixelleft,
                        int32_t pixelright);
void Mscript_FinishBar(int32_t system, int32_t staveInSystem);
void Mscript_AddSlur(int32_t stave, int32_t y0, int32_t x0, int32_t y1, int32_t x1, int32_t radius);
int32_t Mscript_AddLyricLine(int32_t stave, ObjectPoint p0, ObjectPoint p1, int32_t height, int32_t style);
void Mscript_AddLyricElement(int32_t stave, int32_t line, bool extender, int32_t x0, int32_t x1,
                             const char* text, bool hyphen, int32_t xmid, const int32_t box[4]);
void Mscript_AddText(int32_t stave, int32_t y0, int32_t x0, int32_t y1, int32_t x1, int32_t height,
                     int32_t style, uint8_t type, const char* text);
void Mscript_AddDynamic(int32_t stave, uint8_t type, int32_t left, int32_t top, int32_t right,
                        int32_t bottom);
void Mscript_AddFlowControl(int32_t stave, uint8_t type, int32_t left, int32_t top, int32_t right,
                            int32_t bottom);
void Mscript_AddFloatingSymbol(int32_t stave, uint8_t type, int32_t left, int32_t top, int32_t right,
                               int32_t bottom);
void Mscript_Free();

// Reading. Page is always 0.
int32_t Mscript_NumSystems(int32_t page);
const ScoreSystem* Mscript_GetSystem(int32_t page, int32_t system);
int32_t Mscript_NumSlurs(int32_t page, int32_t system);
ScoreSlur Mscript_GetSlur(int32_t page, int32_t system, int32_t i);
int32_t Mscript_NumStaves(int32_t page, int32_t system);
const ScoreStave* Mscript_GetStave(int32_t page, int32_t system, int32_t stave);
int32_t Mscript_NumDynamics(int32_t page, int32_t system, int32_t stave);
int32_t Mscript_NumFlowControls(int32_t page, int32_t system, int32_t stave);
int32_t Mscript_NumFloatingSymbols(int32_t page, int32_t system, int32_t stave);
int32_t Mscript_NumBars(int32_t page, int32_t system, int32_t stave);
ScoreDynamic Mscript_GetDynamic(int32_t page, int32_t system, int32_t stave, int32_t i);
ScoreFlowControl Mscript_GetFlowControl(int32_t page, int32_t system, int32_t stave, int32_t i);
ScoreFloatingSymbol Mscript_GetFloatingSymbol(int32_t page, int32_t system, int32_t stave, int32_t i);
const ScoreBar* Mscript_GetBar(int32_t page, int32_t system, int32_t stave, int32_t bar);
const ScoreChord* Mscript_GetBarChords(int32_t page, int32_t system, int32_t stave, int32_t bar, int32_t* n);
const ScoreClef* Mscript_GetBarClefs(int32_t page, int32_t system, int32_t stave, int32_t bar, int32_t* n);
const ScoreKeySig* Mscript_GetBarKeySigs(int32_t page, int32_t system, int32_t stave, int32_t bar,
                                         int32_t* n);
ScoreTimeSig Mscript_GetBarTimeSig(int32_t page, int32_t system, int32_t stave, int32_t bar, int32_t* found);
ScoreBarline Mscript_GetBarBarline(int32_t page, int32_t system, int32_t stave, int32_t bar, int32_t* found);
int32_t Mscript_NumLyricLines(int32_t page, int32_t system, int32_t stave);
int32_t Mscript_NumTexts(int32_t page, int32_t system, int32_t stave);
ScoreLyricLine Mscript_GetLyricLine(int32_t page, int32_t system, int32_t stave, int32_t i);
ScoreText Mscript_GetText(int32_t page, int32_t system, int32_t stave, int32_t i);
int32_t Mscript_NumLyricElements(int32_t page, int32_t system, int32_t stave, int32_t line);
ScoreLyricElement Mscript_GetLyricElement(int32_t page, int32_t system, int32_t stave, int32_t line,
                                          int32_t i);

// The recognised objects behind the description.
EngineBox Mscript_ObjectBox(int32_t type, int32_t index);
bool Mscript_IsFixedSizeType(int32_t type);
int32_t Mscript_ObjectCost(int32_t type, int32_t index);
EngineBox Mscript_UnionBox(const ObjectRef* refs, int32_t n);
int32_t Mscript_AverageCost(const ObjectRef* refs, int32_t n);

// Utilities shared with the bar calculation and the engine's own score readers and writers.
bool Chord_IsRest(const ScoreChord& chord);
bool Chord_IsGrace(const ScoreChord& chord);
int32_t Chord_HeadColumn(const ScoreChord& chord);
int32_t Chord_HeadEnd(const ScoreChord& chord);
Fraction Chord_Duration(const ScoreChord& chord);
void Chord_SortNotes(ScoreChord& chord);
int32_t Mscript_ElementColumn(const ScoreElement& element);
int32_t Mscript_ElementColumnOf(const ScoreElement& element);
int Mscript_CompareElements(const ScoreElement& a, const ScoreElement& b);
void Mscript_SortElements(ScoreBar& bar);
// Mscript_FinishBar treats the result as the number of beams, with ids from 0, and needs at least
// one chord for each.
int32_t Mscript_RenumberBeams(ScoreBar& bar);
ScorePoint Mscript_DeskewPoint(int32_t row, int32_t column, int32_t skew, int32_t rowoffset,
                               int32_t coloffset);
ScorePoint Mscript_ReskewPoint(int32_t row, int32_t column, int32_t skew, int32_t rowoffset,
                               int32_t coloffset);
int32_t Mscript_OffsetToRow(int32_t p);
int32_t Mscript_RowToOffset(int32_t row);
int Mscript_CompareSyllables(const ScoreLyricElement& a, const ScoreLyricElement& b);
void Mscript_SortSyllables(ScoreLyricLine& line);

void Mscript_ClearScore(ScoreDescription& score);
void Mscript_InitStaveRecord(ScoreStave& stave);
void Mscript_ClearSystem(ScoreSystem& system);
void Mscript_InitBar(ScoreBar& bar);
void Mscript_InitLyricLine(ScoreLyricLine& line);
void Mscript_InitText(ScoreText& text);
void Mscript_InitSlur(ScoreSlur& slur);
void Mscript_InitChord(ScoreChord& chord);
void Mscript_InitDynamic(ScoreDynamic& dynamic);
void Mscript_InitFlowControl(ScoreFlowControl& flow);
void Mscript_InitFloatingSymbol(ScoreFloatingSymbol& symbol);

void Mscript_FreeScore(ScoreDescription& score);
void Mscript_FreeScoreIfAny(ScoreDescription& score);
void Mscript_FreePage(ScorePage& page);
void Mscript_FreeSystem(ScoreSystem& system);
void Mscript_FreeStave(ScoreStave& stave);
void Mscript_FreeBarElements(ScoreBar& bar);
void Mscript_FreeLyricElements(ScoreLyricLine& line);
void Mscript_DeleteSystem(ScoreDescription& score, int32_t page, int32_t system);
