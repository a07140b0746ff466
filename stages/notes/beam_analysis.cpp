/*
 * Turns the runs found along one side of a stem into a count of beams or, failing those, of flag
 * strokes, and tests the beams against other notes. NoteValues_AnalyseStemSide fills one side of a
 * StemCorner and has to run first, since the cross-check and the beam-over-head test read the
 * rows, lengths, slope and flag bits it leaves. Entry i of each of the four corner arrays belongs
 * to note i, so whatever removes or reorders notes has to move all five arrays together. Stem
 * positions depend on ScaleUnit(), so the scale of the right stave must be set beforehand.
 */
#include "stages/notes/beam_analysis.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "stages/recognition_display.h"

// A small note is measured against 0.6 h, so the same run can stand for more beams: with h = 10 a
// thickness of 16 gives 1, but 2 for a small note, as 16 is above 2.5 * 6. h must be above zero,
// since it ends up in the divisor.
int32_t BeamCountForThickness(int32_t thickness, double h, bool small) {
    const double hp = small ? 0.6 * h : h;
    if (thickness <= 0) {
        return 0;
    }
    if (thickness <= 2.5 * hp) {
        return 1;
    }
    if (thickness <= 5 * hp) {
        return 2;
    }
    // Beyond 5 hp each beam is reckoned at two heights, so the whole heights in the run are
    // halved, rounding up: with hp = 10, a thickness of 51 gives n = 5 and 3 beams, and 70 gives n
    // = 7 and 4.
    const int32_t n = static_cast<int32_t>(2.0 * thickness / (2.0 * hp));
    return std::max(1, (n + (n & 1)) / 2);
}

StemCorner* NoteValues_CornerArray(StemCorner* a1, StemCorner* a2, StemCorner* a3, StemCorner* a4,
                                   int32_t k) {
    switch (k) {
        case 1:
            return a1;
        case 2:
            return a2;
        case 3:
            return a3;
        case 4:
            return a4;
        default:
            return nullptr;
    }
}

