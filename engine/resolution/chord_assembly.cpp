// The chords of one bar. Heads are gathered from the point registry and followed through the object graph
// to their stems, the stems to their beams and the beams to the other stems they carry; every stem makes a
// chord, beam-connected stems a beam group. Heads without stems (semibreves, breves) and rests make chords
// of their own. The finishing steps then settle what the picture alone leaves open: one articulation of a
// kind, one shape a chord, a head that two stems claim, the ends of each beam group, and the tuplets.
#include "engine/resolution/chord_assembly.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heap_arena.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/finder_support.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tuplet_bracket_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

constexpr int kPointBeamLeft = 0;
constexpr int kPointHeadLeft = 4;
constexpr int kPointStemTop = 6;
constexpr int kPointStemBottom = 7;
constexpr int kStemBeams = 10;
constexpr int kBeamStems = 40;
constexpr int kStemHeads = 10;

struct StemEntry {
    int32_t stem;
    int32_t group;  // -1 until set
    int32_t size;
    int32_t beamCount;
    int32_t beams[kStemBeams];
};

// The lists of the bar being analysed.
struct ChordState {
    int32_t heads[kBarHeads];
    int32_t headCount = 0;
    StemEntry stems[kBarStems];
    int32_t stemCount = 0;
    int32_t beams[kBarBeams];
    int32_t beamCount = 0;
    ScoreChord chords[kBarChords];
    int32_t chordCount = 0;
    int32_t groupCount = 0;
    int32_t tupletCount = 0;
    int stave = 0;
    BarBox box{};
};
ChordState g_bar;

int32_t Sp(int32_t percent) {
    return Scale_SpacePercent(percent);
}

int32_t Pct(int32_t percent) {
    return Scale_StavePercent(g_bar.stave, percent);
}

int32_t Round(int64_t a, int64_t b) {
    return static_cast<int32_t>(Finder_DivRound(a, b));
}

// The row of the straight line through two points at a column, rounded; the first row when the two share a
// column.
int32_t RowOnLine(ObjectPoint a, ObjectPoint b, int32_t column) {
    if (b.column == a.column) {
        return a.row;
    }
    return a.row + Round(int64_t{column - a.column} * (b.row - a.row), b.column - a.column);
}

std::vector<int32_t> Select(FixsymPredicate predicate) {
    int32_t* list = nullptr;
    const int32_t n = Fixsym_Select(predicate, &list);
    std::vector<int32_t> out(list, list + n);
    Heap_FreeOf(list);
    return out;
}

std::vector<int> Query(int kind, const BarBox& box) {
    int* found = nullptr;
    const int n = Lnheadpt_Query(kind, box.left, box.top, box.right, box.bottom, &found);
    std::vector<int> out(found, found + n);
    Heap_FreeOf(found);
    return out;
}

NoteShape ShapeOfHead(int32_t type) {
    switch (type) {
        case kHeadSolid:
            return NoteShape::Solid;
        case kHeadMinim:
            return NoteShape::Minim;
        case kHeadSemibreve:
            return NoteShape::SBreve;
        case kHeadBreve:
            return NoteShape::Breve;
        case kHeadGrace:
            return NoteShape::Grace;
        default:
            EngineStop(kEngineTagBadArgument);
    }
}

bool IsShape(const ScoreNote& n, NoteShape s) {
    return n.shape == static_cast<uint8_t>(s);
}

// The chord's list of attached symbols: its count lives in a working field, the pairs where the
// description keeps the chord's articulation objects.
int32_t& Attached(ScoreChord& c) {
    return c.workValue;
}

void AppendAttached(ScoreChord& c, int32_t type, int32_t index) {
    if (Attached(c) < kChordArticulationRefs) {
        c.articulations[Attached(c)++] = ObjectRef{type, index};
    }
}

// A note of a notehead, with what the head finder recorded of its accidentals; the dots and articulations
// of the head go to the chord.
void AddHeadNote(ScoreChord& c, int head, int32_t staveoffset, uint8_t normalside) {
    if (c.nnotes >= kChordNotes) {
        return;
    }
    const HeadRecord& r = Findhead_At(head);
    ScoreNote& n = c.notes[c.nnotes++];
    n.staveoffset = staveoffset;
    n.p = r.position;
    n.objtype = kObjectHead;
    n.objindex = head;
    int32_t dx = 0;
    n.accid = static_cast<uint8_t>(Findhead_GetAttach(head, &dx));
    n.accid_dc = dx;
    const HeadAttachPair first = Findhead_FirstAttach(head), second = Findhead_SecondAttach(head);
    std::memcpy(n.work, &first, sizeof first);
    std::memcpy(n.work + sizeof first, &second, sizeof second);
    n.shape = static_cast<uint8_t>(ShapeOfHead(r.type));
    n.normalside = normalside;
    c.naugdots += Findhead_SideCount(head);
    HeadAttachPair list[kHeadAttachListLength];
    const int32_t k = Findhead_GetAttachList(head, list);
    for (int32_t i = 0; i < k && i < kHeadAttachListLength; ++i) {
        AppendAttached(c, list[i].symbolType, list[i].symbolIndex);
    }
}

void RemoveNote(ScoreChord& c, int at) {
    for (int i = at; i + 1 < c.nnotes; ++i) {
        c.notes[i] = c.notes[i + 1];
    }
    --c.nnotes;
    c.notes[c.nnotes] = ScoreNote{};
    c.notes[c.nnotes].p = kUnusedNoteP;
    c.notes[c.nnotes].objtype = c.notes[c.nnotes].objindex = -1;
}

