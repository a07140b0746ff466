// The arc and line lists: their collectors and their matchers with the notes of a stave.
#include "recognition/reading/arcs_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"
#include "recognition/page_image_holder.h"
#include "recognition/recog_state.h"
#include "score/editing/layout_item_table.h"

// Holds the hooks through which this code turns raw arcs and hairpins into compact records and
// ties them to notes. The collectors append to lists owned by the caller and advance its count,
// from either the parser or the score description. The matchers then walk those lists, choose
// notes by distance in pixels, and store the arc's or line's index in a note's mark. Collecting
// must therefore come before matching, and a list must keep its order once marks refer to it. The
// global RecogState decides whether the parser's looser tests or the stricter geometric ones
// apply.
ArcServiceHooks ArcServices;

namespace {

// The test lets a last arc in at a count of 511, so the caller's array needs room for 512.
constexpr int32_t kArcsFull = 511;         // an arc is appended while the count is at most this
// A hairpin is let in at a count of 510 and fills entries 510 and 511, so the array needs 512
// places. Raising this by one would let the second line run past them.
constexpr int32_t kParserLinesFull = 510;  // two lines a hairpin
// By the same reckoning the script's line list needs 768 places.
constexpr int32_t kScriptLinesFull = 766;
constexpr int32_t kShareScale = 127;
// The starting value of a distance or gap in Best, and the limit at which a match counts as none.
constexpr int32_t kNone = 65536;
constexpr int32_t kSpreadLimit = 127;  // the spread is a signed byte
constexpr int32_t kHoldingEndGaps = 4;

// The records keep 16-bit coordinates; a value out of range sticks at the limit instead of
// wrapping round to the other side of the page.
int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// Stores a length as a part of the arc's width in 127ths: 50 of a width of 200 gives 31. Negative
// values become 0 and anything wider than the arc 127, which leaves the top bit free for the bulge
// flag. The width must not be 0; both collectors drop arcs without width before they call this.
uint8_t Share(int64_t value, int64_t width) {
    return static_cast<uint8_t>(std::clamp<int64_t>(value * kShareScale / width, 0, kShareScale));
}

int32_t Middle(const StaveRecord& stave) {
    return (stave.topY + stave.bottomY) / 2;
}

bool HasRoom(const NoteRecord& note) {
    return note.markCount <= kMarksBeforeFull;
}

// Writes without checking for space, so the caller must have asked HasRoom first.
void AddEntry(NoteRecord* note, int16_t code, int32_t link) {
    NoteMark& entry = note->marks[note->markCount++];
    entry = NoteMark{};
    entry.code = code;
    entry.reference = link;
}

// Stem lengths count stave gaps, not pixels: the matcher multiplies them by a gap's height. The
// side the stem stands on selects which of the measured lengths applies.
int32_t UpLength(const NoteRecord& n) {
    return n.stemRight ? n.stemLength[kStemUpRight] : n.stemLength[kStemUpLeft];
}

int32_t DownLength(const NoteRecord& n) {
    return n.stemRight ? n.stemLength[kStemDownRight] : n.stemLength[kStemDownLeft];
}

bool FindSlurEndNoteHook(const NoteRecord* notes, int32_t count, const LineRecord& line) {
    return ArcServices.findSlurEndNote != nullptr &&
           ArcServices.findSlurEndNote(notes, count, line.x0, line.y0, line.x1, line.y1, 2, 1);
}

// Only the hairpin matcher asks for this, to set the smallest opening it accepts.
double ActiveScaleValue() {
    if (ArcServices.pageScaleValue != nullptr) {
        return ArcServices.pageScaleValue();
    }
    return PageScaleValue();
}

// Appends with no check of its own; the collectors test for two free places before they add a
// pair. Resetting the record first clears any flags and spread left from an earlier use of the
// array.
void AppendLine(LineRecord* lines, int32_t* count, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    LineRecord& line = lines[(*count)++];
    line = LineRecord{};
    line.x0 = Clamp16(x0);
    line.y0 = Clamp16(y0);
    line.x1 = Clamp16(x1);
    line.y1 = Clamp16(y1);
}

// Links the arc from note d to note e (the same note for an arc on one note); false when not allowed.
bool LinkArc(NoteRecord* d, NoteRecord* e, int32_t k) {
    // Both notes are checked before either is written, so an arc never gets a start without its
    // end.
    if (!HasRoom(*d) || !HasRoom(*e)) {
        return false;
    }
    // Two notes are already joined when a start on d and an end on e carry the same arc index. An
    // arc on one note serves as both start and end, so a second such arc on that note is refused
    // too.
    for (int i = 0; i < d->markCount; ++i) {
        const NoteMark& from = d->marks[i];
        if (from.code != kEntrySlurStart && from.code != kEntrySingleArc) {
            continue;
        }
        for (int j = 0; j < e->markCount; ++j) {
            const NoteMark& to = e->marks[j];
            if ((to.code == kEntrySlurEnd || to.code == kEntrySingleArc) && to.reference == from.reference) {
                return false;  // these notes are already joined by an arc
            }
        }
    }
    if (d == e) {
        AddEntry(d, kEntrySingleArc, k);
    } else {
        AddEntry(d, kEntrySlurStart, k);
        AddEntry(e, kEntrySlurEnd, k);
    }
    return true;
}

// The best note so far for one end of an arc: its index (-1 for none), its straight distance and
// its distance in height alone.
struct Best {
    int32_t note = -1;
    int32_t distance = kNone;
    int32_t gap = kNone;
    bool holds = false;  // the note's column holds the end, near enough in height to be its own
};

}  // namespace

