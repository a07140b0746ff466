// The junction scorers. Every length is a share of a stave space in whole pixels: of the page (sp), of
// the object's stave (st) or of the stave nearest a point (loc). A window cost rewards a symbol close to
// its ideal place; a distance cost rewards a stem end close to the object and ink along the way.
#include "engine/graph/junctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/engine_fatal.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/maths/geometry.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/finder_support.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

// These two links are decided by a plain yes or no test, so they carry a fixed cost in place of a
// measured one. A lower cost is a better link.
constexpr int32_t kKeyClefCost = 400;
constexpr int32_t kRepeatBarCost = 200;

// The argument is in hundredths of a space: Sp(150) is a space and a half.
int32_t Sp(int32_t hundredths) {
    return Scale_SpacePercent(hundredths);
}
int32_t St(int stave, int32_t hundredths) {
    return Scale_StavePercent(stave, hundredths);
}
// A page without staves (the pipeline reads such pages too) measures by its page space.
int32_t Loc(int32_t row, int32_t column, int32_t hundredths) {
    return Findstav_Count() > 0 ? Scale_NearestStavePercent(row, column, hundredths) : Sp(hundredths);
}
int NearestStave(int32_t row, int32_t column) {
    // The -1 stands for no stave; Joints_StemEndLabel accepts it and measures by the page space,
    // whereas St needs a real stave.
    return Findstav_Count() > 0 ? Findstav_Nearest(row, column) : -1;
}

double PageSpacePixels() {
    // The scale holds the space in 1/1024 pixel, so 20480 means 20.0 pixels. The fraction is kept
    // here, unlike in Sp(100).
    return Scale_Space() / 1024.0;
}

JointStem StemOf(int stem) {
    const StemRecord& s = Findstem_Record(stem);
    return JointStem{s.topRow, s.topX, s.bottomRow, s.bottomX};
}

JointBox SymbolBox(int symbol) {
    const EngineBox b = Fixsym_Box(symbol);
    // The fields are filled by place in the order left, top, right, bottom. All are whole numbers,
    // so a swapped pair would still compile.
    return JointBox{b.left, b.top, b.right, b.bottom};
}

int32_t CentreRow(const JointBox& b) {
    return (b.top + b.bottom) / 2;
}
int32_t CentreColumn(const JointBox& b) {
    return (b.left + b.right) / 2;
}

JointResult WithCost(int first, int second, int32_t cost) {
    return Joints_Make(first, second, cost);
}

// Where the point (row, column) falls along the line from p0 to p1, in 1/1024 of it.
int32_t AlongLine(int32_t row, int32_t column, JointPoint p0, JointPoint p1) {
    // The answer is 0 at p0 and 1024 at p1; a value outside that range means the point lies beyond
    // an end.
    const GeomPoint p{{row, column}};
    const GeomSegment s{{{p0.row, p0.column}}, {{p1.row, p1.column}}};
    return Geom_ProjParam(&p, &s);
}

// The perpendicular distance of the line p0 -> p1 from the point, positive when the line lies right of it.
double LineRightOf(int32_t row, int32_t column, JointPoint p0, JointPoint p1) {
    // The sign holds for a line running up the page, so callers pass the lower point as p0. From
    // (100, 50) to (0, 50), the point at row 50, column 40 gives 10: the line is ten pixels to its
    // right. Swapping the ends would flip the sign.
    const double dr = p1.row - p0.row, dc = p1.column - p0.column;
    const double length = std::sqrt(dr * dr + dc * dc);
    // A line of no length has no direction, and dividing by it would fail, so the plain column
    // difference is used.
    if (length == 0) {
        return p0.column - column;
    }
    return (dr * (column - p0.column) - dc * (row - p0.row)) / length;
}

// A point between two staves of one system lies where no beam meets a stem.
bool BetweenStavesOfASystem(int32_t row, int32_t column) {
    const int32_t n = Findstav_Count();
    for (int32_t i = 0; i + 1 < n; ++i) {
        // The stave lines are read at the point's own column, which follows sloping staves. A
        // point exactly on the bottom or top line is not between the staves.
        if (Findstav_Group(i) == Findstav_Group(i + 1) && Findstav_BottomLineY(i, column) < row &&
            row < Findstav_TopLineY(i + 1, column)) {
            return true;
        }
    }
    return false;
}

