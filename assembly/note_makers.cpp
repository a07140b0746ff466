// The two makers of note records. Both clear a record, fill it from their source's head and chord and add
// the chord's marks. An engine head drawn on another stave of the group is made on that stave, where its
// position means what it says; a chord left with no head of its own keeps its time there by a placeholder.
// The parser's heads keep their chord's stave and copy a placeholder across. The array keeps kMaxNotes
// records at most.
#include "assembly/note_makers.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "assembly/note_relations.h"
#include "assembly/stave_group_lookups.h"
#include "engine/engine_driver.h"
#include "engine/staves/staff_finder.h"
#include "shell/reading_settings.h"
#include "stages/engine_description_view.h"

namespace {

constexpr int32_t kLastNoteIndex = kMaxNotes - 1;  // a record is made while the count is at most this
constexpr int32_t kLastCopyIndex = kMaxNotes - 2;  // a copy follows a record at most at this index
constexpr int32_t kMaxStemOffset = 255;            // the offset is the low byte of the stem's shape

// Engine note shapes.
constexpr uint8_t kShapeBreve = 0;
constexpr uint8_t kShapeSemibreve = 1;
constexpr uint8_t kShapeMinim = 2;
constexpr uint8_t kShapeGrace = 4;

// The marks a chord's articulation bytes give on a note; the tenuto byte gives none.
constexpr int16_t kEngineArticulationKinds[kChordArticulationBytes] = {152, 149, 153, 150, 0, 144, 156, 157};
// Head marks by the note's own code 1..7.
constexpr int16_t kEngineHeadMarkKinds[7] = {129, 130, 128, 131, 132, 133, 134};

int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

void SetBox(NoteRecord& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r.left = Clamp16(left);
    r.top = Clamp16(top);
    r.right = Clamp16(right);
    r.bottom = Clamp16(bottom);
}

// A stave space to measure stems in: a stave whose own lines give none (one line, or a space that
// rounds to nothing) borrows the page's gap.
int32_t UsableSpace(int32_t space, const StaveRecord* staves, int32_t staveCount, int32_t stave) {
    if (space >= 1) {
        return space;
    }
    return std::max(1, Stave_GapRounded(staves, staveCount, stave));
}

int16_t StemLength(int64_t pixels, int32_t space) {
    return Clamp16(static_cast<int64_t>(std::trunc(static_cast<double>(pixels) / space + 0.5)));
}

// The stem's x offset from the head's side, kept within the byte it is stored in so that it never spills
// into the run length beside it.
int16_t StemOffset(int64_t offset) {
    return static_cast<int16_t>(std::clamp<int64_t>(offset, 0, kMaxStemOffset));
}

// The stave o places away in the table, when it exists and lies in the same group.
bool NeighbourInGroup(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t o) {
    const int64_t other = int64_t{stave} + o;
    return other >= 0 && other < staveCount && staves[other].system == staves[stave].system;
}

// The stave an engine note is made on: the stave its head is drawn on when that stave is in the group and
// the engine measured it, else the chord's own. The engine gives the head's staff position on the stave it
// is drawn on, so only there do the clef and the key of the stave spell it right; a chord beamed across
// the staves of a system, or gathered by a beam from two staves away, would otherwise be spelt with the
// wrong clef.
int32_t DrawnStave(const StaveRecord* staves, int32_t staveCount, int32_t stave, const ScoreNote& note) {
    if (note.staveoffset == 0 || !NeighbourInGroup(staves, staveCount, stave, note.staveoffset)) {
        return stave;
    }
    const int32_t drawn = stave + note.staveoffset;
    return drawn < Findstav_Count() ? drawn : stave;
}

bool EngineNoteWanted(const ScoreNote& note) {
    const bool grace = note.shape == kShapeGrace;
    return note.shape <= kShapeGrace && (!grace || ReadingSettings.readSmallNotes != 0);
}

void AppendPlaceholder(NoteRecord* notes, int32_t* noteCount, int32_t offset) {
    NoteRecord& copy = notes[*noteCount];
    copy = notes[*noteCount - 1];
    copy.staveInGroup = Clamp16(int64_t{copy.staveInGroup} + offset);
    copy.crossStave = 0;
    copy.headStyle = kHeadPlaceholder;
    ++*noteCount;
}

int32_t StaveSpace(const StaveRecord* staves, int32_t staveCount, int32_t stave) {
    return UsableSpace((Findstav_Spacing(stave) + 512) >> 10, staves, staveCount, stave);
}

bool AddMark(NoteRecord& r, int32_t kind, int32_t left, int32_t top, int32_t right, int32_t bottom,
             int32_t doubt) {
    if (r.markCount < 0 || r.markCount >= kMaxMarks) {
        return false;
    }
    NoteMark& m = r.marks[r.markCount];
    m = NoteMark{};
    m.left = Clamp16(left);
    m.top = Clamp16(top);
    m.right = Clamp16(right);
    m.bottom = Clamp16(bottom);
    m.code = static_cast<int16_t>(kind);
    m.doubt = static_cast<int16_t>(doubt);
    m.staveInGroup = r.staveInGroup;
    m.reference = 0;
    m.confidence = 100;
    ++r.markCount;
    return true;
}

int32_t DoubtOf(int32_t confidence) {
    return std::min(5, 95 - confidence);
}

int32_t EngineValue(uint8_t shape) {
    switch (shape) {
        case kShapeBreve:
            return 8;
        case kShapeSemibreve:
            return 7;
        case kShapeMinim:
            return 6;
        default:
            return 5;
    }
}

// Flags and beams lower a black head's value: each flag or beam line halves it.
void ValueFromFlagsAndBeams(const ScoreChord& chord, NoteRecord& r) {
    const int32_t left = chord.beam.nofleft;
    const int32_t right = chord.beam.nofright;
    if (chord.nflags >= 1) {
        r.value = std::max(5 - chord.nflags, 0);
        r.beamFlags[0] = 0;
        r.beamFlags[1] = 1;
    } else if (left < right) {
        r.value = std::max(5 - right, 0);
        r.beamFlags[0] = 1;
        r.beamFlags[1] = 1;
    } else if (left > 0) {
        r.value = std::max(5 - left, 0);
        r.beamFlags[0] = 1;
        r.beamFlags[1] = 0;
    }
}

bool CarriesFlagsOrBeams(const ScoreChord& chord) {
    return chord.nflags >= 1 || chord.beam.nofleft >= 1 || chord.beam.nofright >= 1;
}

// Whether note j of chord ci, an open head, is also the head of a chord of the bar stemmed the other way
// with neither flags nor beams. Two voices on one note share one head when they are set at one column,
// and a minim's open head then stands for the other voice's quaver too: that voice's value is on its own
// stem, in its flags and beams. An open head alone on a beamed or flagged stem stays a minim.
bool OpenHeadOfAMinimOnItsNote(const std::vector<ScoreChord>& chords, int32_t ci, int32_t j) {
    const ScoreChord& chord = chords[ci];
    const ScoreNote& note = chord.notes[j];
    if (note.shape != kShapeMinim || chord.virtualstem != 0 || !CarriesFlagsOrBeams(chord)) {
        return false;
    }
    for (int32_t k = 0; k < static_cast<int32_t>(chords.size()); ++k) {
        const ScoreChord& other = chords[k];
        if (k == ci || other.stemup == chord.stemup || other.virtualstem != 0 || CarriesFlagsOrBeams(other)) {
            continue;
        }
        for (int32_t m = 0; m < std::clamp(other.nnotes, 0, kChordNotes); ++m) {
            const ScoreNote& o = other.notes[m];
            if (o.shape == kShapeMinim && o.objtype == note.objtype && o.objindex == note.objindex) {
                return true;
            }
        }
    }
    return false;
}

int32_t FirstNoteLeft(const ScoreChord& chord) {
    if (chord.nnotes < 1) {
        return 0;
    }
    return Mscript_ObjectBox(chord.notes[0].objtype, chord.notes[0].objindex).left;
}

void EngineStem(const ScoreChord& chord, const ScoreNote& note, int32_t space, NoteRecord& r) {
    const bool up = chord.stemup != 0;
    const bool usual = note.normalside != 0;
    r.stemDown = up ? 0 : 1;
    r.stemRight = (up && usual) || (!up && !usual) ? 1 : 0;
    if (chord.virtualstem != 0) {
        return;
    }
    const int corner = up ? (usual ? kStemUpRight : kStemUpLeft) : (usual ? kStemDownLeft : kStemDownRight);
    r.stemLength[corner] = up ? StemLength(int64_t{r.top} - ChordStemTopY(chord), space)
                              : StemLength(int64_t{ChordStemBottomY(chord)} - r.bottom, space);
    // The outer head of a beamed chord can touch its beam, as where the beam crosses to the other stave:
    // its stem ends at the head itself, yet the head is on the chord's stem.
    if (r.stemLength[corner] < 1 && chord.beam.nofnodes >= 2 && chord.nnotes > 1) {
        r.stemLength[corner] = 1;
    }
    const int64_t x = up ? ChordUpStemX(chord) : ChordDownStemX(chord);
    const int64_t u4 = 4 * int64_t{ScaleUnit()};
    r.stemShape[corner] =
        StemOffset(corner == kStemUpLeft || corner == kStemDownLeft ? u4 + x - r.left : r.right - x + u4);
}

bool ChordOrder(const std::vector<int32_t>& keys, std::vector<int32_t>* order) {
    order->resize(keys.size());
    std::iota(order->begin(), order->end(), 0);
    std::stable_sort(order->begin(), order->end(), [&](int32_t a, int32_t b) { return keys[a] < keys[b]; });
    return true;
}

// The parser's chords of a stave in stem order, with whether each could be fetched.
struct ParserChords {
    std::vector<ParserChord> chords;
    std::vector<bool> fetched;
};

int32_t HeadCount(const ParserChord& c) {
    return c.stemCount > 0 ? std::min<int32_t>(c.stems[0].headCount, kParserChordHeads) : 0;
}

bool StemUp(const ParserChord& c) {
    return c.stemCount > 0 && c.stems[0].direction == 1;
}

bool Beamed(const ParserChord& c) {
    return c.stemCount > 0 && c.stems[0].beam == 1;
}

uint8_t FlagSide(const ParserChord& c) {
    return c.stemCount > 0 ? c.stems[0].flagSide : 0;
}

bool IsSmallKind(uint8_t kind) {
    return kind >= 16 && kind <= 20;
}

// A chord that repeats the one before it at the same place: same heads on the same steps and sides,
// starting within the first third of the earlier heads.
bool RepeatsPrevious(const ParserChord& c, const ParserChord& previous) {
    const int32_t heads = HeadCount(c);
    if (heads != HeadCount(previous) || c.valueCode != previous.valueCode || StemUp(c) != StemUp(previous)) {
        return false;
    }
    if (heads == 0) {
        return true;
    }
    for (int32_t h = 0; h < heads; ++h) {
        const ParserHead& a = c.heads[h];
        const ParserHead& b = previous.heads[h];
        if (a.staffStep != b.staffStep || a.side != b.side ||
            !(int64_t{a.box.left} < int64_t{b.box.left} + (int64_t{b.box.right} - b.box.left) / 3)) {
            return false;
        }
    }
    return true;
}

// The offset of a head of chord q that lies on the stave a chord with this stem direction reaches
// across to: below for a down stem, above for an up stem.
int32_t CrossHeadOffset(const ParserChord& q, bool up) {
    const int8_t wanted = up ? -1 : +1;
    for (int32_t h = 0; h < HeadCount(q); ++h) {
        if (q.heads[h].staveOffset == wanted) {
            return wanted;
        }
    }
    return 0;
}

// A beamed chord whose beam group crosses to another stave: the offset of that stave, or 0.
int32_t BeamNeighbourOffset(const ParserChords& all, const std::vector<int32_t>& order, int32_t p) {
    const ParserChord& c = all.chords[order[p]];
    const bool up = StemUp(c);
    if (FlagSide(c) != 3) {
        for (int32_t k = p - 1; k >= 0; --k) {
            if (!all.fetched[order[k]]) {
                break;
            }
            const ParserChord& q = all.chords[order[k]];
            if (const int32_t o = CrossHeadOffset(q, up); o != 0) {
                return o;
            }
            if (StemUp(q) != up || !Beamed(q) || FlagSide(q) == 3) {
                break;
            }
        }
    }
    for (int32_t k = p + 1; k < static_cast<int32_t>(order.size()); ++k) {
        if (!all.fetched[order[k]]) {
            break;
        }
        const ParserChord& q = all.chords[order[k]];
        if (!Beamed(q) || FlagSide(q) == 3) {
            break;
        }
        if (StemUp(q) == up) {
            if (const int32_t o = CrossHeadOffset(q, up); o != 0) {
                return o;
            }
        }
    }
    return 0;
}

void AddParserMarks(const ParserChord& c, const ParserHead& head, NoteRecord* notes, int32_t i) {
    if (ReadingSettings.readArticulation != 0) {
        switch (c.articulation) {
            case 1:
                AddParserMark(144, notes, i, c.stem);
                break;
            case 5:
                AddParserMark(149, notes, i, c.stem);
                break;
            case 6:
                AddParserMark(150, notes, i, c.stem);
                break;
            default:
                break;
        }
        constexpr int16_t kStemMarkKinds[7] = {152, 153, 155, 156, 157, 158, 159};
        for (int32_t s = 0; s < std::clamp(c.stemCount, 0, kParserChordStems); ++s) {
            for (int bit = 0; bit < 7; ++bit) {
                if (c.stems[s].code == (1 << bit)) {
                    AddParserMark(kStemMarkKinds[bit], notes, i, c.stem);
                }
            }
        }
    }
    AddParserHeadMark(head.subObject, notes, i);
}

void ParserStemOf(const ParserChord& c, const ParserHead& head, int32_t space, NoteRecord& r) {
    const bool up = StemUp(c);
    r.stemDown = up ? 0 : 1;
    r.stemRight = head.side == 3 ? 1 : 0;
    const int corner = up ? (head.side == 3 ? kStemUpRight : kStemUpLeft)
                          : (head.side == 2 ? kStemDownLeft : kStemDownRight);
    r.stemLength[corner] = up ? StemLength(int64_t{r.top} - c.stem.top, space)
                              : StemLength(int64_t{c.stem.bottom} - r.bottom, space);
    const int64_t u4 = 4 * int64_t{ScaleUnit()};
    r.stemShape[corner] =
        StemOffset(corner == kStemUpLeft || corner == kStemDownLeft ? u4 + c.stem.left - r.left
                                                                    : int64_t{r.right} + u4 - c.stem.right);
}

// The record's staff position of an engine note on a stave of that many lines.
int16_t EnginePosition(const ScoreNote& note, int32_t lines) {
    const int64_t position = 16 - int64_t{note.p} + (lines == 2 ? 1 : lines == 3 ? -2 : 0);
    return Clamp16(position);
}

// Fills record index from note j of the chord, measured on the table's stave (the stave it is made on).
void MakeEngineRecord(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t staveInGroup,
                      const ScoreChord& chord, int32_t j, const EngineBox& box, NoteRecord* notes,
                      int32_t index) {
    const ScoreNote& note = chord.notes[j];
    const int32_t lines = staves[stave].lines;
    const int32_t stemSpace = StaveSpace(staves, staveCount, stave);
    NoteRecord& r = notes[index];
    r = NoteRecord{};
    r.confidence = static_cast<int16_t>(EngineConfidence(Mscript_ObjectCost(note.objtype, note.objindex)));
    r.doubt = static_cast<int16_t>(DoubtOf(r.confidence));
    SetBox(r, box.left, box.top, box.right, box.bottom);
    r.position = EnginePosition(note, lines);
    r.value = EngineValue(note.shape);
    r.dots = Clamp16(chord.naugdots);
    r.staveInGroup = static_cast<int16_t>(staveInGroup);
    r.support = kCertain;
    r.topLineY = Clamp16(Findstav_LineY(stave, 0, r.left));
    r.space = static_cast<int16_t>(stemSpace);
    r.small = r.unbeamed = note.shape == kShapeGrace ? 1 : 0;
    EngineStem(chord, note, stemSpace, r);
    if (r.value == 5) {
        ValueFromFlagsAndBeams(chord, r);
    }
    if (ReadingSettings.readArticulation != 0) {
        for (int32_t b = 0; b < kChordArticulationBytes; ++b) {
            if (kEngineArticulationKinds[b] != 0 && ChordArticulationByte(chord, b) != 0) {
                AddEngineMark(kEngineArticulationKinds[b], notes, index, chord, j);
            }
        }
    }
    if (note.accid >= 1 && note.accid <= 7) {
        AddEngineMark(kEngineHeadMarkKinds[note.accid - 1], notes, index, chord, j);
    }
}

// Whether a record made since entry already holds the head: the same staff position, the boxes side by
// side. The engine may give one head of a stave twice, to a chord of the stave and, through a beam, to a
// chord of another; the stave's own reading, made first, stands.
bool HeadAlreadyMade(const NoteRecord* notes, int32_t entry, int32_t count, const EngineBox& box,
                     int16_t position) {
    for (int32_t i = entry; i < count; ++i) {
        const NoteRecord& r = notes[i];
        if (r.headStyle != kHeadPlaceholder && r.position == position && r.left < box.right &&
            box.left < r.right) {
            return true;
        }
    }
    return false;
}

// The beam groups among a bar's chords of stave source that have a head drawn on stave: their other
// chords stand for the beam's time on that stave.
std::vector<int32_t> BeamsDrawnHere(const StaveRecord* staves, int32_t staveCount, int32_t source,
                                    int32_t stave, const std::vector<ScoreChord>& chords) {
    std::vector<int32_t> ids;
    for (const ScoreChord& chord : chords) {
        if (chord.beam.nofnodes < 2 || std::find(ids.begin(), ids.end(), chord.beam.id) != ids.end()) {
            continue;
        }
        for (int32_t j = 0; j < std::clamp(chord.nnotes, 0, kChordNotes); ++j) {
            const ScoreNote& note = chord.notes[j];
            if (EngineNoteWanted(note) && DrawnStave(staves, staveCount, source, note) == stave) {
                ids.push_back(chord.beam.id);
                break;
            }
        }
    }
    return ids;
}

}  // namespace

