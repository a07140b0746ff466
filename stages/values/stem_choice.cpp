// By the time these passes run each corner's stem has been traced and cut back by the earlier passes;
// here every head commits to one stem, which settles its voice and, through the beams or flags on that
// stem, its value. The passes walk the note array in index order and compare each head with the heads
// of its own stave.
#include "stages/values/stem_choice.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "assembly/note_relations.h"

using namespace note_values;

namespace {

constexpr int32_t kMaxNotesBeforeSplit = kMaxNotes - 2;
// What a sure head counts for among the heads of its chord, against one for each of the others.
constexpr int32_t kSureHeadWeight = 4;

bool Supported(const NoteRecord& n, int32_t k) {
    return n.stemLength[k] >= 1 && StemLimit(n, k) > 1;
}

bool HasUpStem(const NoteRecord& n) {
    return n.stemLength[kStemUpLeft] >= 1 || n.stemLength[kStemUpRight] >= 1;
}
bool HasDownStem(const NoteRecord& n) {
    return n.stemLength[kStemDownLeft] >= 1 || n.stemLength[kStemDownRight] >= 1;
}

void ClearStemChoice(NoteRecord& n) {
    n.stemDown = 0;
    n.stemRight = 0;
    n.beamFlags[kBeamed] = 0;
    n.beamFlags[kElementsRight] = 0;
}

void ChooseDown(NoteRecord& n) {
    n.voice = 1;
    n.stemDown = 1;
    n.stemRight = n.stemLength[kStemDownLeft] < n.stemLength[kStemDownRight] ? 1 : 0;
}
void ChooseUp(NoteRecord& n) {
    n.stemDown = 0;
    n.stemRight = n.stemLength[kStemUpLeft] <= n.stemLength[kStemUpRight] ? 1 : 0;
}

// The heads of the same stave that share i's column: whether one lies lower and one higher, and the
// nearest of them in position.
struct ColumnNeighbours {
    bool lower = false;
    bool higher = false;
    int32_t nearest = -1;
};
ColumnNeighbours NeighboursInColumn(const NoteRecord* notes, int32_t count, int32_t i) {
    const NoteRecord& n = notes[i];
    ColumnNeighbours result;
    int32_t nearestDistance = 0;
    for (int32_t j = 0; j < count && !(result.lower && result.higher); ++j) {
        const NoteRecord& o = notes[j];
        if (j == i || o.staveInGroup != n.staveInGroup || !ChordKind(o) || !Live(o) || !OverlapX(n, o)) {
            continue;
        }
        result.lower = result.lower || o.position < n.position;
        result.higher = result.higher || o.position > n.position;
        const int32_t distance = std::abs(o.position - n.position);
        if (result.nearest < 0 || distance < nearestDistance) {
            result.nearest = j;
            nearestDistance = distance;
        }
    }
    return result;
}

// Whether the doubtful side's beams run on from every beam of the sure side, on the same rows, and add more:
// a beam that goes on through the stem, and a shorter one from it to a head on another stave (a semiquaver
// beamed to its neighbour drawn on the other stave), the reason the side's beams met that stave's stem only.
bool ContinuesWithMore(const StemCornerSide& doubtful, const StemCornerSide& sure) {
    const int32_t more = std::min<int32_t>(doubtful.count, kMaxLongBeams);
    const int32_t sureCount = std::min<int32_t>(sure.count, kMaxLongBeams);
    if (more <= sureCount || sureCount == 0) {
        return false;
    }
    for (int32_t m = 0; m < sureCount; ++m) {
        const int32_t lo = std::min(sure.firstRow[m], sure.lastRow[m]);
        const int32_t hi = std::max(sure.firstRow[m], sure.lastRow[m]);
        bool met = false;
        for (int32_t k = 0; k < more && !met; ++k) {
            met = std::min(doubtful.firstRow[k], doubtful.lastRow[k]) <= hi &&
                  lo <= std::max(doubtful.firstRow[k], doubtful.lastRow[k]);
        }
        if (!met) {
            return false;
        }
    }
    return true;
}

// Step 4 of the choice: the value from the beams or flags on the chosen stem.
void ReadValue(NoteRecord& n, const StemEvidence& e) {
    if (n.value >= 6) {
        n.beamFlags[kBeamed] = 0;
        n.beamFlags[kElementsRight] = 0;
        return;
    }
    const bool leftDoubtful = (e.flags & kCornerCross0) != 0;
    const bool rightDoubtful = (e.flags & kCornerCross1) != 0;
    int32_t left = e.side[0].count;
    int32_t right = e.side[1].count;
    const bool beams = (e.flags & kCornerBeams0) != 0 && (e.flags & kCornerBeams1) != 0;
    if (leftDoubtful != rightDoubtful) {
        if (leftDoubtful && right > 0 && !(beams && ContinuesWithMore(e.side[0], e.side[1]))) {
            left = 0;
        }
        if (rightDoubtful && left > 0 && !(beams && ContinuesWithMore(e.side[1], e.side[0]))) {
            right = 0;
        }
    }
    bool doubtful = false;
    int32_t elements = 0;
    if (left >= right) {
        if (n.value == 5) {
            n.beamFlags[kBeamed] = (e.flags & kCornerBeams0) != 0 ? 1 : 0;
        }
        n.beamFlags[kElementsRight] = 0;
        elements = left;
        doubtful = leftDoubtful;
    } else {
        if (n.value == 5) {
            n.beamFlags[kBeamed] = (e.flags & kCornerBeams1) != 0 ? 1 : 0;
            n.beamFlags[kElementsRight] = left == 0 ? 1 : 0;
        } else if (n.beamFlags[kElementsRight] != 0) {
            n.beamFlags[kElementsRight] = left == 0 ? 1 : 0;
        }
        elements = right;
        doubtful = rightDoubtful;
    }
    n.value = std::max(0, std::min(n.value, 5 - elements));
    if (n.beamFlags[kBeamed] != 0 && n.value <= 4 && !doubtful) {
        n.doubt = kDoubtBeamSettled;
    }
}

// Beams and flags meet a stem beyond the last head of its chord. A run beside the stem within the chord's
// own heads is a slur or tie ending at one of them (a grace note's slur to the chord's upper head), and
// taken for a beam it shortened the heads below it on the stem: such runs are dropped from the head's
// evidence, and so are flag strokes that lie there. The chord's heads are those the stem joins: toward the
// stem's end, within its reach, each with a stem of the same direction at the same x. A head of another
// chord in the column (another voice's, its stem the other way) does not count: a beam between it and the
// head is a beam.
void DropRunsInsideChord(const NoteRecord* notes, int32_t count, int32_t i, int32_t gap, int32_t unit,
                         StemEvidence& e) {
    const NoteRecord& n = notes[i];
    const bool up = n.stemDown == 0;
    const int32_t corner = ChosenCorner(n);
    if (!HasStem(n, corner)) {
        return;
    }
    const int32_t stemX = StemX(n, corner, unit);
    const int32_t reach = 2 * n.stemLength[corner];  // in positions
    bool onStem = false;
    int32_t inner = 0;  // the row of the chord's head nearest the stem's end: its top, or its bottom
    for (int32_t j = 0; j < count; ++j) {
        const NoteRecord& o = notes[j];
        if (j == i || !Live(o) || !ChordKind(o) || o.staveInGroup != n.staveInGroup || !OverlapX(n, o) ||
            (up ? o.position <= n.position : o.position >= n.position) ||
            std::abs(o.position - n.position) > reach) {
            continue;
        }
        bool joined = false;
        for (const int32_t k : up ? std::array<int32_t, 2>{kStemUpLeft, kStemUpRight}
                                  : std::array<int32_t, 2>{kStemDownLeft, kStemDownRight}) {
            joined = joined || (HasStem(o, k) && 2 * std::abs(StemX(o, k, unit) - stemX) < gap);
        }
        if (!joined) {
            continue;
        }
        const int32_t row = up ? o.top : o.top + gap;
        inner = !onStem ? row : (up ? std::min(inner, row) : std::max(inner, row));
        onStem = true;
    }
    if (!onStem) {
        return;
    }
    for (int32_t side = 0; side < 2; ++side) {
        const uint8_t beamBit = side == 0 ? kCornerBeams0 : kCornerBeams1;
        const uint8_t crossBit = side == 0 ? kCornerCross0 : kCornerCross1;
        StemCornerSide& s = e.side[side];
        if ((e.flags & beamBit) == 0) {
            // A flag hangs from the stem's end, well beyond the chord's last head: strokes whose far end
            // lies within the chord, or within half a space of its last head, are a head set beside the
            // stem that the scan met (a second's other head, its rim thickened by a grey scan's blur).
            if (s.count > 0 && (up ? s.flagTop > inner - gap / 2 : s.flagBottom < inner + gap / 2)) {
                s.count = 0;
                e.flags = static_cast<uint8_t>(e.flags & ~crossBit);
            }
            continue;
        }
        const int32_t entries = std::min<int32_t>(s.count, kMaxLongBeams);
        int32_t kept = 0;
        for (int32_t m = 0; m < entries; ++m) {
            const int32_t middle = (s.firstRow[m] + s.lastRow[m]) / 2;
            if (up ? middle > inner : middle < inner) {
                continue;
            }
            s.firstRow[kept] = s.firstRow[m];
            s.lastRow[kept] = s.lastRow[m];
            s.beamLength[kept] = s.beamLength[m];
            ++kept;
        }
        if (kept == entries) {
            continue;
        }
        s.count = static_cast<uint8_t>(kept);
        if (kept == 0) {
            e.flags = static_cast<uint8_t>(e.flags & ~(beamBit | crossBit));
        }
    }
}

bool StemmedPair(const NoteRecord& a, const NoteRecord& b) {
    return (a.value <= 5 && b.value < 6) || (a.value == 15 && b.value == 15);
}

}  // namespace

