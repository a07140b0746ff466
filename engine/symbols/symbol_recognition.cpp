// The fixed-size symbol step of the page pipeline. A cluster holds at most 8 atoms within 6 x 10 stave
// spaces, so its connected subsets (at most 512) and partitions (at most 2,000) stay few; every subset
// is classified once, and the partition whose parts cost least in all becomes symbols.
#include "engine/symbols/symbol_recognition.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/graph/graph_building.h"
#include "engine/graph/object_graph.h"
#include "engine/heap_arena.h"
#include "engine/maths/bit_streams.h"
#include "engine/maths/merger.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/pixel_erase.h"
#include "engine/page/line_end_points.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/symbols/reading_probability.h"
#include "engine/symbols/symbol_atoms.h"
#include "engine/symbols/symbol_clusters.h"

namespace {

constexpr int32_t kClusterThreshold = 600;
constexpr int32_t kAdjacentBelow = 600;
constexpr int kMostShared = 20;
// A rest's own ledger line: at most this thick, and running on past the rest by at least this much on
// each side (percent of a space).
constexpr int32_t kLedgerThickest = 30;
constexpr int32_t kLedgerOverhang = 25;
// A full row of the line may stop this much short of its ends; a worn row runs on past the rest by more.
constexpr int32_t kLedgerFrayed = 10;
constexpr int32_t kLedgerWornInk = 50;  // percent of the width that the line's worn inner row still inks
constexpr int kLargestSide = 499;

// Point kinds of the line-end index whose objects a symbol may share pixels with.
constexpr int kPointHead = 4;
constexpr int kPointStem = 6;
constexpr int kPointBar = 8;
constexpr int kPointSlur = 10;

struct RecogState {
    uint8_t* raster = nullptr;  // maxW x maxH bytes
    int32_t maxW = 0;
    int32_t maxH = 0;
};
RecogState g_recog;

struct Subset {
    EngineBox box;
    EngineBox symbolBox;  // the box its readings were made in: the box, or less a rest's ledger line
    double area = 0;
    double cost = 0;
    int32_t anchor = 0;
    MclassifResult readings;
};

int32_t S(int32_t k) {
    return Scale_SpacePercent(k);
}

// Keeps the readings whose code `keep` takes, in their order.
template <typename Keep>
void KeepReadings(MclassifResult* readings, Keep keep) {
    MclassifResult kept;
    for (int k = 0; k < readings->count; ++k) {
        if (keep(readings->codes[k])) {
            kept.codes[kept.count] = readings->codes[k];
            kept.costs[kept.count] = readings->costs[k];
            ++kept.count;
        }
    }
    *readings = kept;
}

bool IsLongRestCode(int32_t code) {
    return code >= kFixtypeBreveRest && code <= kFixtypeMinimRest;
}

int32_t AtomOf(const MergeNode* node) {
    return *static_cast<const int32_t*>(node->item);
}

EngineBox ChainBox(const MergeNode* head) {
    EngineBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const MergeNode* n = head; n != nullptr; n = n->next)
        box = Geom_RectUnion(box, Fssatoms_Box(AtomOf(n)));
    return box;
}

std::vector<int32_t> ChainAtoms(const MergeNode* head) {
    std::vector<int32_t> atoms;
    for (const MergeNode* n = head; n != nullptr; n = n->next)
        atoms.push_back(AtomOf(n));
    return atoms;
}

int32_t ClusterDistance(const MergeNode* a, const MergeNode* b) {
    if (AtomOf(a) >= AtomOf(b)) {
        return INT32_MAX;
    }
    const EngineBox u = Geom_RectUnion(ChainBox(a), ChainBox(b));
    const int32_t w = u.right - u.left, h = u.bottom - u.top;
    const std::vector<int32_t> atomsA = ChainAtoms(a), atomsB = ChainAtoms(b);
    if (w > g_recog.maxW || h > g_recog.maxH || atomsA.size() + atomsB.size() > kFssMaxAtoms) {
        return INT32_MAX;
    }
    if (atomsA.size() == 1 && atomsB.size() == 1 && Fssatoms_HasPair(atomsA[0], atomsB[0])) {
        return 0;
    }
    const int32_t gap =
        Fssrecog_GapDistance(atomsA.data(), int(atomsA.size()), atomsB.data(), int(atomsB.size()), u);
    int32_t penalty = 0;
    if (w > g_recog.maxW / 2) {
        penalty = static_cast<int32_t>(std::lround((w - g_recog.maxW / 2) * 600.0 / g_recog.maxW));
    }
    return gap + penalty;
}

void NoMerge(MergeNode*, MergeNode*) {}

