// Building the score description at the end of the page pipeline: the page with its systems and staves
// from the staff table, the bars and their elements from the bar calculation, and the slurs, lyrics,
// texts and marks from the slur and text separation. Pixel places become description units here.
#include "engine/description/score_description.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/sorting.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

// The largest pixel distance whose unit value fits the arithmetic.
constexpr int32_t kMaxPixelDistance = 131071;
// Growth steps, in entries, for the arrays that keep a capacity. GrowBy adds one step when the
// count reaches the capacity, so the 101st bar of a stave takes its block from 100 to 200 entries.
constexpr int kBarStep = 100;
constexpr int kElementStep = 2;
constexpr int kSlurStep = 20;
// A stave position of the vote covers at most a page's staves.
constexpr int kVotePositions = 65;

struct DescriptionState {
    ScoreDescription score;
    // The page's turn, kept from the scale finder when the page is built.
    int32_t skew = 0;
    int32_t rowoffset = 0;
    int32_t coloffset = 0;
};
DescriptionState g_desc;

int32_t PageSpacing() {
    const int32_t s = Scale_Space();
    if (s <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
    return s;
}

// Null text becomes an empty string, and long text is cut to bytes - 1 characters. The last byte
// is set by hand because strncpy writes no terminator when the text fills the length it was given.
void CopyText(char* out, int bytes, const char* text) {
    if (text == nullptr) {
        out[0] = '\0';
        return;
    }
    std::strncpy(out, text, static_cast<size_t>(bytes - 1));
    out[bytes - 1] = '\0';
}

template <typename T>
void GrowBy(T*& block, int32_t count, int32_t& capacity, int step) {
    // Makes room for one more entry at index count and leaves the count to the caller. A resize
    // may move the block, so a reference into the array has to be taken after this call and not
    // kept across it.
    if (count < capacity) {
        return;
    }
    // A null block must come with capacity 0: the first allocation holds exactly step entries, and
    // the capacity is then raised by step to match.
    if (block == nullptr) {
        if (!Heap_AllocZeroOf(block, int64_t{step} * static_cast<int64_t>(sizeof(T)))) {
            EngineStop(kEngineTagNoMemory);
        }
    } else if (!Heap_ResizeOf(block, capacity, capacity + step)) {
        EngineStop(kEngineTagNoMemory);
    }
    capacity += step;
}

// Arrays that keep no capacity grow one entry at a time, so their count is their capacity.
template <typename T>
T& AppendOne(T*& block, int32_t& count) {
    // Passing the count as the capacity makes GrowBy grow on every call. With 3 entries the block
    // is resized to 4, the returned reference is block[3] and the count becomes 4. The reference
    // holds only until the next append to the same array.
    int32_t capacity = count;
    GrowBy(block, count, capacity, 1);
    return block[count++];
}

ScorePage& LastPage() {
    ScoreDescription& d = g_desc.score;
    if (d.npages < 1 || d.pages == nullptr) {
        EngineStop(kEngineTagBadIndex);
    }
    return d.pages[d.npages - 1];
}

ScoreSystem& SystemAt(int32_t system) {
    ScorePage& page = LastPage();
    EngineCheckIndex(system, page.nsystems);
    return page.systems[system];
}

ScoreStave& StaveIn(int32_t system, int32_t staveInSystem) {
    ScoreSystem& s = SystemAt(system);
    EngineCheckIndex(staveInSystem, s.nstaves);
    return s.staves[staveInSystem];
}

// The description stave of an engine stave.
ScoreStave& StaveOf(int32_t stave) {
    // This works because Mscript_Build makes system g from staff-table group g and InitSystem
    // keeps the members in group order, so both indices carry over unchanged.
    return StaveIn(Findstav_Group(stave), Findstav_IndexInGroup(stave));
}

// The last bar is the one being filled. The element adders stop here unless Mscript_NewBar has
// opened a bar on the stave first.
ScoreBar& LastBar(ScoreStave& stave) {
    if (stave.nbars < 1) {
        EngineStop(kEngineTagBadIndex);
    }
    return stave.bars[stave.nbars - 1];
}

// Clears the slot after the last counted element but does not count it. The caller raises
// nelements once the element is complete; without that the next call would hand out the same slot
// again.
ScoreElement& NewElement(ScoreBar& bar) {
    GrowBy(bar.elements, bar.nelements, bar.elementcapacity, kElementStep);
    ScoreElement& e = bar.elements[bar.nelements];
    std::memset(&e, 0, sizeof e);
    return e;
}

// Rounds to the nearest whole number, halves away from zero, for a positive p. Integer division
// cuts towards zero, so the half has to carry the sign of a: 24 over 16 gives 32 / 16 = 2, and -24
// over 16 gives -32 / 16 = -2.
int32_t RoundDiv(int64_t a, int64_t p) {
    const int64_t half = p / 2;
    return static_cast<int32_t>(a >= 0 ? (a + half) / p : (a - half) / p);
}

// Ascending p puts the highest note first, since p counts downwards.
int CompareNotes(const void* a, const void* b) {
    const int32_t pa = static_cast<const ScoreNote*>(a)->p;
    const int32_t pb = static_cast<const ScoreNote*>(b)->p;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

void PlaceRest(ScoreChord& chord, int32_t stave) {
    const int32_t xm = static_cast<int32_t>((int64_t{chord.boxLeft} + chord.boxRight) / 2);
    const int32_t ym = static_cast<int32_t>((int64_t{chord.boxTop} + chord.boxBottom) / 2);
    chord.flagposn.column = Mscript_StaveCol(stave, xm);
    chord.flagposn.row = Mscript_StaveRow(ym, stave, xm);
}

void PlaceChord(ScoreChord& chord, int32_t stave) {
    chord.headend = Chord_HeadEnd(chord);
    const int32_t xm = static_cast<int32_t>((int64_t{chord.boxLeft} + chord.boxRight) / 2);
    chord.flagposn.column = Mscript_StaveCol(stave, xm);
    // The row comes from the end of the box that the stem points to: the top for an upward stem,
    // the bottom otherwise.
    chord.flagposn.row = Mscript_StaveRow(chord.stemup ? chord.boxTop : chord.boxBottom, stave, xm);
    // The offsets are overwritten in place, pixels becoming units, so a chord must pass through
    // here only once. The bound keeps a count above kChordNotes inside the notes array.
    for (int i = 0; i < std::min(chord.nnotes, kChordNotes); ++i) {
        chord.notes[i].accid_dc = Mscript_ToUnits(chord.notes[i].accid_dc);
    }
}

// Takes the four kinds other than chords, which Mscript_AddChords places itself. The range test
// depends on the clef having the lowest and the bar line the highest number of the four.
void AppendElement(ScoreStave& stave, const ScoreElement& element) {
    if (element.kind < kElementClef || element.kind > kElementBarline) {
        EngineStop(kEngineTagBadArgument);
    }
    ScoreElement& e = NewElement(LastBar(stave));
    e.kind = element.kind;
    switch (element.kind) {
        case kElementClef:
            e.clef = element.clef;
            break;
        case kElementKeySig:
            e.keysig = element.keysig;
            break;
        case kElementTimeSig:
            e.timesig = element.timesig;
            break;
        default:
            e.barline = element.barline;
            break;
    }
    ++LastBar(stave).nelements;
}

// Of a run of joined staves only the last before an unjoined one keeps the flag, and the last stave of a
// system is joined to nothing.
void SettleJoins(ScoreSystem& system) {
    // Each step reads staves[k + 1] before that flag is itself changed, so the walk works on the
    // original flags: 1, 1, 1, 0 becomes 0, 0, 1, 0. Walking the other way would give 1, 0, 1, 0.
    for (int k = 0; k + 1 < system.nstaves; ++k) {
        if (system.staves[k].joinedtobelow && system.staves[k + 1].joinedtobelow) {
            system.staves[k].joinedtobelow = 0;
        }
    }
    if (system.nstaves > 0) {
        system.staves[system.nstaves - 1].joinedtobelow = 0;
    }
}

// Systems of the same stave count share their joins: a stave position keeps its join in all of them
// exactly when more than half had it. A system with another count ends the run of systems that vote.
void VoteJoins(ScorePage& page) {
    if (page.nsystems < 1) {
        return;
    }
    const int n = page.systems[0].nstaves;
    int m = 0;
    while (m < page.nsystems && page.systems[m].nstaves == n) {
        ++m;
    }
    // Positions past the size of counts take no part in the vote and keep the flags they have.
    const int positions = std::min(n, kVotePositions);
    int counts[kVotePositions] = {};
    for (int g = 0; g < m; ++g) {
        for (int t = 0; t < positions; ++t) {
            counts[t] += page.systems[g].staves[t].joinedtobelow ? 1 : 0;
        }
    }
    for (int t = 0; t < positions; ++t) {
        // Exactly half is not enough: with 4 systems, 2 votes give 4 <= 4 and the join is dropped,
        // while 3 give 6 and it stays. A system that votes alone keeps its own joins, since 2 is
        // more than 1.
        if (2 * counts[t] <= m) {
            counts[t] = 0;
        }
    }
    for (int g = 0; g < m; ++g) {
        for (int t = 0; t < positions; ++t) {
            // The result goes to each system that voted, so a join can also appear on a stave
            // where it was not found.
            page.systems[g].staves[t].joinedtobelow = counts[t] > 0 ? 1 : 0;
        }
    }
}

void InitSystem(ScoreSystem& system, int group) {
    const int n = Findstav_GroupSize(group);
    Mscript_ClearSystem(system);
    system.nstaves = n;
    if (!Heap_AllocZeroOf(system.staves, int64_t{n} * static_cast<int64_t>(sizeof(ScoreStave)))) {
        EngineStop(kEngineTagNoMemory);
    }
    int32_t box[8];
    // The box comes as row and column pairs, with top left, bottom left and top right in the first
    // six values. Width and height are differences of converted corners, so the page's turn is
    // already taken out of them.
    Findstav_GroupBox(group, box);
    const ScorePoint topLeft = Mscript_PagePoint(box[0], box[1]);
    const ScorePoint bottomLeft = Mscript_PagePoint(box[2], box[3]);
    const ScorePoint topRight = Mscript_PagePoint(box[4], box[5]);
    system.top = topLeft.row;
    system.left = topLeft.column;
    system.width = topRight.column - system.left;
    system.height = bottomLeft.row - system.top;
    for (int k = 0; k < n; ++k) {
        const int s = Findstav_GroupMember(group, k);
        int32_t corners[8];
        Findstav_StaveCorners(group, k, corners);
        ScoreStave& stave = system.staves[k];
        Mscript_InitStaveRecord(stave);
        stave.top = Mscript_PagePoint(corners[0], corners[1]).row;
        stave.left = system.left;
        stave.width = system.width;
        // Four spaces go from 1/1024 pixel to whole pixels, rounded by the 512, and then to units.
        // A spacing of 20480 gives 82432 >> 10 = 80 pixels, which is 64 units when the page
        // spacing is 20480 too.
        stave.size = Mscript_ToUnits(static_cast<int32_t>((4 * int64_t{Findstav_Spacing(s)} + 512) >> 10));
        stave.joinedtobelow = Findstav_JoinedToBelow(s);
    }
}

int32_t GroupCount() {
    return Findstav_Count() > 0 ? Findstav_GroupCount() : 0;
}

}  // namespace

ScoreDescription& Mscript_Description() {
    return g_desc.score;
}

// Computes 16 * 1024 * v / S rounded to an even number, so results go in steps of an eighth of a
// space. With S = 20480, 20 pixels give 348160 / 40960 = 8, doubled to 16; 2 pixels give 2, and 1
// pixel gives 0.
int32_t Mscript_ToUnits(int32_t v) {
    if (v >= kMaxPixelDistance || v <= -kMaxPixelDistance) {
        EngineStop(kEngineTagBadArgument);
    }
    const int64_t s = PageSpacing();
    const int64_t scaled = int64_t{16384} * v;
    return static_cast<int32_t>(2 * (v >= 0 ? (scaled + s) / (2 * s) : (scaled - s) / (2 * s)));
}

// No factor of 1024 enters here, so the height must be in the same scale as the page spacing: with
// a spacing of 20480, a height of 30720 gives 501760 / 20480 = 24. Unlike Mscript_ToUnits this can
// return odd values.
int32_t Mscript_HeightToUnits(int32_t h) {
    const int64_t s = PageSpacing();
    const int64_t a = int64_t{16} * h;
    return static_cast<int32_t>(h >= 0 ? (a + s / 2) / s : (a - s / 2) / s);
}

ScorePoint Mscript_PagePoint(int32_t row, int32_t column) {
    const ScorePoint p = Mscript_DeskewPoint(row, column, g_desc.skew, g_desc.rowoffset, g_desc.coloffset);
    return {Mscript_ToUnits(std::max(p.row, 0)), Mscript_ToUnits(std::max(p.column, 0))};
}

// A place left of the stave's start becomes column 0. Mscript_StavePointRaw is the variant that
// keeps it negative.
int32_t Mscript_StaveCol(int32_t stave, int32_t x) {
    return Mscript_ToUnits(std::max(0, x - Findstav_Left(stave)));
}

// Row 0 is the top line, negative rows lie above it, and a distance of p makes 16 units. For five
// lines with the top at 100, the bottom at 180 and p = 20, y = 110 gives 160 / 20 = 8 and y = 170
// gives 64 - 8 = 56.
int32_t Mscript_StaveRow(int32_t y, int32_t stave, int32_t x) {
    const int64_t t = Findstav_TopLineY(stave, x);
    const int64_t b = Findstav_BottomLineY(stave, x);
    const int64_t n = Findstav_NumLines(stave);
    // The stave's own measure is used, not the page spacing, and the floor of 1 keeps it usable as
    // a divisor.
    const int64_t p = std::max(1, Scale_StavePercent(stave, 100));
    // Measured from the nearer outer line, so a stave that bends does not carry its error across.
    if (y < (t + b) / 2) {
        return RoundDiv((y - t) * 16, p);
    }
    return static_cast<int32_t>(16 * (n - 1) + RoundDiv((y - b) * 16, p));
}

ScorePoint Mscript_StavePoint(int32_t stave, int32_t y, int32_t x) {
    return {Mscript_StaveRow(y, stave, x), Mscript_StaveCol(stave, x)};
}

ScorePoint Mscript_StavePointRaw(int32_t stave, int32_t y, int32_t x) {
    return {Mscript_StaveRow(y, stave, x), Mscript_ToUnits(x - Findstav_Left(stave))};
}

// Adds to the stave row the drop from the first stave's top line to this stave's, each taken at
// its own left end. With tops at 100 and 300 and a page spacing of 20 pixels, row 8 becomes 8 +
// 160 = 168. The column still counts from the stave itself.
ScorePoint Mscript_SystemPoint(int32_t system, int32_t stave, int32_t y, int32_t x) {
    ScorePoint p = Mscript_StavePoint(stave, y, x);
    const int32_t first = Findstav_GroupMember(system, 0);
    const int32_t staveTop = Findstav_TopLineY(stave, Findstav_Left(stave));
    const int32_t systemTop = Findstav_TopLineY(first, Findstav_Left(first));
    p.row += Mscript_ToUnits(staveTop - systemTop);
    return p;
}

// Must run before Mscript_Build. It leaves a page array with room for one page and none counted,
// which is the state Mscript_Build checks for.
void Mscript_SetTitle(const char* title) {
    ScoreDescription& d = g_desc.score;
    // A description left from an earlier page goes back to the heap before it is forgotten.
    Mscript_FreeScoreIfAny(d);
    Mscript_ClearScore(d);
    CopyText(d.title, kScoreTitleBytes, title);
    if (!Heap_AllocZeroOf(d.pages, static_cast<int64_t>(sizeof(ScorePage)))) {
        EngineStop(kEngineTagNoMemory);
    }
    d.npages = 0;
    d.preedit = 1;
}

void Mscript_Build(const char* imagePath) {
    ScoreDescription& d = g_desc.score;
    if (d.npages != 0 || d.pages == nullptr) {
        EngineStop(kEngineTagFatal);
    }
    // The turn has to be stored before the first Mscript_PagePoint below, which reads it from
    // g_desc.
    g_desc.skew = Scale_Slope();
    g_desc.rowoffset = Scale_ShiftX();
    g_desc.coloffset = Scale_ShiftY();
    ScorePage page{};
    page.origwidth = Onebpp_Page().width;
    page.origheight = Onebpp_Page().height;
    page.nsystems = GroupCount();
    // A page on which no stave was found has no measured spacing either: it is described as an empty
    // page of no extent rather than stopping the whole read.
    if (page.nsystems > 0 || Scale_Space() > 0) {
        const ScorePoint extent = Mscript_PagePoint(page.origheight, page.origwidth);
        page.height = extent.row;
        page.width = extent.column;
        page.spacing = PageSpacing();
    }
    page.skewangle = g_desc.skew;
    page.rowoffset = g_desc.rowoffset;
    page.coloffset = g_desc.coloffset;
    CopyText(page.imagefpath, kScoreImagePathBytes, imagePath);

    // Adding the page: its system array must not exist yet.
    if (page.systems != nullptr) {
        EngineStop(kEngineTagFatal);
    }
    d.pages[d.npages] = page;
    // From here on the work goes to the array's entry; the local page is only a copy and would not
    // pass on the systems block.
    ScorePage& added = d.pages[d.npages];
    if (added.nsystems > 0 &&
        !Heap_AllocZeroOf(added.systems,
                          int64_t{added.nsystems} * static_cast<int64_t>(sizeof(ScoreSystem)))) {
        EngineStop(kEngineTagNoMemory);
    }
    ++d.npages;

    for (int g = 0; g < added.nsystems; ++g) {
        InitSystem(added.systems[g], g);
    }
    // Every system is settled before the vote, so the votes count settled flags and not those
    // taken from the staff table.
    for (int g = 0; g < added.nsystems; ++g) {
        SettleJoins(added.systems[g]);
    }
    VoteJoins(added);
}

// Opens the bar that receives the elements until another is opened. The bar array may move as it
// grows, so no ScoreBar reference may be held across this call.
void Mscript_NewBar(int32_t system, int32_t staveInSystem) {
    ScoreStave& stave = StaveIn(system, staveInSystem);
    GrowBy(stave.bars, stave.nbars, stave.barcapacity, kBarStep);
    Mscript_InitBar(stave.bars[stave.nbars]);
    ++stave.nbars;
}

// Copies each record into the stave's last bar and converts the copy, so the caller's records stay
// as they were. Notes are sorted for chords only; a rest just needs its place.
void Mscript_AddChords(int32_t system, int32_t staveInSystem, const ScoreChord* records, int32_t count) {
    ScoreStave& stave = StaveIn(system, staveInSystem);
    const int32_t s = Findstav_GroupMember(system, staveInSystem);
    for (int i = 0; i < count; ++i) {
        ScoreBar& bar = LastBar(stave);
        ScoreElement& e = NewElement(bar);
        e.kind = kElementChord;
        e.chord = records[i];
        ScoreChord& chord = e.chord;
        if (Chord_IsRest(chord)) {
            PlaceRest(chord, s);
        } else {
            Smooth_Sort(chord.notes, std::clamp(chord.nnotes, 0, kChordNotes), sizeof(ScoreNote),
                        CompareNotes);
            PlaceChord(chord, s);
        }
        ++bar.nelements;
    }
}

void Mscript_AddClef(int32_t system, int32_t staveInSystem, const ScoreClef& record) {
    ScoreStave& stave = StaveIn(system, staveInSystem);
    ScoreElement e{};
    e.kind = kElementClef;
    e.clef = record;
    e.clef.centre = Mscript_StavePoint(Findstav_GroupMember(system, staveInSystem), record.y, record.x);
    e.clef.timeslice = kFractionNull;
    AppendElement(stave, e);
}

// The key signature is stored without being judged; Mscript_FinishBar decides, once the bar's
// chords are known, whether it stays.
void Mscript_AddKeySig(int32_t system, int32_t staveInSystem, const ScoreKeySig& record) {
    ScoreStave& stave = StaveIn(system, staveInSystem);
    ScoreElement e{};
    e.kind = kElementKeySig;
    e.keysig = record;
    e.keysig.centre = Mscript_StavePoint(Findstav_GroupMember(system, staveInSystem), record.y, record.x);
    e.keysig.timeslice = kFractionNull;
    AppendElement(stave, e);
}

void Mscript_AddTimeSig(int32_t system, int32_t staveInSystem, const ScoreTimeSig& record) {
    ScoreStave& stave = StaveIn(system, staveInSystem);
    ScoreElement e{};
    e.kind = kElementTimeSig;
    e.timesig = record;
    e.timesig.centre = Mscript_StavePoint(Findstav_GroupMember(system, staveInSystem), record.y, record.x);
    e.timesig.timeslice = kFractionNull;
    AppendElement(stave, e);
}

void Mscript_AddBarline(int32_t system, int32_t staveInSystem, const ScoreBarline& record, int32_t pixelleft,
                        int32_t pixelright) {
    ScoreStave& stave = StaveIn(system, staveInSystem);
    ScoreElement e{};
    e.kind = kElementBarline;
    e.barline = record;
    // The two line edges already count from the stave's first column, so they are only scaled.
    // Mscript_StaveCol would subtract the stave's left edge a second time.
    e.barline.leftlinex = Mscript_ToUnits(record.leftlinex);
    e.barline.rightlinex = Mscript_ToUnits(record.rightlinex);
    e.barline.timeslice = kFractionNull;
    e.barline.pixelleft = pixelleft;
    e.barline.pixelright = pixelright;
    // The record's row is a filler; the stave's middle at the bar line's column replaces it, and
    // the place stays in pixels.
    e.barline.origcentre.row =
        Findstav_MidY(Findstav_GroupMember(system, staveInSystem), record.origcentre.column);
    AppendElement(stave, e);
}

// To be called after a bar's last element and before the next bar is opened, since it works on the
// last bar. It removes misread key signatures, sorts the elements and then settles the beams, in
// that order.
void Mscript_FinishBar(int32_t system, int32_t staveInSystem) {
    ScoreStave& stave = StaveIn(system, staveInSystem);
    ScoreBar& bar = LastBar(stave);
    const bool first = stave.nbars == 1;
    bool previousSingle = false;
    if (!first) {
        // The previous bar must already end with its bar line; anything else stops the engine.
        const ScoreBar& previous = stave.bars[stave.nbars - 2];
        if (previous.nelements < 1 || previous.elements[previous.nelements - 1].kind != kElementBarline) {
            EngineStop(kEngineTagFatal);
        }
        previousSingle = previous.elements[previous.nelements - 1].barline.type ==
                         static_cast<uint8_t>(BarlineType::Single);
    }
    bool hasClef = false, hasChord = false;
    for (int i = 0; i < bar.nelements; ++i) {
        hasClef = hasClef || bar.elements[i].kind == kElementClef;
        hasChord = hasChord || bar.elements[i].kind == kElementChord;
    }
    // A key signature stands at the start of a line, beside a clef or after a bar line that is not single;
    // anywhere else among notes it is a misreading.
    if (!hasClef && hasChord && !first && previousSingle) {
        // Each round swaps the first key signature found with the last element and shortens the
        // bar by one, until none is left. Key, chord, key, bar line ends as bar line, chord. The
        // swaps break the order, so this must come before the sort.
        for (;;) {
            int at = -1;
            for (int i = 0; i < bar.nelements && at < 0; ++i) {
                if (bar.elements[i].kind == kElementKeySig) {
                    at = i;
                }
            }
            if (at < 0) {
                break;
            }
            std::swap(bar.elements[at], bar.elements[bar.nelements - 1]);
            --bar.nelements;
        }
    }
    Mscript_SortElements(bar);
    const int32_t nb = Mscript_RenumberBeams(bar);
    for (int32_t j = 0; j < nb; ++j) {
        int firstChord = -1, lastChord = -1;
        for (int i = 0; i < bar.nelements; ++i) {
            ScoreElement& e = bar.elements[i];
            if (e.kind != kElementChord || e.chord.beam.id != j) {
                continue;
            }
            // Inside a beam a chord has at least one beam on both sides. The outer sides are reset
            // to 0 after the loop, so of three chords the first has 0 on its left and the last 0
            // on its right. A beam with a single chord gets 0 on both sides.
            e.chord.beam.nofleft = std::max(e.chord.beam.nofleft, 1);
            e.chord.beam.nofright = std::max(e.chord.beam.nofright, 1);
            if (firstChord < 0) {
                firstChord = i;
            }
            lastChord = i;
        }
        if (firstChord < 0) {
            EngineStop(kEngineTagFatal);
        }
        bar.elements[firstChord].chord.beam.nofleft = 0;
        bar.elements[lastChord].chord.beam.nofright = 0;
    }
}

void Mscript_AddSlur(int32_t stave, int32_t y0, int32_t x0, int32_t y1, int32_t x1, int32_t radius) {
    const int32_t g = Findstav_Group(stave);
    const ScorePoint left = Mscript_SystemPoint(g, stave, y0, x0);
    const ScorePoint right = Mscript_SystemPoint(g, stave, y1, x1);
    // Half a space or less is no slur.
    if (left.column + 8 >= right.column) {
        return;
    }
    ScoreSystem& system = SystemAt(g);
    GrowBy(system.slurs, system.nslurs, system.slurcapacity, kSlurStep);
    ScoreSlur& slur = system.slurs[system.nslurs];
    Mscript_InitSlur(slur);
    slur.leftpt = left;
    slur.rightpt = right;
    slur.y0 = y0, slur.x0 = x0, slur.y1 = y1, slur.x1 = x1;
    slur.pixelradius = radius;
    int32_t r = Mscript_ToUnits(radius);
    // The curve is at least as deep as half its span, on the side its sign gives.
    const int32_t h = static_cast<int32_t>(
        (std::llabs(int64_t{left.row} - right.row) + std::llabs(int64_t{left.column} - right.column) + 1) /
        2);
    // With ends 10 rows and 100 columns apart h is 111 / 2 = 55, so a radius of 30 becomes 55 and
    // one of -30 becomes -55. A radius of 0 takes the negative side.
    r = r > 0 ? std::max(r, h) : std::min(r, -h);
    slur.radius = r;
    ++system.nslurs;
}

// The row is taken at the middle of the line, so a slanting line gets one row for its whole
// length. The result is the count after the append, so the new line's index for
// Mscript_AddLyricElement is the result less one.
int32_t Mscript_AddLyricLine(int32_t stave, ObjectPoint p0, ObjectPoint p1, int32_t height, int32_t style) {
    ScoreStave& s = StaveOf(stave);
    ScoreLyricLine line;
    Mscript_InitLyricLine(line);
    const ObjectPoint mid = Geom_Midpoint(p0, p1);
    line.abot = Mscript_StaveRow(mid.row, stave, mid.column);
    line.height = Mscript_HeightToUnits(height);
    line.style = style;
    line.p0 = p0;
    line.p1 = p1;
    AppendOne(s.lyriclines, s.nlyriclines) = line;
    return s.nlyriclines;
}

void Mscript_AddLyricElement(int32_t stave, int32_t line, bool extender, int32_t x0, int32_t x1,
                             const char* text, bool hyphen, int32_t xmid, const int32_t box[4]) {
    ScoreStave& s = StaveOf(stave);
    EngineCheckIndex(line, s.nlyriclines);
    ScoreLyricLine& l = s.lyriclines[line];
    ScoreLyricElement e{};
    e.extender = extender ? 1 : 0;
    e.c0 = Mscript_StaveCol(stave, x0);
    e.c1 = Mscript_StaveCol(stave, x1);
    e.midc = Mscript_StaveCol(stave, xmid);
    if (box != nullptr) {
        std::memcpy(e.box, box, sizeof e.box);
    }
    CopyText(e.text, kSyllableTextBytes, text);
    // Thirty characters, the hyphen and the terminator fill the 32 bytes exactly; a syllable of 31
    // characters is kept without its hyphen.
    if (hyphen && std::strlen(e.text) <= 30) {
        std::strcat(e.text, "-");
    }
    AppendOne(l.elements, l.nelements) = e;
}

void Mscript_AddText(int32_t stave, int32_t y0, int32_t x0, int32_t y1, int32_t x1, int32_t height,
                     int32_t style, uint8_t type, const char* text) {
    ScoreStave& s = StaveOf(stave);
    ScoreText t;
    Mscript_InitText(t);
    // Only the first point is converted, and c1 starts equal to c0; the second point is kept in
    // pixels alone.
    const ScorePoint base = Mscript_StavePointRaw(stave, y0, x0);
    t.abot = base.row;
    t.c0 = base.column;
    t.c1 = base.column;
    t.height = Mscript_HeightToUnits(height);
    t.y0 = y0, t.x0 = x0, t.y1 = y1, t.x1 = x1;
    t.style = style;
    t.type = type;
    CopyText(t.text, kTextBytes, text);
    AppendOne(s.texts, s.ntexts) = t;
}

namespace {

// Serves dynamics, flow controls and floating symbols alike, since each has r, c and the four
// pixel edges under the same names.
template <typename Mark>
void PlaceMark(Mark& m, int32_t stave, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t xm = static_cast<int32_t>((int64_t{left} + right) / 2);
    const int32_t ym = static_cast<int32_t>((int64_t{top} + bottom) / 2);
    m.r = Mscript_StaveRow(ym, stave, xm);
    m.c = Mscript_StaveCol(stave, xm);
    m.left = left, m.top = top, m.right = right, m.bottom = bottom;
}

ScoreDynamic SpannedMark(int32_t stave, uint8_t type, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
    ScoreDynamic m{};
    m.type = type;
    PlaceMark(m, stave, left, top, right, bottom);
    m.c0 = Mscript_StaveCol(stave, left);
    m.c1 = Mscript_StaveCol(stave, right);
    // The references are set by hand because the zeroed value would be type 0, index 0, which
    // differs from kNoObject.
    m.ref0 = m.ref1 = kNoObject;
    return m;
}

}  // namespace

void Mscript_AddDynamic(int32_t stave, uint8_t type, int32_t left, int32_t top, int32_t right,
                        int32_t bottom) {
    ScoreStave& s = StaveOf(stave);
    const ScoreDynamic m = SpannedMark(stave, type, left, top, right, bottom);
    AppendOne(s.dynamics, s.ndynamics) = m;
}

void Mscript_AddFlowControl(int32_t stave, uint8_t type, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) {
    ScoreStave& s = StaveOf(stave);
    const ScoreFlowControl m = SpannedMark(stave, type, left, top, right, bottom);
    AppendOne(s.flowcontrols, s.nflowcontrols) = m;
}

void Mscript_AddFloatingSymbol(int32_t stave, uint8_t type, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) {
    ScoreStave& s = StaveOf(stave);
    ScoreFloatingSymbol m{};
    m.type = type;
    PlaceMark(m, stave, left, top, right, bottom);
    m.ref = kNoObject;
    AppendOne(s.floatingsymbols, s.nfloatingsymbols) = m;
}

// After this a new Mscript_SetTitle has to come before the next Mscript_Build.
void Mscript_Free() {
    Mscript_FreeScoreIfAny(g_desc.score);
    g_desc.skew = g_desc.rowoffset = g_desc.coloffset = 0;
}
