// The bar calculations of each stave group. The bar lines crossing a stave's middle row are gathered into
// groups of up to four close lines (a double bar, a repeat); the stave with the most groups, nearest the
// middle of the system, sets the system's bar lines, each kept when more than half of the staves show it.
// Every stave is then cut at those bar lines and each bar described: chords, clefs, key and time
// signatures, and the bar line that closes it, or an invented one where the last bar runs open.
#include "engine/resolution/bar_calculations.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/graph/object_graph.h"
#include "engine/heap_arena.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/finder_support.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/resolution/chord_assembly.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

constexpr int kPointBarTop = 8;

// One bar line of the system: its group on the reference stave with columns relative to the stave's first
// column, the element every stave's bar gets, and its extent on each stave.
struct SystemBar {
    BarLineGroup group;
    ScoreBarline element;
    int32_t left[kGroupStaves];
    int32_t right[kGroupStaves];
};

int32_t Sp(int32_t percent) {
    return Scale_SpacePercent(percent);
}

int32_t MeanRounded(int64_t sum, int64_t count) {
    return static_cast<int32_t>(Finder_DivRound(sum, count));
}

std::vector<int32_t> Select(FixsymPredicate predicate) {
    int32_t* list = nullptr;
    const int32_t n = Fixsym_Select(predicate, &list);
    std::vector<int32_t> out(list, list + n);
    Heap_FreeOf(list);
    return out;
}

// The bar lines whose top lies in the group's box, by the column of their middle, then index.
std::vector<int32_t> GroupBarLines(int g) {
    int32_t corners[8];
    Findstav_GroupBox(g, corners);
    const int32_t x0 = std::min(corners[1], corners[3]) - Sp(100);
    const int32_t x1 = std::max(corners[5], corners[7]) + Sp(100);
    const int32_t y0 = std::min(corners[0], corners[4]) - Sp(100);
    const int32_t y1 = std::max(corners[2], corners[6]);
    int* found = nullptr;
    const int n = Lnheadpt_Query(kPointBarTop, x0, y0, x1, y1, &found);
    std::vector<std::pair<int32_t, int32_t>> order;
    for (int i = 0; i < n; ++i) {
        order.emplace_back(Mocg_ObjectCentre(kMocgBarLine, found[i]).column, found[i]);
    }
    Heap_FreeOf(found);
    std::sort(order.begin(), order.end());
    std::vector<int32_t> lines;
    for (const auto& o : order) {
        lines.push_back(o.second);
    }
    return lines;
}

// The column of a stave's centre mapped to the level page at the row of the stave's top-left corner, so
// that staves of a skewed page compare like those of a straight one.
int32_t LevelColumn(int stave, int32_t column) {
    const int32_t row = Findstav_TopLineY(stave, Findstav_Left(stave));
    return Scale_ToLevel(std::max(column, 0), std::max(row, 0)).x;
}

// The system bar line of the reference group j, or false when no more than half of the staves that carry
// bar lines show it.
bool MakeSystemBar(int g, int n, int ref, const std::vector<std::vector<BarLineGroup>>& groups,
                   const BarLineGroup& refGroup, SystemBar* out) {
    const int refStave = Findstav_GroupMember(g, ref);
    const int32_t refLevel = LevelColumn(refStave, Barcalcs_GroupCentre(refGroup));
    int32_t counts[6] = {};
    int64_t centreSum = 0, widthSum = 0;
    int matched = 0;
    // From the reference out to either end of the system, a stave's group counts near the reference's, or
    // within half a space of the last stave's that counted: the bar line of a system that leans (a page
    // bowed towards its binding) drifts a pixel or two from stave to stave, across many staves further
    // than the reference's tolerance.
    for (const int step : {-1, 1}) {
        int32_t last = refLevel;
        for (int k = step < 0 ? ref : ref + 1; k >= 0 && k < n; k += step) {
            const int s = Findstav_GroupMember(g, k);
            for (const BarLineGroup& candidate : groups[k]) {
                const int32_t centre = Barcalcs_GroupCentre(candidate);
                const int32_t level = LevelColumn(s, centre);
                if (std::abs(level - refLevel) <= Sp(200) || std::abs(level - last) <= Sp(50)) {
                    ++counts[static_cast<int>(Barcalcs_GroupType(s, candidate))];
                    centreSum += centre - Findstav_Left(s);
                    widthSum += Barcalcs_GroupWidth(candidate);
                    ++matched;
                    last = level;
                    break;
                }
            }
        }
    }
    // The bar-line finder skips staves of fewer than two lines, so they can show no bar line: the half is
    // taken of the staves that can (else a one-line stave over a five-line one drops every bar line).
    int carriers = 0;
    for (int k = 0; k < n; ++k) {
        carriers += Findstav_NumLines(Findstav_GroupMember(g, k)) >= 2 ? 1 : 0;
    }
    if (matched <= carriers / 2) {
        return false;
    }
    const int32_t centre = MeanRounded(centreSum, matched);
    const int32_t w = MeanRounded(widthSum, matched);
    SystemBar& bar = *out;
    bar.group = refGroup;
    const int32_t shift = centre - Barcalcs_GroupCentre(refGroup);
    for (int i = 0; i < bar.group.count; ++i) {
        bar.group.column[i] += shift;
    }
    bar.element = ScoreBarline{};
    bar.element.type = static_cast<uint8_t>(Barcalcs_ChooseType(counts));
    bar.element.origcentre = {-1, centre + Findstav_Left(refStave)};
    bar.element.leftlinex = centre - w / 2;
    bar.element.rightlinex = bar.element.leftlinex + w;
    bar.element.timeslice = kFractionNull;
    bar.element.invented = 0;
    const int32_t firstHalf = (bar.group.thickness[0] / 2 + 512) / 1024;
    const int32_t lastHalf = (bar.group.thickness[bar.group.count - 1] / 2 + 512) / 1024;
    for (int k = 0; k < n; ++k) {
        const int32_t left = Findstav_Left(Findstav_GroupMember(g, k));
        bar.left[k] = bar.element.leftlinex + left - firstHalf;
        bar.right[k] = bar.element.leftlinex + left + w + lastHalf;
    }
    return true;
}