GrangeKey ClusterKey(const MergeNode* node) {
    const EngineBox b = ChainBox(node);
    const GrangeKey key{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    if (key.x < -1 || key.y < -1) {
        EngineStop(kEngineTagBadArgument);
    }
    return key;
}

MergerBox ClusterWindow(const MergeNode* node) {
    const EngineBox b = ChainBox(node);
    return MergerBox{b.right - g_recog.maxW, b.bottom - g_recog.maxH, b.left + g_recog.maxW,
                     b.top + g_recog.maxH};
}

void RecogniseChain(MergeNode* head) {
    const std::vector<int32_t> atoms = ChainAtoms(head);
    if (atoms.size() > kFssMaxAtoms) {
        EngineStop(kEngineTagFatal);
    }
    Fssrecog_Cluster(atoms.data(), int(atoms.size()));
}

// The rows of the stave's lines (its first five) at a column.
std::vector<int32_t> LineRows(int stave, int32_t column) {
    std::vector<int32_t> rows;
    const int lines = std::min<int>(5, Findstav_NumLines(stave));
    for (int l = 0; l < lines; ++l)
        rows.push_back(Findstav_LineY(stave, l, column));
    return rows;
}

bool OnLongRestLines(int32_t code, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (Findstav_Count() == 0) {
        return false;
    }
    const int stave = Findstav_Nearest((top + bottom) / 2, (left + right) / 2);
    std::vector<int32_t> lines = LineRows(stave, (left + right) / 2);
    // A rest set outside the stave (the second voice's rest over or under the first voice) stands on or
    // hangs from a ledger line of its own, a space beyond the outer line.
    if (Findstav_NumLines(stave) == 5) {
        const int32_t space = (Findstav_Spacing(stave) + 512) / 1024;
        const int32_t above = lines.front() - space, below = lines.back() + space;
        lines.push_back(above);
        lines.push_back(below);
    }
    const int32_t d = Scale_StavePercent(stave, 15);
    const int32_t lo = Scale_StavePercent(stave, 30), hi = Scale_StavePercent(stave, 85);
    const auto nearLine = [&](int32_t row) {
        return std::any_of(lines.begin(), lines.end(), [&](int32_t l) { return std::abs(row - l) <= d; });
    };
    const auto lineAbove = [&](int32_t row) {  // some line lo..hi above the row
        return std::any_of(lines.begin(), lines.end(),
                           [&](int32_t l) { return row - l >= lo && row - l <= hi; });
    };
    const auto lineBelow = [&](int32_t row) {  // some line lo..hi below the row
        return std::any_of(lines.begin(), lines.end(),
                           [&](int32_t l) { return l - row >= lo && l - row <= hi; });
    };
    switch (code) {
        case kFixtypeBreveRest:
            return nearLine(top) && nearLine(bottom);
        case kFixtypeSemibreveRest:
            return nearLine(top) && lineAbove(bottom);
        default:
            return nearLine(bottom) && lineBelow(top);
    }
}

bool InRepeatDotPlace(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (Findstav_Count() == 0) {
        return false;
    }
    const int32_t cy = (top + bottom) / 2, cx = (left + right) / 2;
    const int stave = Findstav_Nearest(cy, cx);
    if (Findstav_NumLines(stave) != 5) {
        return false;
    }
    const int32_t middle = Findstav_MidY(stave, cx);
    const int32_t half = (Findstav_Spacing(stave) + 1024) / 2048;
    const int32_t tolerance = Scale_NearestStavePercent(cy, cx, 20);
    return std::abs(cy - (middle - half)) <= tolerance || std::abs(cy - (middle + half)) <= tolerance;
}

// ORs the atoms' pixels into the raster at their places in the box (row length = box width).
void Rasterise(const int32_t* atoms, int n, uint8_t mask, const EngineBox& box) {
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    std::fill_n(g_recog.raster, static_cast<size_t>(w) * h, 0);
    for (int k = 0; k < n; ++k) {
        if (!(mask & (1u << k)))
            continue;
        const FssAtom& a = Fssatoms_Get(atoms[k]);
        for (int32_t r = 0; r < a.height; ++r)
            for (int32_t c = 0; c < a.width; ++c)
                if (Fssatoms_PixelAt(a, a.top + r, a.left + c))
                    g_recog.raster[static_cast<size_t>(a.top + r - box.top) * w + (a.left + c - box.left)] =
                        1;
    }
}

struct SharedObject {
    int kind, index;
};

std::vector<SharedObject> SharedObjects(const EngineBox& b) {
    struct Search {
        int pointKind;
        EngineBox window;
    };
    const Search searches[] = {
        {kPointHead, {b.left - S(300), b.top - S(100), b.right, b.bottom + S(100)}},
        {kPointBar, {b.left - S(50), b.top - S(400), b.right + S(50), b.bottom}},
        {kPointStem, {b.left - S(100), b.top - S(1000), b.right + S(100), b.bottom}},
        {kPointSlur, {b.left - S(400), b.top - S(1000), b.right + S(400), b.bottom + S(1000)}},
    };
    std::vector<SharedObject> shared;
    for (const Search& s : searches) {
        int* found = nullptr;
        const int n =
            Lnheadpt_Query(s.pointKind, s.window.left, s.window.top, s.window.right, s.window.bottom, &found);
        const int kind = Makemocg_KindOfPoint(s.pointKind);
        for (int k = 0; k < n && shared.size() < kMostShared; ++k) {
            const OverlapCount o =
                Pixerase_CountOverlap(kind, found[k], g_recog.raster, b.left, b.top, b.right, b.bottom);
            if (int64_t{o.onMask} * 8 > o.met) {
                shared.push_back({kind, found[k]});
            }
        }
        Heap_FreeOf(found);
    }
    return shared;
}

bool IsResolved(const int32_t* atoms, int n, uint8_t mask, int32_t* cost) {
    int members[2], count = 0;
    for (int k = 0; k < n; ++k) {
        if (mask & (1u << k)) {
            if (count == 2)
                return false;
            members[count++] = atoms[k];
        }
    }
    if (count == 1 && Fssatoms_IsKnown(members[0])) {
        *cost = Fssatoms_Get(members[0]).forcedCost;
        return true;
    }
    if (count == 2 && Fssatoms_HasPair(members[0], members[1])) {
        *cost = Fssatoms_PairValue(members[0], members[1]);
        return true;
    }
    return false;
}

// The page's cluster limits and the rasterisation buffer they size.
void PrepareRaster() {
    const int32_t w = std::min(S(600), kLargestSide), h = std::min(S(1000), kLargestSide);
    if (g_recog.raster != nullptr && w == g_recog.maxW && h == g_recog.maxH) {
        return;
    }
    Heap_FreeOf(g_recog.raster);
    g_recog.maxW = w;
    g_recog.maxH = h;
    if (!Heap_AllocZeroOf(g_recog.raster, int64_t{w} * h)) {
        EngineStop(kEngineTagNoMemory);
    }
}

// The readings of the part cut of the shape in box (the raster of the shape's box), read as a shape of its
// own.
MclassifResult ClassifyCut(const EngineBox& box, const EngineBox& cut, int32_t* anchor) {
    const int32_t w = box.right - box.left;
    const int32_t cw = cut.right - cut.left, ch = cut.bottom - cut.top;
    std::vector<uint8_t> image(static_cast<size_t>(cw) * ch);
    for (int32_t r = 0; r < ch; ++r) {
        const uint8_t* from =
            g_recog.raster + static_cast<size_t>(cut.top - box.top + r) * w + (cut.left - box.left);
        std::copy(from, from + cw, image.begin() + static_cast<ptrdiff_t>(r) * cw);
    }
    return Mclassif_Classify(image.data(), cut.left, cut.top, cut.right, cut.bottom, anchor);
}

// A long rest set outside the stave stands on or hangs from a short ledger line of its own; no head holds
// that line, so it was not erased and is read with the rest as one shape that matches nothing. With the
// line's rows cut away the rest is read again; only long-rest readings are taken (they must still sit on
// the lines, the ledger line's row among them). The two have one shape; the side the line was on names
// the rest: a minim rest stands on its line and a semibreve rest hangs from it, so the best long-rest
// reading is taken with the name its line gives it.
void ReadRestOffLedger(Subset* sub) {
    const EngineBox box = sub->box;
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    if (w < 3 || h < 3) {
        return;
    }
    int32_t coreLeft = 0, coreRight = w - 1;
    const int32_t below = Fssrecog_LedgerRows(g_recog.raster, w, h, true, &coreLeft, &coreRight);
    const int32_t above =
        below > 0 ? 0 : Fssrecog_LedgerRows(g_recog.raster, w, h, false, &coreLeft, &coreRight);
    if (below == 0 && above == 0) {
        return;
    }
    const EngineBox cut{box.left + coreLeft, box.top + above, box.left + coreRight + 1, box.bottom - below};
    int32_t anchor = 0;
    MclassifResult readings = ClassifyCut(box, cut, &anchor);
    // The place rules measure a rest's edge on its line from the line's row, the middle of its rows, as a
    // stave line's row is; a thick line worn by a grey scan keeps that row a few rows from the rest.
    const int32_t lineTop = cut.top - above / 2, lineBottom = cut.bottom + below / 2;
    Fssrecog_FilterReadings(&readings, cut.left, lineTop, cut.right, lineBottom);
    MclassifResult rests;
    for (int k = 0; k < readings.count && rests.count == 0; ++k) {
        if (readings.codes[k] == kFixtypeSemibreveRest || readings.codes[k] == kFixtypeMinimRest) {
            rests.codes[0] = below > 0 ? kFixtypeMinimRest : kFixtypeSemibreveRest;
            rests.costs[0] = readings.costs[k];
            rests.count = 1;
        }
    }
    if (rests.count > 0) {
        sub->readings = rests;
        sub->symbolBox = cut;
        sub->anchor = anchor;
    }
}

// The pedal mark "Ped." ends in a dot on its baseline, which small print may set touching the d: the mark
// is then one shape a dot wider than any of its references, and reads as nothing. The columns at the
// shape's right whose ink all lies in its lowest rows, no wider than a dot, are cut away and what is left
// is read again; only the pedal mark's reading is taken.
constexpr int32_t kPedalDotRows = 35;    // percent of the shape's height: the dot's rows
constexpr int32_t kPedalDotWidest = 50;  // percent of a space

void ReadPedalOffItsDot(Subset* sub) {
    const EngineBox box = sub->box;
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    if (w < 6 || h < 6) {
        return;
    }
    const int32_t dotTop = h - std::max(1, h * kPedalDotRows / 100);
    // The shape's box is its ink's: its last column holds ink. From there, the columns inked only in the
    // dot's rows.
    const int32_t right = w - 1;
    int32_t cutAt = right;
    for (; cutAt >= 0; --cutAt) {
        bool high = false, ink = false;
        for (int32_t r = 0; r < h; ++r) {
            if (g_recog.raster[static_cast<size_t>(r) * w + cutAt] != 0) {
                ink = true;
                high = high || r < dotTop;
            }
        }
        if (high || !ink) {
            break;
        }
    }
    const int32_t dotWidth = right - cutAt;
    if (cutAt <= 0 || dotWidth < 1 || dotWidth > std::max(1, S(kPedalDotWidest))) {
        return;
    }
    const EngineBox cut{box.left, box.top, box.left + cutAt + 1, box.bottom};
    int32_t anchor = 0;
    MclassifResult readings = ClassifyCut(box, cut, &anchor);
    Fssrecog_FilterReadings(&readings, cut.left, cut.top, cut.right, cut.bottom);
    for (int k = 0; k < readings.count; ++k) {
        if (readings.codes[k] == kFixtypePedalEngage) {
            MclassifResult pedal;
            pedal.codes[0] = kFixtypePedalEngage;
            pedal.costs[0] = readings.costs[k];
            pedal.count = 1;
            sub->readings = pedal;
            sub->symbolBox = cut;
            sub->anchor = anchor;
            return;
        }
    }
}

// A short rest whose end touches a stave line: where the print is blurred the line swells into the rest,
// and the eraser keeps the line's rows over the rest's ink as part of it. The rest is then a row or two
// taller than any of its references and reads as nothing, or as a poor match of some other symbol (a quaver
// rest from the second line to the fourth takes a sharp's reading at three times a rest's cost). Its rows
// that lie within the line's reach (the line's row, half its thickness and its spread either way) at one
// end of the box are cut away and the rest is read again, the top end first; only short-rest readings are
// taken, and only when they cost less than what the whole shape read as.
constexpr int32_t kShortestRestKept = 47;  // the shortest rest the step takes; from the crotchet down

// A long rest is a block of its own: a block that the cluster's other atoms continue on both sides, in
// its rows, is a piece of a longer stroke cut up into atoms (the flat top of a thick tie from a grey scan,
// under a stave line, reads as a semibreve rest hanging from it).
constexpr int32_t kTouchingOverlap = 1;  // pixels: atoms cut from one component abut

std::vector<EngineBox> OtherAtomBoxes(const int32_t* atoms, int n, uint32_t mask) {
    std::vector<EngineBox> boxes;
    for (int k = 0; k < n; ++k) {
        if (!(mask & (1u << k))) {
            boxes.push_back(Fssatoms_Box(atoms[k]));
        }
    }
    return boxes;
}

bool IsShortRest(int32_t code) {
    return code >= kFixtypeCrotchetRest && code <= kShortestRestKept;
}

bool HoldsShortRest(const MclassifResult& readings) {
    for (int k = 0; k < readings.count; ++k) {
        if (IsShortRest(readings.codes[k])) {
            return true;
        }
    }
    return false;
}

// The rows at the top (or bottom) end of the box that lie within a stave line's reach; 0 when that end
// does not touch a line.
int32_t RowsInLine(const EngineBox& box, bool bottom) {
    const int32_t column = (box.left + box.right) / 2;
    const int stave = Findstav_Nearest((box.top + box.bottom) / 2, column);
    const int32_t reach = (Findstav_LineThickness(stave) / 2 + Findstav_ThicknessSpread(stave) + 512) >> 10;
    const int32_t end = bottom ? box.bottom - 1 : box.top;
    for (const int32_t line : LineRows(stave, column)) {
        if (std::abs(end - line) <= reach) {
            return bottom ? end - (line - reach) + 1 : line + reach - end + 1;
        }
    }
    return 0;
}

void ReadRestOffStaveLine(Subset* sub) {
    const EngineBox box = sub->box;
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    if (Findstav_Count() == 0 || w < 3 || h < 3) {
        return;
    }
    for (const bool bottom : {false, true}) {
        const int32_t cut = RowsInLine(box, bottom);
        if (cut <= 0 || 2 * cut >= h) {
            continue;
        }
        const EngineBox kept{box.left, bottom ? box.top : box.top + cut, box.right,
                             bottom ? box.bottom - cut : box.bottom};
        int32_t anchor = 0;
        MclassifResult readings = ClassifyCut(box, kept, &anchor);
        Fssrecog_FilterReadings(&readings, kept.left, kept.top, kept.right, kept.bottom);
        MclassifResult rests = readings;
        KeepReadings(&rests, IsShortRest);
        if (rests.count > 0 && (sub->readings.count == 0 || rests.costs[0] < sub->readings.costs[0])) {
            sub->readings = rests;
            sub->symbolBox = kept;
            sub->anchor = anchor;
            return;
        }
    }
}

// Two symbols set against each other (a clef drawn close after a key signature's last sharp) touch where
// a blurred or thick print joins them, and their one component reads as nothing. Such a component, at
// least two spaces wide and one tall, is read as the two pieces either side of its column that holds the
// least ink (each piece at least 0.6 of a space wide), when that column holds at most half a space of it
// and each piece reads as a symbol at better than even odds; the pieces then go on as atoms of their own.
constexpr int32_t kTouchingWidest = 200;  // percent of a space: the component is at least this wide
constexpr int32_t kTouchingTallest = 100;
constexpr int32_t kTouchingPiece = 60;  // each piece is at least this wide
constexpr int32_t kTouchingNeck = 50;   // the most ink the column between them holds
constexpr int32_t kEvenOdds = 1024;     // the reading cost at which its probability is one half

// Rows r0..r1 - 1 and columns c0..c1 - 1 of the component as a component of its own, cut to its ink (no
// rows when it has none).
ConcompRecord PartOf(const ConcompRecord& c, int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
    ConcompRecord part{c.top + r0, c.left + c0, r1 - r0, c1 - c0, nullptr, c.state, c.serial};
    Bits_AllocBitmap(&part);
    for (int32_t r = r0; r < r1; ++r) {
        Bits_Copy(c.bits, int64_t{r} * c.width + c0, part.bits, int64_t{r - r0} * part.width, part.width);
    }
    Bits_Trim(&part);
    return part;
}

ConcompRecord ColumnsOf(const ConcompRecord& c, int32_t c0, int32_t c1) {
    return PartOf(c, 0, c.height, c0, c1);
}

ConcompRecord RowsOf(const ConcompRecord& c, int32_t r0, int32_t r1) {
    return PartOf(c, r0, r1, 0, c.width);
}

// The component's ink in each of its columns.
std::vector<int32_t> ColumnInk(const ConcompRecord& c) {
    std::vector<int32_t> ink(static_cast<size_t>(c.width), 0);
    for (int32_t x = 0; x < c.width; ++x) {
        for (int32_t r = 0; r < c.height; ++r) {
            ink[static_cast<size_t>(x)] += Bits_Get(&c, r, x);
        }
    }
    return ink;
}

// The best reading of a component: its code, or -1 when nothing reads (or it is too large to be read); its
// cost in *cost.
int32_t BestReading(const ConcompRecord& c, int32_t* cost) {
    *cost = INT32_MAX;
    if (c.height <= 0 || c.width <= 0 || c.bits == nullptr || c.width >= g_recog.maxW ||
        c.height >= g_recog.maxH) {
        return -1;
    }
    std::vector<uint8_t> image(static_cast<size_t>(c.height) * c.width);
    Bits_ToBytes(image.data(), c.height, c.width, c.bits);
    int32_t anchor = 0;
    MclassifResult r =
        Mclassif_Classify(image.data(), c.left, c.top, c.left + c.width, c.top + c.height, &anchor);
    Fssrecog_FilterReadings(&r, c.left, c.top, c.left + c.width, c.top + c.height);
    if (r.count == 0) {
        return -1;
    }
    *cost = r.costs[0];
    return r.codes[0];
}

// The best reading's cost of a component, or INT32_MAX when nothing reads.
int32_t BestReadingCost(const ConcompRecord& c) {
    int32_t cost = INT32_MAX;
    BestReading(c, &cost);
    return cost;
}

// The two pieces, with bits of their own, that a component of touching symbols is read as; none when it is
// not one.
std::vector<ConcompRecord> TouchingPieces(const ConcompRecord& c) {
    const int32_t least = S(kTouchingPiece);
    if (c.bits == nullptr || c.width < S(kTouchingWidest) || c.height < S(kTouchingTallest) ||
        c.width >= g_recog.maxW || c.height >= g_recog.maxH || BestReadingCost(c) != INT32_MAX) {
        return {};
    }
    const std::vector<int32_t> ink = ColumnInk(c);
    int32_t neck = -1, fewest = INT32_MAX;
    for (int32_t x = least; x < c.width - least; ++x) {
        if (ink[static_cast<size_t>(x)] < fewest) {
            fewest = ink[static_cast<size_t>(x)];
            neck = x;
        }
    }
    if (neck < 0 || fewest > S(kTouchingNeck)) {
        return {};
    }
    std::vector<ConcompRecord> pieces{ColumnsOf(c, 0, neck), ColumnsOf(c, neck, c.width)};
    if (BestReadingCost(pieces[0]) >= kEvenOdds || BestReadingCost(pieces[1]) >= kEvenOdds) {
        for (ConcompRecord& p : pieces) {
            Heap_FreeOf(p.bits);
        }
        return {};
    }
    return pieces;
}

// A slur touching a rest (passing over its end, or running through its hook) takes it into its component,
// which then reads as nothing or is too wide to be read at all. The block of columns
// Fssrecog_BlockOnAStroke finds, with the columns beside it that hold ink off the stroke's rows (the rest's
// thin edges), is cut out and read alone; when the slur crosses the block's end (its rows beside the block, a
// little out, reach that end), the block less those rows is read. When that reads as a short rest at better
// than even odds, the component is read as its pieces: the stroke's on either side, the rows cut off the
// block, and the rest. A component that reads as it is stays whole.
constexpr int32_t kStrokeRunsOut = 100;  // percent of a space: the stroke beside the block at least this long
constexpr int32_t kBlockNarrowest = 40;
constexpr int32_t kBlockWidest = 150;
constexpr int32_t kStrokeSampledOut = 40;  // where the stroke's rows are taken, out from the block
constexpr int32_t kStrokeAtTheEnd = 25;    // the stroke's far row within this of the block's end

// The rows of the component's ink in the columns a little out from the block of columns first to last, on
// both sides: the stroke's. INT32_MAX and INT32_MIN, and false, when those columns hold none.
bool StrokeRowsBeside(const ConcompRecord& c, int32_t first, int32_t last, int32_t* top, int32_t* bottom) {
    *top = INT32_MAX;
    *bottom = INT32_MIN;
    for (const int32_t x : {first - S(kStrokeSampledOut), last + S(kStrokeSampledOut)}) {
        for (int32_t r = 0; x >= 0 && x < c.width && r < c.height; ++r) {
            if (Bits_Get(&c, r, x)) {
                *top = std::min(*top, r);
                *bottom = std::max(*bottom, r);
            }
        }
    }
    return *top <= *bottom;
}

std::vector<ConcompRecord> RestOnAStroke(const ConcompRecord& c) {
    if (c.bits == nullptr || c.width < S(kStrokeRunsOut + kBlockNarrowest)) {
        return {};
    }
    int32_t first = 0, last = 0;
    // A component too large to be read reads as nothing here, and is looked at as one that does not read.
    if (!Fssrecog_BlockOnAStroke(ColumnInk(c), S(kTouchingNeck), S(kBlockNarrowest), S(kBlockWidest),
                                 S(kStrokeRunsOut), &first, &last) ||
        BestReadingCost(c) != INT32_MAX) {
        return {};
    }
    int32_t bandTop = 0, bandBottom = 0;
    if (StrokeRowsBeside(c, first, last, &bandTop, &bandBottom)) {
        const auto outside = [&](int32_t x) {
            for (int32_t r = 0; r < c.height; ++r) {
                if (Bits_Get(&c, r, x) && (r < bandTop - 1 || r > bandBottom + 1)) {
                    return true;
                }
            }
            return false;
        };
        while (first > 0 && outside(first - 1)) {
            --first;
        }
        while (last + 1 < c.width && outside(last + 1)) {
            ++last;
        }
    }
    std::vector<ConcompRecord> pieces;
    if (first > 0) {
        pieces.push_back(ColumnsOf(c, 0, first));
    }
    ConcompRecord block = ColumnsOf(c, first, last + 1);
    int32_t cost = 0;
    int32_t code = BestReading(block, &cost);
    if (!IsShortRest(code) || cost >= kEvenOdds) {
        int32_t strokeTop = 0, strokeBottom = 0;
        if (StrokeRowsBeside(c, first, last, &strokeTop, &strokeBottom)) {
            strokeTop += c.top;
            strokeBottom += c.top;
        }
        const int32_t blockBottom = block.top + block.height;
        int32_t cut = -1;  // the row of the block where the rest starts (over the stroke) or ends (under it)
        bool strokeOver = false;
        if (strokeTop <= block.top + S(kStrokeAtTheEnd) && strokeBottom + 1 < blockBottom) {
            cut = strokeBottom + 1 - block.top;
            strokeOver = true;
        } else if (strokeBottom >= blockBottom - 1 - S(kStrokeAtTheEnd) && strokeTop > block.top) {
            cut = strokeTop - block.top;
        }
        if (cut > 0 && cut < block.height) {
            ConcompRecord rest = strokeOver ? RowsOf(block, cut, block.height) : RowsOf(block, 0, cut);
            code = BestReading(rest, &cost);
            if (IsShortRest(code) && cost < kEvenOdds) {
                pieces.push_back(strokeOver ? RowsOf(block, 0, cut) : RowsOf(block, cut, block.height));
                std::swap(block, rest);
            }
            Heap_FreeOf(rest.bits);
        }
    }
    if (!IsShortRest(code) || cost >= kEvenOdds) {
        Heap_FreeOf(block.bits);
        for (ConcompRecord& p : pieces) {
            Heap_FreeOf(p.bits);
        }
        return {};
    }
    pieces.push_back(block);
    if (last + 1 < c.width) {
        pieces.push_back(ColumnsOf(c, last + 1, c.width));
    }
    // A piece cut to no ink holds no rows; it makes no atom.
    std::vector<ConcompRecord> kept;
    for (ConcompRecord& p : pieces) {
        if (p.height > 0 && p.width > 0) {
            kept.push_back(p);
        } else {
            Heap_FreeOf(p.bits);
        }
    }
    return kept;
}

}  // namespace