namespace {

// A run that stands for several beams is stored that many times over, so the number of entries is
// the number of beams. Entries made from solid runs start with a length of 0.
struct BeamEntry {
    int32_t first = 0;  // offsets from the scan's start
    int32_t last = 0;
    int32_t length = 0;
    int32_t thickness() const { return last - first; }
};

struct AngleChoice {
    std::vector<BeamEntry> entries;
    int32_t longest = 0;
    int32_t thickest = 0;
    int32_t angle = -1;
};

bool Stemmed(const NoteRecord& note) {
    return note.value < 6 || note.value == 15;
}

// The low byte of stemShape counts inwards from a point four units outside the head's edge. With
// unit = 2, an offset of 9 and a head from 100 to 120, a left corner gives 100 + 9 - 8 = 101 and a
// right corner 120 + 8 - 9 = 119.
int32_t StemXOf(const NoteRecord& note, int32_t corner, int32_t unit) {
    const int32_t offset = note.stemShape[corner] & 0xff;
    const bool left = corner == kStemUpLeft || corner == kStemDownLeft;
    return left ? note.left + offset - 4 * unit : note.right + 4 * unit - offset;
}

// Phase B1 over one angle's long runs.
AngleChoice LongRunBeams(const StemScan& scan, int32_t a, double h, bool small) {
    AngleChoice choice;
    choice.angle = a;
    const int32_t runs = scan.beamRuns[a];
    const double thinnest = kThinnestBeam * (small ? 0.6 * h : h);
    // The runs must come in order of offset, since each gap is taken from the end of the last run
    // that was thick enough. Thinner runs are passed over without touching previousEnd, so the gap
    // spans them.
    int32_t smallestGap = INT_MAX, previousEnd = INT_MIN;
    for (int32_t k = 0; k < runs; ++k) {
        const BeamEntry run{scan.beamStart[a][k], scan.beamEnd[a][k], scan.beamLength[a][k]};
        if (run.thickness() < thinnest) {
            continue;
        }
        if (previousEnd != INT_MIN) {
            const int32_t gap = run.first - previousEnd;
            // Compared before smallestGap takes in the new gap, so the first gap can never count
            // as wider. With h = 8, gaps of 6 and then 9 make the second wider, as 9 > 6 + 2.
            const bool wider = smallestGap != INT_MAX && gap > smallestGap + 0.25 * h && run.thickness() > 0;
            const bool apart = gap >= 1.25 * h && run.thickness() >= 3 * h / 5;
            smallestGap = std::min(smallestGap, gap);
            // Clearing drops the beams collected nearer the scan's start and begins again with
            // this run, so the later group wins. The break is left for a run thinner than 0.6 h
            // that lies 2 h or more away: the entries so far stand, and it and the runs after it
            // are ignored.
            if (wider || apart) {
                choice.entries.clear();
            } else if (!choice.entries.empty() && gap >= 2 * h) {
                break;
            }
        }
        previousEnd = run.last;
        const int32_t n = BeamCountForThickness(run.thickness(), h, small);
        for (int32_t m = 0; m < n && static_cast<int32_t>(choice.entries.size()) < kMaxLongBeams; ++m) {
            choice.entries.push_back(run);
        }
    }
    for (const BeamEntry& e : choice.entries) {
        choice.longest = std::max(choice.longest, e.length);
        choice.thickest = std::max(choice.thickest, e.thickness());
    }
    // Beside a beam at least 6 h long, thin runs are dropped: with a thickest run of 12, those of
    // 8 or more stay, and one that ends no more than h / 2 short of the stem's end stays from 6.
    // The thickest run passes its own test, so the list cannot become empty.
    if (choice.longest >= 6 * h) {
        std::vector<BeamEntry> kept;
        for (const BeamEntry& e : choice.entries) {
            const bool atStemEnd = scan.endOffset >= 0 && e.last + h / 2 >= scan.endOffset;
            if (3 * e.thickness() >= 2 * choice.thickest ||
                (atStemEnd && 2 * e.thickness() >= choice.thickest)) {
                kept.push_back(e);
            }
        }
        choice.entries = kept;
    }
    return choice;
}

bool Better(const AngleChoice& a, const AngleChoice& best) {
    if (a.entries.size() != best.entries.size()) {
        return a.entries.size() > best.entries.size();
    }
    if (a.longest != best.longest) {
        return a.longest > best.longest;
    }
    return a.thickest > best.thickest;
}

struct FlagChoice {
    int32_t strokes = 0;
    int32_t runs = 0;  // the group's runs, those too thin to count as strokes among them
    int32_t thickness = 0;
    int32_t first = 0;
    int32_t last = 0;
};

// Phase F over one flag angle's runs before the first beam.
FlagChoice FlagStrokes(const StemScan& scan, int32_t a, double h, int32_t beamStart) {
    FlagChoice none;
    const int32_t runs = scan.flagRuns[a];
    if (runs == 0 || scan.flagEnd[a][0] > beamStart) {
        return none;
    }
    int32_t groupFrom = 0;
    int32_t groupTo = 1;
    for (int32_t k = 1; k < runs && scan.flagEnd[a][k] <= beamStart; ++k) {
        const int32_t s = scan.flagStart[a][k];
        // A run too far from the one before starts a new group, and the earlier group is
        // forgotten, so the group farthest from the scan's start is the one counted. With h = 10,
        // a run from 0 to 6 and one starting at 27 are split, as 27 > 6 + 20.
        if (s > scan.flagEnd[a][k - 1] + 2 * h || s > scan.flagStart[a][k - 1] + 3 * h) {
            groupFrom = k;
        }
        groupTo = k + 1;
    }
    FlagChoice choice;
    choice.runs = groupTo - groupFrom;
    for (int32_t k = groupFrom; k < groupTo; ++k) {
        choice.thickness = std::max(choice.thickness, scan.flagEnd[a][k] - scan.flagStart[a][k]);
    }
    choice.first = INT_MAX;
    choice.last = INT_MIN;
    for (int32_t k = groupFrom; k < groupTo; ++k) {
        const int32_t thick = scan.flagEnd[a][k] - scan.flagStart[a][k];
        // Only runs at least two thirds as thick as the thickest are strokes: beside a 9, a 6
        // counts and a 5 does not. The 5 still shows in choice.runs, which the comparison between
        // angles needs, but it does not stretch first and last.
        if (3 * thick >= 2 * choice.thickness) {
            ++choice.strokes;
            choice.first = std::min(choice.first, static_cast<int32_t>(scan.flagStart[a][k]));
            choice.last = std::max(choice.last, static_cast<int32_t>(scan.flagEnd[a][k]));
        }
    }
    return choice;
}

// Whether the runs of `seer`, too thin to count beside its thickest, hold the strokes of `counter`: it
// saw at least as many runs as the other counts strokes, and those strokes are at least half as thick as
// its own.
bool SawTheStrokes(const FlagChoice& seer, const FlagChoice& counter) {
    return seer.runs >= counter.strokes && 2 * counter.thickness >= seer.thickness;
}

// Whether one flag angle's strokes beat the best angle's so far: a much thicker stroke, more strokes
// nearly as thick, or as many and thicker. On a grey scan a stave line can run into a flag where it meets
// the stem and thicken or thin it there, so that one angle finds it a run too thin to count beside the
// others while a neighbouring angle finds every flag about as thick: when the one angle saw the strokes
// the other counts, the count of the other stands, whichever is the thicker.
bool BetterFlagChoice(const FlagChoice& choice, const FlagChoice& best) {
    if (choice.strokes > best.strokes) {
        return 4 * choice.thickness >= 3 * best.thickness || SawTheStrokes(best, choice);
    }
    if (3 * choice.thickness > 4 * best.thickness) {
        return choice.strokes == best.strokes || !SawTheStrokes(choice, best);
    }
    return choice.strokes == best.strokes && choice.thickness > best.thickness;
}

void SetExtent(NoteRecord* note, int32_t top, int32_t bottom, double h) {
    note->extentTop = static_cast<int16_t>(top - static_cast<int32_t>(h));
    note->extentBottom = static_cast<int16_t>(bottom + static_cast<int32_t>(h));
}

}  // namespace