// The bar's clefs, key and time signatures: a key or time signature counts only before the first chord and
// once a bar; clefs count anywhere. A time signature after the last chord, against the bar line closing the
// bar where that line opens a repeat, is the next bar's (one engraver sets a time that changes at a start
// repeat before the repeat): it is handed on in carried, and the next bar takes it unless it has its own.
void AddClefKeyTime(int g, int k, int s, int32_t a, int32_t b, const ScoreChord* chords, int32_t count,
                    bool closedByRepeat, ScoreTimeSig* carried) {
    const int32_t m = static_cast<int32_t>((int64_t{a} + b) / 2);
    int32_t f = INT32_MAX, last = INT32_MIN;
    for (int32_t i = 0; i < count; ++i) {
        const ScoreChord& c = chords[i];
        const int32_t x = Barcalcs_StemColumn(c);
        f = std::min(f, c.virtualstem ? x : (c.stemup ? x - Sp(60) : x + Sp(60)));
        last = std::max(last, x + Sp(60));
    }
    std::vector<int32_t> symbols = Select(Fixsym_IsStaveSig);
    std::stable_sort(symbols.begin(), symbols.end(), [](int32_t p, int32_t q) {
        const EngineBox bp = Fixsym_Box(p), bq = Fixsym_Box(q);
        return int64_t{bp.left} + bp.right < int64_t{bq.left} + bq.right;
    });
    const int32_t top = Findstav_TopLineY(s, m) - Sp(100);
    const int32_t bottom = Findstav_BottomLineY(s, m) + Sp(100);
    bool haveKey = false, haveTime = false;
    const ScoreTimeSig incoming = *carried;
    *carried = ScoreTimeSig{};
    bool ownTime = false;
    for (const int32_t i : symbols) {
        const EngineBox box = Fixsym_Box(i);
        const int32_t cx = static_cast<int32_t>((int64_t{box.left} + box.right) / 2);
        const int32_t cy = static_cast<int32_t>((int64_t{box.top} + box.bottom) / 2);
        if (!(a < cx && cx < b && top < cy && cy < bottom)) {
            continue;
        }
        const int32_t type = Fixsym_Type(i);
        if (Fixtype_IsKeySig(type) && cx < f && !haveKey) {
            ScoreKeySig key{};
            key.key = Fixtype_KeyCount(type);
            key.y = cy;
            key.x = cx;
            key.objtype = type;
            key.objindex = i;
            Mscript_AddKeySig(g, k, key);
            haveKey = true;
        } else if (Fixtype_IsTimeSig(type) && !haveTime &&
                   (cx < f || (closedByRepeat && count > 0 && box.left > last && box.right > b - Sp(150)))) {
            ScoreTimeSig time{};
            int32_t symbol = 0;
            Fixtype_TimeSig(type, &time.top, &time.bottom, &symbol);
            time.showasalpha = static_cast<uint8_t>(symbol);
            time.y = cy;
            time.x = cx;
            time.objtype = type;
            time.objindex = i;
            if (cx < f) {
                Mscript_AddTimeSig(g, k, time);
                ownTime = true;
            } else {
                *carried = time;
            }
            haveTime = true;
        } else if (Fixtype_IsClef(type)) {
            ScoreClef clef{};
            clef.shape = static_cast<int8_t>(type - kFixtypeTrebleClef);
            clef.y = cy;
            clef.x = cx;
            clef.objtype = type;
            clef.objindex = i;
            clef.pitchposn = Fixsym_ClefPosn(i).position;
            Mscript_AddClef(g, k, clef);
        }
    }
    if (!ownTime && incoming.objtype != 0) {
        Mscript_AddTimeSig(g, k, incoming);
    }
}