// Reads the staves of one system, which must stand next to each other in the list, from first on.
// Returns false as soon as the parser can't deliver an arc it counted; arcs appended before that
// stay in the list. A first stave outside the group isn't an error, there is just nothing to
// collect.
bool Arcs_CollectFromParser(const StaveRecord* staves, int32_t staveCount, int32_t first, int32_t group,
                            ArcRecord* arcs, int32_t* arcCount) {
    if (first < 0 || first >= staveCount || staves[first].system != group) {
        return true;
    }
    for (int32_t s = first; s < staveCount && staves[s].system == group; ++s) {
        int32_t n = 0, hairpins = 0;
        if (ArcServices.countSymbols != nullptr) {
            ArcServices.countSymbols(-1, s, &n, &hairpins);
        }
        for (int32_t i = 0; i < n && *arcCount <= kArcsFull; ++i) {
            ParserArc r;
            if (ArcServices.getArc == nullptr || !ArcServices.getArc(-1, s, i, &r)) {
                return false;
            }
            // The matcher takes x0 as the left end and divides by the width, so arcs that are
            // empty or run backwards are dropped.
            if ((r.kind != 0 && r.kind != 1) || r.x0 >= r.x1) {
                continue;
            }
            const int64_t w = int64_t(r.x1) - r.x0;
            // The height of the peak against the chord, taken straight below or above it. Ends
            // (100, 200) and (300, 200) with the peak at (200, 160) give 160 - 100 - 100 = -40,
            // stored as position 63 and distance 25 with the upward flag.
            const int64_t d = r.py - (int64_t(r.x1) - r.px) * r.y0 / w - (int64_t(r.px) - r.x0) * r.y1 / w;
            ArcRecord& arc = arcs[(*arcCount)++];
            arc.x0 = Clamp16(r.x0);
            arc.y0 = Clamp16(r.y0);
            arc.x1 = Clamp16(r.x1);
            arc.y1 = Clamp16(r.y1);
            arc.peakPosition = Share(int64_t(r.px) - r.x0, w);
            arc.peakDistance = Share(std::llabs(d), w);
            if (r.py < (int64_t(r.y0) + r.y1) / 2) {
                arc.peakDistance |= kArcBulgesUp;
            }
        }
        // In ink transcription only the first stave of the group is read.
        if (RecogState.inkTranscription) {
            break;
        }
    }
    return true;
}