bool Notes_InsertCopyWithEvidence(NoteRecord* notes, int32_t* noteCount, const EvidenceArrays& evidence,
                                  int32_t i) {
    const int32_t count = *noteCount;
    if (i < 0 || i >= count || count >= kMaxNotes) {
        return false;
    }
    for (StemEvidence* array : evidence.corner) {
        std::move_backward(array + i, array + count, array + count + 1);
    }
    std::move_backward(notes + i, notes + count, notes + count + 1);
    ++*noteCount;
    return true;
}

void SettleStemAndValue(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                        int32_t* noteCount, const EvidenceArrays& evidence) {
    int32_t inserted = -1;
    for (int32_t i = 0; i < *noteCount; ++i) {
        NoteRecord& n = notes[i];
        const int32_t stave = NoteStave(staves, staveCount, group, n);
        if (stave < 0) {
            continue;
        }
        if (i != inserted) {
            if (n.value >= 7) {
                ClearStemChoice(n);
                continue;
            }
            if (Settled(n)) {
                if (n.small != 0 && n.value <= 4 && n.beamFlags[kBeamed] != 0) {
                    continue;
                }
                if (Stave_GapRounded(staves, staveCount, stave) <= 11 && n.value < 5) {
                    continue;
                }
                if (n.value <= 4) {
                    n.value = 5;
                }
            }
            const bool opposed = (Supported(n, kStemUpLeft) && Supported(n, kStemDownRight)) ||
                                 (Supported(n, kStemUpRight) && Supported(n, kStemDownLeft));
            bool split = false;
            if (opposed && *noteCount <= kMaxNotesBeforeSplit) {
                const ColumnNeighbours column = NeighboursInColumn(notes, *noteCount, i);
                if (!column.lower && !column.higher) {
                    // Two voices share the head: the record takes the down stem, its copy the up stem.
                    if (Notes_InsertCopyWithEvidence(notes, noteCount, evidence, i)) {
                        ChooseUp(notes[i + 1]);
                        ChooseDown(n);
                        inserted = i + 1;
                        split = true;
                    }
                } else {
                    const NoteRecord* nearest = column.nearest >= 0 ? &notes[column.nearest] : nullptr;
                    const bool nearestUp = nearest != nullptr && (HasStem(*nearest, kStemUpLeft) ||
                                                                  HasStem(*nearest, kStemUpRight));
                    if (!column.higher || (column.lower && nearestUp)) {
                        n.stemLength[kStemDownLeft] = 0;
                        n.stemLength[kStemDownRight] = 0;
                    } else {
                        n.stemLength[kStemUpLeft] = 0;
                        n.stemLength[kStemUpRight] = 0;
                    }
                }
            }
            if (!split) {
                if (!HasUpStem(n) && !HasDownStem(n)) {
                    n.doubt = kDoubtDropped;
                    ClearStemChoice(n);
                    continue;
                }
                if (!HasUpStem(n)) {
                    ChooseDown(n);
                } else {
                    ChooseUp(n);
                }
            }
        }
        const int32_t corner = ChosenCorner(notes[i]);
        SetStaffScale(staves, stave);
        DropRunsInsideChord(notes, *noteCount, i, Stave_GapRounded(staves, staveCount, stave), ScaleUnit(),
                            evidence.corner[corner][i]);
        ReadValue(notes[i], evidence.corner[corner][i]);
    }
}

