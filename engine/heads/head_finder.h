// The notehead finder: scans horizontal bands along every stave position and ledger line for the left and
// right outlines of noteheads, pairs strong edges a head's width apart, classifies each pair by its edge
// features against the learned notehead references and keeps the accepted heads in the head table. The
// stem finder, the object graph, the bar calculations and the pixel eraser read the table through the
// accessors below; the chord assembly records the symbols attached to each head.
#pragma once

#include <cstdint>

struct EraseShape;

// Head types.
inline constexpr int kHeadSolid = 0;
inline constexpr int kHeadMinim = 1;
inline constexpr int kHeadSemibreve = 2;
inline constexpr int kHeadBreve = 3;
inline constexpr int kHeadGrace = 4;

inline constexpr int kHeadAttachListLength = 6;
inline constexpr int kHeadOutlineSegments = 14;
// A candidate's cost once it is turned down.
inline constexpr int32_t kHeadRejected = 100000;

struct HeadAttachPair {
    int32_t symbolType;
    int32_t symbolIndex;
};

struct HeadRecord {
    int32_t left;      // the head's left edge column
    int32_t right;     // the column just after its right edge
    int32_t y;         // the row of its centre line
    int32_t stave;     // staff-table index
    int32_t position;  // stave position in half spaces, larger is lower
    int32_t type;
    int32_t cost;  // classification cost with width penalties, smaller is better
    uint8_t attachState;
    int32_t lastDx;
    HeadAttachPair firstAttach;
    HeadAttachPair secondAttach;
    uint8_t countAtOrAbove;
    uint8_t countBelow;
    uint8_t sideCount;
    int32_t listLength;
    HeadAttachPair attachList[kHeadAttachListLength];
    uint8_t flag;
};

struct HeadPlace {
    int32_t y;
    int32_t stave;
    int32_t position;
};

struct HeadBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The engine stage: fills the head table and registers each head's ends (point kinds 4 and 5).
void Findhead_Run();
// Frees everything the stage built, the head table too.
void Findhead_Free();

int32_t Findhead_Count();
const HeadRecord& Findhead_At(int h);

// Reading a head; an index outside the table is an engine assertion except where said.
int32_t Findhead_Left(int h);
int32_t Findhead_Right(int h);
int32_t Findhead_Y(int h);
HeadPlace Findhead_Place(int h);
int32_t Findhead_Type(int h);
// The cost against the type's floor and ceiling (with its width allowance) in 1/1024: 0 at or below the
// floor, 1,024 at the ceiling, more above. Breves (type 3) are an engine assertion.
int32_t Findhead_NormCost(int h);
int32_t Findhead_GetAttach(int h, int32_t* dx);
HeadAttachPair Findhead_FirstAttach(int h);   // no index check
HeadAttachPair Findhead_SecondAttach(int h);  // no index check
int32_t Findhead_SideCount(int h);
int32_t Findhead_GetAttachList(int h, HeadAttachPair* out);
int32_t Findhead_Flag(int h);

// The names under which the object graph and the stem finder read the same values.
inline int32_t Findhead_Row(int h) {
    return Findhead_Y(h);
}
inline int32_t Findhead_Shape(int h) {
    return Findhead_Type(h);
}
inline int32_t Findhead_Cost(int h) {
    return Findhead_NormCost(h);
}

// Writing a head: the chord assembly records what it attached.
void Findhead_AddAttach(int h, int32_t symbolType, int32_t symbolIndex, int kind, int32_t dx);
void Findhead_CountSide(int h, int32_t row);
void Findhead_AppendAttach(int h, int32_t symbolType, int32_t symbolIndex);
void Findhead_SetFlag(int h);

// Takes the head's two points out of the point registry; the record stays.
void Findhead_RemovePoints(int h);
inline void Findhead_Delete(int h) {
    Findhead_RemovePoints(h);
}

// The head's erase outline: 14 triangles, each an outline segment closed at the head's centre; the block
// comes from the engine heap and the caller frees it (Pixerase_FreeShape). Breves are an engine assertion.
void Findhead_Outline(int h, EraseShape* shape);
int Findhead_OutlineSize();
// A head for a box found by another recogniser: 50 a breve, 51 a semibreve.
void Findhead_AddFromBox(int kind, const HeadBox& box, int32_t cost);