// The rows of a raster at one end of its box that belong to a line running from its first column to its
// last: a ledger line when the shape beyond them is narrower on both sides. The line's full rows are inked
// from end to end. A grey scan or a photograph wears a thick line at both its edges, and the threshold
// keeps each edge row only in part: the outermost row, beyond a full row, may keep any part of the line;
// the row the shape stands on may stop short of the ends or break, and is the line's when it still inks
// half the width and runs past the shape's next row on a side by more than a ragged edge's pixel or so,
// as no row of the shape's own does. The full rows are at most as many as a ledger line can be thick. The
// count of the line's rows, its edge rows with them, or 0.
int32_t Fssrecog_LedgerRows(const uint8_t* raster, int32_t w, int32_t h, bool bottom, int32_t* coreLeft,
                            int32_t* coreRight) {
    const int32_t thickest = std::max(2, Scale_SpacePercent(kLedgerThickest));
    const int32_t frayed = std::max(2, Scale_SpacePercent(kLedgerFrayed));
    const int32_t margin = std::max(1, Scale_SpacePercent(kLedgerOverhang));
    struct Extent {
        int32_t first, last, ink;  // first and last inked columns (w and -1 for none), inked columns
    };
    auto extent = [&](int32_t k) {
        const uint8_t* r = raster + static_cast<size_t>(bottom ? h - 1 - k : k) * w;
        Extent e{static_cast<int32_t>(std::find(r, r + w, 1) - r), w - 1, 0};
        while (e.last >= 0 && !r[e.last]) {
            --e.last;
        }
        e.ink = static_cast<int32_t>(std::count(r, r + w, 1));
        return e;
    };
    // A line's full rows may stop a pixel or two short of the line's ends.
    auto isFull = [&](const Extent& e) {
        return e.first <= frayed && e.last >= w - 1 - frayed && e.ink == e.last - e.first + 1;
    };
    const int32_t outer = h > 1 && !isFull(extent(0)) && isFull(extent(1)) ? 1 : 0;
    int32_t rows = outer;
    while (rows < h && rows - outer <= thickest && isFull(extent(rows))) {
        ++rows;
    }
    if (rows == outer || rows - outer > thickest) {
        return 0;
    }
    if (rows + 1 < h) {
        const Extent inner = extent(rows), next = extent(rows + 1);
        const bool halfInked = int64_t{inner.ink} * 100 >= int64_t{w} * kLedgerWornInk;
        if (halfInked && next.ink > 0 &&
            (inner.first + frayed <= next.first || inner.last >= next.last + frayed)) {
            ++rows;
        }
    }
    if (rows >= h) {
        return 0;
    }
    int32_t left = w, right = -1;
    for (int32_t k = rows; k < h; ++k) {
        const Extent e = extent(k);
        left = std::min(left, e.first);
        right = std::max(right, e.last);
    }
    if (right < 0 || left < margin || right > w - 1 - margin) {
        return 0;
    }
    *coreLeft = std::max(*coreLeft, left);
    *coreRight = std::min(*coreRight, right);
    return rows;
}