// Flag strokes are looked for only when no long run gave a beam; solid runs by themselves fill the
// solid fields but never set count. When a note is given, its extent is overwritten whether beams,
// flags or nothing is found, so the last side analysed decides it.
void NoteValues_AnalyseStemSide(const StemScan& scan, int32_t side, StemCorner* corner, double h,
                                NoteRecord* note) {
    const bool small = note != nullptr && note->small != 0;
    const int32_t unit = ScaleUnit();
    const int32_t halfUnit = HalfScaleUnit();
    const int32_t dir = scan.down ? 1 : -1;
    auto row = [&](int32_t offset) { return static_cast<int16_t>(scan.start + dir * offset); };
    StemCornerSide& out = corner->side[side];
    out = StemCornerSide();

    // Phase A: beams from the solid runs.
    int32_t bestThick = -1;
    std::vector<BeamEntry> solid;
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        std::vector<BeamEntry> entries;
        int32_t thickest = 0;
        for (int32_t k = 0; k < scan.solidRuns[a]; ++k) {
            const BeamEntry run{scan.solidStart[a][k], scan.solidEnd[a][k], 0};
            thickest = std::max(thickest, run.thickness());
            const int32_t n = BeamCountForThickness(run.thickness(), h, small);
            for (int32_t m = 0; m < n && static_cast<int32_t>(entries.size()) < kMaxSolidBeams; ++m) {
                entries.push_back(run);
            }
        }
        if (entries.empty()) {
            continue;
        }
        if (thickest > bestThick || (thickest == bestThick && entries.size() > solid.size())) {
            bestThick = thickest;
            solid = entries;
        }
    }
    out.solidCount = static_cast<uint8_t>(solid.size());
    for (size_t m = 0; m < solid.size(); ++m) {
        out.solidFirstRow[m] = row(solid[m].first);
        out.solidLastRow[m] = row(solid[m].last);
    }

    // Phase B1: beams from the long runs alone.
    AngleChoice best;
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        AngleChoice choice = LongRunBeams(scan, a, h, small);
        if (!choice.entries.empty() && (best.angle < 0 || Better(choice, best))) {
            best = choice;
        }
    }
    const int32_t longCount = static_cast<int32_t>(best.entries.size());

    // Phase B2: solid runs nearer the head add beams that the long runs missed.
    std::vector<BeamEntry> beams = best.entries;
    if (longCount > 0) {
        std::vector<BeamEntry> bestAdded;
        for (int32_t a = 0; a < kBeamAngles; ++a) {
            std::vector<BeamEntry> added;
            int32_t total = longCount;
            int32_t firstRow = best.entries.front().first;
            // Goes back from the last solid run towards the head, with firstRow as the near edge
            // of the beams found so far. It moves to each run that is added, so a stack of beams
            // can be followed one after another, up to kMaxLongBeams including the long ones.
            for (int32_t k = scan.solidRuns[a] - 1; k >= 0 && total < kMaxLongBeams; --k) {
                BeamEntry run{scan.solidStart[a][k], scan.solidEnd[a][k], 0};
                if ((run.last >= firstRow && run.first >= firstRow - 1.5 * h) ||
                    4 * run.thickness() < 3 * best.thickest) {
                    continue;
                }
                if (run.last < firstRow - 1.5 * h) {
                    break;
                }
                // A run that touches or enters the beam beyond it is cut to end a unit short of
                // it. With h = 10, unit = 2, halfUnit = 1 and firstRow = 40, a run from 22 to 42
                // becomes 22 to 38. It is dropped if less than two units remain.
                if (firstRow - run.last <= halfUnit) {
                    run.last = firstRow - unit;
                    if (run.thickness() < 2 * unit) {
                        continue;
                    }
                }
                const int32_t n = BeamCountForThickness(run.thickness(), h, small);
                for (int32_t m = 0; m < n && total < kMaxLongBeams; ++m, ++total) {
                    added.push_back(run);
                }
                firstRow = run.first;
            }
            if (added.size() > bestAdded.size()) {
                bestAdded = added;
            }
        }
        for (const BeamEntry& e : bestAdded) {
            // Solid runs carry no length here, so an added beam takes that of the first long one.
            // Added beams go after the long ones, which keeps the first longCount entries for the
            // cross-check.
            beams.push_back(BeamEntry{e.first, e.last, best.entries.front().length});
        }
    }
    const int32_t beamCount = static_cast<int32_t>(beams.size());

    const uint8_t beamBit = side == 0 ? kCornerBeams0 : kCornerBeams1;
    const uint8_t crossBit = side == 0 ? kCornerCross0 : kCornerCross1;
    out.longCount = static_cast<uint8_t>(longCount);
    if (beamCount > 0) {
        corner->flags = static_cast<uint8_t>((corner->flags | beamBit) & ~crossBit);
        if (scan.crossMark[best.angle]) {
            corner->flags |= crossBit;
        }
        out.count = static_cast<uint8_t>(beamCount);
        int32_t top = INT_MAX;
        int32_t bottom = INT_MIN;
        for (int32_t m = 0; m < beamCount; ++m) {
            // On an up stem the offsets grow upwards, so firstRow is the larger row. Readers have
            // to sort the pair, as is done here for the extent.
            const int16_t r0 = row(beams[m].first);
            const int16_t r1 = row(beams[m].last);
            out.firstRow[m] = r0;
            out.lastRow[m] = r1;
            out.beamLength[m] = static_cast<int16_t>(beams[m].length);
            top = std::min({top, int32_t(r0), int32_t(r1)});
            bottom = std::max({bottom, int32_t(r0), int32_t(r1)});
        }
        // Turns the angle's slope, which is taken outwards from the stem, into one along x:
        // outwards on side 0 is towards smaller x.
        out.slope = side == 0 ? -BeamAngleSlope[best.angle] : BeamAngleSlope[best.angle];
        if (note != nullptr) {
            SetExtent(note, top, bottom, h);
        }
        return;
    }
    corner->flags = static_cast<uint8_t>(corner->flags & ~(beamBit | crossBit));

    // Phase F: flag strokes.
    FlagChoice flag;
    for (int32_t a = 0; a < kFlagAngles; ++a) {
        const FlagChoice choice = FlagStrokes(scan, a, h, INT_MAX);
        if (choice.strokes == 0) {
            continue;
        }
        if (flag.strokes == 0 || BetterFlagChoice(choice, flag)) {
            flag = choice;
        }
    }
    if (flag.strokes == 0) {
        if (note != nullptr) {
            note->extentTop = 0;
            note->extentBottom = 0;
        }
        return;
    }
    const int32_t r0 = row(flag.first);
    const int32_t r1 = row(flag.last);
    int32_t top = std::min(r0, r1);
    int32_t bottom = std::max(r0, r1);
    // The head lies on the start side of the walk: above for a down stem.
    out.flagTop = static_cast<int16_t>(scan.down ? top - static_cast<int32_t>(h) : top);
    out.flagBottom = static_cast<int16_t>(scan.down ? bottom : bottom + static_cast<int32_t>(h));
    if (scan.down) {
        top -= static_cast<int32_t>(3 * h);
    } else {
        bottom += static_cast<int32_t>(3 * h);
    }
    // All the strokes share one block of rows in entry 0, stretched 3 h towards the head, even
    // when count is higher; for flags the entries from 1 on stay zero.
    out.count = static_cast<uint8_t>(flag.strokes);
    out.firstRow[0] = static_cast<int16_t>(top);
    out.lastRow[0] = static_cast<int16_t>(bottom);
    out.beamLength[0] = static_cast<int16_t>(7 * unit);
    if (note != nullptr) {
        SetExtent(note, top, bottom, h);
    }
}