// Works like the arc collector, but each hairpin adds two lines, one straight after the other,
// which Lines_MakeHairpins later pairs by their positions.
bool Lines_CollectFromParser(const StaveRecord* staves, int32_t staveCount, int32_t first, int32_t group,
                             LineRecord* lines, int32_t* lineCount) {
    for (int32_t s = first; s >= 0 && s < staveCount && staves[s].system == group; ++s) {
        int32_t arcs = 0, n = 0;
        if (ArcServices.countSymbols != nullptr) {
            ArcServices.countSymbols(-1, s, &arcs, &n);
        }
        for (int32_t i = 0; i < n && *lineCount <= kParserLinesFull; ++i) {
            ParserHairpin r;
            if (ArcServices.getHairpin == nullptr || !ArcServices.getHairpin(-1, s, i, &r)) {
                return false;
            }
            if (r.kind > 1 || r.kind < 0 || r.ax0 >= r.ax1 || r.bx0 >= r.bx1) {
                continue;
            }
            // The two lines seldom meet exactly, so their closed ends are moved to the point
            // halfway between them. Both stored lines then share that end, and its opening
            // measures 0.
            if (r.kind == 0) {
                r.ax0 = r.bx0 = (r.ax0 + r.bx0) / 2;
                r.ay0 = r.by0 = (r.ay0 + r.by0) / 2;
            } else {
                r.ax1 = r.bx1 = (r.ax1 + r.bx1) / 2;
                r.ay1 = r.by1 = (r.ay1 + r.by1) / 2;
            }
            AppendLine(lines, lineCount, r.ax0, r.ay0, r.ax1, r.ay1);
            AppendLine(lines, lineCount, r.bx0, r.by0, r.bx1, r.by1);
        }
        if (RecogState.inkTranscription) {
            break;
        }
    }
    return true;
}

// The centre lies on the perpendicular through the middle of the chord, at the distance left by
// Pythagoras. Ends (0, 200) and (100, 200) with h = -130 give g = 120 and the centre (50, 320),
// below the chord because y grows downwards. A positive h puts it above. A radius shorter than
// half the chord is treated as if the centre were on the chord.
bool Arcs_CircleCentre(const ScriptSlur& r, int32_t* cx, int32_t* cy) {
    const double dx = double(r.x1) - r.x0;
    const double dy = double(r.y1) - r.y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (r.h == 0 || length == 0.0) {
        return false;
    }
    const double h = r.h;
    const double g = std::sqrt(std::max(0.0, h * h - length * length / 4.0));
    const double s = h * g / (std::fabs(h) * length);
    *cx = static_cast<int32_t>((double(r.x0) + r.x1) / 2.0 + dy * s);
    *cy = static_cast<int32_t>((double(r.y0) + r.y1) / 2.0 - dx * s);
    return true;
}

// numSlurs and getSlur have to be set together: once a count comes back, getSlur is called
// unchecked.
void Arcs_CollectFromScript(int32_t system, ArcRecord* arcs, int32_t* arcCount) {
    const int32_t n = ArcServices.numSlurs != nullptr ? ArcServices.numSlurs(0, system) : 0;
    for (int32_t i = 0; i < n && *arcCount <= kArcsFull; ++i) {
        const ScriptSlur r = ArcServices.getSlur(0, system, i);
        int32_t cx = 0, cy = 0;
        if (r.x1 <= r.x0 || !Arcs_CircleCentre(r, &cx, &cy)) {
            continue;  // a slur without a circle has no bulge to match
        }
        const int64_t w = int64_t(r.x1) - r.x0;
        const int64_t m = (int64_t(r.y0) + r.y1) / 2;
        ArcRecord& arc = arcs[(*arcCount)++];
        arc.x0 = Clamp16(r.x0);
        arc.y0 = Clamp16(r.y0);
        arc.x1 = Clamp16(r.x1);
        arc.y1 = Clamp16(r.y1);
        arc.peakPosition = Share(int64_t(cx) - r.x0, w);
        // The peak is the circle's top, at cy + h for a negative h. With m = 200, cy = 320 and h =
        // -130 it stands 10 above the chord, which for a width of 100 is stored as 12 with the
        // upward flag. A positive h takes the circle's bottom instead.
        if (r.h < 0) {
            arc.peakDistance = Share(m - cy - r.h, w) | kArcBulgesUp;
        } else {
            arc.peakDistance = Share(int64_t(cy) + r.h - m, w);
        }
    }
}