int32_t Fssrecog_MaxWidth() {
    return std::min(S(600), kLargestSide);
}

int32_t Fssrecog_MaxHeight() {
    return std::min(S(1000), kLargestSide);
}

bool Fssrecog_IsSpeck(const ConcompRecord* c) {
    const int32_t small = S(8), large = S(100);
    if (c->height < small || c->width < small) {
        return true;
    }
    if (c->height > large || c->width > large) {
        return false;
    }
    const int32_t s173 = S(173);
    const int64_t limit = s173 < 1 ? 0 : (int64_t{s173} * s173 + 50) / 100;
    if (int64_t{c->height} * c->width < limit) {
        return true;
    }
    int64_t black = 0;
    if (c->bits != nullptr) {
        const int64_t bits = int64_t{c->height} * c->width;
        for (int64_t b = 0; b < bits; ++b)
            black += (c->bits[b >> 5] >> (b & 31)) & 1;
    }
    return black < limit;
}

void Fssrecog_FilterReadings(MclassifResult* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    KeepReadings(r, [&](int32_t code) {
        if (IsLongRestCode(code)) {
            return OnLongRestLines(code, left, top, right, bottom);
        }
        if (code == kFixtypeRepeatDot) {
            return InRepeatDotPlace(left, top, right, bottom);
        }
        // Numerals stand only inside a time signature, read whole.
        const bool numeral = (code >= 402 && code <= 409) || code == 412 || code == 416;
        return !numeral;
    });
}