namespace {

bool UpCorner(int32_t k) {
    return k == kStemUpLeft || k == kStemUpRight;
}

struct BeamSpan {
    int32_t x0, x1, y0, y1;  // horizontal span and rows at the stem
};

BeamSpan SpanOf(const StemCornerSide& s, int32_t stemX, int32_t side, int32_t entry) {
    const int32_t length = s.beamLength[entry];
    BeamSpan span;
    span.x0 = side == 0 ? stemX - length : stemX;
    span.x1 = side == 0 ? stemX : stemX + length;
    span.y0 = std::min(s.firstRow[entry], s.lastRow[entry]);
    span.y1 = std::max(s.firstRow[entry], s.lastRow[entry]);
    return span;
}

}  // namespace

// A side passes when one of its long beams is at least two heads long or meets a facing beam of a
// neighbour. One such beam vouches for the whole side, beams added from solid runs included.
void NoteValues_CrossCheckBeams(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                NoteRecord* notes, const int32_t* noteCount, StemCorner* upLeft,
                                StemCorner* upRight, StemCorner* downLeft, StemCorner* downRight) {
    StemCorner* arrays[4] = {upLeft, upRight, downLeft, downRight};
    const int32_t n = *noteCount;
    auto live = [&](const NoteRecord& note) { return note.doubt <= kDoubtValid && Stemmed(note); };
    for (int32_t i = 0; i < n; ++i) {
        const NoteRecord& note = notes[i];
        if (!live(note)) {
            continue;
        }
        const int32_t staveIndex = FindStaveInGroup(staves, staveCount, stave, note.staveInGroup);
        if (staveIndex < 0) {
            continue;
        }
        SetStaffScale(staves, staveIndex);
        const int32_t unit = ScaleUnit();
        const int32_t g = Stave_GapRounded(staves, staveCount, staveIndex);
        for (int32_t c = 0; c < 4; ++c) {
            if (note.stemLength[c] < 1) {
                continue;
            }
            StemCorner& corner = arrays[c][i];
            const int32_t stemX = StemXOf(note, c, unit);
            for (int32_t side = 0; side < 2; ++side) {
                StemCornerSide& s = corner.side[side];
                if (!(corner.flags & (side == 0 ? kCornerBeams0 : kCornerBeams1))) {
                    continue;
                }
                const int32_t entries = std::min<int32_t>(s.longCount, kMaxLongBeams);
                bool confirmed = false;
                for (int32_t e = 0; e < entries && !confirmed; ++e) {
                    if (s.beamLength[e] >= 2 * (note.right - note.left)) {
                        confirmed = true;
                        break;
                    }
                    const BeamSpan mine = SpanOf(s, stemX, side, e);
                    for (int32_t j = 0; j < n && !confirmed; ++j) {
                        const NoteRecord& other = notes[j];
                        if (j == i || !live(other) || std::abs(other.staveInGroup - note.staveInGroup) > 1) {
                            continue;
                        }
                        // The other head lies beyond this one on the side, or, on a beam that leaps across
                        // the stave with the stems on the heads' outer sides, overlaps it from there.
                        const bool apart = side == 0 ? other.right < note.left : other.left > note.right;
                        if (side == 0 ? other.left >= note.left : other.left <= note.left) {
                            continue;
                        }
                        const int32_t facing = 1 - side;
                        for (int32_t oc = 0; oc < 4 && !confirmed; ++oc) {
                            const StemCorner& oCorner = arrays[oc][j];
                            // Heads that overlap in x count only with one stem up and the other
                            // down, and the neighbour's beam has to be on the side that faces this
                            // note.
                            if (other.stemLength[oc] < 1 ||
                                !(oCorner.flags & (facing == 0 ? kCornerBeams0 : kCornerBeams1)) ||
                                (!apart && UpCorner(oc) == UpCorner(c))) {
                                continue;
                            }
                            const int32_t oStemX = StemXOf(other, oc, unit);
                            if (std::abs(oStemX - stemX) < g) {
                                continue;
                            }
                            const StemCornerSide& os = oCorner.side[facing];
                            // Rows are compared at this note's stem, so the neighbour's beam is
                            // carried there along its slope: with stemX 200 columns to the right
                            // of oStemX, a slope of 410 shifts it by 200 * 410 / 4096 = 20 rows.
                            const int32_t shift =
                                static_cast<int32_t>(static_cast<int64_t>(stemX - oStemX) * os.slope / 4096);
                            // Entry 0 is compared even when os.count is 0: a side cleared earlier
                            // in this pass keeps its rows, length and slope, and can still vouch
                            // for a note checked after it.
                            for (int32_t oe = 0;
                                 oe < std::max<int32_t>(1, std::min<int32_t>(os.count, kMaxLongBeams));
                                 ++oe) {
                                BeamSpan theirs = SpanOf(os, oStemX, facing, oe);
                                theirs.y0 += shift;
                                theirs.y1 += shift;
                                if (theirs.y0 <= mine.y1 + g && mine.y0 <= theirs.y1 + g &&
                                    theirs.x0 <= mine.x1 + g && mine.x0 <= theirs.x1 + g) {
                                    confirmed = true;
                                    break;
                                }
                            }
                        }
                    }
                }
                // The beam bit and the rows stay, so a set bit no longer proves a beam: later
                // readers have to test count as well.
                if (!confirmed) {
                    s.count = 0;
                    s.longCount = 0;
                }
            }
        }
    }
}