void UnifyChordValues(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                      const int32_t* noteCount) {
    const int32_t count = *noteCount;
    for (int32_t i = 0; i < count; ++i) {
        NoteRecord& n = notes[i];
        if (!Live(n) || !ChordKind(n)) {
            continue;
        }
        const int32_t stave = NoteStave(staves, staveCount, group, n);
        if (stave < 0) {
            continue;
        }
        SetStaffScale(staves, stave);
        auto adjacent = [&](int32_t j) {
            const NoteRecord& o = notes[j];
            return j != i && Live(o) && ChordKind(o) && o.staveInGroup == n.staveInGroup &&
                   NotesAdjacent(notes, staves, staveCount, group, i, j);
        };
        int32_t votes[32] = {};
        int32_t weight[2] = {};  // normal, small
        // A sure head weighs as much as four others: in the choice of size a settled one, in the vote on
        // the value one of confidence 100, so that a head whose stem reached its beam is not outvoted by
        // the less sure heads of its chord whose stems stop short of it.
        auto vote = [&](const NoteRecord& o) {
            votes[(o.value & 15) + (o.beamFlags[kBeamed] != 0 ? 16 : 0)] +=
                o.confidence >= 100 ? kSureHeadWeight : 1;
            weight[o.small != 0 ? 1 : 0] += Settled(o) ? kSureHeadWeight : 1;
        };
        vote(n);
        for (int32_t j = 0; j < count; ++j) {
            if (adjacent(j) && StemmedPair(notes[j], n) && notes[j].stemDown == n.stemDown) {
                vote(notes[j]);
            }
        }
        // Ties keep the smaller value, and between the two counters of one value the beamed one.
        int32_t winner = -1;
        int32_t best = 0;
        bool beamed = false;
        for (int32_t v = 0; v < 16; ++v) {
            if (votes[v] > best && votes[v] > votes[v + 16]) {
                winner = v;
                best = votes[v];
                beamed = false;
            } else if (votes[v + 16] > best) {
                winner = v;
                best = votes[v + 16];
                beamed = true;
            }
        }
        const uint8_t small = weight[0] < weight[1] ? 1 : 0;
        auto take = [&](NoteRecord& o) {
            o.beamFlags[kBeamed] = beamed ? 1 : 0;
            if (!Settled(o)) {
                o.value = winner;
                o.small = small;
            }
        };
        take(n);
        int16_t least = n.doubt;
        for (int32_t j = 0; j < count; ++j) {
            if (!adjacent(j)) {
                continue;
            }
            NoteRecord& o = notes[j];
            if (StemmedPair(o, n) && o.stemDown == n.stemDown) {
                take(o);
            }
            if (o.doubt < least) {
                least = o.doubt;
                if (!Settled(n)) {
                    n.doubt = least;
                }
            } else if (o.doubt > least && !Settled(o)) {
                o.doubt = least;
            }
        }
    }
}