bool Fssrecog_BlockOnAStroke(const std::vector<int32_t>& columnInk, int32_t strokeInk, int32_t narrowest,
                             int32_t widest, int32_t runsOut, int32_t* first, int32_t* last) {
    int32_t from = -1, to = -1;
    for (int32_t x = 0; x < static_cast<int32_t>(columnInk.size()); ++x) {
        if (columnInk[static_cast<size_t>(x)] > strokeInk) {
            if (to >= 0 && x > to + 1) {
                return false;  // two blocks
            }
            from = from < 0 ? x : from;
            to = x;
        }
    }
    const int32_t width = to - from + 1;
    const int32_t after = static_cast<int32_t>(columnInk.size()) - 1 - to;
    if (from < 0 || width < narrowest || width > widest || std::max(from, after) < runsOut) {
        return false;
    }
    *first = from;
    *last = to;
    return true;
}

bool Fssrecog_ContinuesOnBothSides(const EngineBox& part, const std::vector<EngineBox>& others) {
    const auto touches = [&](bool right) {
        return std::any_of(others.begin(), others.end(), [&](const EngineBox& o) {
            const int32_t gap = right ? o.left - part.right : part.left - o.right;
            return gap >= -kTouchingOverlap && gap <= kTouchingOverlap && o.top < part.bottom &&
                   o.bottom > part.top;
        });
    };
    return touches(false) && touches(true);
}