bool StaveItemsFromEngine(const StaveRecord* staves, int32_t staveInSystem, int32_t staveCount,
                          NoteRecord* notes, int32_t* noteCount, int32_t staveInGroup, int32_t stave) {
    if (stave < 0 || stave >= staveCount || stave >= Findstav_Count()) {
        return false;
    }
    const int32_t system = staves[stave].system;
    if (!EngineDescriptionHolds(system, staveInSystem)) {
        return false;
    }
    // The stave's own chords first, then the heads that the chords of the other staves of the system
    // have drawn on it.
    const int32_t entry = std::max(*noteCount, 0);
    std::vector<int32_t> sources{staveInSystem};
    for (int32_t from = 0; from < Mscript_NumStaves(0, system); ++from) {
        if (from != staveInSystem) {
            sources.push_back(from);
        }
    }
    for (const int32_t from : sources) {
        const int32_t source = stave - (staveInSystem - from);
        if (source < 0 || source >= staveCount || staves[source].system != system ||
            !EngineDescriptionHolds(system, from)) {
            continue;
        }
        const bool own = source == stave;
        const int32_t bars = Mscript_NumBars(0, system, from);
        for (int32_t bar = 0; bar < bars; ++bar) {
            int32_t n = 0;
            const ScoreChord* shared = Mscript_GetBarChords(0, system, from, bar, &n);
            // The bar's chords are read from an array the description shares between calls: keep a copy.
            const std::vector<ScoreChord> chords(shared, shared + std::clamp(n, 0, kBarChordResults));
            std::vector<int32_t> keys;
            for (const ScoreChord& c : chords) {
                keys.push_back(FirstNoteLeft(c));
            }
            std::vector<int32_t> order;
            ChordOrder(keys, &order);
            const std::vector<int32_t> crossing =
                own ? std::vector<int32_t>{} : BeamsDrawnHere(staves, staveCount, source, stave, chords);
            for (const int32_t ci : order) {
                const ScoreChord& chord = chords[ci];
                const int32_t noteTotal = std::clamp(chord.nnotes, 0, kChordNotes);
                // A chord of this stave whose heads are all drawn on others keeps its time here.
                bool headHere = false, headAway = false;
                for (int32_t j = 0; j < noteTotal; ++j) {
                    const ScoreNote& note = chord.notes[j];
                    if (EngineNoteWanted(note)) {
                        const bool here = DrawnStave(staves, staveCount, source, note) == stave;
                        headHere = headHere || here;
                        headAway = headAway || !here;
                    }
                }
                // A chord of another stave beamed with heads drawn here keeps the beam's voice whole on
                // this stave too: without it the voice's heads here would close up in time.
                const bool beamedAcross =
                    !own && !headHere && headAway && chord.beam.nofnodes >= 2 &&
                    std::find(crossing.begin(), crossing.end(), chord.beam.id) != crossing.end();
                bool placeholder = (own && !headHere && headAway) || beamedAcross;
                for (int32_t j = 0; j < noteTotal && *noteCount >= 0 && *noteCount <= kLastNoteIndex; ++j) {
                    const ScoreNote& note = chord.notes[j];
                    if (!EngineNoteWanted(note)) {
                        continue;
                    }
                    const bool here = DrawnStave(staves, staveCount, source, note) == stave;
                    if (!here && !placeholder) {
                        continue;
                    }
                    const EngineBox box = Mscript_ObjectBox(note.objtype, note.objindex);
                    if (EngineBoxIsEmpty(box)) {
                        continue;  // nowhere on the page: no head to make
                    }
                    if (!own && here &&
                        HeadAlreadyMade(notes, entry, *noteCount, box,
                                        EnginePosition(note, staves[stave].lines))) {
                        continue;
                    }
                    const int32_t index = *noteCount;
                    MakeEngineRecord(staves, staveCount, stave, staveInGroup, chord, j, box, notes, index);
                    NoteRecord& r = notes[index];
                    if (OpenHeadOfAMinimOnItsNote(chords, ci, j)) {
                        ValueFromFlagsAndBeams(chord, r);
                    }
                    ++*noteCount;
                    if (!here) {
                        // The placeholder's head is drawn elsewhere: it stands in the middle of this
                        // stave, as a rest of its voice would.
                        placeholder = false;
                        r.headStyle = kHeadPlaceholder;
                        const int32_t mid = Findstav_MidY(stave, r.left);
                        const int32_t half = std::max<int32_t>(1, (r.bottom - r.top) / 2);
                        r.top = Clamp16(int64_t{mid} - half);
                        r.bottom = Clamp16(int64_t{mid} + half);
                        r.markCount = 0;
                    } else if (own && note.staveoffset != 0) {
                        // Drawn on a stave outside the group: it stays here, marked as drawn across.
                        r.crossStave = static_cast<int8_t>(std::clamp(note.staveoffset, -128, 127));
                    }
                }
            }
        }
    }
    return true;
}

