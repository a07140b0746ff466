// Object-graph building. Every search goes through the line-end registry with a rectangle a few spaces
// wide around the searching object. Junctions come from the scorers and carry their labels and cost;
// objects that overlap or compete for the same pixels are only associated (labels and cost -1), which
// ambiguity resolution settles later.
#include "engine/graph/graph_building.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/graph/junctions.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heap_arena.h"
#include "engine/maths/geometry.h"
#include "engine/maths/merger.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/finder_support.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/staff_space_scale.h"
#include "engine/text/text_line_finding.h"

namespace {

// Point kinds of the line-end registry.
constexpr int kPointBeamStart = 0;
constexpr int kPointLedger = 2;
constexpr int kPointHeadLeft = 4;
constexpr int kPointHeadRight = 5;
constexpr int kPointStemTop = 6;
constexpr int kPointStemBottom = 7;
constexpr int kPointBarTop = 8;
constexpr int kPointSlurStart = 10;
// A longer chain is cut to its first seven, which also keeps the type codes that
// Makemocg_AddKeySignature builds within 501 to 507 and 511 to 517.
constexpr int kKeyMembersMost = 7;
constexpr int kHeadsOfAnEnd = 10;  // the heads at a stem's end asked for, the most a chord's stem holds
constexpr int32_t kKeyMemberWiderMost = 35;  // percent of a space: how much wider than the one before
// A stem or bar line that passes through a long rest's columns, or this near its ends (percent of a
// space), crosses it: the rest is then ink of another object. Engravers set a rest clear of the stem before
// it, some half a space after a beamed quaver's up-stem, and a grey scan's blur may bring the two within
// three tenths of a space.
constexpr int32_t kRestCrossingMargin = 20;

// Lengths here are percentages of a staff space, so S(100) is one space in pixels and S(50) half
// of one.
int32_t S(int32_t percent) {
    return Scale_SpacePercent(percent);
}
// Serves only as a margin of search rectangles, where a pixel too many does no harm: the test or
// scorer that follows each query decides.
int32_t SPlus(int32_t percent) {
    return Scale_SpacePercent(percent) + 1;
}
int32_t T(int stave, int32_t percent) {
    return Scale_StavePercent(stave, percent);
}
// A page without staves (the pipeline reads such pages too) measures by its page space.
int32_t P(int32_t row, int32_t column, int32_t percent) {
    return Findstav_Count() > 0 ? Scale_NearestStavePercent(row, column, percent) : S(percent);
}

// The object indices of one point kind in the rectangle (left, top, right, bottom).
std::vector<int> Query(int pointKind, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The registry hands over a heap block, which is copied and freed here, so callers own a plain
    // vector and may add nodes or links while they walk it. With no hits the vector is empty.
    int* found = nullptr;
    const int n = Lnheadpt_Query(pointKind, left, top, right, bottom, &found);
    std::vector<int> out(found, found + n);
    Heap_FreeOf(found);
    return out;
}

std::vector<int> WholePage(int pointKind) {
    return Query(pointKind, 0, 0, Finder_PageWidth(), Finder_PageHeight());
}

// A first label of 0 is the scorer's way of saying that the two do not join, and then no edge is
// made.
void LinkJunction(int kindA, int indexA, int kindB, int indexB, JointResult r) {
    if (Joints_FirstLabel(r) != 0) {
        Mocg_Link(kindA, indexA, Joints_FirstLabel(r), kindB, indexB, Joints_SecondLabel(r), Joints_Cost(r));
    }
}

// The association value stands in for both labels and the cost. CopyAssociations later recognises
// such edges by that label.
void Associate(int kindA, int indexA, int kindB, int indexB) {
    Mocg_Link(kindA, indexA, kMocgAssociation, kindB, indexB, kMocgAssociation, kMocgAssociation);
}

std::vector<int32_t> Select(FixsymPredicate predicate) {
    int32_t* list = nullptr;
    const int32_t n = Fixsym_Select(predicate, &list);
    std::vector<int32_t> out(list, list + n);
    Heap_FreeOf(list);
    return out;
}

// Stems and bar lines alike: a straight line between two ends, and a width in pixels.
struct Upright {
    ObjectPoint top, bottom;
    int32_t width;
};

Upright StemUpright(int stem) {
    // The stem's width is held in 1/1024 pixel and rounded to the nearest whole one: 2560, or 2.5
    // pixels, gives (2560 + 512) >> 10 = 3. A bar line's width is already in pixels.
    return Upright{Findstem_Top(stem), Findstem_Bottom(stem), (Findstem_Width(stem) + 512) >> 10};
}

Upright BarUpright(int bar) {
    const BarLineRecord& r = Findbarl_Record(bar);
    return Upright{Findbarl_Top(bar), Findbarl_Bottom(bar), r.right - r.left};
}

// Two uprights compete when their rows overlap and the other's nearer end lies on this one's line.
bool UprightsCompete(const Upright& a, const Upright& b) {
    // Uprights that merely share one end row still count as overlapping.
    if (a.top.row > b.bottom.row || b.top.row > a.bottom.row) {
        return false;
    }
    const GeomSegment line{{{a.top.row, a.top.column}}, {{a.bottom.row, a.bottom.column}}};
    const GeomPoint ends[2] = {{{b.top.row, b.top.column}}, {{b.bottom.row, b.bottom.column}}};
    const int32_t d = std::min(std::abs(Geom_SignedDistance(&ends[0], &line)),
                               std::abs(Geom_SignedDistance(&ends[1], &line)));
    // The limit is half the sum of the two widths, the distance at which their inks would touch:
    // widths of 3 and 5 pixels allow 4.
    return d <= static_cast<int32_t>(Finder_DivRound(int64_t{a.width} + b.width, 2));
}

// The rectangle searched for uprights that may compete with this one.
std::vector<int> UprightsNear(const Upright& u, int pointKind) {
    const int32_t w = u.width;
    // The points asked for are top ends, so the rectangle starts at the page's top edge. A long
    // upright that begins far above this one but reaches down beside it is found too;
    // UprightsCompete then tests the rows.
    return Query(pointKind, std::min(u.top.column, u.bottom.column) - w - 1, 0,
                 std::max(u.top.column, u.bottom.column) + w + 1, u.bottom.row);
}

// Stems and bar lines that cross the row within the columns are associated with the object.
void CrossingSearch(int kind, int index, int32_t row, int32_t a, int32_t b, bool stems) {
    // Only top ends are looked up, from ten spaces above the row down to the row itself, so a line
    // that starts below the row cannot turn up. The scorers decide whether a line found here
    // really crosses between columns a and b.
    const int32_t left = a - S(100), top = row - S(1000), right = b + S(100);
    if (stems) {
        for (int stem : Query(kPointStemTop, left, top, right, row)) {
            if (Joints_CrossesStem(row, a, b, stem) == kJointAssociation) {
                Associate(kind, index, kMocgStem, stem);
            }
        }
    }
    for (int bar : Query(kPointBarTop, left, top, right, row)) {
        if (Joints_CrossesBar(row, a, b, bar) == kJointAssociation) {
            Associate(kind, index, kMocgBarLine, bar);
        }
    }
}

// Row of the beam's line at a column, interpolated between its ends. From row 100, column 200 to
// row 110, column 300, column 250 gives 100 + 10 * 50 / 100 = 105. A column outside the beam
// extends the same line, and a beam with both ends in one column gives its left row instead of
// dividing by zero.
int32_t BeamRowAt(int beam, int32_t column) {
    const ObjectPoint a = Findbeam_Left(beam), b = Findbeam_Right(beam);
    if (b.column == a.column) {
        return a.row;
    }
    return a.row + static_cast<int32_t>(
                       Finder_DivRound(int64_t{b.row - a.row} * (column - a.column), b.column - a.column));
}

bool BeamsCross(int p, int q) {
    const ObjectPoint a1 = Findbeam_Left(p), a2 = Findbeam_Right(p);
    const ObjectPoint b1 = Findbeam_Left(q), b2 = Findbeam_Right(q);
    // The beams are compared at the first and last column they share, and being close at either
    // one is enough. Beams with no common column never compete.
    const int32_t first = std::max(a1.column, b1.column), last = std::min(a2.column, b2.column);
    if (first > last) {
        return false;
    }
    const int32_t meanRow = (a1.row + a2.row + b1.row + b2.row) / 4;
    const int32_t meanColumn = (first + last) / 2;
    // Thicknesses are in 1/1024 pixel, so dividing their sum by 2048 gives the mean thickness in
    // pixels: two beams of 10240 give 10. Half a space caps it, so that thick beams do not claim
    // neighbours further off.
    const int32_t tolerance = std::min(
        static_cast<int32_t>(Finder_DivRound(int64_t{Findbeam_Thickness(p)} + Findbeam_Thickness(q), 2048)),
        P(meanRow, meanColumn, 50));
    return std::abs(BeamRowAt(p, first) - BeamRowAt(q, first)) < tolerance ||
           std::abs(BeamRowAt(p, last) - BeamRowAt(q, last)) < tolerance;
}

bool SlurOverNotehead(int slur, int head) {
    const int32_t y = Findhead_Row(head), a = Findhead_Left(head), b = Findhead_Right(head);
    const int stave = Findhead_Place(head).stave;
    const ObjectPoint s = Findslur_Start(slur), e = Findslur_End(slur);
    const int32_t side = T(stave, 20), reach = T(stave, 70);
    // First case: the whole slur lies on the head, within a fifth of a space of its sides and with
    // both ends at most 0.7 of a space from its centre row.
    if (s.column >= a - side && e.column <= b + side && std::abs(s.row - y) <= reach &&
        std::abs(e.row - y) <= reach) {
        return true;
    }
    // Second case, for slurs up to four spaces long: count the head's columns in which the arc
    // runs within half a space of the centre row. A longer slur is never taken for a head's ink
    // this way.
    if (e.column - s.column > T(stave, 400)) {
        return false;
    }
    const int32_t near = T(stave, 50);
    int32_t on = 0;
    for (int32_t c = std::max(a, s.column); c <= std::min(b, e.column); ++c) {
        on += std::abs(Findslur_RowAt(slur, c) - y) <= near ? 1 : 0;
    }
    // More than half the head's width must be covered: for a head from column 100 to 120, eleven
    // columns pass (22 > 20) and ten do not. A slur that misses the head's columns leaves the
    // count at 0.
    return 2 * on > b - a;
}

void CompeteStem(int stem) {
    const Upright u = StemUpright(stem);
    for (int other : UprightsNear(u, kPointStemTop)) {
        // Two stems can each find the other, so only the higher index is taken: the pair is
        // associated once and a stem never with itself. Stems that meet end to end are left alone.
        if (other > stem && UprightsCompete(u, StemUpright(other)) && !Findstem_MeetEndToEnd(stem, other)) {
            Associate(kMocgStem, stem, kMocgStem, other);
        }
    }
    // Stem and bar line pairs are made from this side only; CompeteBar looks for other bar lines
    // and nothing else.
    for (int bar : UprightsNear(u, kPointBarTop)) {
        if (UprightsCompete(u, BarUpright(bar))) {
            Associate(kMocgStem, stem, kMocgBarLine, bar);
        }
    }
}

void CompeteNotehead(int head) {
    const int32_t r = Findhead_Row(head), a = Findhead_Left(head), b = Findhead_Right(head);
    const int stave = Findhead_Place(head).stave;
    // The registry point is a head's left edge, which is why the rectangle is centred on this
    // head's left edge and not on its middle.
    for (int other : Query(kPointHeadLeft, a - SPlus(180), r - SPlus(80), a + SPlus(180), r + SPlus(80))) {
        if (other <= head) {
            continue;
        }
        const int32_t a2 = Findhead_Left(other), b2 = Findhead_Right(other);
        // Heads compete when their columns overlap by more than half a space and their rows are
        // less than three quarters apart. With a space of 20 pixels, heads at 100 to 130 and 115
        // to 145 overlap by min(45, 15) = 15, more than the 10 needed, and their rows must differ
        // by less than 15.
        if (std::min(b2 - a, b - a2) > T(stave, 50) && std::abs(Findhead_Row(other) - r) < T(stave, 75)) {
            Associate(kMocgNotehead, head, kMocgNotehead, other);
        }
    }
    const int shape = Findhead_Shape(head);
    // For a head that can carry a stem, a stem near it is a matter for the notehead and stem
    // scorer, so only crossing bar lines are associated. Heads of other shapes are checked against
    // stems as well.
    const bool carriesStem = shape == kHeadSolid || shape == kHeadMinim || shape == kHeadGrace;
    CrossingSearch(kMocgNotehead, head, r, a, b, !carriesStem);
}

void CompeteBeam(int beam) {
    const ObjectPoint p = Findbeam_Left(beam), q = Findbeam_Right(beam);
    const int32_t minRow = std::min(p.row, q.row), maxRow = std::max(p.row, q.row);
    // The search is for left ends, so it reaches ten spaces to the left to meet beams that began
    // earlier, and stops at this beam's right end because a beam starting beyond it shares no
    // column.
    for (int other : Query(kPointBeamStart, p.column - S(1000), minRow - S(400), q.column, maxRow + S(400))) {
        if (other > beam && BeamsCross(beam, other)) {
            Associate(kMocgBeam, beam, kMocgBeam, other);
        }
    }
    // Half the thickness in whole pixels, rounded: 10240 gives (5120 + 512) >> 10 = 5.
    const int32_t half = (Findbeam_Thickness(beam) / 2 + 512) >> 10;
    const int32_t q2 = S(80) + half + 1;
    const int32_t inside = S(40);
    for (int head :
         Query(kPointHeadLeft, p.column - SPlus(250), minRow - q2, q.column + SPlus(50), maxRow + q2)) {
        const int32_t a = Findhead_Left(head), b = Findhead_Right(head);
        // A head must lie more than 0.4 of a space inside both ends of the beam to compete with
        // it; one that sits at or beyond an end is passed over.
        if (a <= p.column + inside || b >= q.column - inside) {
            continue;
        }
        const int32_t centre = (a + b) / 2;
        // The head's centre must be within the beam's half thickness plus 0.4 of a space of the
        // beam's line, measured at the head's own middle column so that a sloping beam is judged
        // correctly.
        if (std::abs(Findhead_Row(head) - BeamRowAt(beam, centre)) < half + inside) {
            Associate(kMocgBeam, beam, kMocgNotehead, head);
        }
    }
}

void CompeteSlur(int slur) {
    const ObjectPoint s = Findslur_Start(slur), e = Findslur_End(slur);
    const int32_t minRow = std::min(s.row, e.row), maxRow = std::max(s.row, e.row);
    // The rectangle is deliberately coarse: its rows go two spaces beyond the slur's ends, since
    // the arc bows away from them. SlurOverNotehead makes the real decision.
    for (int head : Query(kPointHeadLeft, s.column - SPlus(250), minRow - S(200), e.column + SPlus(50),
                          maxRow + S(200))) {
        if (SlurOverNotehead(slur, head)) {
            Associate(kMocgSlur, slur, kMocgNotehead, head);
        }
    }
}

void CompeteBar(int bar) {
    const Upright u = BarUpright(bar);
    for (int other : UprightsNear(u, kPointBarTop)) {
        if (other > bar && UprightsCompete(u, BarUpright(other))) {
            Associate(kMocgBarLine, bar, kMocgBarLine, other);
        }
    }
}

// Called for each live node while Mocg_ForEachLive walks the graph, so the routines below it add
// edges but never nodes. Ledger lines and words fall through to the default: ledgers get only
// scored junctions, and words are handled by AssociateWord.
void Compete(MocgNode* node, void*) {
    const MocgId id = Mocg_NodeId(node);
    switch (id.kind) {
        case kMocgStem:
            CompeteStem(id.index);
            break;
        case kMocgNotehead:
            CompeteNotehead(id.index);
            break;
        case kMocgBeam:
            CompeteBeam(id.index);
            break;
        case kMocgSlur:
            CompeteSlur(id.index);
            break;
        case kMocgBarLine:
            CompeteBar(id.index);
            break;
        default:
            break;
    }
}

// Noteheads and slurs that a word of text covers.
void AssociateWord(int kind, int32_t reference, const EngineBox& box) {
    for (int head :
         Query(kPointHeadLeft, box.left - S(250), box.top - S(100), box.right, box.bottom + S(100))) {
        const int32_t row = Findhead_Row(head);
        // Shared columns of head and word: a box from 100 to 200 and a head from 180 to 205 give
        // min(20, 105) = 20. The overlap must exceed one space, and the head's centre row must lie
        // in the box, its bottom row excluded.
        const int32_t overlap = std::min(box.right - Findhead_Left(head), Findhead_Right(head) - box.left);
        if (row >= box.top && row < box.bottom && overlap > S(100)) {
            Associate(kind, reference, kMocgNotehead, head);
        }
    }
    for (int slur :
         Query(kPointSlurStart, box.left - S(300), box.top - S(200), box.right, box.bottom + S(200))) {
        const ObjectPoint s = Findslur_Start(slur), e = Findslur_End(slur);
        const auto inside = [&box](ObjectPoint p) {
            return p.column >= box.left && p.column <= box.right && p.row >= box.top && p.row <= box.bottom;
        };
        // Both ends must lie in the box, edges included; a slur that only starts over a word is
        // not associated with it.
        if (inside(s) && inside(e)) {
            Associate(kind, reference, kMocgSlur, slur);
        }
    }
}

template <typename WordFn>
void ForEachWord(WordFn fn) {
    for (int line = 0; line < Findtext_LyricCount(); ++line) {
        for (int word = 0; word < Findtext_LyricWordCount(line); ++word) {
            // The reference packs line and word into the one index under which
            // Makemocg_AddTextNodes registered the word's node, so both must take it from
            // Findtext_WordRef.
            const int32_t ref = Findtext_WordRef(line, word);
            fn(kMocgLyricWord, ref, Findtext_LyricWordBox(ref));
        }
    }
    for (int line = 0; line < Findtext_TextCount(); ++line) {
        for (int word = 0; word < Findtext_TextWordCount(line); ++word) {
            const int32_t ref = Findtext_WordRef(line, word);
            fn(kMocgTextWord, ref, Findtext_TextWordBox(ref));
        }
    }
}

void LinkObjects() {
    for (int head : WholePage(kPointHeadLeft)) {
        const int32_t r = Findhead_Row(head), a = Findhead_Left(head), b = Findhead_Right(head);
        // The head may sit at either end of a stem, so both end kinds are searched. A stem with
        // both ends in the rectangle is offered to the scorer twice.
        for (int pointKind : {kPointStemTop, kPointStemBottom}) {
            for (int stem :
                 Query(pointKind, a - SPlus(50), r - SPlus(1000), b + SPlus(50), r + SPlus(1000))) {
                LinkJunction(kMocgNotehead, head, kMocgStem, stem, Joints_NoteheadStem(head, stem));
            }
        }
    }
    EngineTrace();
    for (int beam : WholePage(kPointBeamStart)) {
        const ObjectPoint p = Findbeam_Left(beam), q = Findbeam_Right(beam);
        for (int pointKind : {kPointStemTop, kPointStemBottom}) {
            for (int stem : Query(pointKind, p.column - SPlus(50), std::min(p.row, q.row) - SPlus(500),
                                  q.column + SPlus(50), std::max(p.row, q.row) + SPlus(500))) {
                LinkJunction(kMocgBeam, beam, kMocgStem, stem, Joints_BeamStem(beam, stem));
            }
        }
    }
    EngineTrace();
    for (int ledger : WholePage(kPointLedger)) {
        const LedgerInfo l = Findledg_Info(ledger);
        const int32_t a = Findledg_Left(ledger), b = Findledg_Right(ledger);
        const int32_t left = a - T(l.stave, 25), top = l.y - T(l.stave, 125), bottom = l.y + T(l.stave, 125);
        // Unlike the searches for competitors, this one has no index test: the scorer may be given
        // a pair in either order, or a ledger line with itself, and its label alone decides.
        for (int other : Query(kPointLedger, left, top, b, bottom)) {
            LinkJunction(kMocgLedger, ledger, kMocgLedger, other, Joints_LedgerLedger(ledger, other));
        }
        for (int head : Query(kPointHeadLeft, left, top, b, bottom)) {
            LinkJunction(kMocgLedger, ledger, kMocgNotehead, head, Joints_LedgerNotehead(ledger, head));
        }
    }
    EngineTrace();
    Mocg_ForEachLive(Compete, nullptr);
    EngineTrace();
    ForEachWord([](int kind, int32_t ref, const EngineBox& box) { AssociateWord(kind, ref, box); });
}

struct SymbolPlace {
    EngineBox box;
    int32_t x, y;  // centre
};

SymbolPlace PlaceOf(int32_t symbol) {
    const EngineBox b = Fixsym_Box(symbol);
    return SymbolPlace{b, (b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

int64_t Overlap(const EngineBox& a, const EngineBox& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be positive before multiplying: boxes apart in both directions, say by 5 and
    // 4 pixels, would otherwise yield an overlap of 20.
    return w > 0 && h > 0 ? w * h : 0;
}

int64_t Area(const EngineBox& b) {
    return std::max<int64_t>(0, int64_t{b.right} - b.left) * std::max<int64_t>(0, int64_t{b.bottom} - b.top);
}

// Whether a sign stands nearer the end of a stem where one of the stem's heads sits: a sign belongs at a
// stem's free end, and one beside the other (a minim rest set close after an up-stem's head, read as a
// tenuto) is not that stem's.
bool AtAHeadOfTheStem(const SymbolPlace& sign, int stem) {
    const int32_t middle = (Findstem_Top(stem).row + Findstem_Bottom(stem).row) / 2;
    int32_t heads[kHeadsOfAnEnd];
    // Rows grow downwards, so a sign below the stem's middle is nearer its bottom end. For a stem
    // from row 100 to 200, a sign at row 210 asks for heads at the bottom. The answer comes from
    // the notehead and stem junctions in the graph, so Makemocg_AddObjects must have linked them
    // first.
    const int label = sign.y > middle ? kLabelHeadAtBottom : kLabelHeadAtTop;
    return Mocg_Neighbours(kMocgStem, stem, kMocgNotehead, label, heads, kHeadsOfAnEnd) > 0;
}

// Key-signature clustering: a run of sharps (down a fourth, up a fifth) or of flats (up a fourth, down a
// fifth), one accidental at a time to the right. A key repeats one sign, so its members are of one width:
// a reading much wider than the one before (a cut-time sign read, at a far worse cost, as a sharp on the
// middle line) is other ink.
const int32_t& MemberOf(const MergeNode* node) {
    return *static_cast<const int32_t*>(node->item);
}

// Returns 0 when the candidate may extend the run and 2 when it may not; there are no degrees
// between.
int32_t KeyDistance(const MergeNode* cluster, const MergeNode* candidate) {
    // The candidate is compared with the run's newest member, since each accidental is placed
    // relative to the one before it. A cluster of one item has no last node and stands for itself.
    const int32_t l = MemberOf(cluster->last != nullptr ? cluster->last : cluster);
    const int32_t n = MemberOf(candidate);
    const EngineBox bl = Fixsym_Box(l), bn = Fixsym_Box(n);
    const int32_t code = Fixsym_Type(l);
    // With a space of 20 pixels, the candidate's centre may not be left of the last one's, the gap
    // may be at most 20, the overlap at most 7 + 2 = 9, and it may be at most 7 wider. A narrower
    // sign of the same type is not refused for its width.
    if ((bn.left + bn.right) / 2 < (bl.left + bl.right) / 2 || bn.left > bl.right + S(100) ||
        bl.right - bn.left > S(35) + 2 || Fixsym_Type(n) != code ||
        (bn.right - bn.left) - (bl.right - bl.left) > S(kKeyMemberWiderMost)) {
        return 2;
    }
    const StaffLocation pl = Fixsym_StavePosn(l), pn = Fixsym_StavePosn(n);
    if (pl.stave != pn.stave) {
        return 2;
    }
    const int32_t step = pn.position - pl.position;
    // Positions count downwards in steps of a line or space, so down a fourth is +3 and up a fifth
    // is -4. Sharps at positions -4, -1, -5 follow one another by +3 and -4; flats use the
    // opposite signs.
    const bool follows = code == kFixtypeSharp ? (step == 3 || step == -4) : (step == -3 || step == 4);
    return follows ? 0 : 2;
}

// Nothing needs combining: the merger's own last and next links already hold the run, and
// KeyDistance and CollectChain read it from there.
void KeyMerge(MergeNode*, MergeNode*) {}

GrangeKey KeyKey(const MergeNode* node) {
    const EngineBox b = Fixsym_Box(MemberOf(node));
    return GrangeKey{std::max(0, (b.left + b.right) / 2), std::max(0, (b.top + b.bottom) / 2)};
}

MergerBox KeyBox(const MergeNode* node) {
    const EngineBox b = Fixsym_Box(MemberOf(node->last != nullptr ? node->last : node));
    // The box is taken from the run's last member and reaches to the right, where the next
    // accidental stands. It is wider than the gap KeyDistance accepts, so that function still has
    // the final word.
    return MergerBox{b.left + S(20), b.top - S(500), b.right + S(200), b.bottom + S(500)};
}

uint8_t IsKeyCandidate(int32_t symbol) {
    // Without staves a symbol has no stave position, so a page without them yields no candidates
    // and hence no key signatures.
    if (Fixsym_IsDeleted(symbol) || Findstav_Count() == 0) {
        return 0;
    }
    const int32_t code = Fixsym_Type(symbol);
    if (code != kFixtypeSharp && code != kFixtypeFlat) {
        return 0;
    }
    const int32_t p = Fixsym_StavePosn(symbol).position;
    return p >= -5 && p <= 5 ? 1 : 0;
}

// Every association of the member is copied to the key signature.
void CopyAssociations(int32_t member, int32_t key) {
    const MocgNode* node = Mocg_FindNode(Fixsym_Type(member), member);
    // Partners are gathered before any is linked, because Associate adds edges and could change
    // the list being walked. Only associations are carried over; scored junctions are not. This
    // has to run before the member's node is deleted, and the key is never associated with itself.
    std::vector<MocgId> partners;
    for (int i = 0; i < Mocg_EdgeCount(node); ++i) {
        if (Mocg_EdgeLabel(node, i) == kMocgAssociation) {
            partners.push_back(Mocg_NodeId(Mocg_EdgeTarget(node, i)));
        }
    }
    const int32_t code = Fixsym_Type(key);
    for (const MocgId& p : partners) {
        if (p.kind != code || p.index != key) {
            Associate(code, key, p.kind, p.index);
        }
    }
}

struct KeyClusters {
    std::vector<std::vector<int32_t>> chains;
};
// Merger_ForEach passes its callback nothing but the node, so the runs travel through this
// variable. Makemocg_KeySignatures clears it before use and again afterwards.
KeyClusters g_keys;

// Copies the symbol indices out in the order they joined, so the runs stay usable independently of
// the merger's nodes.
void CollectChain(MergeNode* head) {
    std::vector<int32_t> chain;
    for (const MergeNode* n = head; n != nullptr; n = n->next) {
        chain.push_back(MemberOf(n));
    }
    g_keys.chains.push_back(std::move(chain));
}

}  // namespace

int Makemocg_KindOfPoint(int pointKind) {
    // Each object kind owns two neighbouring point kinds, one per end: 6 and 7 both give the stem.
    // The order must match the registry's numbering, and a number outside 0 to 11 is a fatal stop.
    static constexpr int kKinds[12] = {kMocgBeam,     kMocgBeam,     kMocgLedger, kMocgLedger,
                                       kMocgNotehead, kMocgNotehead, kMocgStem,   kMocgStem,
                                       kMocgBarLine,  kMocgBarLine,  kMocgSlur,   kMocgSlur};
    if (pointKind < 0 || pointKind >= 12) {
        EngineStop(kEngineTagBadArgument);
    }
    return kKinds[pointKind];
}

// Must run before Makemocg_AddObjects, which associates noteheads and slurs with these word nodes.
void Makemocg_AddTextNodes() {
    for (int line = 0; line < Findtext_LyricCount(); ++line) {
        for (int word = 0; word < Findtext_LyricWordCount(line); ++word) {
            Mocg_AddNode(kMocgLyricWord, Findtext_WordRef(line, word));
        }
    }
    EngineTrace();
    for (int line = 0; line < Findtext_TextCount(); ++line) {
        for (int word = 0; word < Findtext_TextWordCount(line); ++word) {
            Mocg_AddNode(kMocgTextWord, Findtext_WordRef(line, word));
        }
    }
}

void Makemocg_AddObjects() {
    // One end of each object kind is enough; listing both ends would add every object twice. Nodes
    // are all in place before any linking starts, and the words added earlier count towards the
    // limit below.
    for (int pointKind :
         {kPointHeadLeft, kPointBeamStart, kPointLedger, kPointStemTop, kPointBarTop, kPointSlurStart}) {
        const int kind = Makemocg_KindOfPoint(pointKind);
        for (int index : WholePage(pointKind)) {
            Mocg_AddNode(kind, index);
        }
    }
    EngineTrace();
    // A page this crowded is beyond linking in reasonable time; its objects stay unlinked.
    if (Mocg_LiveCount() > kMocgMostLinkedNodes) {
        return;
    }
    LinkObjects();
}

void Makemocg_LinkSymbols() {
    const std::vector<int32_t> rests = Select(Fixsym_IsRest);
    for (int32_t dot : Select(Fixsym_IsAugDot)) {
        const SymbolPlace d = PlaceOf(dot);
        const int32_t code = Fixsym_Type(dot);
        // A rest the dot follows stands between it and the heads before that rest: the dot is none of theirs.
        int32_t restLeft = INT32_MAX;
        for (int32_t rest : rests) {
            const JointResult joint = Joints_DotRest(dot, rest);
            LinkJunction(code, dot, Fixsym_Type(rest), rest, joint);
            if (Joints_FirstLabel(joint) != 0) {
                // Keeps the leftmost left edge among the rests this dot joins; INT32_MAX means
                // that it joins none.
                restLeft = std::min(restLeft, Fixsym_Box(rest).left);
            }
        }
        for (int head : Query(kPointHeadRight, d.x - P(d.y, d.x, 400), d.y - P(d.y, d.x, 100), d.x,
                              d.y + P(d.y, d.x, 100))) {
            // If a joined rest starts at column 300, a head ending at 280 is skipped and one
            // ending at 310 is still scored.
            if (restLeft == INT32_MAX || Findhead_Right(head) > restLeft) {
                LinkJunction(code, dot, kMocgNotehead, head, Joints_DotNotehead(dot, head));
            }
        }
    }
    EngineTrace();
    for (int32_t mark : Select(Fixsym_IsArticulation)) {
        const SymbolPlace m = PlaceOf(mark);
        const int32_t code = Fixsym_Type(mark);
        const int32_t across = P(m.y, m.x, 200), along = P(m.y, m.x, 600);
        for (int head : Query(kPointHeadLeft, m.x - across, m.y - along, m.x + across, m.y + along)) {
            LinkJunction(code, mark, kMocgNotehead, head, Joints_ArticulationNotehead(mark, head));
        }
        for (int pointKind : {kPointStemTop, kPointStemBottom}) {
            for (int stem : Query(pointKind, m.x - across, m.y - along, m.x + across, m.y + along)) {
                // Relies on the head and stem links made by Makemocg_AddObjects; without them each
                // end would pass as free.
                if (!AtAHeadOfTheStem(m, stem)) {
                    LinkJunction(code, mark, kMocgStem, stem, Joints_ArticulationStem(mark, stem));
                }
            }
        }
    }
    EngineTrace();
    for (int32_t accidental : Select(Fixsym_IsAccidental)) {
        const SymbolPlace a = PlaceOf(accidental);
        const int32_t code = Fixsym_Type(accidental);
        for (int head : Query(kPointHeadLeft, a.x, a.y - P(a.y, a.x, 100), a.x + P(a.y, a.x, 400),
                              a.y + P(a.y, a.x, 100))) {
            LinkJunction(code, accidental, kMocgNotehead, head, Joints_AccidentalNotehead(accidental, head));
        }
    }
    EngineTrace();
    const std::vector<int32_t> repeatDots = Select(Fixsym_IsRepeatDot);
    for (size_t i = 0; i < repeatDots.size(); ++i) {
        const int32_t dot = repeatDots[i];
        const int32_t code = Fixsym_Type(dot);
        // Pairs each dot only with those before it, so every pair is scored once.
        for (size_t j = 0; j < i; ++j) {
            LinkJunction(code, dot, Fixsym_Type(repeatDots[j]), repeatDots[j],
                         Joints_RepeatDotPair(dot, repeatDots[j]));
        }
        const SymbolPlace d = PlaceOf(dot);
        const int32_t across = P(d.y, d.x, 200);
        // Looks for a bar line's top up to four spaces above the dot, since a bar line beside a
        // repeat dot begins higher than the dot.
        for (int bar : Query(kPointBarTop, d.x - across, d.y - P(d.y, d.x, 400), d.x + across, d.y)) {
            LinkJunction(code, dot, kMocgBarLine, bar, Joints_RepeatDotBar(dot, bar));
        }
    }
    EngineTrace();
    for (int32_t flag : Select(Fixsym_IsFlag1to3)) {
        const SymbolPlace f = PlaceOf(flag);
        const int32_t code = Fixsym_Type(flag);
        const bool up = Fixtype_IsUpFlag(code);
        // An up-stem's flag starts at the stem's top and a down-stem's at its bottom, so the
        // matching edge of the flag's box is compared with that end, and the box's left edge with
        // the stem's column.
        const int32_t e = up ? f.box.top : f.box.bottom;
        for (int stem : Query(up ? kPointStemTop : kPointStemBottom, f.box.left - S(100), e - S(200),
                              f.box.left + S(100), e + S(200))) {
            LinkJunction(code, flag, kMocgStem, stem, Joints_FlagStem(flag, stem));
        }
    }
    EngineTrace();
    for (int32_t rest : Select(Fixsym_IsLongRest)) {
        const SymbolPlace r = PlaceOf(rest);
        CrossingSearch(Fixsym_Type(rest), rest, r.y, r.box.left - S(kRestCrossingMargin),
                       r.box.right + S(kRestCrossingMargin), true);
    }
    EngineTrace();
    const std::vector<int32_t> neighbours = Select(Fixsym_IsTextNeighbour);
    ForEachWord([&neighbours](int kind, int32_t ref, const EngineBox& box) {
        for (int32_t symbol : neighbours) {
            const EngineBox b = Fixsym_Box(symbol);
            const int64_t overlap = Overlap(box, b);
            const int64_t small = std::min(Area(box), Area(b)), large = std::max(Area(box), Area(b));
            // Associated when more than three quarters of the smaller box is covered, or more than
            // a quarter of the larger. Areas 1000 and 100 with overlap 80 pass the first test (320
            // > 300); areas 400 and 300 with overlap 110 pass only the second (440 > 400).
            if (overlap > 0 && (4 * overlap > 3 * small || 4 * overlap > large)) {
                Associate(kind, ref, Fixsym_Type(symbol), symbol);
            }
        }
    });
}

// Adds one symbol spanning the members, and its node, but no edges: the caller associates it with
// what it competes against. Members must be in left-to-right order and of one type, as the first
// alone decides between sharps and flats.
int32_t Makemocg_AddKeySignature(const int32_t* members, int count) {
    if (count <= 0) {
        EngineStop(kEngineTagFatal);
    }
    const bool sharps = Fixsym_Type(members[0]) == kFixtypeSharp;
    EngineBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    int64_t costs = 0;
    std::vector<int32_t> xs;
    for (int i = 0; i < count; ++i) {
        const EngineBox b = Fixsym_Box(members[i]);
        box = Geom_RectUnion(box, b);
        costs += Fixsym_Cost(members[i]);
        xs.push_back((b.left + b.right) / 2);
    }
    double factor = 1;
    const double e = sharps ? S(120) : S(100);
    if (count == 2) {
        if (xs[1] < xs[0]) {
            EngineStop(kEngineTagFatal);
        }
        // A pair is cheapest at the expected spacing, 1.2 spaces for sharps and 1 for flats. With
        // a space of 20 pixels, sharps 24 apart get factor 0.7 and sharps 36 apart 0.7 + 0.3 * 12
        // / 24 = 0.85. A single accidental keeps factor 1.
        factor = 0.7 + 0.3 * std::abs((xs[1] - xs[0]) - e) / e;
    } else if (count >= 3) {
        const double g = static_cast<double>(xs[count - 1] - xs[0]) / (count - 1);
        double spread = 0;
        for (int i = 0; i + 1 < count; ++i) {
            spread += std::abs((xs[i + 1] - xs[i]) - g);
        }
        // Longer runs grow cheaper by the root of their length, and uneven spacing adds to the
        // cost. Centres at 100, 120 and 142 have mean gap 21 and spread 2, so with a space of 20
        // the factor is 0.577 + 2 / 40 = 0.627.
        factor = 1 / std::sqrt(static_cast<double>(count)) + spread / (S(100) * (count - 1.0));
    }
    const double mean = static_cast<double>(costs) / count;
    const int32_t cost = static_cast<int32_t>(mean * factor);
    // The type code carries the count: three sharps become 503, four flats 514.
    const int32_t code = (sharps ? 500 : 510) + count;
    const int32_t key =
        Fixsym_Add(box.left, box.top, box.right, box.bottom, code, cost, Fixsym_AnchorY(members[0]));
    Mocg_AddNode(code, key);
    return key;
}

// Turns runs of accidentals into key signatures. Run it after Makemocg_LinkSymbols, because the
// links between accidentals and noteheads decide whether a run's last sign may belong to a note
// instead.
void Makemocg_KeySignatures() {
    std::vector<int32_t> candidates = Select(IsKeyCandidate);
    g_keys.chains.clear();
    Merger_Begin();
    for (int32_t& c : candidates) {
        // The merger is given pointers into the candidates vector, so the vector must not grow or
        // go away until Merger_FreeAll.
        Merger_AddItem(&c);
    }
    if (!candidates.empty()) {
        Merger_Cluster(KeyDistance, KeyMerge, KeyKey, KeyBox, nullptr, 32, 32, 1);
        Merger_ForEach(CollectChain);
    }
    for (const std::vector<int32_t>& chain : g_keys.chains) {
        if (chain.empty()) {
            EngineStop(kEngineTagFatal);
        }
        const int n = std::min<int>(static_cast<int>(chain.size()), kKeyMembersMost);
        const int32_t last = chain[n - 1];
        const int32_t lastCode = Fixsym_Type(last);
        const int32_t key = Makemocg_AddKeySignature(chain.data(), n);
        const int32_t keyCode = Fixsym_Type(key);
        if (Mocg_BestNeighbour(lastCode, last, kMocgNotehead, kMocgAnyLabel) < 0) {
            // No note claims the last accidental: the run is a key signature only.
            for (int i = 0; i < n; ++i) {
                CopyAssociations(chain[i], key);
                // Deletion comes after the copying, since the associations are read from the
                // member's own node.
                Mocg_DeleteNode(Fixsym_Type(chain[i]), chain[i], true);
            }
            continue;
        }
        if (n > 1) {
            // The last accidental may belong to a note, so both readings stay in the graph. For
            // three sharps, key 503 is associated with key 502 and with the third sharp, while 502
            // and that sharp are not associated here and can stand together. The earlier members
            // are replaced by the two keys.
            const int32_t shorter = Makemocg_AddKeySignature(chain.data(), n - 1);
            const int32_t shorterCode = Fixsym_Type(shorter);
            Associate(keyCode, key, shorterCode, shorter);
            for (int i = 0; i + 1 < n; ++i) {
                CopyAssociations(chain[i], key);
                CopyAssociations(chain[i], shorter);
                Mocg_DeleteNode(Fixsym_Type(chain[i]), chain[i], true);
            }
        }
        // With a run of one there is no shorter key, and the choice is simply between a one-sign
        // key and the accidental itself.
        Associate(keyCode, key, lastCode, last);
    }
    g_keys.chains.clear();
    Merger_FreeAll();
    EngineTrace();
    // Selected only now, so that the keys just added are included. Each key is scored against
    // every clef, and Joints_KeyClef decides which belong together.
    const std::vector<int32_t> keys = Select(Fixsym_IsKeySig);
    const std::vector<int32_t> clefs = Select(Fixsym_IsClef);
    for (int32_t key : keys) {
        for (int32_t clef : clefs) {
            LinkJunction(Fixsym_Type(key), key, Fixsym_Type(clef), clef, Joints_KeyClef(key, clef));
        }
    }
}