void NoteValues_CrossCheckBeamsShown(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                     NoteRecord* notes, const int32_t* noteCount, StemCorner* upLeft,
                                     StemCorner* upRight, StemCorner* downLeft, StemCorner* downRight) {
    NoteValues_CrossCheckBeams(staves, staveCount, stave, notes, noteCount, upLeft, upRight, downLeft,
                               downRight);
    if (!RecognitionDisplay_Active()) {
        return;
    }
    const StemCorner* arrays[4] = {upLeft, upRight, downLeft, downRight};
    RecognitionDisplayLock lock;
    for (int32_t i = 0; i < *noteCount; ++i) {
        const NoteRecord& note = notes[i];
        const int32_t staveIndex = FindStaveInGroup(staves, staveCount, stave, note.staveInGroup);
        if (note.doubt > kDoubtValid || !Stemmed(note) || staveIndex < 0) {
            continue;
        }
        SetStaffScale(staves, staveIndex);
        const int32_t unit = ScaleUnit();
        // A sloped beam is painted as strips a unit wide, each moved along the slope.
        const int32_t strip = std::max(1, unit);
        for (int32_t c = 0; c < 4; ++c) {
            const StemCorner& corner = arrays[c][i];
            if (note.stemLength[c] < 1) {
                continue;
            }
            const int32_t stemX = StemXOf(note, c, unit);
            for (int32_t side = 0; side < 2; ++side) {
                const StemCornerSide& s = corner.side[side];
                if (!(corner.flags & (side == 0 ? kCornerBeams0 : kCornerBeams1))) {
                    continue;
                }
                for (int32_t e = 0; e < std::min<int32_t>(s.count, kMaxLongBeams); ++e) {
                    const BeamSpan span = SpanOf(s, stemX, side, e);
                    for (int32_t x = span.x0; x < span.x1; x += strip) {
                        const int32_t right = std::min(x + strip, span.x1);
                        const int32_t shift = static_cast<int32_t>(
                            static_cast<int64_t>((x + right) / 2 - stemX) * s.slope / 4096);
                        RecognitionDisplay_PageRect(x, span.y0 + shift, right, span.y1 + shift + 1,
                                                    kDisplayHighlightColour, false);
                    }
                }
            }
        }
    }
}