void DropEmptyChords() {
    int32_t kept = 0;
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        if (g_bar.chords[i].nnotes > 0) {
            g_bar.chords[kept++] = g_bar.chords[i];
        }
    }
    g_bar.chordCount = kept;
}

bool StemListed(int32_t stem) {
    for (int32_t i = 0; i < g_bar.stemCount; ++i) {
        if (g_bar.stems[i].stem == stem) {
            return true;
        }
    }
    return false;
}

void ListStem(int32_t stem) {
    if (stem < 0 || g_bar.stemCount >= kBarStems || StemListed(stem)) {
        return;
    }
    StemEntry& e = g_bar.stems[g_bar.stemCount++];
    e = StemEntry{};
    e.stem = stem;
    e.group = -1;
}

int32_t ChordOfStem(int32_t stem) {
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        if (g_bar.chords[i].workIndex1 == stem) {
            return i;
        }
    }
    return -1;
}

ScoreChord* NewChordInList() {
    if (g_bar.chordCount >= kBarChords) {
        return nullptr;
    }
    ScoreChord& c = g_bar.chords[g_bar.chordCount++];
    c = Barcalcs_NewChord();
    return &c;
}

// Whether a point lies inside one of the boxes of the symbols listed.
bool InsideAny(ObjectPoint p, const std::vector<int32_t>& symbols) {
    for (const int32_t i : symbols) {
        const EngineBox b = Fixsym_Box(i);
        if (b.left < p.column && p.column < b.right && b.top < p.row && p.row < b.bottom) {
            return true;
        }
    }
    return false;
}

// Step 1: the heads of the stave in the bar's box, by column, each taken by one bar only. A head whose
// centre lies inside a clef is the clef's own ink: at some print sizes the strokes where a treble clef
// crosses a line pass for a grace head and its spine for the stem, and the chord they made stood before
// the bar's time signature, which was then passed over as coming after the first chord.
void CollectHeads() {
    std::vector<int> found = Query(kPointHeadLeft, g_bar.box);
    const std::vector<int32_t> clefs = Select(Fixsym_IsClef);
    std::vector<std::pair<int32_t, int>> order;
    order.reserve(found.size());
    for (const int h : found) {
        const ObjectPoint centre = Mocg_ObjectCentre(kMocgNotehead, h);
        if (!InsideAny(centre, clefs)) {
            order.emplace_back(centre.column, h);
        }
    }
    std::sort(order.begin(), order.end());
    const size_t n = std::min<size_t>(order.size(), kBarHeads);
    for (size_t i = 0; i < n; ++i) {
        const int h = order[i].second;
        if (Findhead_Place(h).stave == g_bar.stave && Findhead_Flag(h) == 0) {
            Findhead_SetFlag(h);
            g_bar.heads[g_bar.headCount++] = h;
        }
    }
}

// Steps 2 to 5: stems of the heads, their beams, the other stems of those beams inside the bar, and the
// heads of all those stems.
void CollectStemsAndBeams() {
    for (int32_t i = 0; i < g_bar.headCount; ++i) {
        ListStem(Mocg_StemOfHead(g_bar.heads[i], true));
        ListStem(Mocg_StemOfHead(g_bar.heads[i], false));
    }
    for (int32_t i = 0; i < g_bar.stemCount; ++i) {
        StemEntry& e = g_bar.stems[i];
        e.beamCount = Mocg_BeamsOfStem(e.stem, e.beams);
        for (int32_t k = 0; k < e.beamCount && g_bar.beamCount < kBarBeams; ++k) {
            if (std::find(g_bar.beams, g_bar.beams + g_bar.beamCount, e.beams[k]) ==
                g_bar.beams + g_bar.beamCount) {
                g_bar.beams[g_bar.beamCount++] = e.beams[k];
            }
        }
    }
    for (int32_t i = 0; i < g_bar.beamCount; ++i) {
        int32_t stems[kBeamStems];
        const int32_t n = Mocg_StemsOfBeam(g_bar.beams[i], stems);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t mid = (Findstem_Top(stems[k]).column + Findstem_Bottom(stems[k]).column) / 2;
            if (mid >= g_bar.box.left && mid < g_bar.box.right && !StemListed(stems[k]) &&
                g_bar.stemCount < kBarStems) {
                ListStem(stems[k]);
                StemEntry& e = g_bar.stems[g_bar.stemCount - 1];
                e.beamCount = Mocg_BeamsOfStem(e.stem, e.beams);
            }
        }
    }
    for (int32_t i = 0; i < g_bar.stemCount; ++i) {
        int32_t heads[kStemHeads];
        const int32_t n = Mocg_HeadsOfStem(g_bar.stems[i].stem, heads);
        for (int32_t k = 0; k < n && g_bar.headCount < kBarHeads; ++k) {
            const int h = heads[k];
            const bool last = g_bar.headCount > 0 && g_bar.heads[g_bar.headCount - 1] == h;
            if (!last && Findhead_Flag(h) == 0) {
                Findhead_SetFlag(h);
                g_bar.heads[g_bar.headCount++] = h;
            }
        }
    }
}

bool ShareBeam(const StemEntry& a, const StemEntry& b) {
    for (int32_t i = 0; i < a.beamCount; ++i) {
        for (int32_t k = 0; k < b.beamCount; ++k) {
            if (a.beams[i] == b.beams[k]) {
                return true;
            }
        }
    }
    return false;
}

