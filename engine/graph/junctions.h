// The junction scorers: pure functions that decide whether two recognised objects meet the way music
// notation joins them (a notehead on a stem, a stem under a beam, a dot after a note, a key signature
// after a clef) and how well. A result carries a label for each side, saying where on that object the
// junction lies, and a cost; graph building turns every result with a first label into a link.
#pragma once

#include <cstdint>

// Bits 0-15 the first object's label, 16-31 the second's, 32-63 the cost (signed). A first label of 0
// is no junction; all bits set (labels -1, -1, cost -1) is a plain association.
using JointResult = uint64_t;

inline constexpr JointResult Joints_Make(int firstLabel, int secondLabel, int32_t cost) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cost)) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(secondLabel)) << 16) |
           static_cast<uint64_t>(static_cast<uint16_t>(firstLabel));
}
inline constexpr int Joints_FirstLabel(JointResult r) {
    return static_cast<int16_t>(r & 0xFFFF);
}
inline constexpr int Joints_SecondLabel(JointResult r) {
    return static_cast<int16_t>((r >> 16) & 0xFFFF);
}
inline constexpr int32_t Joints_Cost(JointResult r) {
    return static_cast<int32_t>(r >> 32);
}

inline constexpr int32_t kJointRefused = 1024;
inline constexpr JointResult kJointNone = Joints_Make(0, 0, kJointRefused);
inline constexpr JointResult kJointAssociation = ~JointResult{0};

// Labels.
inline constexpr int kLabelStemTop = 1;
inline constexpr int kLabelStemBottom = 3;
inline constexpr int kLabelArticulationAtEnd = 3;
inline constexpr int kLabelLeft = 4;   // notehead: the stem passes its left part; beam: its start
inline constexpr int kLabelRight = 6;  // notehead: the stem passes its right part; beam: its end
inline constexpr int kLabelLedgerOuter = 7;
inline constexpr int kLabelLedgerInner = 8;
inline constexpr int kLabelHeadAtTop = 9;
inline constexpr int kLabelHeadAtBottom = 10;
inline constexpr int kLabelMiddle = 11;

// A stem given by its ends (rows and columns).
struct JointStem {
    int32_t top;
    int32_t topColumn;
    int32_t bottom;
    int32_t bottomColumn;
};
struct JointBox {
    int32_t left, top, right, bottom;
};

JointResult Joints_NoteheadStemAt(int head, const JointStem& stem);
JointResult Joints_NoteheadStem(int head, int stem);
JointResult Joints_BeamStemAt(int beam, const JointStem& stem);
JointResult Joints_BeamStem(int beam, int stem);
JointResult Joints_LedgerLedger(int a, int b);
JointResult Joints_LedgerNotehead(int ledger, int head);
JointResult Joints_DotNotehead(int dot, int head);
JointResult Joints_DotRest(int dot, int rest);
JointResult Joints_AccidentalNotehead(int accidental, int head);
JointResult Joints_ArticulationNotehead(int articulation, int head);
JointResult Joints_ArticulationStem(int articulation, int stem);
JointResult Joints_RepeatDotPair(int a, int b);
JointResult Joints_RepeatDotBar(int dot, int bar);
JointResult Joints_FlagStem(int flag, int stem);
JointResult Joints_KeyClef(int key, int clef);
JointResult Joints_CrossesStem(int32_t row, int32_t left, int32_t right, int stem);
JointResult Joints_CrossesBar(int32_t row, int32_t left, int32_t right, int bar);

// The scorers' shared measures, for tests and for the finders that fit ends.
// The window cost of offsets d1, d2 within half-widths h1, h2 (each above 0, else a fatal stop).
int32_t Joints_Window(double h1, double d1, double d2, double h2);
// The distance value of a point from a stem point with weight c on the columns, and its cost.
double Joints_DistanceValue(int32_t row, int32_t column, int32_t stemRow, int32_t stemColumn, double weight);
int32_t Joints_CostOfValue(double value);
// The stem point nearest to a row; with pixelTested an end met beyond the row is moved along its column
// when its own pixel is white.
struct JointPoint {
    int32_t row;
    int32_t column;
};
JointPoint Joints_NearestPoint(const JointStem& stem, int32_t row, bool pixelTested);
// 1, 3 or 11 for a row met on the stem, with the spaces of the stave (of the page for stave -1).
int Joints_StemEndLabel(const JointStem& stem, int32_t row, int stave);
// The stem's column at a row on the line through its ends, rounded half away from zero; a stem whose
// ends share a row answers its top column.
int32_t Joints_StemColumn(const JointStem& stem, int32_t row);
// The same geometry for objects given by hand.
JointResult Joints_NoteheadStemGeometry(int32_t y, int32_t left, int32_t right, int stave, int type,
                                        const JointStem& stem);
JointResult Joints_BeamStemGeometry(int32_t startRow, int32_t startColumn, int32_t endRow, int32_t endColumn,
                                    const JointStem& stem);
JointResult Joints_KeyClefPlaces(int keyCode, int keyStave, int keyPosition, int32_t keyLeft, int clefCode,
                                 int clefStave, int clefPosition, int32_t clefRight);