// Dynamics other than hairpins are skipped. As with slurs, the count hook and the fetching hook
// must be set together.
void Lines_CollectFromScript(int32_t system, int32_t stave, LineRecord* lines, int32_t* lineCount) {
    const int32_t n = ArcServices.numDynamics != nullptr ? ArcServices.numDynamics(0, system, stave) : 0;
    for (int32_t i = 0; i < n && *lineCount <= kScriptLinesFull; ++i) {
        const ScriptDynamic r = ArcServices.getDynamic(0, system, stave, i);
        if (r.kind > 1) {
            continue;
        }
        const int32_t g = static_cast<int32_t>((int64_t(r.firstY) + r.secondY) / 2);
        // Kind 0 closes at the right here, the other way round from the parser's kind 0, which
        // closes at the left. The closed end is put midway between the two open heights.
        if (r.kind == 0) {
            AppendLine(lines, lineCount, r.left, r.firstY, r.right, g);
            AppendLine(lines, lineCount, r.left, r.secondY, r.right, g);
        } else {
            AppendLine(lines, lineCount, r.left, g, r.right, r.firstY);
            AppendLine(lines, lineCount, r.left, g, r.right, r.secondY);
        }
    }
}

bool Arcs_ScriptSlurCrossesBox(int32_t system, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t n = ArcServices.numSlurs != nullptr ? ArcServices.numSlurs(0, system) : 0;
    for (int32_t i = 0; i < n; ++i) {
        const ScriptSlur r = ArcServices.getSlur(0, system, i);
        // The box takes in its left and top edges but not its right and bottom ones.
        if (r.x0 >= right || r.x1 < left) {
            continue;
        }
        int32_t cx = 0, cy = 0;
        if (!Arcs_CircleCentre(r, &cx, &cy)) {
            continue;
        }
        // The slur is cut to the columns it shares with the box. Its heights at those two columns
        // form the band compared with the box's rows.
        const int32_t ol = std::max(left, r.x0);
        const int32_t orr = std::min(right, r.x1);
        // A nearly straight slur has a huge radius: its square needs 64 bits. Rounding of the centre can
        // leave the ends just off the circle; there the arc meets the chord, at height 0.
        const int64_t h2 = int64_t(r.h) * r.h;
        auto radius = [h2, cx](int32_t x) {
            const int64_t dx = int64_t(x) - cx;
            const int64_t v = h2 - dx * dx;
            return v > 0 ? std::sqrt(double(v)) : 0.0;
        };
        // A centre below the chord means the slur is the upper part of its circle, so the height
        // is the centre less the root; otherwise it is the centre plus the root.
        int32_t yl, yr;
        if ((int64_t(r.y0) + r.y1) / 2 < cy) {
            yl = static_cast<int32_t>(cy - radius(ol));
            yr = static_cast<int32_t>(cy - radius(orr));
        } else {
            yl = static_cast<int32_t>(cy + radius(ol));
            yr = static_cast<int32_t>(cy + radius(orr));
        }
        if (std::min(yl, yr) < bottom && std::max(yl, yr) >= top) {
            return true;
        }
    }
    return false;
}