// Step 6: beam groups, and one chord a stem, ordered by group and then by stem column.
void MakeStemChords() {
    for (int32_t i = 0; i < g_bar.stemCount; ++i) {
        if (g_bar.stems[i].group >= 0) {
            continue;
        }
        const int32_t g = g_bar.groupCount++;
        g_bar.stems[i].group = g;
        // Three spreads reach every stem of the beam groups that print puts under one beam run.
        for (int pass = 0; pass < 3; ++pass) {
            for (int32_t j = 0; j < g_bar.stemCount; ++j) {
                if (g_bar.stems[j].group != g) {
                    continue;
                }
                for (int32_t m = 0; m < g_bar.stemCount; ++m) {
                    if (g_bar.stems[m].group < 0 && ShareBeam(g_bar.stems[j], g_bar.stems[m])) {
                        g_bar.stems[m].group = g;
                    }
                }
            }
        }
        int32_t size = 0;
        for (int32_t j = 0; j < g_bar.stemCount; ++j) {
            size += g_bar.stems[j].group == g ? 1 : 0;
        }
        for (int32_t j = 0; j < g_bar.stemCount; ++j) {
            if (g_bar.stems[j].group == g) {
                g_bar.stems[j].size = size;
            }
        }
    }
    for (int32_t i = 0; i < g_bar.stemCount; ++i) {
        ScoreChord* c = NewChordInList();
        if (c == nullptr) {
            break;
        }
        const StemEntry& e = g_bar.stems[i];
        c->beam.id = e.group;
        c->beam.nofnodes = e.size;
        c->workIndex1 = e.stem;
        const ObjectPoint top = Findstem_Top(e.stem), bottom = Findstem_Bottom(e.stem);
        c->boxTop = top.row;
        c->boxLeft = top.column;
        c->boxBottom = bottom.row;
        c->boxRight = bottom.column;
        c->virtualstem = 0;
    }
    std::stable_sort(g_bar.chords, g_bar.chords + g_bar.chordCount,
                     [](const ScoreChord& a, const ScoreChord& b) {
                         if (a.beam.id != b.beam.id) {
                             return a.beam.id < b.beam.id;
                         }
                         return Barcalcs_StemColumn(a) < Barcalcs_StemColumn(b);
                     });
}

// Step 7: each head a note of every chord whose stem it is linked to.
void AddNotes() {
    for (int32_t i = 0; i < g_bar.headCount; ++i) {
        const int h = g_bar.heads[i];
        for (const int side : {0, 1}) {
            const int32_t stem = Mocg_StemOfHead(h, side == 1);
            const int32_t c = stem < 0 ? -1 : ChordOfStem(stem);
            if (c >= 0) {
                AddHeadNote(g_bar.chords[c], h, Findhead_Place(h).stave - g_bar.stave,
                            static_cast<uint8_t>(side));
            }
        }
    }
}

// Step 8, first half: a beam group of three or more whose end chords agree on the stem direction has its
// stems' beam ends put on its outermost beam, so that the counts below see every stem reach it.
void AlignGroupToOuterBeam(int32_t group) {
    std::vector<int32_t> members;
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        if (g_bar.chords[i].beam.id == group && g_bar.chords[i].workIndex1 >= 0) {
            members.push_back(i);
        }
    }
    if (members.size() < 3) {
        return;
    }
    const ScoreChord& first = g_bar.chords[members.front()];
    const ScoreChord& last = g_bar.chords[members.back()];
    const bool up = Barcalcs_StemUp(first);
    if (up != Barcalcs_StemUp(last)) {
        return;
    }
    int32_t beams[kStemBeams];
    const int32_t n = Mocg_BeamsOfStem(first.workIndex1, beams);
    int32_t outer = -1;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t row = Findbeam_Left(beams[k]).row;
        if (outer < 0 || (up ? row < Findbeam_Left(outer).row : row > Findbeam_Left(outer).row)) {
            outer = beams[k];
        }
    }
    const int32_t x1 = first.boxLeft, x2 = last.boxLeft;
    if (outer < 0 || x2 == x1) {
        return;
    }
    const int32_t leftRow = Findbeam_Left(outer).row, rightRow = Findbeam_Right(outer).row;
    const int32_t half = (Findbeam_Thickness(outer) / 2 + 512) / 1024;
    for (const int32_t i : members) {
        ScoreChord& c = g_bar.chords[i];
        const int32_t row = leftRow + Round(int64_t{c.boxLeft - x1} * (rightRow - leftRow), x2 - x1);
        if (up) {
            c.boxTop = row - half;
        } else {
            c.boxBottom = row + half;
        }
    }
}

// Step 8: beams on either side of each stem.
void CountBeams() {
    for (int32_t g = 0; g < g_bar.groupCount; ++g) {
        AlignGroupToOuterBeam(g);
    }
    for (const int beam : Query(kPointBeamLeft, g_bar.box)) {
        const ObjectPoint l = Findbeam_Left(beam), r = Findbeam_Right(beam);
        for (int32_t i = 0; i < g_bar.chordCount; ++i) {
            ScoreChord& c = g_bar.chords[i];
            if (c.workIndex1 < 0) {
                continue;
            }
            const int32_t x = Barcalcs_StemColumn(c);
            if (x < l.column - Sp(25) || x > r.column + Sp(25)) {
                continue;
            }
            const int32_t row = RowOnLine(l, r, x);
            if (!(c.boxTop < row && row < c.boxBottom)) {
                continue;
            }
            if (l.column < x - Sp(50)) {
                ++c.beam.nofleft;
            }
            if (r.column > x + Sp(50)) {
                ++c.beam.nofright;
            }
        }
    }
}

// Step 9.
void SetFlags() {
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        ScoreChord& c = g_bar.chords[i];
        if (c.workIndex1 >= 0) {
            c.nflags = Mocg_StemFlagHooks(c.workIndex1);
        }
    }
}

