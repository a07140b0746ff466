// Placing the objects outside the bars: a slur goes to the stave of the heads at its ends (a curve that
// runs inside a beam is that beam, and no slur), a dynamic or hairpin to the stave above or below it by
// distance, an ending only when a bar line's stroke stands just left of it, a pedal mark to the stave above
// and an ornament to the stave below.
#include "engine/description/slur_text_separation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/description/score_description.h"
#include "engine/engine_fatal.h"
#include "engine/heads/head_finder.h"
#include "engine/heap_arena.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/hairpin_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

constexpr int32_t kFar = 0x7fffffff;
constexpr int kHeadLeftPoint = 4;
constexpr int kHeadRightPoint = 5;
constexpr int kSlurStartPoint = 10;
constexpr int kBeamLeftPoint = 0;

// The object indices of one kind with a point in the box, both ends included.
std::vector<int> Query(int kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int* found = nullptr;
    const int n = Lnheadpt_Query(kind, x0, y0, x1 + 1, y1 + 1, &found);
    std::vector<int> out(found, found + std::max(n, 0));
    void* block = found;
    Heap_Free(&block);
    return out;
}

int32_t Distance(int64_t a, int64_t b) {
    return static_cast<int32_t>(std::min<int64_t>(std::llabs(a - b), kFar));
}

// The stave below a point: the one after the stave above, stave 0 when none is above, -1 past the last.
int32_t StaveBelow(int32_t above) {
    const int32_t below = above + 1;
    return below < Findstav_Count() ? below : -1;
}

uint8_t DynamicFromCode(int32_t code) {
    if (code < 300 || code > 316) {
        EngineStop(kEngineTagBadArgument);
    }
    return static_cast<uint8_t>(code - 298);
}

uint8_t FlowFromCode(int32_t code) {
    if (code < 130 || code > 135) {
        EngineStop(kEngineTagBadArgument);
    }
    return static_cast<uint8_t>(code - 130);
}

uint8_t FloatingFromCode(int32_t code) {
    if (code >= 160 && code <= 162) {
        return static_cast<uint8_t>(code - 160);
    }
    if (code >= 170 && code <= 174) {
        return static_cast<uint8_t>(code - 170 + 3);
    }
    EngineStop(kEngineTagBadArgument);
}

// One record for each live symbol the predicate selects.
std::vector<SlurtextSymbol> Select(FixsymPredicate predicate, uint8_t (*map)(int32_t)) {
    int32_t* list = nullptr;
    const int32_t n = Fixsym_Select(predicate, &list);
    std::vector<SlurtextSymbol> records;
    for (int i = 0; i < n; ++i) {
        const EngineBox box = Fixsym_Box(list[i]);
        records.push_back({box.left, box.top, box.right, box.bottom, map(Fixsym_Type(list[i])), 0});
    }
    void* block = list;
    Heap_Free(&block);
    return records;
}

int32_t MidX(const SlurtextSymbol& r) {
    return static_cast<int32_t>((int64_t{r.left} + r.right) / 2);
}
int32_t MidY(const SlurtextSymbol& r) {
    return static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2);
}

