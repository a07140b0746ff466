#include "stages/writing/chord_writing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "score/items/chord_item.h"
#include "score/streams/score_items.h"
#include "stages/writing/text_writing.h"

namespace {

constexpr int kMaxChordHeads = 31;  // the head count has five bits
constexpr int kMaxChordNotes = 64;
constexpr int kMaxFingerDigits = 10;
constexpr int32_t kNoLeft = 8192;
constexpr int32_t kHairpinDefaultLength = 10;

// What the chord being built has gathered so far.
struct ChordBuild {
    int32_t first = -1;  // N
    uint8_t bytes[5 + kMaxChordHeads] = {};
    int heads = 0;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    int32_t tag = 0;
    int articulation = 0;
    bool fermataBelow = false;
    int markFlags = 0;
    int stemDownVotes = 0;
    std::vector<int32_t> members;
    // Spans started on this chord: item position and curve.
    std::vector<std::pair<int32_t, int32_t>> started;
};

int ArticulationGroup(int code) {
    switch (code) {
        case 144:
        case 145:
            return 1;
        case 146:
            return 2;
        case 147:
            return 3;
        case 148:
            return 4;
        case 149:
            return 5;
        default:
            return 6;
    }
}

int MarkFlag(int code) {
    switch (code) {
        case 152:
            return 0x01;
        case 153:
        case 154:
            return 0x02;
        case 155:
            return 0x04;
        case 156:
            return 0x08;
        case 157:
            return 0x10;
        case 158:
            return 0x20;
        default:
            return 0x40;
    }
}

int32_t StaveKind(const GroupWriter& w) {
    return w.stave >= 0 ? w.staves[w.stave].kind : kStaveOrdinary;
}

void WidenByMarks(const GroupWriter& w, const NoteRecord& n, ChordBuild& c) {
    if (w.noteListMode || w.noWidening) {
        return;
    }
    for (int32_t i = 0; i < std::clamp<int32_t>(n.markCount, 0, kMaxMarks); ++i) {
        const NoteMark& m = n.marks[i];
        if (m.code >= 128 && m.code <= 159) {
            c.right = std::max<int32_t>(c.right, m.right);
            c.top = std::min<int32_t>(c.top, m.top);
            c.bottom = std::max<int32_t>(c.bottom, m.bottom);
        }
    }
}

void Put16SignMagnitude(uint8_t* out, int32_t value) {
    const int32_t magnitude = std::min(std::abs(value), 0x7FFF);
    const int32_t v = value < 0 ? 0x8000 + magnitude : magnitude;
    out[0] = static_cast<uint8_t>(v & 0xFF);
    out[1] = static_cast<uint8_t>(v >> 8);
}

bool WriteHairpin(GroupWriter& w, int code, int32_t reference, const NoteRecord& chordFirst) {
    const LineRecord& l = w.arrays->lines[reference];
    const bool longTexts = StreamVersion() >= kStreamVersionLongTexts;
    uint8_t b[10];
    int k = 0;
    b[k++] = code == 160 ? 0x97 : 0x9F;
    b[k++] = 7;
    if (longTexts) {
        b[k++] = 0;
    }
    Put16SignMagnitude(b + k, static_cast<int32_t>(PixelsToHalfMm(l.x0 - chordFirst.left)));
    k += 2;
    b[k++] = SignMagnitudeByte(static_cast<int32_t>(PixelsToHalfMm(l.y0 - l.staveMiddle)));
    const int32_t length =
        static_cast<int32_t>(PixelsToHalfMm(l.x1 < l.x0 ? kHairpinDefaultLength : l.x1 - l.x0));
    const int32_t clamped = std::clamp(length, 0, 0xFFFF);
    b[k++] = static_cast<uint8_t>(clamped & 0xFF);
    b[k++] = static_cast<uint8_t>(clamped >> 8);
    b[k++] = SignMagnitudeByte(static_cast<int32_t>(PixelsToHalfMm(l.y1 - l.staveMiddle)));
    const int32_t opening = static_cast<int32_t>(PixelsToHalfMm(l.spread));
    b[k++] = static_cast<uint8_t>(opening == 0 ? 1 : opening);
    if (!Writer_Append(w, b, k)) {
        return false;
    }
    PageItems_Add(l.x0, l.x1, l.y0 - l.spread, l.y1 + l.spread, false, 0);
    return true;
}

void CloseSpanSlot(GroupWriter& w, int32_t curve) {
    for (OpenSpan& s : w.spans) {
        if (s.position >= 0 && s.curve == curve) {
            uint8_t* bytes = WriterStream_Bytes(w.slot);
            if (s.chords > 0 && bytes != nullptr && s.position + 2 < WriterStream_Length(w.slot)) {
                bytes[s.position + 1] = static_cast<uint8_t>(std::max(s.chords - 1, 0) & 0xFF);
                bytes[s.position + 2] = 0;
            }
            s = OpenSpan{};
            return;
        }
    }
}

bool StartSpan(GroupWriter& w, int code, int32_t curve, int32_t noteIndex, ChordBuild& c) {
    NoteRecord& n = w.arrays->notes[noteIndex];
    const ArcRecord& arc = w.arrays->arcs[curve];
    uint8_t* bytes = WriterStream_Bytes(w.slot);
    for (const auto& [position, other] : c.started) {
        if (other >= 0 && other < w.ArcCount() &&
            std::abs(w.arrays->arcs[other].x1 - arc.x1) <= n.right - n.left && bytes != nullptr) {
            bytes[position] = 0x8E;
            return true;
        }
    }
    OpenSpan* slot = nullptr;
    for (OpenSpan& s : w.spans) {
        if (s.position < 0) {
            slot = &s;
            break;
        }
    }
    if (slot == nullptr) {
        return true;
    }
    if (code == 162 && (n.value == 7 || n.value == 8)) {
        // A long note takes its stem side from the note that ends the curve.
        for (int32_t i = 0; i < w.NoteCount(); ++i) {
            const NoteRecord& e = w.arrays->notes[i];
            if (i == noteIndex || e.staveInGroup != n.staveInGroup || e.value > 6) {
                continue;
            }
            bool ends = false;
            for (int32_t m = 0; m < std::clamp<int32_t>(e.markCount, 0, kMaxMarks); ++m) {
                ends = ends || (e.marks[m].code == kEntrySlurEnd && e.marks[m].reference == curve);
            }
            if (ends) {
                n.stemDown = e.stemDown;
                break;
            }
        }
    }
    const bool near = std::abs((n.top + n.space / 2) - arc.y0) <= 2 * n.space;
    uint8_t b[5] = {static_cast<uint8_t>(code != 163 && near ? 0x8E : 0xF6), 0xFF, 0xFF, arc.peakPosition,
                    arc.peakDistance};
    const int32_t position = WriterStream_Length(w.slot);
    if (!Writer_Append(w, b, 5)) {
        return false;
    }
    PageItems_Add(arc.x0, arc.x1, arc.y0, arc.y1, false, 0);
    slot->position = position;
    slot->curve = curve;
    slot->chords = code == 162 ? 0 : 1;
    c.started.emplace_back(position, curve);
    if (code != 162) {
        CloseSpanSlot(w, curve);
    }
    return true;
}

bool ProcessMarks(GroupWriter& w, int32_t noteIndex, ChordBuild& c) {
    const NoteRecord& chordFirst = w.arrays->notes[c.first];
    for (int pass = 0; pass < 2; ++pass) {
        int32_t position = 0, reference = 0;
        for (int code; (code = Note_NextAttachment(w, noteIndex, &reference, pass, &position)) >= 0;) {
            const NoteRecord& n = w.arrays->notes[noteIndex];
            bool ok = true;
            if (code >= 144 && code <= 151) {
                c.articulation = ArticulationGroup(code);
                if (code <= 148) {
                    // A fermata under its head is the inverted form, whichever template matched it.
                    const bool boxed = position >= 1 && position <= std::min<int32_t>(n.markCount, kMaxMarks);
                    c.fermataBelow = code == 145 || (boxed && n.marks[position - 1].top > n.top);
                }
            } else if (code >= 152 && code <= 159) {
                c.markFlags |= MarkFlag(code);
            } else if (code == 160 || code == 161) {
                ok = WriteHairpin(w, code, reference, chordFirst);
            } else if (code >= 162 && code <= 164) {
                ok = StartSpan(w, code, reference, noteIndex, c);
            } else if (code == 167) {
                CloseSpanSlot(w, reference);
            } else if (code == 192) {
                ok = WriteTupletMarkItem(w, reference, n.voice, n.left, n.right, n.top, n.bottom);
            } else if (code >= 208 && code <= 215) {
                const NoteMark& m = n.marks[position - 1];
                ok = WriteMarkItem(w, code, reference, m.left, m.right, m.top, m.bottom);
            }
            if (!ok) {
                return false;
            }
        }
    }
    return true;
}

uint8_t HeadByte(const GroupWriter& w, int32_t noteIndex) {
    const NoteRecord& n = w.arrays->notes[noteIndex];
    if (StaveKind(w) == kStaveTablature) {
        return static_cast<uint8_t>(((n.position & 7) << 5) | (n.fret & 0x1F));
    }
    return static_cast<uint8_t>((n.position & 0x1F) | (Note_AccidentalCode(w.arrays->notes, noteIndex) << 5));
}

void AddHead(const GroupWriter& w, int32_t noteIndex, ChordBuild& c) {
    if (c.heads >= kMaxChordHeads) {
        return;
    }
    const uint8_t head = HeadByte(w, noteIndex);
    const bool tab = StaveKind(w) == kStaveTablature;
    int same = 0;
    for (int i = 0; i < c.heads; ++i) {
        const uint8_t h = c.bytes[5 + i];
        same += tab ? (h >> 5) == (head >> 5) : (h & 0x1F) == (head & 0x1F);
    }
    if (tab ? same > 0 : (same >= 2 || (same == 1 && ((head & 0x1F) < 11 || (head & 0x1F) > 21)))) {
        return;
    }
    c.bytes[5 + c.heads++] = head;
}

void StartBeamGroup(GroupWriter& w, const NoteRecord& n) {
    const int v = n.voice & 3;
    if (n.value > 4) {
        BeamGroup_CloseTuplet(w, v);
    }
    if (!n.beamFlags[0] || n.value > 4 || w.failed) {
        return;
    }
    BeamGroupSlot& g = w.groups[v];
    if (!n.beamFlags[1]) {
        ++g.count;
        g.duration += NoteDurationUnits(n.value, n.dots);
        return;
    }
    BeamGroup_CloseTuplet(w, v);
    w.groups[v].start = WriterStream_Length(w.slot);
    w.groups[v].startEntry = PageItems_Count();
    w.groups[v].count = 1;
    w.groups[v].duration = NoteDurationUnits(n.value, n.dots);
}

// The next merge candidate of the stave: smallest key, first on ties; -1 when none.
int32_t NextCandidate(const GroupWriter& w, const NoteRecord& N) {
    int32_t best = -1, bestKey = 0;
    for (int32_t i = 0; i < w.NoteCount(); ++i) {
        const NoteRecord& n = w.arrays->notes[i];
        if (n.staveInGroup != N.staveInGroup || n.doubt > kDoubtValid || n.topLineY == kHeldBackMark) {
            continue;
        }
        int32_t key = (NoteX(w.arrays->notes, i, w.unit) + (n.left + n.right) / 2) / 2;
        if (n.crossStave != N.crossStave) {
            key += 2 * w.unit;
        }
        if (best < 0 || key < bestKey) {
            best = i;
            bestKey = key;
        }
    }
    return best;
}

bool Joins(const GroupWriter& w, int32_t first, int32_t candidate) {
    const NoteRecord& N = w.arrays->notes[first];
    const NoteRecord& C = w.arrays->notes[candidate];
    const bool agree = (C.value == N.value || (C.value <= 5 && N.value <= 5)) &&
                       C.crossStave == N.crossStave && C.small == N.small &&
                       (!w.noteListMode || (C.stemDown == N.stemDown && C.voice == N.voice));
    if (!agree) {
        return false;
    }
    if (C.chordGroup != 0) {
        return C.chordGroup == N.chordGroup && C.stemDown == N.stemDown;
    }
    if (StaveKind(w) == kStaveTablature) {
        return true;
    }
    const int32_t reach = w.handwritten ? (N.right - N.left) / 2 : 2 * w.unit;
    if (C.value == N.value && N.value > 6 && C.left <= N.right + reach) {
        return true;
    }
    if (std::abs(NoteX(w.arrays->notes, candidate, w.unit) - NoteX(w.arrays->notes, first, w.unit)) <=
            2 * w.unit &&
        Notes_StemsOverlap(w.arrays->notes, first, candidate, w.halfSpace) &&
        Notes_CloseTogether(w.arrays->notes, first, candidate, w.halfSpace)) {
        return true;
    }
    // A head reaching back over the note before is that note's only when it is not on a stem of its own.
    return C.stemDown == N.stemDown && C.left < (N.left + N.right) / 2 &&
           !Notes_OnStemsApart(w.arrays->notes, first, candidate, w.unit);
}

bool AddToChord(GroupWriter& w, int32_t index, ChordBuild& c) {
    NoteRecord& n = w.arrays->notes[index];
    const NoteRecord& N = w.arrays->notes[c.first];
    if (n.value < N.value) {
        c.bytes[1] = static_cast<uint8_t>((c.bytes[1] & ~0x3C) | ((n.value & 0x0F) << 2));
    }
    c.top = std::min<int32_t>(c.top, n.top);
    c.bottom = std::max<int32_t>(c.bottom, n.bottom);
    c.right = std::max<int32_t>(c.right, n.right);
    if (!(n.stemDown && n.stemRight)) {
        c.left = std::min<int32_t>(c.left, n.left);
    }
    c.tag = n.itemTag;
    WidenByMarks(w, n, c);
    AddHead(w, index, c);
    if (n.support > 99) {
        c.bytes[1] |= 0x02;
    }
    n.doubt = kDoubtWritten;
    if (!ProcessMarks(w, index, c)) {
        return false;
    }
    c.stemDownVotes += n.stemDown ? 1 : 0;
    if (static_cast<int>(c.members.size()) < kMaxChordNotes) {
        c.members.push_back(index);
    }
    return true;
}

// The fingering digits of the chord's notes as one item before the chord.
bool WriteFingerings(GroupWriter& w, const ChordBuild& c) {
    int digits[kMaxFingerDigits];
    int32_t middles[kMaxFingerDigits];
    int count = 0;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    for (int32_t note : c.members) {
        int32_t position = 0, reference = 0;
        for (int code; (code = Note_NextText(w, note, &reference, &position)) >= 0;) {
            TextRef t;
            if (code != kTextCodeFingering || (reference & kTextLineReference) != 0 ||
                count >= kMaxFingerDigits || !Writer_Text(w, reference, &t)) {
                continue;
            }
            digits[count] = t.Text()[0] == u'1' && t.Text()[1] == u'0' ? 10 : t.Text()[0] - u'0';
            middles[count] = (t.Top() + t.Bottom()) / 2;
            if (count == 0) {
                left = t.Left(), right = t.Right(), top = t.Top(), bottom = t.Bottom();
            } else {
                left = std::min<int32_t>(left, t.Left()), right = std::max<int32_t>(right, t.Right());
                top = std::min<int32_t>(top, t.Top()), bottom = std::max<int32_t>(bottom, t.Bottom());
            }
            ++count;
            t.Kind() = kTextWritten;
        }
    }
    if (count == 0) {
        return true;
    }
    // Lowest on the page first.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i) {
            if (middles[i] < middles[i + 1]) {
                std::swap(middles[i], middles[i + 1]);
                std::swap(digits[i], digits[i + 1]);
                swapped = true;
            }
        }
    }
    uint8_t b[8];
    int k = 0;
    b[k++] = 0x7F;
    b[k++] = 5;
    if (StreamVersion() >= kStreamVersionLongTexts) {
        b[k++] = 0;
    }
    uint8_t* body = b + k;
    std::fill(body, body + 5, 0);
    for (int i = 0; i < count; ++i) {
        body[i / 2] |= static_cast<uint8_t>((digits[i] & 0x0F) << (i % 2 == 0 ? 0 : 4));
    }
    if (!Writer_Append(w, b, k + 5)) {
        return false;
    }
    PageItems_Add(left, right, top, bottom, false, 0);
    return true;
}

