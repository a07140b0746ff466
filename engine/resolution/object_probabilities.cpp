// Object probabilities. A partner raises an object only through a link of positive weight below 1,024,
// and always by its own cost probability: adjusted values never feed each other, so the order in which
// objects are asked does not matter.
#include "engine/resolution/object_probabilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heap_arena.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/text/text_line_finding.h"

namespace {

// Point kinds handed to Lnheadpt_Query: what comes back for the first is used as notehead indices,
// for the second only whether anything came back.
constexpr int kPointHeadRight = 5;
constexpr int kPointBarTop = 8;
// Words carry no recognition cost of their own yet: they count as neither likely nor unlikely.
constexpr int32_t kWordCost = 1024;

int32_t Sp(int32_t percent) {
    return Scale_SpacePercent(percent);
}

bool IsFlag(int kind) {
    return (kind >= 61 && kind <= 64) || (kind >= 71 && kind <= 74);
}
bool IsClef(int kind) {
    return kind >= 80 && kind <= 82;
}
bool IsKeySig(int kind) {
    return (kind >= 500 && kind <= 507) || (kind >= 510 && kind <= 517);
}
bool IsArticulation(int kind) {
    return (kind >= 100 && kind <= 110) || (kind >= 120 && kind <= 122);
}

// e^(scale x (size)^(1/4)), size the product of the lengths in page spaces.
double SizeOdds(double scale, double a, double b) {
    // Lengths below zero count as zero, which gives odds of 1 and so a probability of 0.5 at any
    // cost. A box of 4 by 4 spaces has size 16, fourth root 2, and at scale 4 the odds e^8.
    const double unit = Sp(100);
    const double size = std::max(0.0, a / unit) * std::max(0.0, b / unit);
    return std::exp(scale * std::pow(size, 0.25));
}

double LengthOdds(int32_t length) {
    // The division is done in double, so fractions of a space count. A length of 16 spaces gives
    // e^6, a negative one e^0 = 1.
    const double l = std::max(0.0, static_cast<double>(length) / Sp(100));
    return std::exp(3 * std::pow(l, 0.25));
}

EngineBox WordBox(int kind, int index) {
    return kind == kMocgTextWord ? Findtext_TextWordBox(index) : Findtext_LyricWordBox(index);
}

int WordsOnLine(int kind, int index) {
    const int line = Findtext_RefLine(index);
    return kind == kMocgTextWord ? Findtext_TextWordCount(line) : Findtext_LyricWordCount(line);
}

// Partners are weighed by this value and not by Ambig_Probability, which would follow the links
// back to the asking node and never end.
double Own(const MocgNode* node) {
    const MocgId id = Mocg_NodeId(node);
    return Ambig_CostProbability(Ambig_NormCost(id.kind, id.index), Ambig_BaseOdds(id.kind, id.index));
}

// The largest of x and its updates through the links of positive weight to partners the test accepts.
template <typename Test>
double BestUpdate(double x, const MocgNode* node, Test accepts) {
    double best = x;
    for (int i = 0; i < Mocg_EdgeCount(node); ++i) {
        const int32_t w = Mocg_EdgeCost(node, i);
        const MocgNode* partner = Mocg_EdgeTarget(node, i);
        if (w > 0 && accepts(partner)) {
            // Each update starts from x and not from the best so far, so several partners do not
            // add up. A weight above 1,024 gives less than x and loses to it.
            best = std::max(best, Ambig_Update(x, Own(partner), w));
        }
    }
    return best;
}

// The defaults are neutral in Ambig_UpdateTwo: with q 0 the role drops out of the sum. The update
// of -1 lies below any real one.
struct Partner {
    double q = 0;
    int32_t w = 1024;
    double update = -1;
};

// Per role the partner whose update of x is largest and above x; q 0 and weight 1,024 when none is.
template <typename RoleA, typename RoleB>
double UpdateByRoles(double x, const MocgNode* node, RoleA isA, RoleB isB) {
    Partner a, b;
    for (int i = 0; i < Mocg_EdgeCount(node); ++i) {
        const int32_t w = Mocg_EdgeCost(node, i);
        const MocgNode* partner = Mocg_EdgeTarget(node, i);
        if (w <= 0) {
            continue;
        }
        // The roles are tested before the partner's own probability is asked, because that is a
        // fatal stop for a kind without a cost rule.
        const bool inA = isA(partner), inB = isB(partner);
        if (!inA && !inB) {
            continue;
        }
        const double q = Own(partner);
        const double u = Ambig_Update(x, q, w);
        for (auto [in, role] : {std::pair{inA, &a}, std::pair{inB, &b}}) {
            if (in && u > x && u > role->update) {
                *role = Partner{q, w, u};
            }
        }
    }
    // With one role empty this comes to Ambig_Update for the other; with both empty it gives x
    // back.
    return Ambig_UpdateTwo(x, a.q, a.w, b.q, b.w);
}

int KindOf(const MocgNode* node) {
    return Mocg_NodeId(node).kind;
}

double StemProbability(const MocgNode* node, double p) {
    // A stem that hardly passes its noteheads, or has none, gains nothing from its partners.
    if (!Ambig_IsLongStem(node)) {
        return p;
    }
    return UpdateByRoles(
        p, node, [](const MocgNode* n) { return KindOf(n) == kMocgNotehead; },
        [](const MocgNode* n) { return KindOf(n) == kMocgBeam || IsFlag(KindOf(n)); });
}

struct BeamEnd {
    bool anyStem = false;  // a stem of any weight is linked at this end
    bool partner = false;  // a long stem of positive weight is
    double q = 0;
    int32_t w = 1024;
    int reverse = 0;  // how the partner sees the beam: 1 top, 3 bottom, 11 between
};

// Sorts the linked stems by the beam's end (label 4 left, 6 right), then updates p by one or both
// ends according to the beam's length. Of several long stems at one end the last in edge order is
// kept.
double BeamProbability(const MocgNode* node, double p) {
    const int beam = Mocg_NodeId(node).index;
    BeamEnd left, right;
    for (int i = 0; i < Mocg_EdgeCount(node); ++i) {
        const MocgNode* stem = Mocg_EdgeTarget(node, i);
        const int label = Mocg_EdgeLabel(node, i);
        if (KindOf(stem) != kMocgStem || (label != 4 && label != 6)) {
            continue;
        }
        BeamEnd& end = label == 4 ? left : right;
        // Set before the weight and length tests: a short beam is judged below by whether the
        // other end has no stem at all, not merely no good one.
        end.anyStem = true;
        if (Mocg_EdgeCost(node, i) > 0 && Ambig_IsLongStem(stem)) {
            end.partner = true;
            end.q = Own(stem);
            end.w = Mocg_EdgeCost(node, i);
            end.reverse = Mocg_BackLabel(node, i);
        }
    }
    if (!Findbeam_IsShort(beam)) {
        if (!left.partner || !right.partner) {
            return p;
        }
        const int32_t length = Findbeam_Right(beam).column - Findbeam_Left(beam).column;
        // Both stems must meet the beam with the same end, top with top or bottom with bottom; a
        // beam between a stem's ends (11) does not qualify. Beams longer than 2.4 spaces are let
        // through without this test.
        const bool sameEnds = left.reverse == right.reverse && (left.reverse == 1 || left.reverse == 3);
        return sameEnds || length > Sp(240) ? Ambig_UpdateTwo(p, left.q, left.w, right.q, right.w) : p;
    }
    // A short beam is taken as hanging on one stem: it gains only when its other end is bare. With
    // stems linked at both ends it keeps p.
    if (right.partner && !left.anyStem) {
        return Ambig_Update(p, right.q, right.w);
    }
    if (left.partner && !right.anyStem) {
        return Ambig_Update(p, left.q, left.w);
    }
    return p;
}

double ClefProbability(int symbol, double p) {
    if (Findstav_Count() == 0) {
        return p;
    }
    const EngineBox box = Fixsym_Box(symbol);
    const int k = Findstav_Nearest((box.top + box.bottom) / 2, (box.left + box.right) / 2);
    const double offset = std::abs(box.left - (Findstav_Left(k) + Scale_StavePercent(k, 100)));
    // The 0.2 keeps f above zero, so even a clef exactly in place does not become certain. At four
    // spaces off f reaches 1 and the place stops helping.
    return Ambig_ClefAdjust(p, offset / Scale_StavePercent(k, 500) + 0.2);
}

std::vector<int> Query(int pointKind, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int* found = nullptr;
    // An empty or inverted rectangle skips the query and answers an empty list. The array the
    // query hands over is copied and then freed here, so callers have nothing to release.
    const int n = x1 > x0 && y1 > y0 ? Lnheadpt_Query(pointKind, x0, y0, x1, y1, &found) : 0;
    std::vector<int> out(found, found + n);
    Heap_FreeOf(found);
    return out;
}

double KeySigProbability(const MocgNode* node, double p) {
    // The clef's support comes first; the place rule below then works on the raised value.
    const double q = BestUpdate(p, node, [](const MocgNode* n) { return IsClef(KindOf(n)); });
    if (Findstav_Count() == 0) {
        return q;
    }
    const EngineBox box = Fixsym_Box(Mocg_NodeId(node).index);
    const int k = Findstav_Nearest((box.top + box.bottom) / 2, (box.left + box.right) / 2);
    const int32_t r = Sp(1000);
    int32_t rightmost = INT32_MIN;
    for (int head : Query(kPointHeadRight, box.left - r, box.top - r, box.left, box.bottom + r)) {
        // The window reaches ten spaces above and below the box and may take in other staves, so
        // only noteheads of the signature's own stave count.
        if (Findhead_Place(head).stave == k) {
            rightmost = std::max(rightmost, Findhead_Right(head));
        }
    }
    if (rightmost == INT32_MIN) {
        return q;
    }
    // Only the stretch from the nearest notehead to the signature is searched, so a bar line
    // before that notehead does not help.
    const bool barBetween = !Query(kPointBarTop, rightmost, box.top - r, box.left, box.bottom + r).empty();
    return barBetween ? q : Ambig_KeySigAfterHead(q);
}

double ByKind(const MocgNode* node, double p) {
    const MocgId id = Mocg_NodeId(node);
    const auto heads = [](const MocgNode* n) { return KindOf(n) == kMocgNotehead; };
    switch (id.kind) {
        case kMocgStem:
            return StemProbability(node, p);
        case kMocgNotehead:
            // Short stems are no support for a notehead; an articulation, further down, accepts a
            // stem of any length.
            return BestUpdate(
                p, node, [](const MocgNode* n) { return KindOf(n) == kMocgStem && Ambig_IsLongStem(n); });
        case kMocgBeam:
            return BeamProbability(node, p);
        case kMocgSlur:
        case kMocgBarLine:
        case kMocgLedger:
            return p;
        case kMocgTextWord:
        case kMocgLyricWord:
            return Ambig_TextAdjust(p, WordsOnLine(id.kind, id.index));
        default:
            break;
    }
    if (IsClef(id.kind)) {
        return ClefProbability(id.index, p);
    }
    if (id.kind == kFixtypeAugDot || (id.kind >= 90 && id.kind <= 96)) {
        return BestUpdate(p, node, heads);
    }
    if (id.kind == kFixtypeRepeatDot) {
        // A repeat dot can gain from its bar line and from its fellow dot at once, as the two
        // roles are combined.
        return UpdateByRoles(
            p, node, [](const MocgNode* n) { return KindOf(n) == kMocgBarLine; },
            [](const MocgNode* n) { return KindOf(n) == kFixtypeRepeatDot; });
    }
    if (IsArticulation(id.kind)) {
        // Notehead and stem are alternatives here: the better of the two counts, and they are not
        // combined.
        return std::max(BestUpdate(p, node, heads),
                        BestUpdate(p, node, [](const MocgNode* n) { return KindOf(n) == kMocgStem; }));
    }
    if (IsKeySig(id.kind)) {
        return KeySigProbability(node, p);
    }
    return p;
}

}  // namespace