bool AddEngineMark(int32_t kind, NoteRecord* notes, int32_t i, const ScoreChord& chord, int32_t noteInChord) {
    NoteRecord& r = notes[i];
    if (r.markCount < 0 || r.markCount > kMarksBeforeFull) {
        return false;
    }
    EngineBox box{};
    int32_t confidence = 0;
    bool fromObjects = false;
    if (kind >= 128 && kind <= 134) {
        if (noteInChord >= 0 && noteInChord < kChordNotes) {
            ObjectRef refs[2];
            NoteAccidentalRefs(chord.notes[noteInChord], refs);
            if (refs[0].type >= 0) {
                const int32_t n = refs[1].type < 0 ? 1 : 2;
                box = n == 1 ? Mscript_ObjectBox(refs[0].type, refs[0].index) : Mscript_UnionBox(refs, 2);
                confidence = EngineConfidence(n == 1 ? Mscript_ObjectCost(refs[0].type, refs[0].index)
                                                     : Mscript_AverageCost(refs, 2));
                fromObjects = !EngineBoxIsEmpty(box);
            }
        }
    } else if (kind >= 144 && kind <= 159) {
        const int32_t k = r.markCount;
        if (k < ChordArticulationObjectCount(chord)) {
            const ObjectRef& ref = chord.articulations[k];
            box = Mscript_ObjectBox(ref.type, ref.index);
            confidence = EngineConfidence(Mscript_ObjectCost(ref.type, ref.index));
            fromObjects = !EngineBoxIsEmpty(box);
        }
    } else {
        return false;
    }
    if (!fromObjects) {
        // The description names no object for this mark: it is placed on the head itself.
        return AddMark(r, kind, r.left, r.top, r.right, r.bottom, DoubtOf(r.confidence));
    }
    return AddMark(r, kind, box.left, box.top, box.right, box.bottom, DoubtOf(confidence));
}

