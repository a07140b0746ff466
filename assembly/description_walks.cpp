// The walks of the description for one stave share one order: the chords of the staves above, at and
// below it whose notes are drawn on it, the stave's own clefs, keys, bar lines and time signatures, then
// its dynamics, lyrics, flow controls and floating symbols. Objects without a box are passed over before
// anything is computed from their coordinates; everything is computed in 64 bits.
#include "assembly/description_walks.h"

#include <algorithm>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "engine/description/score_description.h"
#include "stages/engine_description_view.h"

namespace {

// Shapes 0 to 4 are taken as heads and 6 to 12 as rests with a box to visit, so the order of these
// numbers matters to the comparisons in WalkChord.
constexpr uint8_t kShapeGrace = 4;
constexpr uint8_t kShapeBreveRest = 5;
constexpr uint8_t kShapeMultiBarRest = 13;
constexpr uint8_t kShapeInvisibleRest = 14;
constexpr uint8_t kNoClef = 255;

// A box (left, top, right, bottom) in 64 bits.
struct Box {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
};

// On an empty box this returns false and leaves out untouched, so callers must test the result
// before they read the box.
bool ToBox(const EngineBox& b, Box* out) {
    if (EngineBoxIsEmpty(b)) {
        return false;
    }
    *out = {b.left, b.top, b.right, b.bottom};
    return true;
}

bool ToBox(int32_t left, int32_t top, int32_t right, int32_t bottom, Box* out) {
    return ToBox(EngineBox{left, top, right, bottom}, out);
}

// How an object is tested or marked.
enum class Item {
    Chord,            // the chord's stem extent
    Head,             // a head or rest
    Placed,           // clef, key or time signature
    Banded,           // second accidental, articulation, dynamic, lyric, flow control, floating symbol
    FirstAccidental,  // tested with half its height added above and below
};

// The stem of a beamed grace note: lo to hi is its x range, stretched toward its beams, and upper
// and lower are the ends of the chord's stem.
struct GraceStem {
    int64_t x = 0, lo = 0, hi = 0;
    bool up = false;
    int64_t upper = 0, lower = 0;
};

// What a walk does with each item; answers true to end the walk.
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual bool Object(Item item, const Box& box) = 0;
    virtual bool Stem(const GraceStem& stem) = 0;
    virtual bool Barline(int64_t left, int64_t right) = 0;
};

// False means either that the object has no box or that the visitor wants to go on; callers treat
// both alike and move to the next object.
bool VisitRef(Visitor& v, Item item, int32_t type, int32_t index) {
    Box box;
    return ToBox(Mscript_ObjectBox(type, index), &box) && v.Object(item, box);
}