// Step 10: semibreves and breves side by side in one column make one chord without a stem.
void MakeStemlessChords() {
    int prevHead = -1;
    ScoreChord* prevChord = nullptr;
    for (int32_t i = 0; i < g_bar.headCount; ++i) {
        const int h = g_bar.heads[i];
        const HeadRecord& r = Findhead_At(h);
        if (r.stave != g_bar.stave || (r.type != kHeadSemibreve && r.type != kHeadBreve)) {
            continue;
        }
        if (prevChord != nullptr && r.type == Findhead_Type(prevHead) && r.left < Findhead_Right(prevHead)) {
            ScoreChord& c = *prevChord;
            c.boxTop = std::min(c.boxTop, r.y);
            c.boxBottom = std::max(c.boxBottom, r.y);
            const int32_t column =
                static_cast<int32_t>((int64_t{r.left} + r.right + 2 * int64_t{c.boxLeft} + 2) / 4);
            c.boxLeft = c.boxRight = column;
            AddHeadNote(c, h, 0, 1);
        } else {
            ScoreChord* c = NewChordInList();
            if (c == nullptr) {
                prevChord = nullptr;
                prevHead = h;
                continue;
            }
            c->virtualstem = 1;
            c->boxTop = c->boxBottom = r.y;
            c->boxLeft = c->boxRight = static_cast<int32_t>((int64_t{r.left} + r.right) / 2);
            c->beam.id = g_bar.groupCount++;
            c->beam.nofnodes = 1;
            AddHeadNote(*c, h, 0, 1);
            prevChord = c;
        }
        prevHead = h;
    }
}

// The distance from a stave's middle row at the box's left column to the nearer of the box's edges.
int32_t RestDistance(int stave, const EngineBox& b) {
    const int32_t mid = Findstav_MidY(stave, b.left);
    return std::min(std::abs(mid - b.top), std::abs(mid - b.bottom));
}

bool RestBelongsToStave(const EngineBox& b) {
    const int s = g_bar.stave;
    const int32_t d = RestDistance(s, b);
    if (d > Sp(600)) {
        return false;
    }
    if (s > 0 && d > RestDistance(s - 1, b)) {
        return false;
    }
    return !(s + 1 < Findstav_Count() && d > RestDistance(s + 1, b));
}

// Step 11.
void MakeRests() {
    const BarBox& box = g_bar.box;
    for (const int32_t r : Select(Fixsym_IsRest)) {
        const EngineBox b = Fixsym_Box(r);
        if (b.left < box.left || b.right > box.right || b.top < box.top || b.bottom > box.bottom ||
            !RestBelongsToStave(b)) {
            continue;
        }
        const int32_t type = Fixsym_Type(r);
        int32_t digit = 0, dots = 0;
        if (type >= 40 && type <= 46) {
            digit = type - 40;
        } else if (type >= 700 && type <= 726 && (type - 700) % 10 <= 6) {
            digit = (type - 700) % 10;
            dots = (type - 700) / 10 + 1;
        } else {
            EngineStop(kEngineTagBadArgument);
        }
        ScoreChord* c = NewChordInList();
        if (c == nullptr) {
            return;
        }
        const int32_t centreColumn = static_cast<int32_t>((int64_t{b.left} + b.right) / 2);
        const int32_t centreRow = static_cast<int32_t>((int64_t{b.top} + b.bottom) / 2);
        c->virtualstem = 1;
        c->boxTop = b.top;
        c->boxBottom = b.bottom;
        c->boxLeft = c->boxRight = centreColumn;
        c->beam.id = g_bar.groupCount++;
        c->beam.nofnodes = 1;
        c->naugdots = dots;
        // The semibreve rest hangs from its line and the minim rest sits on it.
        constexpr NoteShape kShapes[] = {
            NoteShape::BreveRest,  NoteShape::SBreveRest,  NoteShape::MinimRest,   NoteShape::CrotchetRest,
            NoteShape::QuaverRest, NoteShape::SQuaverRest, NoteShape::DSQuaverRest};
        const int32_t row = digit == 1 ? b.top : (digit == 2 ? b.bottom - 1 : centreRow);
        ScoreNote& n = c->notes[0];
        n.staveoffset = 0;
        n.p = Findstav_PositionAt(row, centreColumn, g_bar.stave);
        n.objtype = type;
        n.objindex = r;
        n.shape = static_cast<uint8_t>(kShapes[digit]);
        n.normalside = 1;
        c->nnotes = 1;
    }
}

// Step 12.1: one entry and one flag a kind of articulation.
void SetArticulations(ScoreChord& c) {
    int32_t kept = 0;
    for (int32_t i = 0; i < Attached(c); ++i) {
        bool seen = false;
        for (int32_t k = 0; k < kept; ++k) {
            seen = seen || c.articulations[k].type == c.articulations[i].type;
        }
        if (!seen) {
            c.articulations[kept++] = c.articulations[i];
        }
    }
    for (int32_t i = kept; i < Attached(c); ++i) {
        c.articulations[i] = ObjectRef{};
    }
    Attached(c) = kept;
    for (int32_t i = 0; i < kept; ++i) {
        switch (c.articulations[i].type) {
            case 100:
                c.accent = 1;
                break;
            case 101:
                c.staccato = 1;
                break;
            case 102:
            case 103:
                c.marcato = 1;
                break;
            case 104:
            case 105:
                c.staccatissimo = 1;
                break;
            case 106:
                c.tenuto = 1;
                break;
            case 107:
            case 108:
                c.pause = 1;
                break;
            case 109:
                c.upbow = 1;
                break;
            case 110:
                c.downbow = 1;
                break;
            case 120:
                c.trill = 1;
                break;
            case 121:
                c.mordent = 1;
                break;
            case 122:
                c.invmordent = 1;
                break;
            default:
                EngineStop(kEngineTagBadArgument);
        }
    }
}