bool NoteHeadsFromParser(const StaveRecord* staves, int32_t group, int32_t staveInSystem, int32_t staveCount,
                         NoteRecord* notes, int32_t* noteCount, int32_t staveInGroup, int32_t stave) {
    ParserSymbolCounts counts;
    BarResults_CountSymbols(nullptr, staveInSystem, &counts);
    const int32_t total = std::max(counts.chords, 0);
    if (total == 0 || stave < 0 || stave >= staveCount) {
        return true;
    }
    ParserChords all;
    all.chords.resize(static_cast<size_t>(total));
    all.fetched.resize(static_cast<size_t>(total));
    std::vector<int32_t> keys(static_cast<size_t>(total), 0);
    for (int32_t n = 0; n < total; ++n) {
        all.fetched[n] = BarResults_GetChord(nullptr, staveInSystem, n, &all.chords[n]);
        if (all.fetched[n]) {
            keys[n] = all.chords[n].stem.left;
        }
    }
    std::vector<int32_t> order;
    ChordOrder(keys, &order);

    for (int32_t p = 0; p < total; ++p) {
        if (!all.fetched[order[p]]) {
            continue;
        }
        const ParserChord& c = all.chords[order[p]];
        if (p > 0 && all.fetched[order[p - 1]] && RepeatsPrevious(c, all.chords[order[p - 1]])) {
            continue;
        }
        if (!(ReadingSettings.readSmallNotes != 0 || !IsSmallKind(c.kind))) {
            continue;
        }
        bool copied = false;
        for (int32_t h = 0; h < HeadCount(c) && *noteCount >= 0 && *noteCount <= kLastNoteIndex; ++h) {
            const ParserHead& head = c.heads[h];
            const int32_t index = *noteCount;
            NoteRecord& r = notes[index];
            r = NoteRecord{};
            r.confidence = Clamp16(c.confidence);
            r.doubt = static_cast<int16_t>(DoubtOf(r.confidence));
            SetBox(r, head.box.left, head.box.top, head.box.right, head.box.bottom);
            r.position = static_cast<int16_t>(std::clamp(head.staffStep - 16, 1, 31));
            r.value = c.valueCode;
            r.dots = Clamp16(c.dots);
            r.staveInGroup = static_cast<int16_t>(staveInGroup);
            r.support = kCertain;
            const int32_t top = Stave_LineYRounded(staves, stave, 0, r.left);
            r.topLineY = Clamp16(int64_t{staves[stave].topY} + top);
            const int32_t space =
                UsableSpace(Stave_LineYRounded(staves, stave, 1, r.left) - top, staves, staveCount, stave);
            r.space = Clamp16(space);
            r.small = r.unbeamed = IsSmallKind(c.kind) ? 1 : 0;
            r.headStyle = c.kind == 3 || c.kind == 19 ? 1 : 0;
            r.crossStave = head.staveOffset;
            r.chordGroup = static_cast<int16_t>(c.valueCode < 7 ? p + 1 : 0);
            ParserStemOf(c, head, space, r);
            r.beamFlags[0] = Beamed(c) ? 1 : 0;
            r.beamFlags[1] = FlagSide(c) == 3 ? 1 : 0;
            AddParserMarks(c, head, notes, index);
            ++*noteCount;

            if (copied) {
                continue;
            }
            int32_t offset = 0;
            if (index <= kLastCopyIndex && head.staveOffset == 0 && c.valueCode <= 4 && Beamed(c)) {
                offset = BeamNeighbourOffset(all, order, p);
            }
            if (offset != 0 && NeighbourInGroup(staves, staveCount, stave, offset)) {
                copied = true;
                AppendPlaceholder(notes, noteCount, offset);
            } else if (head.staveOffset != 0 && *noteCount <= kLastNoteIndex &&
                       NeighbourInGroup(staves, staveCount, stave, head.staveOffset)) {
                copied = true;
                AppendPlaceholder(notes, noteCount, head.staveOffset);
            }
        }
    }
    return true;
}