// The beam's cost at a point of the stem: the distance value, refused between the staves of a system.
int32_t BeamPointCost(int32_t row, int32_t column, JointPoint stemPoint) {
    double value = Joints_DistanceValue(row, column, stemPoint.row, stemPoint.column, 4);
    // A value up to 0.1, a cost of at most 192, is near contact and stands even between staves.
    // Above that the value becomes 2, which costs 1948.
    if (value > 0.1 && Findstav_Count() > 1 && BetweenStavesOfASystem(row, column)) {
        value = 2;
    }
    return Joints_CostOfValue(value);
}

// The stave position a key's first accidental needs after a clef; *known false for a clef (or C-clef
// reference) that has no key positions.
int32_t KeyPositionFor(int clefCode, int clefPosition, bool sharps, bool* known) {
    struct Row {
        int code;
        int reference;
        int sharp;
        int flat;
    };
    // Each row holds a clef code, the clef's line, and the position of the first sharp and of the
    // first flat. Positions count half spaces from the middle line, negative upwards.
    static constexpr Row kRows[] = {
        {80, 2, -4, 0}, {81, -2, -2, 2}, {82, 0, -3, 1},  {82, 2, -1, 3},
        {82, 4, 1, -2}, {82, -4, 0, -3}, {82, -2, 2, -1},
    };
    for (const Row& r : kRows) {
        // Only code 82 is matched by its line as well, because that clef can stand on several: at
        // 2 its first flat belongs at 3. For 80 and 81 the given position is ignored.
        if (r.code == clefCode && (clefCode != 82 || r.reference == clefPosition)) {
            *known = true;
            return sharps ? r.sharp : r.flat;
        }
    }
    *known = false;
    // This 0 means nothing by itself, since 0 is also a true position in the table; callers must
    // look at *known first.
    return 0;
}

}  // namespace