// One bar of stave k (staff-table stave s) between columns a and b, with the rows up to its neighbours.
void AnalyseBar(int g, int k, int s, int32_t a, int32_t b, bool closedByRepeat, ScoreTimeSig* carried) {
    const int32_t m = static_cast<int32_t>((int64_t{a} + b) / 2);
    const int32_t height = Onebpp_Page().height;
    BarBox box{};
    box.left = a;
    box.right = b;
    box.top = s == 0 ? Findstav_TopLineY(s, m) - Sp(1000) : Findstav_BottomLineY(s - 1, m) + Sp(50);
    box.bottom =
        s == Findstav_Count() - 1 ? Findstav_TopLineY(s, m) + Sp(1000) : Findstav_TopLineY(s + 1, m) - Sp(50);
    box.top = std::max(box.top, 0);
    box.bottom = std::min(box.bottom, height);
    const int32_t count = Barcalcs_AssembleChords(s, box);
    AddClefKeyTime(g, k, s, a, b, Barcalcs_Chords(), count, closedByRepeat, carried);
    Mscript_AddChords(g, k, Barcalcs_Chords(), count);
}

void ProcessGroup(int g) {
    const int n = Findstav_GroupSize(g);
    if (n > kGroupStaves) {
        // The staff finder keeps at most 65 staves on a page.
        EngineStop(kEngineTagFatal);
    }
    const std::vector<int32_t> lines = GroupBarLines(g);
    std::vector<std::vector<BarLineGroup>> groups(static_cast<size_t>(n));
    std::vector<int32_t> counts(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        groups[k].resize(std::max<size_t>(lines.size(), 1));
        counts[k] = Barcalcs_GroupLines(Findstav_GroupMember(g, k), lines.data(),
                                        static_cast<int32_t>(lines.size()), groups[k].data());
        groups[k].resize(static_cast<size_t>(counts[k]));
    }
    std::vector<SystemBar> bars;
    const int ref = Barcalcs_ReferenceStave(counts.data(), n);
    if (ref >= 0) {
        for (const BarLineGroup& refGroup : groups[ref]) {
            SystemBar bar{};
            if (MakeSystemBar(g, n, ref, groups, refGroup, &bar)) {
                bars.push_back(bar);
            }
        }
    }
    groups.clear();

    int64_t widths = 0;
    for (int k = 0; k < n; ++k) {
        const int s = Findstav_GroupMember(g, k);
        widths += Findstav_Right(s) - Findstav_Left(s);
    }
    const int32_t W = static_cast<int32_t>(widths / n);
    const bool closing = bars.empty() || bars.back().group.column[bars.back().group.count - 1] + Sp(200) < W;
    for (int k = 0; k < n; ++k) {
        const int s = Findstav_GroupMember(g, k);
        const int32_t L = Findstav_Left(s);
        int32_t previous = L;
        ScoreTimeSig carried{};
        for (const SystemBar& bar : bars) {
            const int32_t x = Barcalcs_GroupCentre(bar.group) + L;
            Mscript_NewBar(g, k);
            const auto type = static_cast<BarlineType>(bar.element.type);
            AnalyseBar(g, k, s, previous, x,
                       type == BarlineType::Rightrepeat || type == BarlineType::Backtobackrepeat, &carried);
            Mscript_AddBarline(g, k, bar.element, bar.left[k], bar.right[k]);
            Mscript_FinishBar(g, k);
            previous = x;
        }
        if (closing) {
            ScoreBarline invented{};
            invented.type = static_cast<uint8_t>(BarlineType::Single);
            invented.origcentre = {-1, L + W};
            invented.leftlinex = invented.rightlinex = W;
            invented.timeslice = kFractionNull;
            invented.invented = 1;
            Mscript_NewBar(g, k);
            AnalyseBar(g, k, s, previous, L + W, false, &carried);
            Mscript_AddBarline(g, k, invented, kInventedPixel, kInventedPixel);
            Mscript_FinishBar(g, k);
        }
    }
}

}  // namespace

int32_t Barcalcs_GroupCentre(const BarLineGroup& group) {
    return (group.column[0] + group.column[group.count - 1]) / 2;
}

int32_t Barcalcs_GroupWidth(const BarLineGroup& group) {
    return group.column[group.count - 1] - group.column[0];
}