namespace {

// Two voices on one note whose heads differ (an open head and a black one) are set side by side on the
// note's line or space, the open head on the black one's stem side with a stem of its own turned the other
// way, against the black one's where they meet (the stem choice may still have given it the black one's).
// A misread ring on a stem lies over the stem's length instead; a double sharp beside the head carries no
// stem.
bool UnisonBeside(const NoteRecord& open, const NoteRecord& black, int32_t blackStemX, int32_t unit,
                  int32_t gap, float halfSpace) {
    const int32_t touch = std::max(gap / 4, 1);
    const bool blackUp = black.stemDown == 0;
    const int32_t facing = blackUp ? kStemDownLeft : kStemUpRight;
    const bool besideTheStem = blackUp ? open.left >= black.right - touch : open.right <= black.left + touch;
    return open.position == black.position && besideTheStem && HasStem(open, facing) &&
           std::abs(StemX(open, facing, unit) - blackStemX) < halfSpace;
}

}  // namespace

void RemoveOpenHeadsOnStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                            int32_t* noteCount, const EvidenceArrays& evidence, bool protectSmall) {
    for (int32_t i = 0; i < *noteCount;) {
        const NoteRecord& n = notes[i];
        const int32_t stave = NoteStave(staves, staveCount, group, n);
        if (n.value <= 5 || n.value > 8 || !Live(n) || Settled(n) || stave < 0) {
            ++i;
            continue;
        }
        SetStaffScale(staves, stave);
        const int32_t unit = ScaleUnit();
        const int32_t gap = Stave_GapRounded(staves, staveCount, stave);
        const float halfSpace = static_cast<float>(Stave_Gap(staves, staveCount, stave) * 0.5);
        auto reach = [&](const NoteRecord& o, int32_t k) {
            return static_cast<int32_t>(o.stemLength[k] * 2 * halfSpace + halfSpace);
        };
        const int32_t own = ChosenCorner(n);
        const bool up = n.stemDown == 0;
        const int32_t top = up ? n.top - reach(n, own) : n.top;
        const int32_t bottom = up ? n.top + gap : n.top + gap + reach(n, own);
        const int32_t stemX = HasStem(n, own) ? StemX(n, own, unit) : -100;
        bool removed = false;
        for (int32_t j = 0; j < *noteCount && !removed; ++j) {
            const NoteRecord& q = notes[j];
            const int32_t k = ChosenCorner(q);
            if (q.staveInGroup != n.staveInGroup || !Live(q) || q.value > 5 || !HasStem(q, k)) {
                continue;
            }
            if (q.small != 0 && n.small == 0 && n.value == 6 && (protectSmall || q.beamFlags[kBeamed] == 0)) {
                continue;
            }
            const bool qUp = q.stemDown == 0;
            const int32_t qTop = qUp ? q.top - reach(q, k) : q.top;
            const int32_t qBottom = qUp ? q.top + gap : q.top + gap + reach(q, k);
            const int32_t e = StemX(q, k, unit);
            if (UnisonBeside(n, q, e, unit, gap, halfSpace)) {
                continue;
            }
            const bool opposite =
                (up && !qUp && q.position >= n.position) || (!up && qUp && n.position >= q.position);
            const bool overlap = top < qBottom && qTop < bottom;
            const bool onStem = n.left < e + gap && (e <= n.right || q.left <= n.right)
                                    ? overlap
                                    : overlap && std::abs(stemX - e) < halfSpace;
            if (onStem && (up == qUp || opposite)) {
                RemoveNote(notes, noteCount, evidence, i);
                removed = true;
            }
        }
        if (!removed) {
            ++i;
        }
    }
}