void Fssrecog_Cluster(const int32_t* atoms, int n) {
    if (n < 1 || n > kFssMaxAtoms) {
        EngineStop(kEngineTagFatal);
    }
    PrepareRaster();
    uint8_t adjacency[kFssMaxAtoms * kFssMaxAtoms];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i == j) {
                adjacency[i * n + j] = 1;
            } else if (j > i) {
                const EngineBox u = Geom_RectUnion(Fssatoms_Box(atoms[i]), Fssatoms_Box(atoms[j]));
                adjacency[i * n + j] = Fssrecog_GapDistance(&atoms[i], 1, &atoms[j], 1, u) < kAdjacentBelow;
            } else {
                adjacency[i * n + j] = adjacency[j * n + i];
            }
        }
    }
    FssDecomposition d;
    Fssdecom_Run(adjacency, n, kFssMaxPartitions, &d);
    const double space = Scale_Space() / 1024.0;
    std::vector<Subset> subsets(static_cast<size_t>(d.subsetCount));
    for (int s = 0; s < d.subsetCount; ++s) {
        Subset& sub = subsets[static_cast<size_t>(s)];
        sub.box = EngineBox{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int k = 0; k < n; ++k) {
            if (d.masks[s] & (1u << k)) {
                const FssAtom& a = Fssatoms_Get(atoms[k]);
                sub.area += std::sqrt(double(a.width) * a.height) / space;
                sub.box = Geom_RectUnion(sub.box, Fssatoms_Box(atoms[k]));
            }
        }
        Rasterise(atoms, n, d.masks[s], sub.box);
        sub.readings = Mclassif_Classify(g_recog.raster, sub.box.left, sub.box.top, sub.box.right,
                                         sub.box.bottom, &sub.anchor);
        Fssrecog_FilterReadings(&sub.readings, sub.box.left, sub.box.top, sub.box.right, sub.box.bottom);
        sub.symbolBox = sub.box;
        if (sub.readings.count == 0) {
            ReadRestOffLedger(&sub);
        }
        if (sub.readings.count == 0) {
            ReadPedalOffItsDot(&sub);
        }
        if (!HoldsShortRest(sub.readings)) {
            ReadRestOffStaveLine(&sub);
        }
        if (Fssrecog_ContinuesOnBothSides(sub.box, OtherAtomBoxes(atoms, n, d.masks[s]))) {
            KeepReadings(&sub.readings, [](int32_t code) { return !IsLongRestCode(code); });
        }
        int32_t resolved = 0;
        if (IsResolved(atoms, n, d.masks[s], &resolved) &&
            (sub.readings.count == 0 || resolved < sub.readings.costs[0])) {
            sub.readings = MclassifResult{};
            sub.readings.count = 1;
            sub.readings.codes[0] = -1;
            sub.readings.costs[0] = resolved;
        }
        if (sub.readings.count == 0) {
            sub.cost = 1.5 * sub.area;
        } else {
            const EngineBox& b = sub.symbolBox;
            const double p = Ambigres_ReadingProb(sub.readings.costs[0], b.left, b.top, b.right, b.bottom);
            sub.cost = (1 - p) * (1 + 0.75 * sub.area);
        }
    }
    int best = 0;
    double bestCost = 0;
    for (int p = 0; p < d.partitionCount; ++p) {
        double sum = 0;
        for (int k = 0; k < d.partitions[p].count; ++k)
            sum += subsets[d.partitions[p].subsets[k]].cost;
        if (p == 0 || sum < bestCost) {
            best = p;
            bestCost = sum;
        }
    }
    const FssPartition chosen = d.partitions[best];
    std::vector<bool> inChosen(static_cast<size_t>(d.subsetCount), false);
    for (int k = 0; k < chosen.count; ++k)
        inChosen[chosen.subsets[k]] = true;
    for (int k = 0; k < chosen.count; ++k) {
        const int s = chosen.subsets[k];
        const Subset& sub = subsets[static_cast<size_t>(s)];
        if (sub.readings.count == 0 || !Fixtype_IsFixed(sub.readings.codes[0])) {
            continue;
        }
        Rasterise(atoms, n, d.masks[s], sub.box);
        const std::vector<SharedObject> shared = SharedObjects(sub.box);
        std::vector<int32_t> made;
        for (int r = 0; r < sub.readings.count; ++r) {
            const int32_t code = sub.readings.codes[r];
            const EngineBox& b = sub.symbolBox;
            const int32_t symbol =
                Fixsym_Add(b.left, b.top, b.right, b.bottom, code, sub.readings.costs[r], sub.anchor);
            Mocg_AddNode(code, symbol);
            for (int32_t earlier : made)
                Mocg_Link(code, symbol, kMocgAssociation, Fixsym_Type(earlier), earlier, kMocgAssociation,
                          kMocgAssociation);
            for (const SharedObject& o : shared)
                Mocg_Link(code, symbol, kMocgAssociation, o.kind, o.index, kMocgAssociation,
                          kMocgAssociation);
            made.push_back(symbol);
        }
    }
    // A settled reading whose pixels went to another division loses its node and object.
    for (int s = 0; s < d.subsetCount; ++s) {
        int32_t cost = 0;
        if (inChosen[static_cast<size_t>(s)] || !IsResolved(atoms, n, d.masks[s], &cost)) {
            continue;
        }
        for (int k = 0; k < n; ++k) {
            if (d.masks[s] & (1u << k)) {
                const FssAtom& a = Fssatoms_Get(atoms[k]);
                Mocg_DeleteNode(a.ownerKind, a.ownerIndex, true);
            }
        }
    }
}