// Visits one chord of stave i + J as seen from stave i. True means that the visitor ended the
// walk, and each caller up the chain has to pass that on at once.
bool WalkChord(const ScoreChord& chord, int32_t J, uint32_t flags, int32_t margin, Visitor& v) {
    const int32_t notes = std::clamp(chord.nnotes, 0, kChordNotes);
    bool drawnHere = false;
    for (int32_t n = 0; n < notes; ++n) {
        // An offset of -J leads from the chord's stave back to the walked one: with J = -1 the
        // chord belongs to the stave above, and its notes with offset +1 are drawn here.
        drawnHere = drawnHere || chord.notes[n].staveoffset == -J;
    }
    if (!drawnHere) {
        return false;
    }
    if ((flags & kWalkNoChordExtents) == 0) {
        // The extent spans both possible stem columns, whichever way the chord is stemmed. It has
        // no width when the two coincide, which is why the visitors give Item::Chord edge rules of
        // its own.
        const int64_t up = ChordUpStemX(chord), down = ChordDownStemX(chord);
        if (v.Object(Item::Chord, Box{std::min(up, down), ChordStemTopY(chord), std::max(up, down),
                                      ChordStemBottomY(chord)})) {
            return true;
        }
    }
    const int32_t articulations = ChordArticulationObjectCount(chord);
    for (int32_t n = 0; n < notes; ++n) {
        const ScoreNote& note = chord.notes[n];
        // Notes drawn on another stave are passed over one by one, since a chord can be split
        // between staves. Breve rests and invisible rests are dropped here together with their
        // accidentals and articulations.
        if (note.staveoffset != -J || note.shape == kShapeBreveRest || note.shape == kShapeInvisibleRest) {
            continue;
        }
        const bool head = note.shape <= kShapeGrace;
        // A multi-bar rest is neither head nor rest here, so its own box is not visited, but its
        // accidentals and articulations below still are.
        const bool rest = note.shape > kShapeBreveRest && note.shape < kShapeMultiBarRest;
        if (((head && (flags & kWalkNoHeads) == 0) || (rest && (flags & kWalkNoRests) == 0)) &&
            VisitRef(v, Item::Head, note.objtype, note.objindex)) {
            return true;
        }
        if ((flags & kWalkTakeGraceStems) != 0 && note.shape == kShapeGrace &&
            (chord.beam.nofleft > 0 || chord.beam.nofright > 0)) {
            GraceStem s;
            s.up = chord.stemup != 0;
            s.x = s.up ? ChordUpStemX(chord) : ChordDownStemX(chord);
            // The range grows by margin on each side that has beam lines. With x = 200, margin =
            // 10 and beams on the right alone, it runs from 200 to 210.
            s.lo = chord.beam.nofleft > 0 ? s.x - margin : s.x;
            s.hi = chord.beam.nofright > 0 ? s.x + margin : s.x;
            s.upper = ChordStemTopY(chord);
            s.lower = ChordStemBottomY(chord);
            if (v.Stem(s)) {
                return true;
            }
        }
        if ((flags & kWalkNoAccidentals) == 0) {
            // A negative type marks an unused reference. The two accidentals are passed as
            // different items because the visitors allow extra height for the first one.
            ObjectRef refs[2];
            NoteAccidentalRefs(note, refs);
            if (refs[0].type >= 0 && VisitRef(v, Item::FirstAccidental, refs[0].type, refs[0].index)) {
                return true;
            }
            if (refs[1].type >= 0 && VisitRef(v, Item::Banded, refs[1].type, refs[1].index)) {
                return true;
            }
        }
        if ((flags & kWalkNoArticulations) == 0) {
            // Articulations belong to the chord but are visited once for each of its notes that
            // gets this far. Repeats do no harm: marking a column twice changes nothing, and a hit
            // has already ended the walk.
            for (int32_t k = 0; k < articulations; ++k) {
                if (VisitRef(v, Item::Banded, chord.articulations[k].type, chord.articulations[k].index)) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool WalkBarSigns(int32_t g, int32_t i, int32_t bar, uint32_t flags, Visitor& v) {
    if ((flags & kWalkNoClefs) == 0) {
        int32_t n = 0;
        const ScoreClef* clefs = Mscript_GetBarClefs(0, g, i, bar, &n);
        for (int32_t k = 0; k < n; ++k) {
            // The cast lets a shape held as a signed -1 compare equal to 255, the value for no
            // clef.
            if (static_cast<uint8_t>(clefs[k].shape) != kNoClef &&
                VisitRef(v, Item::Placed, clefs[k].objtype, clefs[k].objindex)) {
                return true;
            }
        }
    }
    if ((flags & kWalkNoKeys) == 0) {
        int32_t n = 0;
        const ScoreKeySig* keys = Mscript_GetBarKeySigs(0, g, i, bar, &n);
        for (int32_t k = 0; k < n; ++k) {
            if (VisitRef(v, Item::Placed, keys[k].objtype, keys[k].objindex)) {
                return true;
            }
        }
    }
    if ((flags & kWalkNoBarline) == 0) {
        int32_t found = 0;
        const ScoreBarline line = Mscript_GetBarBarline(0, g, i, bar, &found);
        // A bar line flagged as invented is passed over. The others hand on their columns without
        // a height, so visitors judge them by x alone.
        if (found != 0 && line.invented == 0 && v.Barline(line.pixelleft, line.pixelright)) {
            return true;
        }
    }
    if ((flags & kWalkNoTimeSignature) == 0) {
        int32_t found = 0;
        const ScoreTimeSig sig = Mscript_GetBarTimeSig(0, g, i, bar, &found);
        if (found != 0 && VisitRef(v, Item::Placed, sig.objtype, sig.objindex)) {
            return true;
        }
    }
    return false;
}

bool WalkStaveMarks(int32_t g, int32_t i, uint32_t flags, Visitor& v) {
    Box box;
    if ((flags & kWalkNoDynamics) == 0) {
        for (int32_t k = 0, n = Mscript_NumDynamics(0, g, i); k < n; ++k) {
            const ScoreDynamic d = Mscript_GetDynamic(0, g, i, k);
            if (ToBox(d.left, d.top, d.right, d.bottom, &box) && v.Object(Item::Banded, box)) {
                return true;
            }
        }
    }
    if ((flags & kWalkNoLyrics) == 0) {
        for (int32_t line = 0, lines = Mscript_NumLyricLines(0, g, i); line < lines; ++line) {
            for (int32_t k = 0, n = Mscript_NumLyricElements(0, g, i, line); k < n; ++k) {
                const ScoreLyricElement e = Mscript_GetLyricElement(0, g, i, line, k);
                if (ToBox(e.box[0], e.box[1], e.box[2], e.box[3], &box) && v.Object(Item::Banded, box)) {
                    return true;
                }
            }
        }
    }
    if ((flags & kWalkNoFlowControls) == 0) {
        for (int32_t k = 0, n = Mscript_NumFlowControls(0, g, i); k < n; ++k) {
            const ScoreFlowControl f = Mscript_GetFlowControl(0, g, i, k);
            if (ToBox(f.left, f.top, f.right, f.bottom, &box) && v.Object(Item::Banded, box)) {
                return true;
            }
        }
    }
    if ((flags & kWalkNoFloatingSymbols) == 0) {
        for (int32_t k = 0, n = Mscript_NumFloatingSymbols(0, g, i); k < n; ++k) {
            const ScoreFloatingSymbol f = Mscript_GetFloatingSymbol(0, g, i, k);
            if (ToBox(f.left, f.top, f.right, f.bottom, &box) && v.Object(Item::Banded, box)) {
                return true;
            }
        }
    }
    return false;
}

// Walks the stave in the shared order; false when the description does not hold it.
bool Walk(const StaveRecord* staves, int32_t staveCount, int32_t stave, uint32_t flags, int32_t margin,
          Visitor& v) {
    // The index is checked before staves[stave] is read; a null table or an index out of range
    // counts as a stave that is not held.
    if (staves == nullptr || stave < 0 || stave >= staveCount) {
        return false;
    }
    const int32_t g = staves[stave].system;
    const int32_t i = Stave_IndexInSystem(staves, staveCount, stave);
    if (!EngineDescriptionHolds(g, i)) {
        return false;
    }
    const int32_t staveTotal = Mscript_NumStaves(0, g);
    // The order decides which object a hit test reports when several lie in the box: chords of the
    // stave above come before those of the stave itself, and those below come after. A neighbour
    // is skipped where the system has no such stave.
    for (int32_t J = -1; J <= 1; ++J) {
        if ((J == -1 && i == 0) || (J == 1 && i + 1 >= staveTotal)) {
            continue;
        }
        for (int32_t bar = 0, bars = Mscript_NumBars(0, g, i + J); bar < bars; ++bar) {
            int32_t n = 0;
            const ScoreChord* shared = Mscript_GetBarChords(0, g, i + J, bar, &n);
            // The chords are kept while the bar's signs are read: those accessors share storage too.
            const std::vector<ScoreChord> chords(shared, shared + std::clamp(n, 0, kBarChordResults));
            for (const ScoreChord& chord : chords) {
                if (WalkChord(chord, J, flags, margin, v)) {
                    return true;
                }
            }
            // Clefs, keys, bar lines and time signatures are taken from the walked stave itself,
            // bar by bar, right after that bar's chords.
            if (J == 0 && WalkBarSigns(g, i, bar, flags, v)) {
                return true;
            }
        }
    }
    // The answer is dropped because nothing follows that could be cut short. The true returned by
    // Walk means that the stave was held, not that something was hit; a hit is kept in the
    // visitor.
    WalkStaveMarks(g, i, flags, v);
    return true;
}

class HitTest : public Visitor {
public:
    HitTest(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t margin)
        : left_(left), top_(top), right_(right), bottom_(bottom), margin_(margin) {}

    // The query box counts its right and bottom edges as inside, while an object's right and
    // bottom edges mostly count as outside. An object ending at x = 100 therefore misses a query
    // starting at 100.
    bool Object(Item item, const Box& b) override {
        switch (item) {
            case Item::Chord:
                // The test on the right edge is inclusive so that an extent without width can
                // still hit: a stem at x = 100 meets a query whose left is 100, which the default
                // case would reject.
                return Hit(b.right >= left_ && b.left <= right_ && b.bottom > top_ && b.top <= bottom_,
                           b.right);
            case Item::FirstAccidental: {
                // Half the height is added at both ends: an accidental from y 40 to 60 is tested
                // as 30 to 70. The reported right edge is not widened.
                const int64_t h = (b.bottom - b.top) / 2;
                return Hit(b.right > left_ && b.left <= right_ && b.bottom + h > top_ && b.top - h <= bottom_,
                           b.right);
            }
            default:
                return Hit(b.top <= bottom_ && b.left <= right_ && b.right > left_ && b.bottom > top_,
                           b.right);
        }
    }
    bool Stem(const GraceStem& s) override {
        // Not the whole stem is tested but a band of margin at its beam end: downward from the top
        // for an up stem, upward from the bottom for a down stem. The value reported is the stem's
        // own x, not the widened edge.
        const bool vertical = s.up ? s.upper <= bottom_ && s.upper + margin_ > top_
                                   : s.lower > top_ && s.lower - margin_ <= bottom_;
        return Hit(s.lo <= right_ && s.hi > left_ && vertical, s.x);
    }
    bool Barline(int64_t left, int64_t right) override { return Hit(left <= right_ && right > left_, right); }

    int32_t result = -1;

private:
    bool Hit(bool hit, int64_t x) {
        if (hit) {
            // Clamping at 0 keeps a hit whose edge lies left of the page from being taken for -1,
            // the value for no hit.
            result = static_cast<int32_t>(std::clamp<int64_t>(x, 0, INT32_MAX));
        }
        return hit;
    }
    int64_t left_, top_, right_, bottom_, margin_;
};

class ColumnMarker : public Visitor {
public:
    ColumnMarker(uint8_t* mask, int64_t width, const StaveRecord* staves, int32_t stave, int64_t unit)
        : mask_(mask), width_(width), staves_(staves), stave_(stave), unit_(unit) {}

    // Chords, heads and placed signs mark their columns at any height. The answer stays false
    // throughout, so the walk covers the whole stave.
    bool Object(Item item, const Box& b) override {
        switch (item) {
            case Item::Chord:
                // Widening by the unit gives a stem without width some columns: x = 100 with unit
                // 4 marks 96 to 103.
                Mark(b.left - unit_, b.right + unit_);
                break;
            case Item::Head:
                // Mark leaves out its end, so the added 1 takes in the head's right column too;
                // the placed signs below leave theirs out.
                Mark(b.left, b.right + 1);
                break;
            case Item::Placed:
                Mark(b.left, b.right);
                break;
            case Item::FirstAccidental:
            case Item::Banded: {
                const int64_t h = item == Item::FirstAccidental ? (b.bottom - b.top) / 2 : 0;
                // The lines are measured at the object's middle column because their height can
                // vary along the stave. The clamp makes the 64-bit middle fit the 32-bit argument.
                const int32_t cx =
                    static_cast<int32_t>(std::clamp<int64_t>((b.left + b.right) / 2, INT32_MIN, INT32_MAX));
                const StaveRecord& s = staves_[stave_];
                const int64_t yTop = int64_t{s.topY} + Stave_TopYAt(staves_, stave_, cx);
                const int64_t yBot = int64_t{s.topY} + Stave_LineYRounded(staves_, stave_, s.lines - 1, cx);
                // Marks are made just where the object overlaps the height of the stave's lines.
                // With lines from y 100 to 140, a dynamic from 150 to 165 marks nothing, while a
                // first accidental from 145 to 165 reaches up to 135 and does.
                if (yTop < b.bottom + h && yBot >= b.top - h) {
                    Mark(b.left, b.right);
                }
                break;
            }
        }
        return false;
    }
    bool Stem(const GraceStem& s) override {
        Mark(s.lo, s.hi);
        return false;
    }
    bool Barline(int64_t left, int64_t right) override {
        Mark(left, right);
        return false;
    }

private:
    // Columns from up to, not including, to; clipped to the page.
    void Mark(int64_t from, int64_t to) {
        // Clipping keeps every write within the mask's width bytes; a range that is empty or
        // wholly off the page marks nothing.
        from = std::max<int64_t>(from, 0);
        to = std::min(to, width_);
        for (int64_t x = from; x < to; ++x) {
            mask_[x] = 1;
        }
    }
    uint8_t* mask_;
    int64_t width_;
    const StaveRecord* staves_;
    int32_t stave_;
    int64_t unit_;
};

}  // namespace

// The margin has an effect only when flags contain kWalkTakeGraceStems, since grace stems are the
// one item measured with it.
int32_t MscriptWalkSymbols(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t left,
                           int32_t top, int32_t right, int32_t bottom, uint32_t flags, int32_t margin) {
    HitTest test(left, top, right, bottom, margin);
    if (!Walk(staves, staveCount, stave, flags, margin, test)) {
        return 0;
    }
    return test.result;
}

void MscriptWalkStave(uint8_t* mask, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                      uint32_t flags, int32_t margin) {
    // Walk makes the same checks, but SetStaffScale is given the stave before Walk runs, so they
    // are needed here as well.
    if (staves == nullptr || stave < 0 || stave >= staveCount) {
        return;
    }
    // The scale must be set before ScaleUnit is read for the marker below. It is also set when the
    // mask is null or the page has no width, and stays set after the return.
    SetStaffScale(staves, stave);
    const int64_t width = PageImageWidth();
    if (mask == nullptr || width <= 0) {
        return;
    }
    // Bytes are set and not cleared, so the caller prepares the mask and can gather several staves
    // in it. A stave that the description does not hold leaves it unchanged.
    ColumnMarker marker(mask, width, staves, stave, ScaleUnit());
    Walk(staves, staveCount, stave, flags, margin, marker);
}
