// The head table: the heads the finder accepted, their accessors, the attachments the chord assembly
// records on them, their erase outlines and the heads other recognisers add from a box. Also the
// per-type constants that the finder's steps share.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/engine_fatal.h"
#include "engine/heads/head_finder_steps.h"
#include "engine/heap_arena.h"
#include "engine/objects/pixel_erase.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"

namespace {

constexpr int kPointLeft = 4;
constexpr int kPointRight = 5;
constexpr int kBoxBreve = 50;
constexpr int kBoxSemibreve = 51;
constexpr int kBoxGrowth = 1000;
constexpr int kOutlinePoints = 15;

// Types 5 to 7 belong to the small-head search, which this engine leaves off.
const HeadTypeConstants kConstants[kHeadTypes] = {
    {true, 90, 200, 1400, 3000, 0.62, 0.105, 0},  {true, 100, 190, 1800, 2900, 0.62, 0.105, 0},
    {true, 130, 250, 1800, 3000, 0.66, 0.105, 1}, {false, 0, 0, 0, 0, 0.62, 0.105, -1},
    {true, 60, 110, 1200, 2700, 0.41, 0.07, 0},   {true, 61, 137, 1200, 2700, 0.62, 0.105, -1},
    {true, 68, 130, 1600, 2700, 0.62, 0.105, -1}, {true, 89, 171, 1600, 3000, 0.62, 0.105, -1},
};

// (y in spacings, x in head widths) around the head's centre; the first and last points coincide.
struct OutlinePoint {
    double y;
    double x;
};
const OutlinePoint kOutlines[2][kOutlinePoints] = {
    {{0, -0.69},
     {-0.25, -0.52},
     {-0.42, -0.23},
     {-0.49, -0.12},
     {-0.48, 0.45},
     {-0.4, 0.61},
     {-0.25, 0.68},
     {0, 0.69},
     {0.25, 0.52},
     {0.42, 0.23},
     {0.49, -0.12},
     {0.48, -0.45},
     {0.4, -0.61},
     {0.25, -0.68},
     {0, -0.69}},
    {{0, -0.69},
     {-0.25, -0.63},
     {-0.41, -0.48},
     {-0.5, -0.3},
     {-0.5, 0.3},
     {-0.41, 0.48},
     {-0.25, 0.63},
     {0, 0.69},
     {0.25, 0.63},
     {0.41, 0.48},
     {0.5, 0.3},
     {0.5, -0.3},
     {0.41, -0.48},
     {0.25, -0.63},
     {0, -0.69}},
};

HeadFinderState g_heads;

int64_t Nearest(double x) {
    return static_cast<int64_t>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

HeadRecord& Head(int h, EngineSourcePlace where = EngineSourcePlace::current()) {
    EngineCheckIndex(h, static_cast<int64_t>(g_heads.heads.size()), where);
    return g_heads.heads[static_cast<size_t>(h)];
}

HeadRecord NewHead(int32_t left, int32_t right, int32_t y, int32_t stave, int32_t position, int32_t type,
                   int32_t cost) {
    HeadRecord r{};
    r.left = left;
    r.right = right;
    r.y = y;
    r.stave = stave;
    r.position = position;
    r.type = type;
    r.cost = cost;
    r.firstAttach = {-1, -1};
    r.secondAttach = {-1, -1};
    for (HeadAttachPair& p : r.attachList) {
        p = {-1, -1};
    }
    return r;
}

}  // namespace

HeadFinderState& Findhead_State() {
    return g_heads;
}

const HeadTypeConstants& Findhead_Constants(int type) {
    EngineCheckIndex(type, kHeadTypes);
    return kConstants[type];
}

int32_t Findhead_LargestCost(int type) {
    const HeadTypeConstants& k = Findhead_Constants(type);
    if (!k.paired) {
        EngineStop(kEngineTagBadArgument);
    }
    // Small pages draw heads of few pixels, whose features are less sure: the solid heads get less room
    // there and the minims more.
    const int64_t spacing = (int64_t{Scale_Space()} + 512) >> 10;
    switch (type) {
        case kHeadSolid:
            return spacing < 6 ? 3280 : 3440;
        case kHeadMinim:
            return spacing < 13 ? 3390 : 3280;
        default:
            return 3000;
    }
}

int32_t Findhead_Count() {
    return static_cast<int32_t>(g_heads.heads.size());
}

const HeadRecord& Findhead_At(int h) {
    return Head(h);
}

int32_t Findhead_Left(int h) {
    return Head(h).left;
}
int32_t Findhead_Right(int h) {
    return Head(h).right;
}
int32_t Findhead_Y(int h) {
    return Head(h).y;
}
HeadPlace Findhead_Place(int h) {
    const HeadRecord& r = Head(h);
    return {r.y, r.stave, r.position};
}
int32_t Findhead_Type(int h) {
    return Head(h).type;
}

int32_t Findhead_NormCost(int h) {
    const HeadRecord& r = Head(h);
    const HeadTypeConstants& k = Findhead_Constants(r.type);
    if (!k.paired) {
        EngineStop(kEngineTagBadArgument);
    }
    const int64_t allowance = g_heads.lists[r.type].penaltySum / 8;
    const int64_t range = k.ceiling + allowance - k.floor;
    const int64_t above = std::max<int64_t>(0, int64_t{r.cost} - k.floor);
    return static_cast<int32_t>((above * 1024 + range / 2) / range);
}

int32_t Findhead_GetAttach(int h, int32_t* dx) {
    const HeadRecord& r = Head(h);
    if (dx != nullptr) {
        *dx = r.lastDx;
    }
    return r.attachState;
}

// The two below read without a test of the index, as their callers always pass a head they hold; an
// index outside the table answers "none" rather than reading outside it.
HeadAttachPair Findhead_FirstAttach(int h) {
    if (h < 0 || h >= Findhead_Count()) {
        return {-1, -1};
    }
    return g_heads.heads[static_cast<size_t>(h)].firstAttach;
}
HeadAttachPair Findhead_SecondAttach(int h) {
    if (h < 0 || h >= Findhead_Count()) {
        return {-1, -1};
    }
    return g_heads.heads[static_cast<size_t>(h)].secondAttach;
}

int32_t Findhead_SideCount(int h) {
    return Head(h).sideCount;
}

int32_t Findhead_GetAttachList(int h, HeadAttachPair* out) {
    const HeadRecord& r = Head(h);
    if (out != nullptr) {
        std::copy(std::begin(r.attachList), std::end(r.attachList), out);
    }
    return r.listLength;
}

int32_t Findhead_Flag(int h) {
    return Head(h).flag;
}

// Attachment kinds combine into states: 5 two of kind 2, 6 kinds 1 and 3, 7 kinds 2 and 3.
void Findhead_AddAttach(int h, int32_t symbolType, int32_t symbolIndex, int kind, int32_t dx) {
    HeadRecord& r = Head(h);
    const int before = r.attachState;
    int after = before;
    if (before == 0) {
        after = kind;
        r.firstAttach = {symbolType, symbolIndex};
    } else if (before == 1 && kind == 3) {
        after = 6;
    } else if (before == 2 && kind == 3) {
        after = 7;
    } else if (before == 2 && kind == 2) {
        after = 5;
    } else if (before == 3 && kind == 1) {
        after = 6;
    } else if (before == 3 && kind == 2) {
        after = 7;
    }
    if (after != before && before >= 1 && before <= 3) {
        r.secondAttach = {symbolType, symbolIndex};
    }
    r.attachState = static_cast<uint8_t>(after);
    r.lastDx = dx;
}

void Findhead_CountSide(int h, int32_t row) {
    HeadRecord& r = Head(h);
    if (row > r.y) {
        ++r.countBelow;
    } else {
        ++r.countAtOrAbove;
    }
    r.sideCount = std::max(r.countBelow, r.countAtOrAbove);
}

void Findhead_AppendAttach(int h, int32_t symbolType, int32_t symbolIndex) {
    HeadRecord& r = Head(h);
    if (r.listLength < kHeadAttachListLength) {
        r.attachList[r.listLength++] = {symbolType, symbolIndex};
    }
}

void Findhead_SetFlag(int h) {
    Head(h).flag = 1;
}

void Findhead_RemovePoints(int h) {
    Head(h);
    Lnheadpt_Remove(kPointLeft, h);
    Lnheadpt_Remove(kPointRight, h);
}

void Findhead_Outline(int h, EraseShape* shape) {
    EngineCheckPointer(shape);
    const HeadRecord& r = Head(h);
    const int outline = Findhead_Constants(r.type).outline;
    if (outline < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    const int64_t s = Findstav_Spacing(r.stave);
    const int64_t w = int64_t{r.right} - r.left;
    const int64_t cx = (int64_t{r.left} + r.right) * 512 + 512;
    const int64_t cy = int64_t{r.y} * 1024 + 512;
    // Solid, minim and semibreve outlines are drawn a quarter taller than the head so that the erase
    // takes the anti-aliased rim and any staff line thickening with it.
    const double yScale = r.type == kHeadGrace ? 1.0 : 1.25;
    int32_t rows[kOutlinePoints];
    int32_t columns[kOutlinePoints];
    for (int j = 0; j < kOutlinePoints; ++j) {
        const OutlinePoint& p = kOutlines[outline][j];
        rows[j] = static_cast<int32_t>((cy + Nearest(double(s) * p.y * yScale) + 1024) >> 10);
        columns[j] = static_cast<int32_t>((cx + Nearest(double(w) * p.x * 1088 / 1.38)) >> 10);
    }
    if (!Heap_AllocZeroOf(shape->triangles, int64_t{kHeadOutlineSegments} * int64_t{sizeof(EraseTriangle)})) {
        EngineStop(kEngineTagNoMemory);
    }
    shape->triangleCount = kHeadOutlineSegments;
    const int32_t centreX = static_cast<int32_t>(cx >> 10);
    for (int k = 0; k < kHeadOutlineSegments; ++k) {
        shape->triangles[k] = {{rows[k], rows[k + 1], r.y}, {columns[k], columns[k + 1], centreX}};
    }
}

int Findhead_OutlineSize() {
    return kOutlinePoints;
}

void Findhead_AddFromBox(int kind, const HeadBox& box, int32_t cost) {
    if (kind != kBoxBreve && kind != kBoxSemibreve) {
        EngineStop(kEngineTagBadArgument);
    }
    if (Findstav_Count() <= 0) {
        return;  // no stave to place it on
    }
    const int32_t y = static_cast<int32_t>((int64_t{box.top} + box.bottom) / 2);
    const int32_t x = static_cast<int32_t>((int64_t{box.left} + box.right) / 2);
    const int32_t stave = Findstav_Nearest(y, x);
    const int32_t lines = Findstav_NumLines(stave);
    const int32_t position = Findstav_PositionAt(y, x, stave);
    if (position < Findstav_SpaceAbovePosn(lines) || position > Findstav_SpaceBelowPosn(lines)) {
        return;
    }
    const int64_t away = std::llabs(int64_t{y} * 1024 - Findstav_PosnY(stave, position, x));
    if (away > int64_t{Findstav_Spacing(stave)} * 15 / 100) {
        return;
    }
    std::vector<HeadRecord>& heads = g_heads.heads;
    if (heads.size() == heads.capacity()) {
        heads.reserve(heads.size() + kBoxGrowth);
    }
    const int index = static_cast<int>(heads.size());
    heads.push_back(NewHead(box.left, box.right, y, stave, position,
                            kind == kBoxBreve ? kHeadBreve : kHeadSemibreve, cost));
    Lnheadpt_Add(kPointLeft, index, y, box.left);
    Lnheadpt_Add(kPointRight, index, y, box.right);
}

void Findhead_EmitHeads(int listType, int type) {
    const EnginePageImage& page = Onebpp_Page();
    HeadCandidateList& list = g_heads.lists[listType];
    const int64_t limit = int64_t{Findhead_LargestCost(type)} + list.penaltySum / 8;
    // The clef fills a line's first three spaces and a half: a grace note comes after it, and a small head
    // found within them is a curl of the clef (a C clef's, whose right edge reads as a stem).
    const int32_t clefReach = Scale_SpacePercent(350);
    for (const HeadCandidate& c : list.items) {
        const int64_t row = (int64_t{c.y} + 512) >> 10;
        if (row < 0 || row >= page.height || c.left < 0 || c.right >= page.width || c.cost >= limit) {
            continue;
        }
        if (type == kHeadGrace && c.left < Findstav_Left(c.stave) + clefReach) {
            continue;
        }
        g_heads.heads.push_back(
            NewHead(c.left, c.right, static_cast<int32_t>(row), c.stave, c.position, type, c.cost));
    }
}

void Findhead_RegisterPoints() {
    for (size_t j = 0; j < g_heads.heads.size(); ++j) {
        const HeadRecord& r = g_heads.heads[j];
        Lnheadpt_Add(kPointLeft, static_cast<int>(j), r.y, r.left);
        Lnheadpt_Add(kPointRight, static_cast<int>(j), r.y, r.right);
    }
}

void Findhead_Free() {
    g_heads = HeadFinderState{};
}