double Ambig_CostProbability(int32_t cost, double baseOdds) {
    // Larger odds make the fall around 1,024 steeper. For a notehead, odds e^4.5 or about 90, a
    // cost of 512 gives 90 / (9.5 + 90) = 0.90 and a cost of 2,048 about 0.01.
    return baseOdds / (std::pow(baseOdds, cost / 1024.0) + baseOdds);
}

double Ambig_BoxProbability(int32_t cost, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The sides are subtracted as doubles, so extreme coordinates cannot overflow int32_t.
    return Ambig_CostProbability(cost, SizeOdds(4, double(right) - left, double(bottom) - top));
}

int32_t Ambig_NormCost(int kind, int index) {
    switch (kind) {
        case kMocgStem:
            return Findstem_Cost(index);
        case kMocgNotehead:
            return Findhead_NormCost(index);
        case kMocgBeam:
            return Findbeam_Cost(index);
        case kMocgSlur:
            return Findslur_Cost(index);
        case kMocgBarLine:
            return Findbarl_Cost(index);
        case kMocgLedger:
            return Findledg_Cost(index);
        case kMocgTextWord:
        case kMocgLyricWord:
            WordBox(kind, index);  // the word must exist
            return kWordCost;
        default:
            if (!Fixtype_IsFixed(kind)) {
                EngineStop(kEngineTagBadArgument);
            }
            return Fixsym_Cost(index);
    }
}