bool AddParserMark(int32_t kind, NoteRecord* notes, int32_t i, const LongRect& box) {
    return AddMark(notes[i], kind, box.left, box.top, box.right, box.bottom, -5);
}

bool AddParserHeadMark(const ParserHeadObject& subObject, NoteRecord* notes, int32_t i) {
    if (subObject.type < 1 || subObject.type > 7) {
        return false;
    }
    return AddParserMark(128 + subObject.type - 1, notes, i, subObject.box);
}

bool CountHandwrittenNotes(void* ignored, int32_t stave) {
    ParserSymbolCounts counts;
    BarResults_CountSymbols(nullptr, stave, &counts);
    ParserChord chord;
    for (int32_t n = 0; n < counts.chords; ++n) {
        BarResults_GetChord(nullptr, stave, n, &chord);
    }
    ParserRest rest;
    for (int32_t n = 0; n < counts.rests; ++n) {
        BarResults_GetRest(nullptr, stave, n, &rest);
    }
    return true;
}

void Notes_DropSearchedTwins(NoteRecord* notes, int32_t* noteCount) {
    for (int32_t i = 0; i < *noteCount;) {
        const NoteRecord& n = notes[i];
        bool twin = false;
        for (int32_t k = 0; k < *noteCount && n.origin == 1 && n.doubt <= kDoubtValid && !twin; ++k) {
            const NoteRecord& e = notes[k];
            twin = k != i && e.origin == 0 && e.support >= kCertain && e.doubt <= kDoubtValid &&
                   e.headStyle != kHeadPlaceholder && e.staveInGroup == n.staveInGroup &&
                   e.position == n.position && e.left < n.right && n.left < e.right;
        }
        if (twin) {
            Notes_RemoveAt(notes, noteCount, i);
        } else {
            ++i;
        }
    }
}