// Marks read one letter group at a time and the pairs they make.
struct DynamicPair {
    DynamicType a, b, result;
};
constexpr DynamicPair kDynamicPairs[] = {
    {DynamicType::Dyn_ppp, DynamicType::Dyn_p, DynamicType::Dyn_pppp},
    {DynamicType::Dyn_pp, DynamicType::Dyn_pp, DynamicType::Dyn_pppp},
    {DynamicType::Dyn_pp, DynamicType::Dyn_p, DynamicType::Dyn_ppp},
    {DynamicType::Dyn_p, DynamicType::Dyn_ppp, DynamicType::Dyn_pppp},
    {DynamicType::Dyn_p, DynamicType::Dyn_pp, DynamicType::Dyn_ppp},
    {DynamicType::Dyn_p, DynamicType::Dyn_p, DynamicType::Dyn_pp},
    {DynamicType::Dyn_f, DynamicType::Dyn_p, DynamicType::Dyn_fp},
    {DynamicType::Dyn_f, DynamicType::Dyn_f, DynamicType::Dyn_ff},
    {DynamicType::Dyn_f, DynamicType::Dyn_ff, DynamicType::Dyn_fff},
    {DynamicType::Dyn_f, DynamicType::Dyn_fff, DynamicType::Dyn_ffff},
    {DynamicType::Dyn_ff, DynamicType::Dyn_f, DynamicType::Dyn_fff},
    {DynamicType::Dyn_ff, DynamicType::Dyn_ff, DynamicType::Dyn_ffff},
    {DynamicType::Dyn_fff, DynamicType::Dyn_f, DynamicType::Dyn_ffff},
    {DynamicType::Dyn_sf, DynamicType::Dyn_p, DynamicType::Dyn_sfp},
    {DynamicType::Dyn_sf, DynamicType::Dyn_pp, DynamicType::Dyn_sfpp},
    {DynamicType::Dyn_sf, DynamicType::Dyn_fz, DynamicType::Dyn_sffz},
    {DynamicType::Dyn_sfp, DynamicType::Dyn_p, DynamicType::Dyn_sfpp},
};

int MergedType(uint8_t a, uint8_t b) {
    for (const DynamicPair& p : kDynamicPairs) {
        if (static_cast<uint8_t>(p.a) == a && static_cast<uint8_t>(p.b) == b) {
            return static_cast<uint8_t>(p.result);
        }
    }
    return -1;
}

bool IsEnding(int32_t type) {
    return type >= static_cast<int32_t>(FlowControlType::Ending1) &&
           type <= static_cast<int32_t>(FlowControlType::Ending4);
}

// An ending stands over a bar line: some stem-like stroke must pass the whole box just left of it.
bool StrokeLeftOf(const SlurtextSymbol& r, int32_t stave) {
    const int32_t h = Findstav_BottomLineY(stave, r.left) - Findstav_TopLineY(stave, r.left);
    for (int s = 0; s < Findstem_Count(); ++s) {
        const ObjectPoint top = Findstem_Top(s);
        const ObjectPoint bottom = Findstem_Bottom(s);
        const int32_t xm = static_cast<int32_t>((int64_t{top.column} + bottom.column) / 2);
        if (top.row < r.top && bottom.row > r.bottom && r.left - h < xm && xm < r.left) {
            return true;
        }
    }
    return false;
}