// Finds for each arc the note nearest its left end and the note nearest its right end on the given
// stave, then joins them, or marks one note alone when the arc has no second. The length a is half
// a stave gap, so 2 * a is one gap. Arcs before firstArc are left alone, and the arcs themselves
// aren't changed.
void Arcs_MakeSlurs(NoteRecord* notes, int32_t* noteCount, ArcRecord* arcs, int32_t firstArc,
                    int32_t* arcCount, int32_t stave, int32_t a, const StaveRecord* staves,
                    int32_t staveCount, int32_t first) {
    const bool parser = RecogState.useParser;
    const bool ink = RecogState.inkTranscription;
    for (int32_t k = std::max(firstArc, 0); k < *arcCount; ++k) {
        const ArcRecord& arc = arcs[k];
        if (arc.peakPosition == kArcUnused) {
            continue;
        }
        const int32_t w = arc.x1 - arc.x0;
        // Turns the stored share back into pixels, with a small loss: width 200 and share 25 give
        // 39 where the peak stood 40 off the chord. The mask takes off the bulge flag, which then
        // sets the sign.
        int32_t b = w * (arc.peakDistance & 0x7F) / kShareScale;
        if (arc.peakDistance & kArcBulgesUp) {
            b = -b;
        }
        const int32_t yp = (arc.y0 + arc.y1) / 2 + b;
        const bool up = b < 0;
        Best start, end;
        // The parser's arcs get a second pass without the side test. The best notes carry over, so
        // a note from that pass must still beat the ones found before.
        const int passes = parser ? 2 : 1;
        for (int pass = 1; pass <= passes; ++pass) {
            for (int32_t ni = 0; ni < *noteCount; ++ni) {
                const NoteRecord& n = notes[ni];
                // Notes with a doubt above 5 take no part in the matching, here or as neighbours
                // below.
                if (n.doubt > 5 || n.staveInGroup != stave) {
                    continue;
                }
                const int32_t t = FindStaveInGroup(staves, staveCount, first, n.staveInGroup);
                if (t < 0) {
                    continue;
                }
                auto inWindow = [&](const NoteRecord& m) {
                    return arc.x0 - 4 * a < m.right && m.left < arc.x1 + 4 * a;
                };
                // Keeps an arc from being given to a stave when it belongs to the next one.
                // Outside ink transcription both ends and the peak must lie in the stave's own
                // zone; with ink only the peak is compared, and only with the neighbour's nearest
                // line.
                if (!ink) {
                    const int32_t ys[3] = {arc.y0, arc.y1, yp};
                    bool admitted = true;
                    // An upward arc may not reach below its stave, nor up into the stave above.
                    // That limit is the upper stave's bottom line, pushed down by its notes near
                    // the arc, one gap for the head and the full length of a downward stem.
                    if (up) {
                        int32_t upper = 0;
                        if (t > 0) {
                            const int32_t g = Stave_GapRounded(staves, staveCount, t - 1);
                            upper = staves[t - 1].bottomY;
                            for (int32_t mi = 0; mi < *noteCount; ++mi) {
                                const NoteRecord& m = notes[mi];
                                if (m.doubt > 5 ||
                                    FindStaveInGroup(staves, staveCount, first, m.staveInGroup) != t - 1 ||
                                    !inWindow(m)) {
                                    continue;
                                }
                                int32_t v = m.top + g;
                                if (m.stemDown && m.value <= 6) {
                                    v += g * DownLength(m);
                                }
                                upper = std::max(upper, v);
                            }
                        }
                        for (int32_t y : ys) {
                            admitted = admitted && y <= staves[t].bottomY && (t == 0 || y > upper);
                        }
                    } else {
                        // The mirror case: the limit is the next stave's top line, raised by heads
                        // and upward stems near the arc.
                        int32_t lower = 0;
                        if (t < staveCount - 1) {
                            const int32_t g = Stave_GapRounded(staves, staveCount, t + 1);
                            lower = staves[t + 1].topY;
                            for (int32_t mi = 0; mi < *noteCount; ++mi) {
                                const NoteRecord& m = notes[mi];
                                if (m.doubt > 5 ||
                                    FindStaveInGroup(staves, staveCount, first, m.staveInGroup) != t + 1 ||
                                    !inWindow(m)) {
                                    continue;
                                }
                                int32_t v = m.top;
                                if (!m.stemDown && m.value <= 6) {
                                    v -= g * UpLength(m);
                                }
                                lower = std::min(lower, v);
                            }
                        }
                        for (int32_t y : ys) {
                            admitted = admitted && y >= staves[t].topY && (t >= staveCount - 1 || y < lower);
                        }
                    }
                    if (!admitted) {
                        continue;
                    }
                } else if (up ? !(t == 0 || yp >= staves[t - 1].bottomY)
                              : !(t >= staveCount - 1 || yp <= staves[t + 1].topY)) {
                    continue;
                }
                // The height a note takes up is its head of one gap, lengthened by its stem for
                // values up to 6. Arc ends are measured to this span, so an end at the tip of a
                // stem is as near as one at the head.
                int32_t spanTop = n.top;
                int32_t spanBottom = n.top + 2 * a;
                if (n.value <= 6) {
                    if (n.stemDown) {
                        spanBottom += 2 * a * DownLength(n);
                    } else {
                        spanTop -= 2 * a * UpLength(n);
                    }
                }
                // Four gaps for the parser's arcs, two otherwise. It only limits how far a start
                // note may lie left of the arc and an end note right of it.
                const int32_t reach = (2 * (parser ? 1 : 0) + 2) * 2 * a;
                auto test = [&](int32_t x, int32_t y, Best* best) {
                    // Distance outside the note's column and span; zero or less means inside. A
                    // column from 100 to 120 gives -10 for x = 110 and 10 for x = 90.
                    const int32_t dx = x >= (n.left + n.right) / 2 ? x - n.right : n.left - x;
                    const int32_t dy = y >= (spanTop + spanBottom) / 2 ? y - spanBottom : spanTop - y;
                    const int64_t px = std::max(dx, 0), py = std::max(dy, 0);
                    const int32_t d = static_cast<int32_t>(std::sqrt(double(px * px + py * py)));
                    // A note whose column holds the end, within four gaps of it in height, beats every note
                    // beside it: a slur over a run rises to clear the higher notes after its first, so its
                    // end may lie further above its own head than beside the next one. Among such notes the
                    // nearest in height wins.
                    const bool holds = dx <= 0 && py <= kHoldingEndGaps * 2 * a;
                    // With a = 5 the height limit is 40. A note whose column holds the end 35 away
                    // in height beats one beside it at distance 12; at 45 it no longer holds the
                    // end, and the note beside it wins.
                    if (holds ? !best->holds || py < best->gap
                              : !best->holds && ((dx <= 0 && py < best->gap) || d < best->distance)) {
                        *best = Best{ni, d, static_cast<int32_t>(py), holds};
                    }
                };
                // An upward arc's end may not lie below the note, nor a downward arc's above it.
                auto sideOk = [&](int32_t y) {
                    return pass == 2 || (up && y <= spanBottom) || (!up && y >= spanTop);
                };
                if (n.right >= arc.x0 - reach && sideOk(arc.y0)) {
                    test(arc.x0, arc.y0, &start);
                }
                if (n.left <= arc.x1 + reach && sideOk(arc.y1)) {
                    test(arc.x1, arc.y1, &end);
                }
            }
        }
        bool single = true;
        if (start.note >= 0 && end.note >= 0 && int64_t(start.distance) + end.distance < kNone) {
            const NoteRecord& s = notes[start.note];
            const NoteRecord& e = notes[end.note];
            // When the middle of one note falls within the other's column, the two stand one above
            // the other, and the arc is treated as having a single note.
            if (start.note != end.note) {
                const int32_t ec = (e.left + e.right) / 2, sc = (s.left + s.right) / 2;
                if ((ec > s.left && ec < s.right) || (sc > e.left && sc < e.right)) {
                    end.note = start.note;
                }
            }
            if (start.note != end.note) {
                single = false;
                // Two separate notes are joined only from left to right without overlap. Otherwise
                // the arc is dropped, since single is already false and the fallback below doesn't
                // run.
                if (notes[start.note].right < notes[end.note].left) {
                    LinkArc(&notes[start.note], &notes[end.note], k);
                }
            }
        }
        // An arc with one note is kept only if it runs on past the note and no later note of that
        // stave has the same stem direction. For a note from 100 to 120, later means a left edge
        // beyond 130.
        if (single && start.note >= 0 && start.distance < kNone) {
            NoteRecord& s = notes[start.note];
            bool later = false;
            for (int32_t mi = 0; mi < *noteCount; ++mi) {
                const NoteRecord& m = notes[mi];
                if (mi != start.note && m.staveInGroup == s.staveInGroup && m.doubt <= 5 &&
                    m.left > s.right + (s.right - s.left) / 2 && m.stemDown == s.stemDown) {
                    later = true;
                    break;
                }
            }
            if (!later && s.right < arc.x1) {
                LinkArc(&s, &s, k);
            }
        }
    }
}