bool WriteNoteTexts(GroupWriter& w, int32_t note) {
    {
        int32_t position = 0, reference = 0;
        for (int code; (code = Note_NextAttachment(w, note, &reference, 1, &position)) >= 0;) {
            if (code == 176 && !WriteChordFrameItem(w, reference, w.arrays->notes[note].left)) {
                return false;
            }
        }
    }
    int32_t position = 0, reference = 0;
    for (int code; (code = Note_NextText(w, note, &reference, &position)) >= 0;) {
        if (code == kTextCodeTuplet) {
            TextRef t;
            if (Writer_Text(w, reference, &t)) {
                w.tupletText[w.arrays->notes[note].voice & 3] = reference;
                t.Kind() = kTextWritten;
            }
        } else if ((code == kTextCodeChordSymbol || (code >= 19 && code <= 28)) &&
                   !WriteAttachedText(w, code, reference, w.arrays->notes[note].left, true)) {
            return false;
        }
    }
    return true;
}

// A note the merge held back from a chord, with what the overlap test answered for it.
struct HeldBack {
    int32_t note;
    int result;
};

// The continuation code of a chord that continues a run: the least of what the overlap test answered for
// its notes when the chord before held them back. The merge's own code is the answer for the last note it
// held back, which may belong to a later chord: a lower voice's next crotchet, close behind, answered 1
// (near) while the upper voice's crotchet over the same head answered 2 (together), and the two were timed
// one after the other. A chord of which one note only came near follows the chord before. Without such a
// note the merge's code stands.
int ContinuationCode(const std::vector<int32_t>& members, const std::vector<HeldBack>& before, int code) {
    int least = -1;
    for (const int32_t note : members) {
        for (const HeldBack& h : before) {
            if (h.note == note && (least < 0 || h.result < least)) {
                least = h.result;
            }
        }
    }
    return least < 0 ? code : least;
}