double Ambig_BaseOdds(int kind, int index) {
    switch (kind) {
        case kMocgStem:
        case kMocgLedger:
            return std::exp(2.5);
        case kMocgNotehead:
            return std::exp(4.5);
        case kMocgBeam:
            return LengthOdds(Findbeam_Right(index).column - Findbeam_Left(index).column);
        case kMocgSlur:
            // The slur's two points may lie in either column order, hence the absolute value.
            return LengthOdds(std::abs(Findslur_End(index).column - Findslur_Start(index).column));
        case kMocgBarLine:
            return std::exp(Findbarl_IsLinked(index) ? 5.0 : 2.5);
        case kMocgTextWord:
        case kMocgLyricWord: {
            // At the fixed word cost of 1,024 these odds cancel out: a word's own probability is
            // 0.5 whatever its size.
            const EngineBox b = WordBox(kind, index);
            return SizeOdds(4, double(b.right) - b.left, double(b.bottom) - b.top);
        }
        default: {
            if (!Fixtype_IsFixed(kind)) {
                EngineStop(kEngineTagBadArgument);
            }
            const EngineBox b = Fixsym_Box(index);
            return SizeOdds(4, double(b.right) - b.left, double(b.bottom) - b.top);
        }
    }
}

double Ambig_Update(double x, double q, int32_t w) {
    // With chance 1 - q the partner is absent and x stands; with chance q it divides x by x + (1 -
    // x)w/1024. For x 0.5, q 0.8 and w 512 that is 0.5 x (0.2 + 0.8 / 0.75) = 0.63. A weight of 0
    // with x 0 would divide zero by zero; the callers in this file pass positive weights only.
    return x * (1 - q + q / (x + (1 - x) * w / 1024.0));
}