// The shape most notes of the chord have, solid heads first; a chord of mostly grace notes counts as solid.
NoteShape MainShape(const ScoreChord& c) {
    int32_t counts[5] = {};
    for (int i = 0; i < c.nnotes; ++i) {
        if (c.notes[i].shape <= static_cast<uint8_t>(NoteShape::Grace)) {
            ++counts[c.notes[i].shape];
        }
    }
    const int32_t most = *std::max_element(counts, counts + 5);
    for (const NoteShape s : {NoteShape::Solid, NoteShape::Minim, NoteShape::SBreve, NoteShape::Breve}) {
        if (counts[static_cast<int>(s)] == most) {
            return s;
        }
    }
    return NoteShape::Solid;
}

// Step 12.4.
void CleanChord(ScoreChord& c) {
    if (c.beam.nofleft > 0 || c.beam.nofright > 0) {
        c.nflags = 0;
    }
    c.nflags = std::min(c.nflags, 4);
    c.beam.nofleft = std::min(c.beam.nofleft, 4);
    c.beam.nofright = std::min(c.beam.nofright, 4);
    while (c.nnotes >= 2) {
        const NoteShape main = MainShape(c);
        int other = -1;
        for (int i = 0; i < c.nnotes && other < 0; ++i) {
            if (!IsShape(c.notes[i], main)) {
                other = i;
            }
        }
        if (other < 0) {
            break;
        }
        RemoveNote(c, other);
    }
}

// Step 12.6.
void SetStemSide(ScoreChord& c) {
    if (c.virtualstem) {
        c.stemup = 1;
        c.notes[0].normalside = 1;
        return;
    }
    c.stemup = Barcalcs_StemUp(c) ? 1 : 0;
    if (!c.stemup) {
        for (int i = 0; i < c.nnotes; ++i) {
            c.notes[i].normalside = c.notes[i].normalside ? 0 : 1;
        }
    }
}

bool AtExtreme(const ScoreChord& c, int note) {
    return c.nnotes >= 2 && c.notes[note].p == Chord_HeadEnd(c);
}

// Which of two notes of one head goes: 1 the first chord's, 2 the second's, 0 neither.
int PickSharedHead(const ScoreChord& ci, int a, const ScoreChord& cj, int b) {
    if (ci.stemup == cj.stemup) {
        const bool ia = ci.notes[a].normalside == 0, jb = cj.notes[b].normalside == 0;
        return jb ? 2 : (ia ? 1 : 0);
    }
    return AtExtreme(cj, b) ? 2 : (AtExtreme(ci, a) ? 1 : 0);
}

// Step 12.7: a head that two stems claim stays with one of them where the picture tells which.
void ResolveSharedHeads() {
    for (;;) {
        bool removed = false;
        for (int32_t i = 0; i < g_bar.chordCount && !removed; ++i) {
            ScoreChord& ci = g_bar.chords[i];
            if (ci.virtualstem) {
                continue;
            }
            for (int a = 0; a < ci.nnotes && !removed; ++a) {
                if (ci.notes[a].objtype != kObjectHead) {
                    continue;
                }
                for (int32_t j = i + 1; j < g_bar.chordCount && !removed; ++j) {
                    ScoreChord& cj = g_bar.chords[j];
                    if (cj.virtualstem) {
                        continue;
                    }
                    for (int b = 0; b < cj.nnotes && !removed; ++b) {
                        if (cj.notes[b].objtype != kObjectHead ||
                            cj.notes[b].objindex != ci.notes[a].objindex) {
                            continue;
                        }
                        const int pick = PickSharedHead(ci, a, cj, b);
                        if (pick == 1) {
                            RemoveNote(ci, a);
                        } else if (pick == 2) {
                            RemoveNote(cj, b);
                        }
                        removed = pick != 0;
                    }
                }
            }
        }
        if (!removed) {
            return;
        }
        DropEmptyChords();
    }
}

// Steps 12.9 and 12.10: beams stop at the ends of their group; a lone chord turns its beams into flags.
void SettleGroups() {
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        const int32_t id = g_bar.chords[i].beam.id;
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
            continue;
        }
        seen.push_back(id);
        int32_t first = -1, last = -1, count = 0;
        for (int32_t k = 0; k < g_bar.chordCount; ++k) {
            if (g_bar.chords[k].beam.id == id) {
                first = first < 0 ? k : first;
                last = k;
                ++count;
            }
        }
        ScoreChord& f = g_bar.chords[first];
        if (count == 1 && f.nflags == 0) {
            f.nflags = std::max(f.beam.nofleft, f.beam.nofright);
        }
        f.beam.nofleft = 0;
        g_bar.chords[last].beam.nofright = 0;
        for (int32_t k = 0; k < g_bar.chordCount; ++k) {
            if (g_bar.chords[k].beam.id == id) {
                g_bar.chords[k].beam.nofnodes = count;
            }
        }
    }
}

// Step 12.
void FinishChords() {
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        ScoreChord& c = g_bar.chords[i];
        SetArticulations(c);
        if (c.nnotes > 0) {
            c.naugdots = std::min(3, (c.naugdots + c.nnotes - 1) / c.nnotes);
        }
    }
    DropEmptyChords();
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        CleanChord(g_bar.chords[i]);
    }
    DropEmptyChords();
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        SetStemSide(g_bar.chords[i]);
    }
    ResolveSharedHeads();
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        ScoreChord& c = g_bar.chords[i];
        if (Chord_IsGrace(c) && c.beam.nofleft == 0 && c.beam.nofright == 0 && c.nflags == 0) {
            c.nflags = 1;
        }
    }
    SettleGroups();
}