int32_t Barcalcs_CrossingColumn(int line, int stave) {
    const ObjectPoint t = Findbarl_Top(line), bottom = Findbarl_Bottom(line);
    const int32_t m = Findstav_MidY(stave, (t.column + bottom.column) / 2);
    if (!(t.row < m && m < bottom.row)) {
        return -1;
    }
    return t.column + static_cast<int32_t>(Finder_DivRound(int64_t{bottom.column - t.column} * (m - t.row),
                                                           bottom.row - t.row));
}

int32_t Barcalcs_GroupLines(int stave, const int32_t* lines, int32_t count, BarLineGroup* out) {
    int32_t groups = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = Barcalcs_CrossingColumn(lines[i], stave);
        // A line at the stave's start is its system bracket line, never a bar boundary.
        if (x < Findstav_Left(stave) + Sp(200)) {
            continue;
        }
        if (groups > 0) {
            BarLineGroup& last = out[groups - 1];
            if (x - last.column[last.count - 1] < Sp(200)) {
                if (last.count < kBarLineGroupLines) {
                    last.column[last.count] = x;
                    last.thickness[last.count] = Findbarl_Thickness(lines[i]);
                    last.thick[last.count] = Findbarl_IsThin(lines[i]) ? 0 : 1;
                    ++last.count;
                }
                continue;
            }
        }
        BarLineGroup& g = out[groups++];
        g = BarLineGroup{};
        g.count = 1;
        g.column[0] = x;
        g.thickness[0] = Findbarl_Thickness(lines[i]);
        g.thick[0] = Findbarl_IsThin(lines[i]) ? 0 : 1;
    }
    return groups;
}

int Barcalcs_ReferenceStave(const int32_t* groupCounts, int staves) {
    if (staves <= 0) {
        return -1;
    }
    const int32_t most = *std::max_element(groupCounts, groupCounts + staves);
    const int middle = staves / 2;
    int ref = -1;
    for (int k = 0; k < staves; ++k) {
        if (groupCounts[k] != most) {
            continue;
        }
        // The first stave with the most groups starts the choice, so that a stave with fewer never stands.
        if (ref < 0 || std::abs(k - middle) < std::abs(ref - middle)) {
            ref = k;
        }
    }
    return ref;
}

BarlineType Barcalcs_GroupType(int stave, const BarLineGroup& group) {
    if (group.count < 1 || group.count > kBarLineGroupLines) {
        EngineStop(kEngineTagFatal);
    }
    const int32_t first = group.column[0], last = group.column[group.count - 1];
    const int32_t top = Findstav_TopLineY(stave, first), bottom = Findstav_BottomLineY(stave, first);
    bool left = false, right = false;
    for (const int32_t d : Select(Fixsym_IsRepeatDot)) {
        const EngineBox b = Fixsym_Box(d);
        if (!(b.top > top && b.bottom < bottom)) {
            continue;
        }
        left = left || (first - b.right < Sp(100) && b.left < first);
        right = right || (b.right > last && b.left - last < Sp(100));
    }
    if (left && right) {
        return BarlineType::Backtobackrepeat;
    }
    if (left) {
        return BarlineType::Leftrepeat;
    }
    if (right) {
        return BarlineType::Rightrepeat;
    }
    if (group.count == 1) {
        return BarlineType::Single;
    }
    return group.thick[0] == 0 && group.thick[1] != 0 ? BarlineType::ThinThick : BarlineType::Double;
}

BarlineType Barcalcs_ChooseType(const int32_t counts[6]) {
    const auto count = [counts](BarlineType t) { return counts[static_cast<int>(t)]; };
    const int32_t n = std::max(count(BarlineType::Single), count(BarlineType::Double));
    int32_t u = std::max(n, count(BarlineType::Leftrepeat));
    BarlineType chosen;
    if (count(BarlineType::Rightrepeat) > u) {
        chosen = BarlineType::Rightrepeat;
    } else if (count(BarlineType::Leftrepeat) > n) {
        chosen = BarlineType::Leftrepeat;
    } else if (count(BarlineType::Double) > count(BarlineType::Single)) {
        chosen = BarlineType::Double;
    } else {
        chosen = BarlineType::Single;
    }
    u = std::max(u, count(BarlineType::Rightrepeat));
    if (count(BarlineType::ThinThick) > u) {
        return BarlineType::ThinThick;
    }
    if (count(BarlineType::Backtobackrepeat) > u) {
        return BarlineType::Backtobackrepeat;
    }
    return chosen;
}

void Barcalcs_Run() {
    Barcalcs_AttachAccidentals();
    Barcalcs_AttachArticulations();
    Barcalcs_AttachDots();
    if (Findstav_Count() <= 0 || Mscript_Description().npages < 1) {
        return;
    }
    const int groups = std::min(Findstav_GroupCount(), Mscript_NumSystems(0));
    for (int g = 0; g < groups; ++g) {
        ProcessGroup(g);
        Barcalcs_ClearChords();
    }
}

void Barcalcs_Free() {
    Barcalcs_ClearChords();
}