namespace {

// A stem no longer than this many spaces reaches no further than the head beside it.
constexpr int32_t kStubStemSpaces = 1;

// Heads of one chord on one side of its stem stand within half a space of each other.
bool SameColumns(const NoteRecord& n, const NoteRecord& o) {
    return 2 * std::abs(o.left - n.left) <= n.space;
}

// Whether o's chosen stem is longer than a stub and runs past the staff position on its way from o's head.
bool StemRunsOver(const NoteRecord& o, int32_t position) {
    const int32_t len = o.stemLength[ChosenCorner(o)];
    if (len <= kStubStemSpaces) {
        return false;
    }
    return o.stemDown != 0 ? position < o.position && position >= o.position - 2 * len
                           : position > o.position && position <= o.position + 2 * len;
}

}  // namespace

void FlipStemsByNeighbours(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                           const int32_t* noteCount) {
    const int32_t count = *noteCount;
    for (int32_t i = 0; i < count; ++i) {
        NoteRecord& n = notes[i];
        if (!Live(n) || !ChordKind(n) || NoteStave(staves, staveCount, group, n) < 0) {
            continue;
        }
        const int32_t len = n.stemLength[ChosenCorner(n)];
        const int32_t low = n.stemDown != 0 ? n.position - len - 1 : n.position + 2;
        const int32_t high = n.stemDown != 0 ? n.position - 2 : n.position + 1 + len;
        int32_t found = 0;
        bool crossedByStem = false;
        uint8_t elementsRight = 0;
        for (int32_t j = 0; j < count; ++j) {
            const NoteRecord& o = notes[j];
            if (j == i || !Live(o) || !ChordKind(o) || o.staveInGroup != n.staveInGroup) {
                continue;
            }
            if (o.position >= low - 1 && o.position <= high + 1 && o.stemDown != n.stemDown &&
                o.stemRight != n.stemRight && n.right >= o.left && o.right >= n.left) {
                ++found;
                crossedByStem = crossedByStem || (SameColumns(n, o) && StemRunsOver(o, n.position));
                elementsRight = o.beamFlags[kElementsRight];
            }
        }
        // More than one head sits on the stem's own line: the stem belongs on the other side. So it does
        // when the engine settled the head on a stub no longer than the space to the one head beside it,
        // and that head, in the same columns, has a stem of its own that runs back past this head: the stub
        // is the other head's outline, the two heads one chord. A head of this stage's own keeps its stub,
        // traced on every corner as it was.
        const bool settledOnStub = Settled(n) && len <= kStubStemSpaces && crossedByStem;
        if (found > 1 || (found == 1 && settledOnStub)) {
            n.stemDown = n.stemDown != 0 ? 0 : 1;
            n.stemRight = n.stemRight != 0 ? 0 : 1;
            n.beamFlags[kElementsRight] = elementsRight;
        }
    }
}