// Works in two steps: broken lines are first joined, then pairs that close at one end and open at
// the other become hairpins. The first line of a pair becomes the hairpin's centre line, with half
// its opening in spread, and the note nearest its start gets the mark. kLineUsed keeps joined and
// paired lines out of later rounds.
void Lines_MakeHairpins(LineRecord* lines, int32_t firstLine, int32_t firstNewLine, int32_t* lineCount,
                        int32_t u, NoteRecord* notes, int32_t* noteCount, const StaveRecord* staves,
                        int32_t staveCount, int32_t first) {
    if (firstLine < 0 || firstLine >= *lineCount) {
        return;
    }
    const bool parser = RecogState.useParser;
    const int32_t count = *lineCount;
    // The parser delivers whole lines, so only lines from other sources are joined. The current
    // line grows as it takes in pieces, and each further piece is compared with the grown line.
    if (!parser) {
        for (int32_t i = firstLine; i < count; ++i) {
            LineRecord& a = lines[i];
            if (a.flags & kLineUsed) {
                continue;
            }
            for (int32_t j = firstLine; j < count; ++j) {
                LineRecord& b = lines[j];
                if (j == i || (b.flags & kLineUsed)) {
                    continue;
                }
                // Lines that slope in opposite ways are the two sides of a hairpin and must not
                // melt into one.
                if ((b.y0 > b.y1 && a.y1 > a.y0) || (b.y1 > b.y0 && a.y0 > a.y1)) {
                    continue;
                }
                bool joined = false;
                if (b.x0 < a.x1 && b.y1 >= a.y0 && b.y0 < a.y1 && b.x1 >= a.x0) {
                    a.x0 = std::min(a.x0, b.x0);
                    a.x1 = std::max(a.x1, b.x1);
                    a.y0 = a.y0 < a.y1 ? std::min(a.y0, b.y0) : std::max(a.y0, b.y0);
                    a.y1 = a.y0 < a.y1 ? std::max(a.y1, b.y1) : std::min(a.y1, b.y1);
                    joined = true;
                } else if (b.x0 >= a.x1 && b.x0 < a.x1 + 4 * u && std::abs(a.y1 - b.y0) < 4 * u) {
                    // The piece begins less than 4 * u past the right end and at nearly the same
                    // height, so it carries the line on.
                    a.x1 = b.x1;
                    a.y1 = b.y1;
                    joined = true;
                } else if (b.x1 < a.x0 && b.x1 >= a.x0 - 4 * u && std::abs(a.y0 - b.y1) < 4 * u) {
                    a.x0 = b.x0;
                    a.y0 = b.y0;
                    joined = true;
                }
                if (joined) {
                    b.flags |= kLineUsed;
                }
            }
        }
    }
    const int32_t group = first >= 0 && first < staveCount ? staves[first].system : -1;
    // At a scale value of 300 the floor is 6; spread must exceed it, so the lines have to stand at
    // least 14 apart at the open end.
    const int32_t spreadFloor = static_cast<int32_t>(ActiveScaleValue() / 50.0);
    for (int32_t i = firstLine; i < count; ++i) {
        LineRecord& a = lines[i];
        if (a.flags & kLineUsed) {
            continue;
        }
        // A line from firstNewLine on for which the hook finds a slur's end note is left out of
        // the hairpins.
        if (i >= firstNewLine && !parser && FindSlurEndNoteHook(notes, *noteCount, a)) {
            continue;
        }
        // Trying a partner writes to a's heights and spread, so the ends are measured on this
        // copy, which stays as the line was.
        const LineRecord a0 = a;
        const int32_t tx = std::max((a0.x1 - a0.x0) / 5, 2 * u);
        const int32_t ty = 6 * u;
        for (int32_t j = firstLine; j < count; ++j) {
            const LineRecord& b = lines[j];
            if (j == i || (b.flags & kLineUsed)) {
                continue;
            }
            if (j >= firstNewLine && !parser && FindSlurEndNoteHook(notes, *noteCount, b)) {
                continue;
            }
            const bool startNear = std::abs(b.x0 - a0.x0) <= tx && std::abs(b.y0 - a0.y0) <= ty;
            const bool endNear = std::abs(b.x1 - a0.x1) <= tx && std::abs(b.y1 - a0.y1) <= ty;
            if (!startNear && !endNear) {
                continue;
            }
            bool found = false;
            int16_t code = kEntryCrescendo;
            // Lines not from the parser must also open by at least 4 * u more at the far end, up
            // to 40 * u. With u = 5, starts 6 apart and ends 40 apart pass as a crescendo, since 6
            // + 20 is at most 40, and give a spread of 20.
            const int32_t openEnd = std::abs(b.y1 - a0.y1);
            const int32_t openStart = std::abs(b.y0 - a0.y0);
            // The open end's half width: unbounded from the parser, hence kept within the signed byte.
            if (startNear && (parser || (std::abs(b.x1 - a0.x1) <= tx && openStart + 4 * u <= openEnd &&
                                         openEnd <= 40 * u))) {
                a.spread = static_cast<int8_t>(std::min(openEnd / 2, kSpreadLimit));
                a.y1 = static_cast<int16_t>((a0.y1 + b.y1) / 2);
                found = true;
            }
            if (endNear && (parser || (std::abs(b.x0 - a0.x0) <= tx && openEnd + 4 * u <= openStart &&
                                       openStart <= 40 * u))) {
                a.spread = static_cast<int8_t>(std::min(openStart / 2, kSpreadLimit));
                a.y0 = static_cast<int16_t>((a0.y0 + b.y0) / 2);
                found = true;
                code = kEntryDiminuendo;
            }
            if (!parser) {
                if (a.spread <= spreadFloor) {
                    continue;
                }
                // The whole list is searched, not just the lines from firstLine, and lines without
                // a spread are passed over. Each line's rows are widened by its spread to cover
                // the full opening.
                bool overlaps = false;
                for (int32_t l = 0; l < *lineCount && !overlaps; ++l) {
                    const LineRecord& o = lines[l];
                    if (l == i || o.spread == 0 || !(o.x0 < a.x1 && a.x0 < o.x1)) {
                        continue;
                    }
                    const int32_t oTop = std::min(o.y0, o.y1) - o.spread,
                                  oBottom = std::max(o.y0, o.y1) + o.spread;
                    const int32_t aTop = std::min(a.y0, a.y1) - a.spread,
                                  aBottom = std::max(a.y0, a.y1) + a.spread;
                    overlaps = oTop < aBottom && aTop < oBottom;
                }
                if (overlaps || !found || a.x1 - a.x0 < (a.y1 - a.y0) * 3 / 2) {
                    continue;
                }
            } else if (!found) {
                continue;
            }
            // The hairpin goes to the stave whose middle is nearest; on a tie the later one wins.
            // If that stave is outside this group, the pair is left unmarked.
            const int32_t mid = (a.y0 + a.y1) / 2;
            int32_t best = -1, dBest = 0;
            for (int32_t s = 0; s < staveCount; ++s) {
                const int32_t d = std::abs(mid - Middle(staves[s]));
                if (best < 0 || d <= dBest) {
                    best = s;
                    dBest = d;
                }
            }
            if (best < first || staves[best].system != group) {
                continue;
            }
            // A hairpin about halfway between two staves may belong to either. With staves at 300
            // to 340 and 100 to 140 and the hairpin at 225, the distances are 95 and 105; their
            // difference of 10 is below an eighth of 200, so notes of both staves are considered.
            int32_t other = -1, dOther = 0;
            for (int32_t s = 0; s < staveCount; ++s) {
                if (s == best) {
                    continue;
                }
                const int32_t d = std::abs(mid - Middle(staves[s]));
                if (other < 0 || d <= dOther) {
                    other = s;
                    dOther = d;
                }
            }
            int32_t second = -1;
            if (other >= first && staves[other].system == group &&
                std::abs(mid - (staves[best].topY + staves[other].bottomY) / 2) <= dBest &&
                std::abs(dOther - dBest) < std::abs(Middle(staves[best]) - Middle(staves[other])) / 8) {
                second = other - first;
            }
            // Among notes with room for a mark, the one whose left edge is nearest the hairpin's
            // start wins, the earlier on a tie. Notes wider than half the hairpin are passed over.
            int32_t chosen = -1, dx = 0;
            for (int32_t ni = 0; ni < *noteCount; ++ni) {
                const NoteRecord& n = notes[ni];
                if (n.doubt > 5 || (n.staveInGroup != best - first && n.staveInGroup != second) ||
                    !HasRoom(n) || 2 * (n.right - n.left) > a.x1 - a.x0) {
                    continue;
                }
                const int32_t d = std::abs(n.left - a.x0);
                if (chosen < 0 || d < dx) {
                    chosen = ni;
                    dx = d;
                }
            }
            if (chosen < 0) {
                continue;
            }
            NoteRecord& note = notes[chosen];
            const int32_t noteStave = FindStaveInGroup(staves, staveCount, first, note.staveInGroup);
            // Taken from the chosen note's stave, which may be the second nearest one.
            a.staveMiddle = noteStave >= 0 ? Middle(staves[noteStave]) : mid;
            // The lines are marked only once a note is found, so a pair that fails leaves both
            // free for other partners. The mark refers to line i, which holds the centre line and
            // the spread.
            a.flags |= kLineUsed;
            lines[j].flags |= kLineUsed;
            AddEntry(&note, code, i);
            break;
        }
    }
}