// The column of the head side of a chord's stem.
int32_t HeadSideX(const ScoreChord& c) {
    const int32_t x = Barcalcs_StemColumn(c);
    return c.stemup ? x - Sp(62) : x + Sp(62);
}

bool ApplyTuplet(const std::vector<int32_t>& set, int number) {
    if (set.size() < 2) {
        return false;
    }
    Fraction total = Frac_Make(0, 1);
    for (const int32_t i : set) {
        total = Frac_Add(total, Chord_Duration(g_bar.chords[i]));
    }
    const Fraction t = Barcalcs_TupletTransform(number, total);
    if (Frac_IsNull(t)) {
        return false;
    }
    const int32_t id = g_bar.tupletCount++;
    for (const int32_t i : set) {
        g_bar.chords[i].tupletNum = static_cast<int16_t>(Frac_Num(t));
        g_bar.chords[i].tupletDen = static_cast<int16_t>(Frac_Den(t));
        g_bar.chords[i].tupletID = id;
    }
    return true;
}

struct Bracket {
    ObjectPoint first, second;
    bool below;
};

// A whole bracket over or under the number, else the two halves that the number breaks it into.
bool FindBracket(const EngineBox& n, Bracket* out) {
    const int32_t centreRow = (n.top + n.bottom) / 2;
    const int32_t count = Findtupb_Count();
    int32_t whole = -1, leftPiece = -1, rightPiece = -1;
    for (int32_t i = 0; i < count; ++i) {
        const TupletBracket b = Findtupb_Get(i);
        if (!b.leftHook && !b.rightHook) {
            EngineStop(kEngineTagFatal);
        }
        if (b.leftHook && b.rightHook) {
            const int32_t row = (b.leftRow + b.rightRow) / 2;
            if (b.leftColumn < n.left && b.rightColumn > n.right &&
                (std::abs(row - n.top) < Pct(100) || std::abs(row - n.bottom) < Pct(100))) {
                whole = i;
            }
        } else if (b.leftHook) {
            if (b.rightColumn < n.left && n.left - b.rightColumn < Pct(150) &&
                std::abs(b.rightRow - centreRow) < Pct(50)) {
                leftPiece = i;
            }
        } else if (b.leftColumn > n.right && b.leftColumn - n.right < Pct(150) &&
                   std::abs(b.leftRow - centreRow) < Pct(50)) {
            rightPiece = i;
        }
    }
    Bracket found{};
    if (whole >= 0) {
        const TupletBracket b = Findtupb_Get(whole);
        found = {{b.leftRow, b.leftColumn}, {b.rightRow, b.rightColumn}, b.fromBottomEdge != 0};
    } else if (leftPiece >= 0 && rightPiece >= 0) {
        const TupletBracket l = Findtupb_Get(leftPiece), r = Findtupb_Get(rightPiece);
        if (l.fromBottomEdge != r.fromBottomEdge) {
            return false;
        }
        found = {{l.leftRow, l.leftColumn}, {r.rightRow, r.rightColumn}, l.fromBottomEdge != 0};
    } else {
        return false;
    }
    const int32_t centre = (found.first.column + found.second.column) / 2;
    if (std::abs(centre - (n.left + n.right) / 2) > Pct(100)) {
        return false;
    }
    *out = found;
    return true;
}

std::vector<int32_t> ChordsUnderBracket(const Bracket& b) {
    std::vector<int32_t> set;
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        const ScoreChord& c = g_bar.chords[i];
        const int32_t x = Barcalcs_StemColumn(c);
        if (x <= b.first.column - Pct(75) || x >= b.second.column + Pct(75)) {
            continue;
        }
        const int32_t middle = static_cast<int32_t>((int64_t{c.boxTop} + c.boxBottom) / 2);
        const int32_t row = RowOnLine(b.first, b.second, x);
        if (b.below ? middle < row : middle > row) {
            set.push_back(i);
        }
    }
    for (size_t k = 0; k + 1 < set.size(); ++k) {
        if (!Barcalcs_ChordsApart(g_bar.chords[set[k]], g_bar.chords[set[k + 1]])) {
            // Chords in one column: the voice the bracket belongs to has its stems pointing at it.
            std::vector<int32_t> towards;
            for (const int32_t i : set) {
                if ((g_bar.chords[i].stemup != 0) != b.below) {
                    towards.push_back(i);
                }
            }
            return towards;
        }
    }
    return set;
}

// The column and row of a chord's stem end at its beam, and of its head end.
ObjectPoint BeamEnd(const ScoreChord& c) {
    return c.stemup ? ObjectPoint{c.boxTop, c.boxLeft} : ObjectPoint{c.boxBottom, c.boxRight};
}
int32_t HeadEndRow(const ScoreChord& c) {
    return c.stemup ? c.boxBottom : c.boxTop;
}