double Ambig_UpdateTwo(double x, double qA, int32_t wA, double qB, int32_t wB) {
    const double a = wA / 1024.0, b = wB / 1024.0;
    // Four cases: neither partner real, only A, only B, both. When both are, their weights
    // multiply: x 0.5 with two partners of q 0.8 and w 512 rises to about 0.75, against 0.63 for
    // one.
    return x * ((1 - qA) * (1 - qB) + qA * (1 - qB) / (x + (1 - x) * a) + qB * (1 - qA) / (x + (1 - x) * b) +
                qA * qB / (x + (1 - x) * a * b));
}

bool Ambig_IsLongStem(const MocgNode* stem) {
    const int index = Mocg_NodeId(stem).index;
    int32_t ymin = INT32_MAX, ymax = INT32_MIN;
    int lastStave = -1;
    for (int i = 0; i < Mocg_EdgeCount(stem); ++i) {
        const MocgId partner = Mocg_NodeId(Mocg_EdgeTarget(stem, i));
        if (partner.kind == kMocgNotehead) {
            const HeadPlace place = Findhead_Place(partner.index);
            ymin = std::min(ymin, place.y);
            ymax = std::max(ymax, place.y);
            lastStave = place.stave;
        }
    }
    // No notehead is linked: the limits still hold their starting values and there is no stave to
    // take the scale from, so this must come before both uses.
    if (ymin > ymax) {
        return false;
    }
    // The space is that of the stave of the last linked notehead, also when the stem's noteheads
    // lie on two staves.
    const int32_t t = Scale_StavePercent(lastStave, 100);
    return std::abs(Findstem_Top(index).row - ymin) >= t || std::abs(Findstem_Bottom(index).row - ymax) >= t;
}

double Ambig_ClefAdjust(double p, double f) {
    const double f2 = f * f;
    // For p 0.5 an f of 0.2 gives 0.5 / (0.04 x 0.5 + 0.5) = 0.96. From f = 1 on p is left alone,
    // so the place can raise a clef but never lower it.
    return f2 < 1 ? p / (f2 * (1 - p) + p) : p;
}

double Ambig_KeySigAfterHead(double q) {
    // Cuts doubtful signatures hard and sure ones little: 0.5 falls to about 0.13, while 1 stays
    // 1.
    return q * (0.1 + 0.9 / (10 - 9 * q));
}

double Ambig_TextAdjust(double p, int words) {
    // The root raises words in company: 0.5 becomes 0.84 on a line of four words. A count of zero
    // is treated as one, which leaves p as it is.
    return std::pow(p, 1.0 / std::max(1, words));
}

double Ambig_OwnProbability(const MocgNode* node) {
    return Own(node);
}

double Ambig_Probability(const MocgNode* node) {
    const double p = ByKind(node, Own(node));
    // The limits are applied last, to the finished value only; the probabilities of partners go
    // into the updates unclamped.
    return std::clamp(p, kAmbigLeastProbability, kAmbigMostProbability);
}