void NoteValues_RemoveNote(NoteRecord* notes, int32_t* noteCount, StemCorner* upLeft, StemCorner* upRight,
                           StemCorner* downLeft, StemCorner* downRight, int32_t i) {
    if (i < 0 || i >= *noteCount) {
        return;
    }
    StemCorner* arrays[4] = {upLeft, upRight, downLeft, downRight};
    // The corner arrays move with the notes, or entry i would describe another note. *noteCount is
    // lowered last because it marks the end of each move. The following note is now at i, so a
    // loop that removes notes must not step on after a removal.
    for (StemCorner* array : arrays) {
        std::move(array + i + 1, array + *noteCount, array + i);
    }
    std::move(notes + i + 1, notes + *noteCount, notes + i);
    --*noteCount;
}

// The stave's scale must already be set, since ScaleUnit() is read here without setting it. The
// first corner whose beam passes over the head decides, and the outputs are written only when the
// result is true.
bool NoteValues_BeamOverHead(const StaveRecord* staves, int32_t staveCount, const NoteRecord* notes,
                             const StemCorner* upLeft, const StemCorner* upRight, const StemCorner* downLeft,
                             const StemCorner* downRight, int32_t stave, int32_t* side, int32_t* thickness,
                             int32_t owner, int32_t target, int32_t parity, int32_t* carrier) {
    const StemCorner* arrays[4] = {upLeft, upRight, downLeft, downRight};
    const int32_t g = Stave_GapRounded(staves, staveCount, stave);
    const int32_t unit = ScaleUnit();
    const NoteRecord& ownerNote = notes[owner];
    const NoteRecord& head = notes[target];
    for (int32_t c = 0; c < 4; ++c) {
        // An even parity takes the side away from the owner's head, left for a left corner and
        // right for a right one; an odd parity takes the side that crosses it.
        const int32_t s = (c % 2 == 0) ? parity & 1 : 1 - (parity & 1);
        const StemCorner& corner = arrays[c][owner];
        if (!(corner.flags & (s == 0 ? kCornerBeams0 : kCornerBeams1)) || corner.side[s].count == 0) {
            continue;
        }
        if (owner == target) {
            return false;
        }
        const StemCornerSide& b = corner.side[s];
        const int32_t stemX = StemXOf(ownerNote, c, unit);
        int32_t length = 0;
        int32_t first = INT_MAX;
        int32_t last = INT_MIN;
        // The beams are merged into one band between their outermost rows, so *thickness takes in
        // the spaces: beams at 40 to 46 and 52 to 58 give 18.
        for (int32_t e = 0; e < std::min<int32_t>(b.count, kMaxLongBeams); ++e) {
            length = std::max<int32_t>(length, b.beamLength[e]);
            first = std::min<int32_t>(first, std::min(b.firstRow[e], b.lastRow[e]));
            last = std::max<int32_t>(last, std::max(b.firstRow[e], b.lastRow[e]));
        }
        const bool reaches = s == 0 ? stemX >= head.left && head.right >= stemX - length
                                    : stemX <= head.right && head.left <= stemX + length;
        if (!reaches) {
            continue;
        }
        // The band is carried to the column at the middle of the head and compared with one stave
        // gap down from head.top. With a gap of 10, a head at 55 and no slope, a band from 40 to
        // 58 meets 55 to 65.
        const int32_t middle = (head.left + head.right) / 2;
        const int32_t shift = static_cast<int32_t>(static_cast<int64_t>(middle - stemX) * b.slope / 4096);
        if (first + shift <= head.top + g && last + shift >= head.top) {
            *side = s;
            *thickness = last - first;
            if (carrier != nullptr) {
                *carrier = c;
            }
            return true;
        }
    }
    return false;
}