void Fssrecog_Run() {
    Concomp_Absorb([](const ConcompRecord* c) { return Fssrecog_IsSpeck(c); });
    Concomp_SplitHeads();
    PrepareRaster();
    for (int32_t i = 0; i < Concomp_Count(); ++i) {
        const ConcompRecord c = Concomp_Get(i);
        std::vector<ConcompRecord> pieces = TouchingPieces(c);
        if (pieces.empty()) {
            pieces = RestOnAStroke(c);
        }
        for (const ConcompRecord& p : pieces) {  // each piece's bits go to its atom
            Fssatoms_Add(p.top, p.left, p.height, p.width, p.bits, c.state, c.serial, -1, 0);
        }
        if (!pieces.empty()) {
            continue;
        }
        uint32_t* pixels = nullptr;
        const int64_t words = (int64_t{c.height} * c.width + 31) / 32;
        if (!Heap_AllocZeroOf(pixels, std::max<int64_t>(words, 1) * 4)) {
            EngineStop(kEngineTagNoMemory);
        }
        if (c.bits != nullptr) {
            std::copy_n(c.bits, words, pixels);
        }
        Fssatoms_Add(c.top, c.left, c.height, c.width, pixels, c.state, c.serial, -1, 0);
    }
    Concomp_Free();
    EngineTrace();
    Merger_Begin();
    for (int32_t i = 0; i < Fssatoms_Count(); ++i) {
        const FssAtom& a = Fssatoms_Get(i);
        if (a.width < g_recog.maxW && a.height < g_recog.maxH) {
            *static_cast<int32_t*>(Merger_NewItem(sizeof(int32_t))) = a.number;
        }
        EngineTrace();
    }
    Merger_Cluster(ClusterDistance, NoMerge, ClusterKey, ClusterWindow, nullptr, 8, 8, kClusterThreshold);
    EngineTrace();
    Merger_ForEach(RecogniseChain);
    Merger_FreeAll();
}

void Fssrecog_FreeAll() {
    Heap_FreeOf(g_recog.raster);
    g_recog = RecogState{};
}