// One chord from note N, continuing the chord before when continuedCode is not 0 (the notes that chord held
// back in before); answers the continuation code (0 none), or -1 when the stream could not grow. The notes
// held back are added to heldBack with their overlap results.
int WriteChord(GroupWriter& w, int32_t first, int continuedCode, const std::vector<HeldBack>& before,
               std::vector<HeldBack>& heldBack) {
    const bool continued = continuedCode != 0;
    if (!WriteStartPlaceholders(w)) {
        return -1;
    }
    ChordBuild c;
    c.first = first;
    NoteRecord& N = w.arrays->notes[first];
    c.left = N.left, c.right = N.right, c.top = N.top, c.bottom = N.bottom;
    c.tag = N.itemTag;
    WidenByMarks(w, N, c);
    StartBeamGroup(w, N);
    for (OpenSpan& s : w.spans) {
        if (s.position >= 0) {
            ++s.chords;
        }
    }
    if (w.failed || !ProcessMarks(w, first, c)) {
        return -1;
    }
    c.bytes[0] = 4;
    c.bytes[1] = static_cast<uint8_t>((continued ? 1 : 0) | (N.support > 99 ? 2 : 0) |
                                      ((N.value & 0x0F) << 2) | ((N.dots & 3) << 6));
    c.bytes[2] = static_cast<uint8_t>((N.crossStave < 0 ? 8 : 0) | (N.crossStave > 0 ? 16 : 0));
    c.bytes[3] = static_cast<uint8_t>(N.small ? 0x80 : 0);
    c.bytes[4] = static_cast<uint8_t>((N.headStyle & 3) | (N.unbeamed ? 4 : 0) | ((N.voice & 3) << 3) |
                                      (N.beamFlags[0] ? 0x40 : 0) | (N.beamFlags[1] ? 0x80 : 0));
    AddHead(w, first, c);
    N.doubt = kDoubtWritten;
    c.stemDownVotes = N.stemDown ? 1 : 0;
    c.members.push_back(first);

    // Merge the notes that sound with N.
    int code = 0;
    for (;;) {
        const int32_t candidate = NextCandidate(w, N);
        if (candidate < 0) {
            break;
        }
        const NoteRecord& C = w.arrays->notes[candidate];
        if ((C.chordGroup == 0 || C.chordGroup != N.chordGroup) &&
            Notes_OverlapTest(w, first, candidate, w.unit, 0, StaveKind(w)) == 0) {
            break;
        }
        if (Joins(w, first, candidate)) {
            if (!AddToChord(w, candidate, c)) {
                return -1;
            }
            continue;
        }
        const int result = Notes_OverlapTest(w, first, candidate, w.unit, 1, StaveKind(w));
        if (result == 1 || result == 2) {
            w.arrays->notes[candidate].topLineY = kHeldBackMark;
            heldBack.push_back(HeldBack{candidate, result});
            code = result;
            continue;
        }
        code = 0;
        break;
    }

    if (continued && ContinuationCode(c.members, before, continuedCode) == 1) {
        c.bytes[2] |= 4;
    }
    const int members = static_cast<int>(c.members.size());
    if (c.stemDownVotes * 2 >= members) {
        c.bytes[4] |= 0x20;
    }
    c.bytes[2] = static_cast<uint8_t>((c.bytes[2] & 0x1F) | ((c.articulation & 7) << 5));
    if (c.articulation >= 1 && c.articulation <= 4 && c.fermataBelow) {
        c.bytes[2] |= kChordFermataBelow;
    }
    c.bytes[3] = static_cast<uint8_t>((c.bytes[3] & 0x80) | (c.markFlags & 0x7F));
    c.bytes[0] = static_cast<uint8_t>(4 | (c.heads << 3));
    if (c.heads > 1) {
        SortCharsByKey(c.bytes, 5, 5 + c.heads - 1, StaveKind(w) == kStaveTablature ? 1 : 0, nullptr);
    }
    if (!WriteFingerings(w, c) || !Writer_Append(w, c.bytes, 5 + c.heads)) {
        return -1;
    }
    PageItems_Add(c.left, c.right, c.top, c.bottom, true, c.tag);
    for (int32_t note : c.members) {
        if (!WriteNoteTexts(w, note)) {
            return -1;
        }
    }
    return code;
}