// h1 and h2 are the half-widths of the window in two directions, d1 and d2 the offsets from the
// ideal place. With a space of 20 pixels and both half-widths 20, a perfect fit costs 125, half
// the width off in one direction 250, and in both 500. Wider windows start from a higher cost.
int32_t Joints_Window(double h1, double d1, double d2, double h2) {
    if (h1 <= 0 || h2 <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
    const double r1 = h1 - std::fabs(d1);
    const double r2 = h2 - std::fabs(d2);
    if (r1 < 0 || r2 < 0) {
        // One more than the highest cost the clamp below can give, so a miss stays distinct from
        // the poorest fit inside the window.
        return 1025;
    }
    const double e = (r1 / h1) * (r2 / h2);
    // At the window's edge e falls to 0; stopping here keeps the division below from running away.
    if (e < 0.01) {
        return 1025;
    }
    const double cost = std::round(125.0 * std::sqrt(h1 * h2) / PageSpacePixels() / e);
    return static_cast<int32_t>(std::clamp(cost, 10.0, 1024.0));
}

// The weight stretches sideways distance, so a stem that is off to the side costs more than one
// that ends short by the same amount. With a space of 20 pixels, a purely vertical distance of 10
// and no gaps, the value is 0.25 to the power 1.5, or 0.125.
double Joints_DistanceValue(int32_t row, int32_t column, int32_t stemRow, int32_t stemColumn, double weight) {
    const double dy = std::abs(row - stemRow);
    const double dx = std::abs(column - stemColumn);
    const double h = std::sqrt(dy * dy + (weight * dx) * (weight * dx));
    const double space = Sp(100);
    // Anything more than two weighted spaces away gets a flat 2, and the image is not read for it.
    if (h / 2 > space) {
        return 2;
    }
    // Both distances are 0 here, so the division by the larger of them below must not be reached.
    if (h == 0) {
        return 0;
    }
    const int g = Onebpp_LineGaps(row, column, stemRow, stemColumn);
    // Each gap adds 1.3 pixels along a vertical path, but 1.3 times the weight along a horizontal
    // one, because h is the weighted length.
    return std::pow((h / 2 + 1.3 * g * h / std::max(dy, dx)) / space, 1.5);
}

int32_t Joints_CostOfValue(double value) {
    // A value of 0 costs 100, 1 costs 1024 and 2 costs 1948. The cap is applied before the cast,
    // so a huge value cannot overflow the whole number.
    const double scaled = std::round(924.0 * value);
    return static_cast<int32_t>(100 + std::min(scaled, 1e6));
}

// Follows the stem's slant: from row 100, column 50 to row 200, column 60, row 150 gives column
// 55. A row beyond either end is extrapolated, not held at the end.
int32_t Joints_StemColumn(const JointStem& s, int32_t row) {
    // A stem of no height would divide by zero below.
    if (s.bottom == s.top) {
        return s.topColumn;
    }
    // The product is formed in 64 bits so that long distances cannot overflow it.
    return static_cast<int32_t>(
        s.topColumn +
        Finder_DivRound(int64_t{s.bottomColumn - s.topColumn} * (row - s.top), s.bottom - s.top));
}

// A row beyond the stem gets the nearer end, a row within it the point of the stem at that same
// row. With pixelTested, an end whose own pixel has no ink takes its row from a scan of the image
// in the same column.
JointPoint Joints_NearestPoint(const JointStem& s, int32_t row, bool pixelTested) {
    if (row < s.top) {
        JointPoint p{s.top, s.topColumn};
        if (pixelTested && Finder_Ink(p.row, p.column) == 0) {
            p.row = Onebpp_NextBlackDown(p.row, p.column, row + Sp(40));
        }
        return p;
    }
    if (row > s.bottom) {
        JointPoint p{s.bottom, s.bottomColumn};
        if (pixelTested && Finder_Ink(p.row, p.column) == 0) {
            p.row = Onebpp_WhiteRunUp(p.row, p.column, row - Sp(40));
        }
        return p;
    }
    // The row is the object's own, so no vertical distance remains and only the sideways one
    // counts. The ink is not tested here, whatever pixelTested says.
    return JointPoint{row, Joints_StemColumn(s, row)};
}

int Joints_StemEndLabel(const JointStem& s, int32_t row, int stave) {
    const int32_t space = stave >= 0 ? St(stave, 100) : Sp(100);
    // The top is tried first, so on a stem so short that the row is within a space of both ends,
    // the top wins. A distance of exactly one space still counts as the end.
    if (std::abs(row - s.top) <= space) {
        return kLabelStemTop;
    }
    if (std::abs(row - s.bottom) > space) {
        return kLabelMiddle;
    }
    return kLabelStemBottom;
}

// y is the head's row, a and b its left and right edges. The stem must pass close to the left edge
// for a head at its top, or to the right edge for one at its bottom.
JointResult Joints_NoteheadStemGeometry(int32_t y, int32_t a, int32_t b, int stave, int type,
                                        const JointStem& s) {
    if (type != kHeadSolid && type != kHeadMinim && type != kHeadGrace) {
        return kJointNone;
    }
    const int32_t space = St(stave, 100);
    const int32_t near = St(stave, 150);
    // When both ends lie within a space and a half of the head, the stem is too short to tell
    // which end the head belongs to.
    if (std::abs(y - s.top) < near && std::abs(y - s.bottom) < near) {
        return kJointNone;
    }
    const double third = (b - a) / 3.0;
    // The stem may run further into the head than it may stand off it. For a head 24 pixels wide
    // and a space of 20, the inner reach is the smaller of 8 and 7, so 7.
    const double inner = std::min<double>(third, St(stave, 35));
    const int32_t outer = St(stave, 18);
    const int32_t close = St(stave, 90);
    // The head on the stem's top: the stem passes its left part.
    {
        // The line is lengthened by a space past the top, so a head centred a little above the
        // stem's end still falls along it. It runs upwards, as LineRightOf needs.
        const JointPoint p0{s.bottom, s.bottomColumn}, p1{s.top - space, s.topColumn};
        const int32_t t = AlongLine(y, a, p0, p1);
        const double u = LineRightOf(y, a, p0, p1);
        if (t >= 0 && t <= 1024 && u >= -outer && u <= inner) {
            const JointPoint n = Joints_NearestPoint(s, y, true);
            // A stem inside the head is measured from its own column, which makes the sideways
            // distance 0; a stem left of the head is measured from the edge.
            const int32_t cost =
                Joints_CostOfValue(Joints_DistanceValue(y, std::max(a, n.column), n.row, n.column, 8));
            if (cost <= kJointRefused) {
                // A head above the stem's top gives a negative difference and so also counts as at
                // the top. More than 0.9 of a space down the stem it is in the middle.
                return WithCost(kLabelLeft, y - s.top <= close ? kLabelHeadAtTop : kLabelMiddle, cost);
            }
            // Once the stem passes the left part, a bad cost ends the matter; the right side is
            // not tried.
            return kJointNone;
        }
    }
    // The head at the stem's bottom: the stem passes its right part.
    const JointPoint p0{s.bottom + space, s.bottomColumn}, p1{s.top, s.topColumn};
    const int32_t t = AlongLine(y, b, p0, p1);
    const double u = LineRightOf(y, b, p0, p1);
    // The limits mirror those above: at the right edge a negative value lies inside the head, so
    // the inner reach is now on that side.
    if (t >= 0 && t <= 1024 && u >= -inner && u <= outer) {
        const JointPoint n = Joints_NearestPoint(s, y, true);
        const int32_t cost =
            Joints_CostOfValue(Joints_DistanceValue(y, std::min(b, n.column), n.row, n.column, 8));
        if (cost <= kJointRefused) {
            return WithCost(kLabelRight, s.bottom - y <= close ? kLabelHeadAtBottom : kLabelMiddle, cost);
        }
    }
    return kJointNone;
}

// Takes the stem as bare geometry, so a stem can be scored without being in the finder's table.
JointResult Joints_NoteheadStemAt(int head, const JointStem& stem) {
    return Joints_NoteheadStemGeometry(Findhead_Row(head), Findhead_Left(head), Findhead_Right(head),
                                       Findhead_Place(head).stave, Findhead_Shape(head), stem);
}

JointResult Joints_NoteheadStem(int head, int stem) {
    return Joints_NoteheadStemAt(head, StemOf(stem));
}

// Tries the beam's left end, then its right end, then its middle. A cost that is refused at one
// place falls through to the next test. The stave serves only for the end label.
JointResult Joints_BeamStemGeometry(int32_t ys, int32_t xs, int32_t ye, int32_t xe, const JointStem& s) {
    const int stave = NearestStave((s.top + s.bottom) / 2, s.topColumn);
    const int32_t behind = Sp(30), ahead = Sp(50), clear = Sp(75);
    // o is how far the stem stands inside the left end, negative when it is outside; v below is
    // the same for the right end.
    const int32_t o = Joints_StemColumn(s, ys) - xs;
    if (o >= -behind && o <= ahead) {
        const JointPoint n = Joints_NearestPoint(s, ys, false);
        const int32_t cost = BeamPointCost(ys, std::max(xs, n.column), n);
        if (cost < kJointRefused) {
            return WithCost(kLabelLeft, Joints_StemEndLabel(s, ys, stave), cost);
        }
    }
    const int32_t v = xe - Joints_StemColumn(s, ye);
    if (v >= -behind && v <= ahead) {
        const JointPoint n = Joints_NearestPoint(s, ye, false);
        const int32_t cost = BeamPointCost(ye, std::min(xe, n.column), n);
        if (cost < kJointRefused) {
            return WithCost(kLabelRight, Joints_StemEndLabel(s, ye, stave), cost);
        }
    }
    // The middle needs three quarters of a space from both ends, while an end reaches only half a
    // space inwards. A stem between those limits at one end, and far from the other, gets no
    // joint.
    if (o >= clear && v >= clear && xe != xs) {
        // The beam's row where the stem crosses it: from row 100 to row 110 over 60 columns, a
        // stem 30 columns in gives row 105. The test that xe differs from xs guards this division.
        const int32_t yb = ys + static_cast<int32_t>(Finder_DivRound(int64_t{o} * (ye - ys), xe - xs));
        const JointPoint n = Joints_NearestPoint(s, yb, false);
        const int32_t cost = BeamPointCost(yb, Joints_StemColumn(s, ys), n);
        if (cost < kJointRefused) {
            return WithCost(kLabelMiddle, Joints_StemEndLabel(s, yb, stave), cost);
        }
    }
    return kJointNone;
}

JointResult Joints_BeamStemAt(int beam, const JointStem& stem) {
    const ObjectPoint start = Findbeam_Left(beam), end = Findbeam_Right(beam);
    return Joints_BeamStemGeometry(start.row, start.column, end.row, end.column, stem);
}

JointResult Joints_BeamStem(int beam, int stem) {
    return Joints_BeamStemAt(beam, StemOf(stem));
}

JointResult Joints_LedgerLedger(int a, int b) {
    const LedgerInfo la = Findledg_Info(a), lb = Findledg_Info(b);
    // Ledgers on opposite sides of the stave never belong to one stack.
    if (la.stave != lb.stave || (la.position < 0 && lb.position > 0) ||
        (la.position > 0 && lb.position < 0)) {
        return kJointNone;
    }
    const int32_t space = St(la.stave, 100);
    // The two must overlap by at least a space and be neighbouring ledger lines, which lie two
    // half spaces apart.
    if (Findledg_Right(a) < Findledg_Left(b) + space || Findledg_Right(b) < Findledg_Left(a) + space ||
        std::abs(la.position - lb.position) != 2) {
        return kJointNone;
    }
    // The label kLabelLedgerOuter goes to the ledger nearer the stave: with a at -6 and b at -8, a
    // gets it and b gets kLabelLedgerInner. The link has no measured quality, so it carries the
    // highest cost that is still accepted.
    return std::abs(la.position) < std::abs(lb.position)
               ? WithCost(kLabelLedgerOuter, kLabelLedgerInner, kJointRefused)
               : WithCost(kLabelLedgerInner, kLabelLedgerOuter, kJointRefused);
}

JointResult Joints_LedgerNotehead(int ledger, int head) {
    const LedgerInfo l = Findledg_Info(ledger);
    // The head may stick out by up to three pixels on each side.
    if (Findhead_Left(head) < Findledg_Left(ledger) - 3 ||
        Findhead_Right(head) > Findledg_Right(ledger) + 3) {
        return kJointNone;
    }
    const int32_t y = Findhead_Row(head), r = l.y;
    const int32_t quarter = St(l.stave, 25), half = St(l.stave, 50);
    bool holds = true;
    if (l.position < 0) {
        // Above the stave the head may sit on the ledger or in the space beyond it, away from the
        // stave. With the ledger at row 100 and a space of 20, rows 86 to 104 pass. Below the
        // stave the range is mirrored.
        holds = r - quarter - half < y && y < r + quarter;
    } else if (l.position > 0) {
        holds = r - quarter < y && y < r + quarter + half;
    }
    return holds ? WithCost(kLabelMiddle, kLabelMiddle, kJointRefused) : kJointNone;
}

JointResult Joints_DotNotehead(int dot, int head) {
    const JointBox d = SymbolBox(dot);
    const int32_t b = Findhead_Right(head);
    // A dot whose centre is left of the head's right edge is never its dot, however near.
    if (CentreColumn(d) < b) {
        return kJointNone;
    }
    // The ideal dot has its centre level with the head and 0.7 of a space right of it. With a
    // space of 20 and the head's edge at column 100, that is column 114, at a cost of 158.
    const int32_t cost =
        Joints_Window(Sp(80), Findhead_Row(head) - CentreRow(d), b + Sp(70) - CentreColumn(d), Sp(200));
    return cost <= kJointRefused ? WithCost(kLabelMiddle, kLabelMiddle, cost) : kJointNone;
}

namespace {

// A rest of two hooks or more stands three to four spaces tall and its dot is set in the space of its top
// hook, so its middle lies a space or more below the dot; the dot is measured from half a space under
// its top instead. So is it for a quaver rest no taller than two spaces: some music fonts draw it as tall
// as a space and three quarters, its middle half a space under its hook's space. The other rests keep
// their middle.
int32_t RestDotRow(int rest, const JointBox& r) {
    const int32_t code = Fixsym_Type(rest);
    // Codes from 700 up are folded onto the forties by their last digit, so 705 is treated like
    // 45.
    const int32_t plain = code >= 700 ? 40 + code % 10 : code;
    const bool hooked = (plain >= 45 && plain <= 47) || (plain == 44 && r.bottom - r.top <= Sp(200));
    // The smaller row is taken, so the measuring point never drops below the symbol's middle, even
    // for a very short box.
    return hooked ? std::min(CentreRow(r), r.top + Sp(50)) : CentreRow(r);
}

}  // namespace

JointResult Joints_DotRest(int dot, int rest) {
    const JointBox d = SymbolBox(dot), r = SymbolBox(rest);
    // Right edges are compared, so a dot that overlaps the rest may still pass if it reaches at
    // least as far right.
    if (d.right < r.right) {
        return kJointNone;
    }
    const int32_t cost = Joints_Window(Sp(75), CentreRow(d) - RestDotRow(rest, r), d.left - r.right, Sp(100));
    return cost <= kJointRefused ? WithCost(kLabelMiddle, kLabelMiddle, cost) : kJointNone;
}

// An accidental that passes the three gates always joins: its window cost is capped below a refusal.
JointResult Joints_AccidentalNotehead(int accidental, int head) {
    const JointBox box = SymbolBox(accidental);
    // The anchor stands for the row the accidental applies to; a flat's box middle, for one, lies
    // above it because of its stem.
    const int32_t ya = Fixsym_AnchorY(accidental);
    const int32_t y = Findhead_Row(head), a = Findhead_Left(head);
    const int32_t gap = a - box.right;
    if (gap < -Sp(25) || gap > Sp(400) || std::abs(y - ya) > Sp(30)) {
        return kJointNone;
    }
    const int32_t cost =
        std::min(Joints_Window(Sp(40), std::abs(y - ya), a - Sp(50) - box.right, Sp(150)), 1023);
    return WithCost(kLabelMiddle, kLabelMiddle, cost);
}

JointResult Joints_ArticulationNotehead(int articulation, int head) {
    const int32_t code = Fixsym_Type(articulation);
    // Only codes 100 to 110 and 120 to 122 may come here; any other is a fatal stop, whereas
    // Joints_ArticulationStem just answers no joint.
    if (code < 100 || code > 122 || (code >= 111 && code <= 119)) {
        EngineStop(kEngineTagBadArgument);
    }
    const JointBox box = SymbolBox(articulation);
    const int32_t y = Findhead_Row(head), a = Findhead_Left(head), b = Findhead_Right(head);
    const int stave = Findhead_Place(head).stave;
    const int32_t centre = CentreRow(box);
    const bool belowOnly = code == 103 || code == 105 || code == 108;
    const bool aboveOnly =
        code == 102 || code == 104 || code == 107 || code == 109 || code == 110 || code >= 120;
    // Rows grow downwards, so a centre smaller than y lies above the head.
    if ((belowOnly && centre < y) || (aboveOnly && centre > y)) {
        return kJointNone;
    }
    const int32_t space = St(stave, 100);
    const double m = St(stave, 40);
    const double dx = std::abs(a + b - box.left - box.right) / 2;
    // The ideal centre is one space above or below the head's row, and the nearer of the two
    // counts. The side itself was settled by the test above.
    const int32_t above = y - space - centre, below = y + space - centre;
    const double dy = std::min(std::abs(above), std::abs(below));
    int32_t cost;
    // These two codes are measured from the head alone. The others may instead stand just outside
    // the stave, away from a head inside it, so the cheapest of three places is taken: by the
    // head, above the top line or below the bottom line.
    if (code == 101 || code == 106) {
        cost = Joints_Window(space, dy, dx, m);
    } else {
        // Codes 107 and 108 are allowed twice the vertical error of the rest.
        const int32_t n = (code == 107 || code == 108) ? St(stave, 200) : space;
        const int32_t middle = CentreColumn(box);
        const double reach = St(stave, 150);
        cost =
            std::min({Joints_Window(n, dy, dx, m),
                      Joints_Window(reach, std::abs(Findstav_TopLineY(stave, middle) - box.bottom), dx, m),
                      Joints_Window(reach, std::abs(Findstav_BottomLineY(stave, middle) - box.top), dx, m)});
    }
    return cost <= kJointRefused ? WithCost(kLabelMiddle, kLabelMiddle, cost) : kJointNone;
}

JointResult Joints_ArticulationStem(int articulation, int stem) {
    const int32_t code = Fixsym_Type(articulation);
    const JointBox box = SymbolBox(articulation);
    const JointStem s = StemOf(stem);
    const int32_t mr = (s.top + s.bottom) / 2, mc = (s.topColumn + s.bottomColumn) / 2;
    // All lengths are scaled at the stem's middle, so both ends are judged by the same space.
    const double reach = Loc(mr, mc, 150);
    const int32_t x = CentreColumn(box);
    int32_t topFit, bottomFit;
    if (code == 100 || code == 102 || code == 103 || (code >= 106 && code <= 110) ||
        (code >= 120 && code <= 122)) {
        // Beside the stem's end, centred over the head.
        const double m = Loc(mr, mc, 40);
        const int32_t k = Loc(mr, mc, 75);
        // The ideal column is three quarters of a space left of the stem at its top and the same
        // to the right at its bottom, where the head of such a stem lies. With a stem at column
        // 100 and a space of 20, that is 85 and 115.
        topFit = Joints_Window(reach, std::abs(s.top - box.bottom), s.topColumn - x - k, m);
        bottomFit = Joints_Window(reach, std::abs(s.bottom - box.top), s.bottomColumn + k - x, m);
    } else if (code == 101 || code == 104 || code == 105) {
        // On the stem's line.
        const double m = Loc(mr, mc, 30);
        topFit = Joints_Window(reach, std::abs(s.top - box.bottom), s.topColumn - x, m);
        bottomFit = Joints_Window(reach, std::abs(s.bottom - box.top), s.bottomColumn - x, m);
    } else {
        return kJointNone;
    }
    if (topFit >= kJointRefused && bottomFit >= kJointRefused) {
        return kJointNone;
    }
    // The bottom fit is used whenever it is below the refusal, even if the top fit is cheaper.
    const int32_t cost = bottomFit < kJointRefused ? bottomFit : std::min(topFit, kJointRefused);
    return WithCost(kLabelArticulationAtEnd, kLabelStemTop, cost);
}

JointResult Joints_RepeatDotPair(int a, int b) {
    const JointBox p = SymbolBox(a), q = SymbolBox(b);
    const int32_t row = (CentreRow(p) + CentreRow(q)) / 2, column = (CentreColumn(p) + CentreColumn(q)) / 2;
    const int32_t t1 = Loc(row, column, 75), t2 = Loc(row, column, 125), t3 = Loc(row, column, 20);
    const int32_t vertical = std::abs((p.top + p.bottom) - (q.top + q.bottom)) / 2;
    const int32_t horizontal = std::abs((p.left + p.right) - (q.left + q.right)) / 2;
    // The dots of a repeat stand in the spaces on either side of a line, about one space apart, so
    // 0.75 to 1.25 of a space is allowed.
    if (vertical < t1 || vertical > t2) {
        return kJointNone;
    }
    // A pair with the right height but out of line sideways gets labels of 0, which keeps it
    // distinct from a pair that has no relation.
    return horizontal <= t3 ? WithCost(kLabelMiddle, kLabelMiddle, kJointRefused)
                            : WithCost(0, 0, kJointRefused);
}

JointResult Joints_RepeatDotBar(int dot, int bar) {
    const JointBox d = SymbolBox(dot);
    const BarLineRecord& r = Findbarl_Record(bar);
    const int32_t t = Findbarl_Top(bar).column, u = Findbarl_Bottom(bar).column, w = r.right - r.left;
    // The edges lie half the width either side of the bar's mean column, which evens out a slant.
    // With ends at columns 100 and 102 and a width of 6, they are 98 and 104.
    const int32_t leftEdge = static_cast<int32_t>(Finder_DivRound(int64_t{t} + u - w, 2));
    const int32_t rightEdge = static_cast<int32_t>(Finder_DivRound(int64_t{t} + u + w, 2));
    const int32_t x = CentreColumn(d), reach = Sp(120);
    // Only the column is tested, against both edges, so a dot on either side of the bar can match.
    // The caller must not take this as proof that the dot lies within the bar's rows.
    if (std::abs(leftEdge - x) <= reach || std::abs(rightEdge - x) <= reach) {
        return WithCost(kLabelMiddle, kLabelMiddle, kRepeatBarCost);
    }
    return kJointNone;
}

JointResult Joints_FlagStem(int flag, int stem) {
    const int32_t code = Fixsym_Type(flag);
    const JointBox box = SymbolBox(flag);
    const JointStem s = StemOf(stem);
    // Codes 61 to 64 meet the stem at the top of their box, the others at the bottom.
    const int32_t r = (code >= 61 && code <= 64) ? box.top : box.bottom;
    const JointPoint n = Joints_NearestPoint(s, r, false);
    const int32_t cost =
        Joints_CostOfValue(Joints_DistanceValue(r, std::max(box.left, n.column), n.row, n.column, 2));
    if (cost >= kJointRefused) {
        return kJointNone;
    }
    const int stave = NearestStave((s.top + s.bottom) / 2, (s.topColumn + s.bottomColumn) / 2);
    return WithCost(kLabelMiddle, Joints_StemEndLabel(s, r, stave), cost);
}

JointResult Joints_KeyClefPlaces(int keyCode, int keyStave, int keyPosition, int32_t keyLeft, int clefCode,
                                 int clefStave, int clefPosition, int32_t clefRight) {
    // The key must start on the clef's stave, from one space before the clef's right edge to six
    // spaces after it.
    if (keyStave != clefStave || keyLeft < clefRight - Sp(100) || keyLeft > clefRight + Sp(600)) {
        return kJointNone;
    }
    bool known = false;
    const int32_t needed = KeyPositionFor(clefCode, clefPosition, Fixtype_IsSharpKey(keyCode), &known);
    // Clef code 80 with sharps needs -4, so a sharp key there links at the fixed cost. A key in
    // reach but at another position, or a clef place not in the table, gets labels of 0 at the
    // refusal cost, not an empty result.
    if (known && needed == keyPosition) {
        return WithCost(kLabelMiddle, kLabelMiddle, kKeyClefCost);
    }
    return WithCost(0, 0, kJointRefused);
}

JointResult Joints_KeyClef(int key, int clef) {
    const StaffLocation k = Fixsym_StavePosn(key);
    // Fixsym_ClefPosn stops the engine for a symbol that is not a treble, bass or C clef, so only
    // clefs may be passed here.
    const StaffLocation c = Fixsym_ClefPosn(clef);
    return Joints_KeyClefPlaces(Fixsym_Type(key), k.stave, k.position, Fixsym_Box(key).left,
                                Fixsym_Type(clef), c.stave, c.position, Fixsym_Box(clef).right);
}

JointResult Joints_CrossesStem(int32_t row, int32_t left, int32_t right, int stem) {
    const JointStem s = StemOf(stem);
    // The column may be extrapolated when the row is off the stem; the row test below then rejects
    // it. Touching an end or an edge counts as crossing.
    const int32_t column = Joints_StemColumn(s, row);
    return (s.top <= row && row <= s.bottom && left <= column && column <= right) ? kJointAssociation
                                                                                  : kJointNone;
}

JointResult Joints_CrossesBar(int32_t row, int32_t left, int32_t right, int bar) {
    const ObjectPoint top = Findbarl_Top(bar), bottom = Findbarl_Bottom(bar);
    // The bar is treated as a thin line between its two end points; its width plays no part, so a
    // span that only touches the edge of a thick bar does not cross it.
    const JointStem s{top.row, top.column, bottom.row, bottom.column};
    const int32_t column = Joints_StemColumn(s, row);
    return (s.top <= row && row <= s.bottom && left <= column && column <= right) ? kJointAssociation
                                                                                  : kJointNone;
}