bool TupletFits(const std::vector<int32_t>& run, int number, const EngineBox& n) {
    if (run.size() < 2 || static_cast<int>(run.size()) > number) {
        return false;
    }
    const ObjectPoint first = BeamEnd(g_bar.chords[run.front()]), last = BeamEnd(g_bar.chords[run.back()]);
    if (n.left < first.column || n.right > last.column) {
        return false;
    }
    const int32_t centreColumn = (n.left + n.right) / 2, centreRow = (n.top + n.bottom) / 2;
    if (std::abs(centreColumn - (first.column + last.column) / 2) > Pct(200)) {
        return false;
    }
    const int32_t beamRow = (first.row + last.row) / 2;
    if (std::abs(n.top - beamRow) < Pct(150) || std::abs(n.bottom - beamRow) < Pct(150)) {
        return true;
    }
    for (const int32_t i : run) {
        const ScoreChord& c = g_bar.chords[i];
        if (std::abs(centreRow - HeadEndRow(c)) < Pct(400) &&
            std::abs(centreColumn - HeadSideX(c)) < Pct(200)) {
            return true;
        }
    }
    return false;
}

// Runs of chords joined by i beams in each beam group, tried as they end.
bool BeamTuplet(int number, const EngineBox& n) {
    std::vector<int32_t> groups;
    for (int32_t i = 0; i < g_bar.chordCount; ++i) {
        if (std::find(groups.begin(), groups.end(), g_bar.chords[i].beam.id) == groups.end()) {
            groups.push_back(g_bar.chords[i].beam.id);
        }
    }
    for (int level = 1; level <= 5; ++level) {
        for (const int32_t g : groups) {
            std::vector<int32_t> run;
            bool open = false;
            for (int32_t i = 0; i < g_bar.chordCount; ++i) {
                const ScoreChord& c = g_bar.chords[i];
                if (c.beam.id != g) {
                    continue;
                }
                if (!open) {
                    if (c.beam.nofright == level && c.beam.nofleft < level) {
                        run.assign(1, i);
                        open = true;
                    }
                    continue;
                }
                if (c.beam.nofright >= level) {
                    run.push_back(i);
                    continue;
                }
                if (c.beam.nofleft >= level) {
                    run.push_back(i);
                }
                open = false;
                if (TupletFits(run, number, n) && ApplyTuplet(run, number)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Step 14.
void FindTuplets() {
    const BarBox& box = g_bar.box;
    for (const int32_t t : Select(Fixsym_IsTupletNumber)) {
        const EngineBox n = Fixsym_Box(t);
        if (!(n.left > box.left && n.right < box.right && n.top > box.top && n.bottom < box.bottom)) {
            continue;
        }
        const int number = Fixsym_TupletNumber(t);
        Bracket b;
        if (FindBracket(n, &b)) {
            ApplyTuplet(ChordsUnderBracket(b), number);
        } else {
            BeamTuplet(number, n);
        }
    }
}

int32_t DurationLimitOf(const ScoreChord& c, const int32_t (&limits)[6]) {
    const Fraction d = Chord_Duration(c);
    constexpr int32_t kDenominators[] = {1, 2, 4, 8, 16};
    for (int k = 0; k < 5; ++k) {
        if (Frac_Compare(d, Frac_Make(1, kDenominators[k])) >= 0) {
            return Sp(limits[k]);
        }
    }
    return Sp(limits[5]);
}

}  // namespace

ScoreChord Barcalcs_NewChord() {
    ScoreChord c{};
    c.fraction0 = c.fraction1 = kFractionNull;
    c.tupletNum = 1;
    c.tupletDen = 1;
    c.tupletID = -1;
    c.beam.nofnodes = 1;
    c.workIndex0 = -1;
    c.workIndex1 = -1;  // the stem
    for (ScoreNote& n : c.notes) {
        n.p = kUnusedNoteP;
        n.objtype = n.objindex = -1;
    }
    return c;
}

int32_t Barcalcs_StemColumn(const ScoreChord& chord) {
    return static_cast<int32_t>((int64_t{chord.boxLeft} + chord.boxRight) / 2);
}

int32_t Barcalcs_ChordStem(const ScoreChord& chord) {
    return chord.workIndex1;
}

int32_t Barcalcs_AttachedCount(const ScoreChord& chord) {
    return chord.workValue;
}

bool Barcalcs_StemUp(const ScoreChord& chord) {
    int32_t highest = INT32_MAX, lowest = INT32_MIN;
    for (int i = 0; i < chord.nnotes && i < kChordNotes; ++i) {
        if (chord.notes[i].objtype == kObjectHead) {
            const int32_t y = Findhead_Y(chord.notes[i].objindex);
            highest = std::min(highest, y);
            lowest = std::max(lowest, y);
        }
    }
    if (highest == INT32_MAX) {
        return true;
    }
    return chord.boxTop < highest && highest - chord.boxTop > chord.boxBottom - lowest;
}

Fraction Barcalcs_TupletTransform(int number, Fraction total) {
    if (Frac_IsNull(total)) {
        return kFractionNull;
    }
    const int32_t numerator = Frac_Num(Frac_Simplify(total));
    switch (number) {
        case 2:
            return numerator == 1 ? Frac_Make(3, 2) : kFractionNull;
        case 3:
            return numerator == 3 ? Frac_Make(2, 3) : kFractionNull;
        case 5:
            return numerator == 5 ? Frac_Make(4, 5) : kFractionNull;
        case 6:
            return numerator == 3 ? Frac_Make(4, 6) : kFractionNull;
        default:
            return kFractionNull;
    }
}

bool Barcalcs_ChordsApart(const ScoreChord& first, const ScoreChord& second) {
    if (first.beam.id == second.beam.id) {
        return true;
    }
    static constexpr int32_t kApart[6] = {156, 120, 88, 75, 69, 62};
    static constexpr int32_t kHeads[6] = {88, 88, 56, 50, 44, 38};
    const int32_t headSide = std::abs(HeadSideX(first) - HeadSideX(second));
    if (headSide <= DurationLimitOf(first, kApart)) {
        return false;
    }
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (int i = 0; i < second.nnotes && i < kChordNotes; ++i) {
        low = std::min(low, second.notes[i].p);
        high = std::max(high, second.notes[i].p);
    }
    bool overlapping = false;
    for (int i = 0; i < first.nnotes && i < kChordNotes; ++i) {
        overlapping = overlapping || (first.notes[i].p >= low - 1 && first.notes[i].p <= high + 1);
    }
    if (!overlapping) {
        return true;
    }
    const Fraction whole = Frac_FromInt(1);
    if (Frac_Compare(Chord_Duration(first), whole) < 0 || Frac_Compare(Chord_Duration(second), whole) < 0) {
        return std::abs(Barcalcs_StemColumn(first) - Barcalcs_StemColumn(second)) >
               DurationLimitOf(first, kHeads);
    }
    return headSide > Sp(150);
}

namespace {

// Whether the ink of fixed symbol s starts at the end of a stem, against its right side: then it is the
// flag of that stem, left of the next note's head, and no accidental of that note. A stem rising to the
// symbol's top and a stem falling to its bottom both count, within a space above or below the symbol and a
// quarter of one inside it (a flag is cut from its stem a little below the stem's end).
bool HangsFromAStemEnd(int32_t s) {
    const EngineBox b = Fixsym_Box(s);
    const int32_t space = Sp(100), quarter = Sp(25);
    const BarBox tops{b.top - space, b.left - space, b.top + quarter, b.left};
    const BarBox bottoms{b.bottom - quarter, b.left - space, b.bottom + space, b.left};
    for (const bool top : {true, false}) {
        for (const int stem : Query(top ? kPointStemTop : kPointStemBottom, top ? tops : bottoms)) {
            const StemRecord& r = Findstem_Record(stem);
            const int32_t x = top ? r.topX : r.bottomX;
            if (b.left <= x + (r.width + 1023) / 1024 + 2) {
                return true;
            }
        }
    }
    return false;
}

// An accidental not hanging from a stem end, with its type, the head it is linked to (or -1) and twice the
// column of its middle.
struct LinkedAccidental {
    int32_t symbol, type, head, middle2;
};

// Whether a natural linked to a's head stands right of a sharp or flat a, nearer the head: the head's
// accidental is that natural, and a is none of it, as a natural sharp or flat sets its natural first (a is
// a key's sign set before it, or another note's).
bool NaturalNearerTheHead(const LinkedAccidental& a, const std::vector<LinkedAccidental>& all) {
    if (a.type != kFixtypeSharp && a.type != kFixtypeFlat) {
        return false;
    }
    for (const LinkedAccidental& n : all) {
        if (n.type == kFixtypeNatural && n.head == a.head && n.middle2 > a.middle2) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Barcalcs_AttachAccidentals() {
    std::vector<LinkedAccidental> linked;
    for (const int32_t s : Select(Fixsym_IsAccidental)) {
        if (!HangsFromAStemEnd(s)) {
            const int32_t type = Fixsym_Type(s);
            const EngineBox b = Fixsym_Box(s);
            linked.push_back(
                {s, type, Mocg_BestNeighbour(type, s, kMocgNotehead, kMocgAnyLabel), b.left + b.right});
        }
    }
    for (const LinkedAccidental& a : linked) {
        if (a.head >= 0 && !NaturalNearerTheHead(a, linked)) {
            Findhead_AddAttach(a.head, a.type, a.symbol, a.type - 89, a.middle2 / 2 - Findhead_Left(a.head));
        }
    }
}

void Barcalcs_AttachArticulations() {
    for (const int32_t s : Select(Fixsym_IsArticulation)) {
        const int32_t type = Fixsym_Type(s);
        int32_t head = Mocg_BestNeighbour(type, s, kMocgNotehead, kMocgAnyLabel);
        if (head < 0) {
            const int32_t stem = Mocg_BestNeighbour(type, s, kMocgStem, kMocgAnyLabel);
            head = stem < 0 ? -1 : Mocg_BestNeighbour(kMocgStem, stem, kMocgNotehead, kMocgAnyLabel);
        }
        if (head >= 0) {
            Findhead_AppendAttach(head, type, s);
        }
    }
}

void Barcalcs_AttachDots() {
    for (const int32_t s : Select(Fixsym_IsAugDot)) {
        const MocgId target = Mocg_RestOrNoteOf(Fixsym_Type(s), s);
        if (target.kind == kMocgNotehead) {
            const EngineBox b = Fixsym_Box(s);
            Findhead_CountSide(target.index, (b.top + b.bottom) / 2);
        } else if (target.kind >= 0 && Fixtype_IsRest(Fixsym_Type(target.index))) {
            Fixsym_AddRestDot(target.index);
        }
    }
}

int32_t Barcalcs_AssembleChords(int stave, const BarBox& box) {
    Barcalcs_ClearChords();
    g_bar.stave = stave;
    g_bar.box = box;
    CollectHeads();
    CollectStemsAndBeams();
    MakeStemChords();
    AddNotes();
    CountBeams();
    SetFlags();
    MakeStemlessChords();
    MakeRests();
    FinishChords();
    FindTuplets();
    return g_bar.chordCount;
}

const ScoreChord* Barcalcs_Chords() {
    return g_bar.chords;
}

int32_t Barcalcs_ChordCount() {
    return g_bar.chordCount;
}

void Barcalcs_ClearChords() {
    g_bar.headCount = g_bar.stemCount = g_bar.beamCount = g_bar.chordCount = 0;
    g_bar.groupCount = g_bar.tupletCount = 0;
}