// Whether the curve runs inside a beam's ink over all its columns. A short beam that is nearly straight
// is found by the curve finder too, and a slur read there is the beam again: it would join the beam's
// notes as a slur, and the stages, which take a beam run under a slur for the slur's own ink, would lose
// the beam.
bool AlongABeam(int c, const std::vector<int>& beams) {
    const ObjectPoint start = Findslur_Start(c);
    const ObjectPoint end = Findslur_End(c);
    for (const int b : beams) {
        const ObjectPoint left = Findbeam_Left(b);
        const ObjectPoint right = Findbeam_Right(b);
        if (start.column < left.column || end.column > right.column || right.column <= left.column) {
            continue;
        }
        const int64_t half = Findbeam_Thickness(b) / 2048 + 1;
        bool inside = true;
        for (int32_t x = start.column; x <= end.column && inside; ++x) {
            const int64_t centre =
                left.row + (int64_t{right.row} - left.row) * (x - left.column) / (right.column - left.column);
            inside = std::llabs(Findslur_RowAt(c, x) - centre) <= half;
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t Slurtext_Spaces(int32_t hundredths) {
    const int64_t a = int64_t{Scale_Space()} * hundredths;
    const int64_t v = a >= 0 ? (a + 51200) / 102400 : (a - 51200) / 102400;
    return static_cast<int32_t>(std::max<int64_t>(v, 1));
}

int32_t Slurtext_NearestHead(int32_t y, int32_t x, bool leftEnd, bool headsBelow) {
    const int32_t x0 = leftEnd ? x - Slurtext_Spaces(500) : x - Slurtext_Spaces(100);
    const int32_t x1 = leftEnd ? x + Slurtext_Spaces(100) : x + Slurtext_Spaces(500);
    const int32_t y0 = headsBelow ? y : y - Slurtext_Spaces(800);
    const int32_t y1 = headsBelow ? y + Slurtext_Spaces(800) : y;
    int32_t best = -1;
    int64_t bestCost = INT64_MAX;
    for (const int h : Query(leftEnd ? kHeadLeftPoint : kHeadRightPoint, x0, y0, x1, y1)) {
        const int64_t mid = (int64_t{Findhead_Left(h)} + Findhead_Right(h)) / 2;
        const int64_t cost = std::llabs(mid - x) + 4 * std::llabs(int64_t{Findhead_Y(h)} - y);
        if (cost < bestCost) {
            bestCost = cost;
            best = h;
        }
    }
    return best;
}

void Slurtext_AddSlurs() {
    const EnginePageImage& page = Onebpp_Page();
    const std::vector<int> beams = Query(kBeamLeftPoint, 0, 0, page.width, page.height);
    for (const int c : Query(kSlurStartPoint, 0, 0, page.width, page.height)) {
        if (AlongABeam(c, beams)) {
            continue;
        }
        const ObjectPoint start = Findslur_Start(c);
        const ObjectPoint end = Findslur_End(c);
        const int32_t r = Findslur_Radius(c);
        // A curve that bulges up has its heads below its ends.
        const bool below = Findslur_BulgesUp(c) != 0;
        const int32_t hl = Slurtext_NearestHead(start.row, start.column, true, below);
        const int32_t hr = Slurtext_NearestHead(end.row, end.column, false, below);
        const int32_t sl = hl >= 0 ? Findhead_Place(hl).stave : -1;
        const int32_t sr = hr >= 0 ? Findhead_Place(hr).stave : -1;
        int32_t stave = -1;
        if (sl == sr) {
            stave = sl;
        } else if (sl < 0 || sr < 0) {
            stave = std::max(sl, sr);
        }
        if (stave >= 0) {
            Mscript_AddSlur(stave, start.row, start.column, end.row, end.column, below ? -r : r);
        }
    }
}

bool Slurtext_SpansStave(int32_t x0, int32_t x1, int32_t stave) {
    const int64_t l = Findstav_Left(stave);
    const int64_t r = Findstav_Right(stave);
    const int64_t m = Slurtext_Spaces(1000);
    return l < x1 && r > x0 && l - m <= x0 && r + m >= x1;
}

int32_t Slurtext_TextStave(int32_t y0, int32_t x0, int32_t y1, int32_t x1, int32_t size, int32_t) {
    const int32_t ym = static_cast<int32_t>((int64_t{y0} + y1) / 2);
    const int32_t xm = static_cast<int32_t>((int64_t{x0} + x1) / 2);
    const int32_t y = ym - size / 3072;
    int32_t a = Findstav_FindAbove(y, xm);
    if (a >= 0 && !Slurtext_SpansStave(x0, x1, a)) {
        a = -1;
    }
    int32_t b = Findstav_FindAbove(y, xm) + 1;
    if (b >= Findstav_Count() || !Slurtext_SpansStave(x0, x1, b)) {
        b = -1;
    }
    int32_t dA = a >= 0 ? Distance(y, Findstav_BottomLineY(a, xm)) : kFar;
    int32_t dB = b >= 0 ? Distance(y, Findstav_TopLineY(b, xm)) : kFar;
    const int32_t reach = Slurtext_Spaces(500), high = Slurtext_Spaces(1000);
    for (const int h : Query(kHeadLeftPoint, x0 - reach, y - high, x1 + reach, y + high)) {
        const int64_t hx = (int64_t{Findhead_Left(h)} + Findhead_Right(h)) / 2;
        const int64_t outside = hx < x0 ? x0 - hx : (hx > x1 ? hx - x1 : 0);
        const int32_t d =
            static_cast<int32_t>(std::min<int64_t>(outside + std::llabs(int64_t{y} - Findhead_Y(h)), kFar));
        const int32_t stave = Findhead_Place(h).stave;
        if (a >= 0 && stave == a) {
            dA = std::min(dA, d);
        }
        if (b >= 0 && stave == b) {
            dB = std::min(dB, d);
        }
    }
    const int32_t limit = Slurtext_Spaces(1000);
    if (dA > limit && dB > limit) {
        return -1;
    }
    // A tie goes to the stave above.
    return dB < dA ? b : a;
}

void Slurtext_MergeDynamics(SlurtextSymbol* records, int32_t count) {
    const int32_t gap = Slurtext_Spaces(100);
    for (int i = 0; i < count; ++i) {
        SlurtextSymbol& a = records[i];
        for (int j = 0; j < count && !a.done; ++j) {
            SlurtextSymbol& b = records[j];
            if (j == i || b.done) {
                continue;
            }
            const bool leftOf = int64_t{a.left} + a.right < int64_t{b.left} + b.right;
            const bool overlapY = std::min(int64_t{a.bottom} - b.top, int64_t{b.bottom} - a.top) > 0;
            const bool close = std::min(int64_t{a.right} - b.left, int64_t{b.right} - a.left) > -gap;
            const int merged = leftOf && overlapY && close ? MergedType(a.type, b.type) : -1;
            if (merged < 0) {
                continue;
            }
            const EngineBox box =
                Geom_RectUnion({a.left, a.top, a.right, a.bottom}, {b.left, b.top, b.right, b.bottom});
            a.left = box.left, a.top = box.top, a.right = box.right, a.bottom = box.bottom;
            a.type = static_cast<uint8_t>(merged);
            b.done = 1;
        }
    }
}

int32_t Slurtext_DynamicStave(int32_t y, int32_t x) {
    const int32_t above = Findstav_FindAbove(y, x);
    int32_t a = above;
    int32_t dA = kFar;
    if (a >= 0) {
        dA = Distance(y, Findstav_BottomLineY(a, x));
        if (dA > Slurtext_Spaces(1200)) {
            a = -1;
        }
    }
    int32_t b = StaveBelow(above);
    int32_t dB = kFar;
    if (b >= 0) {
        dB = Distance(y, Findstav_TopLineY(b, x));
        if (dB > Slurtext_Spaces(600)) {
            b = -1;
        }
    }
    if (a < 0 || b < 0) {
        return a >= 0 ? a : b;
    }
    if (Findstav_IndexInGroup(b) != 0) {
        // Between two staves of one system a mark belongs above unless it plainly hangs from the lower.
        return 3 * int64_t{dB} < dA && dB < Slurtext_Spaces(300) ? b : a;
    }
    if (dB < dA && dB < Slurtext_Spaces(1200)) {
        return b;
    }
    if (dB >= dA && dA < Slurtext_Spaces(1200)) {
        return a;
    }
    return -1;
}

int32_t Slurtext_FlowStave(int32_t y, int32_t x, int32_t type) {
    const int32_t stave = StaveBelow(Findstav_FindAbove(y, x));
    if (stave < 0) {
        return -1;
    }
    const int32_t d = Distance(y, Findstav_TopLineY(stave, x));
    if (IsEnding(type) && (x - Findstav_Left(stave) < Slurtext_Spaces(400) || d > Slurtext_Spaces(400))) {
        return -1;
    }
    return d > Slurtext_Spaces(1200) ? -1 : stave;
}

int32_t Slurtext_FloatingStave(int32_t y, int32_t x, int32_t type) {
    const int32_t above = Findstav_FindAbove(y, x);
    int32_t stave = -1;
    int32_t d = kFar;
    if (type >= static_cast<int32_t>(FloatingSymbolType::OrnamentTrill)) {
        stave = StaveBelow(above);
        if (stave >= 0) {
            d = Distance(y, Findstav_TopLineY(stave, x));
        }
    } else {
        stave = above;
        if (stave >= 0) {
            // A pedal mark hangs below a stave, clear of the next: a point among the lines of either is the
            // ink of notes (the inside of heads set close), whatever it matched.
            const int32_t bottom = Findstav_BottomLineY(stave, x);
            const int32_t below = StaveBelow(above);
            const bool amongLines = y < bottom || (below >= 0 && y > Findstav_TopLineY(below, x));
            d = amongLines ? kFar : Distance(y, bottom);
        }
    }
    return stave < 0 || d > Slurtext_Spaces(1200) ? -1 : stave;
}

void Slurtext_AddDynamics() {
    std::vector<SlurtextSymbol> records = Select(Fixsym_IsDynamic, DynamicFromCode);
    for (int pass = 0; pass < 3; ++pass) {
        Slurtext_MergeDynamics(records.data(), static_cast<int32_t>(records.size()));
    }
    for (const SlurtextSymbol& r : records) {
        if (r.done) {
            continue;
        }
        const int32_t stave = Slurtext_DynamicStave(MidY(r), MidX(r));
        if (stave >= 0) {
            Mscript_AddDynamic(stave, r.type, r.left, r.top, r.right, r.bottom);
        }
    }
    for (int h = 0; h < Findhpin_Count(); ++h) {
        const SlurtextSymbol r{Findhpin_Left(h),
                               Findhpin_Top(h),
                               Findhpin_Right(h),
                               Findhpin_Bottom(h),
                               static_cast<uint8_t>(Findhpin_Direction(h) > 0 ? DynamicType::Hairpincres
                                                                              : DynamicType::Hairpindim),
                               0};
        const int32_t stave = Slurtext_DynamicStave(MidY(r), MidX(r));
        if (stave >= 0) {
            Mscript_AddDynamic(stave, r.type, r.left, r.top, r.right, r.bottom);
        }
    }
}

void Slurtext_AddFlowControls() {
    std::vector<SlurtextSymbol> records = Select(Fixsym_IsFlowMark, FlowFromCode);
    for (SlurtextSymbol& r : records) {
        const int32_t stave = Slurtext_FlowStave(MidY(r), MidX(r), r.type);
        if (stave < 0 || (IsEnding(r.type) && !StrokeLeftOf(r, stave))) {
            r.done = 1;
            continue;
        }
        Mscript_AddFlowControl(stave, r.type, r.left, r.top, r.right, r.bottom);
    }
}

bool Slurtext_BetweenHeads(const SlurtextSymbol& r) {
    const int32_t reach = Slurtext_Spaces(150);
    const int32_t y = MidY(r);
    bool above = false, below = false;
    for (const int h : Query(kHeadLeftPoint, r.left - Slurtext_Spaces(200), y - reach, r.right, y + reach)) {
        if (Findhead_Left(h) > r.right || Findhead_Right(h) < r.left) {
            continue;
        }
        above = above || Findhead_Y(h) < y;
        below = below || Findhead_Y(h) > y;
    }
    return above && below;
}

void Slurtext_AddFloatingSymbols() {
    for (const SlurtextSymbol& r : Select(Fixsym_IsFloating, FloatingFromCode)) {
        // A pedal mark between two heads over its columns is the white inside heads set close: a chord's
        // head on a ledger line, whose line runs through it.
        if (r.type < static_cast<uint8_t>(FloatingSymbolType::OrnamentTrill) && Slurtext_BetweenHeads(r)) {
            continue;
        }
        const int32_t stave = Slurtext_FloatingStave(MidY(r), MidX(r), r.type);
        if (stave >= 0) {
            Mscript_AddFloatingSymbol(stave, r.type, r.left, r.top, r.right, r.bottom);
        }
    }
}

void Slurtext_Free() {}