// Whether a rest of the stave timed with the note it stands over (moved onto it by the rest checks) waits
// to be written and stands before note n, which the run takes on as a chord that follows the one before it:
// written after n, the rest's flag would time it with n. Over a lower voice's whole note, the upper voice's
// rest comes before the quaver that follows close by. A chord the run takes on as sounding with the one
// before keeps the rest after it: both are timed with that chord.
bool RestWaitsBefore(const GroupWriter& w, int32_t n) {
    const NoteRecord& note = w.arrays->notes[n];
    for (int32_t i = 0; i < w.SymbolCount(); ++i) {
        const SymbolRecord& s = w.arrays->symbols[i];
        if (s.staveInGroup == note.staveInGroup && s.doubt <= kDoubtValid && s.kind >= 64 && s.kind <= 73 &&
            s.restFlag == 1 && (s.left + s.right) / 2 <= note.left) {
            return true;
        }
    }
    return false;
}

// Whether a clef of the stave waits to be written before note n, which the run takes on as a chord that
// follows the one before it: written after n, the clef would spell n by the clef before it (an octave
// line's clef at the first note under the line, that note close after the one before).
bool ClefWaitsBefore(const GroupWriter& w, int32_t n) {
    const NoteRecord& note = w.arrays->notes[n];
    for (int32_t i = 0; i < w.SymbolCount(); ++i) {
        const SymbolRecord& s = w.arrays->symbols[i];
        if (s.staveInGroup == note.staveInGroup && s.doubt <= kDoubtValid && s.kind >= 1 && s.kind <= 15 &&
            (s.left + s.right) / 2 <= note.left) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool WriteChordRun(GroupWriter& w, int32_t selected) {
    int32_t n = selected;
    int continuedCode = 0;
    std::vector<HeldBack> before, heldBack;
    while (n >= 0) {
        heldBack.clear();
        const int code = WriteChord(w, n, continuedCode, before, heldBack);
        if (code < 0 || w.failed) {
            w.failed = true;
            return false;
        }
        if (code == 0) {
            return true;
        }
        continuedCode = code;
        before.swap(heldBack);
        const int16_t stave = w.arrays->notes[n].staveInGroup;
        n = -1;
        int32_t bestLeft = kNoLeft;
        for (int32_t i = 0; i < w.NoteCount(); ++i) {
            NoteRecord& x = w.arrays->notes[i];
            if (x.topLineY == kHeldBackMark) {
                x.topLineY = 0;
            }
        }
        for (int32_t i = 0; i < w.NoteCount(); ++i) {
            const NoteRecord& x = w.arrays->notes[i];
            if (x.staveInGroup == stave && x.doubt <= kDoubtValid && x.left < bestLeft) {
                n = i;
                bestLeft = x.left;
            }
        }
        if (code == 1 && n >= 0 && (RestWaitsBefore(w, n) || ClefWaitsBefore(w, n))) {
            return true;
        }
    }
    return true;
}