namespace {

bool InCrossingPass(const NoteRecord& n) {
    return n.doubt < 6 || n.doubt == kDoubtCrossingStems;
}

struct Span {
    int32_t low = 0;
    int32_t high = 0;
};
Span StemSpan(const NoteRecord& n) {
    const int32_t len = n.stemLength[ChosenCorner(n)];
    return n.stemDown != 0 ? Span{n.position - 1 - len, n.position} : Span{n.position, n.position + 1 + len};
}

}  // namespace

void RejectCrossingStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                         const int32_t* noteCount) {
    const int32_t count = *noteCount;
    for (int32_t i = 0; i < count; ++i) {
        NoteRecord& n = notes[i];
        if (!ChordKind(n) || !InCrossingPass(n) || NoteStave(staves, staveCount, group, n) < 0) {
            continue;
        }
        const Span span = StemSpan(n);
        for (int32_t j = 0; j < count; ++j) {
            const NoteRecord& o = notes[j];
            if (j == i || o.staveInGroup != n.staveInGroup || !(o.value <= 6 || o.value == 15) ||
                !(o.value == 6 || o.support <= 99) || !InCrossingPass(o) || o.left > n.right ||
                o.right < n.left) {
                continue;
            }
            const int32_t d = std::abs(o.left - n.left);
            const int32_t s = n.space;
            if (2 * d <= s && (o.stemDown == n.stemDown || o.stemRight == n.stemRight)) {
                continue;
            }
            const bool facing = (o.left < n.left && o.stemRight != 0 && n.stemRight == 0) ||
                                (n.left < o.left && n.stemRight != 0 && o.stemRight == 0);
            if (d >= s && facing) {
                continue;
            }
            const Span other = StemSpan(o);
            if (!(other.low < span.high && other.high > span.low)) {
                continue;
            }
            // Heads over the same columns, one on the other's stem, are one chord, whatever stem each
            // was read with: the outline of the head beside a chord's outer head reads as a stub of stem
            // pointing into the chord.
            const auto onStem = [](const NoteRecord& head, const Span& stem) {
                return head.position > stem.low && head.position < stem.high;
            };
            if (2 * d <= s && (onStem(o, span) || onStem(n, other))) {
                continue;
            }
            // Heads side by side, as a second's stand either side of its chord's stem: stems on their far
            // sides, back to back, are a head's width and more apart and cross nothing; and a stem on the
            // side they share that runs past the other head is that head's stem too.
            const bool backToBack = (n.left < o.left && n.stemRight == 0 && o.stemRight != 0) ||
                                    (o.left < n.left && o.stemRight == 0 && n.stemRight != 0);
            const auto stemBetween = [&](const NoteRecord& head, const NoteRecord& stemmed,
                                         const Span& stem) {
                const int32_t x = stemmed.stemRight != 0 ? stemmed.right : stemmed.left;
                const int32_t edge = stemmed.left < head.left ? head.left : head.right;
                return 4 * std::abs(x - edge) <= s && onStem(head, stem);
            };
            if (d >= s && (backToBack || stemBetween(n, o, other) || stemBetween(o, n, span))) {
                continue;
            }
            n.doubt = kDoubtCrossingStems;
            for (int32_t k = 0; k < count; ++k) {
                NoteRecord& m = notes[k];
                if (k == i || m.doubt >= 6 || m.staveInGroup != n.staveInGroup ||
                    m.left > n.right + m.space / 4 || n.left - m.space / 4 > m.right) {
                    continue;
                }
                int32_t low = m.position - 1;
                int32_t high = m.position + 1;
                if (m.value < 6) {
                    const int32_t len = m.stemLength[ChosenCorner(m)];
                    if (m.stemDown != 0) {
                        low -= len;
                    } else {
                        high += len;
                    }
                }
                if (low <= span.high && span.low <= high) {
                    m.doubt = kDoubtCrossingStems;
                }
            }
            break;
        }
    }
}
