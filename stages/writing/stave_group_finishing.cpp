/*
 * Turns the recognised notes and symbols of one stave group into score items, one stream per
 * stave. FinishStaveGroup prepares a GroupWriter with the left edge and the time signature in
 * force; WriteStream then asks SelectNext for the next unwritten object and hands it to the chord
 * or symbol writer until none is left. The doubt field of the records drives this loop: a written
 * record is no longer a candidate. Texts are collected once the staves are done, and each stave's
 * last bar is combined after that, so bar starts are saved between the two passes. End-of-bar
 * bytes come last.
 */
#include "stages/writing/stave_group_finishing.h"

#include <algorithm>

#include "assembly/stave_group_lookups.h"
#include "recognition/reading/stave_group.h"
#include "recognition/recog_state.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "shell/reading_settings.h"
#include "stages/writing/chord_writing.h"
#include "stages/writing/group_writer.h"
#include "stages/writing/page_finishing.h"
#include "stages/writing/symbol_writing.h"
#include "stages/writing/text_writing.h"

namespace {

constexpr int32_t kNoLeftEdge = 65536;
constexpr int32_t kSymbolLeftLimit = 8192;
constexpr int32_t kOutsideReserve = 32;
constexpr uint8_t kStartItem = 0x87;
constexpr int16_t kTrebleClef = 2;
constexpr int16_t kBassClef = 8;

int32_t StreamCount() {
    return std::clamp<int32_t>(StaveStreamCount(), 1, kStreamSlots);
}

// Walks one stream's items up to its used length, counting end-of-bar bytes from *bars on; a damaged item
// ends the walk.
void ReadTimeSignatures(const StreamTable& table, int slot, int32_t* bars, int32_t* bestBar,
                        int32_t* numerator, int32_t* denominatorCode) {
    const uint8_t* bytes = table.base[slot];
    const int32_t used = table.used[slot];
    for (int32_t pos = 0; bytes != nullptr && pos < used;) {
        const int32_t length = ScoreStream_ItemLength(bytes, used, pos);
        if (length == 0) {
            return;
        }
        // The test on *bars lets a later place win and, at an equal place, the item read last. The
        // bytes 0x23 0x25 give numerator 0x23 >> 3 = 4 and denominator code 0x25 & 7 = 5, which is
        // 4/4.
        const uint8_t* item = bytes + pos;
        if (item[0] == kEndOfSystem) {
            ++*bars;
        } else if ((item[0] & 7) == kItemTimeSig && length >= 2 && (item[1] & 0x80) == 0 &&
                   *bars >= *bestBar) {
            *bestBar = *bars;
            *numerator = item[0] >> 3;
            *denominatorCode = item[1] & 7;
        }
        pos += length;
    }
}

// The stave groups of the page already closed: the end-of-bar bytes of stream 1.
int32_t SystemsWritten() {
    return WriterStream_Systems(RecogStreamTable);
}

// Holds the group's left edge and this stave's top in fifths of a millimetre, low byte first: 300
// goes out as 0x2C 0x01. It takes 6 bytes, or 7 with the extra zero byte.
bool WriteStartItem(GroupWriter& w) {
    w.startItemPending = false;
    const StaveRecord& s = w.staves[w.stave];
    const int32_t top = PixelsToFifthMm(s.topY);
    uint8_t b[8];
    int k = 0;
    b[k++] = kStartItem;
    b[k++] = 4;
    if (StreamVersion() >= kStreamVersionLongTexts) {
        b[k++] = 0;
    }
    b[k++] = static_cast<uint8_t>(w.leftEdge & 0xFF);
    b[k++] = static_cast<uint8_t>((w.leftEdge >> 8) & 0xFF);
    b[k++] = static_cast<uint8_t>(top & 0xFF);
    b[k++] = static_cast<uint8_t>((top >> 8) & 0xFF);
    // Compared with the bar start below: only a bar that has no bytes yet has its start moved past
    // this item.
    const int32_t before = WriterStream_Length(w.slot);
    if (!Writer_Append(w, b, k)) {
        return false;
    }
    PageItems_Add(-100, -99, s.topY, s.bottomY, false, 0);
    // The start item belongs to the group, not to its first bar: the candidate combination, which moves
    // the texts of a bar behind its events, is not to see it.
    if (w.barStart == before) {
        w.barStart = WriterStream_Length(w.slot);
        w.barStartEntry = PageItems_Count();
    }
    return true;
}

// A clef that shares a note's columns while the note's rows stay clear of its own stands under or over the
// note: the engraver set the bar's note above or below the clef change that opens the bar, and that clef
// spells it, so it is written first whatever its centre.
bool ClefOverNote(const GroupWriter& w, const SymbolRecord& s, const NoteRecord& n) {
    // The columns must truly overlap: a clef that ends at x 120 and a note that begins there give
    // false. Image y grows downward, so a note above has its bottom less than the clef's top.
    if (s.kind < 1 || s.kind > 15 || w.stave < 0 || s.left >= n.right || n.left >= s.right) {
        return false;
    }
    const int32_t top = Stave_YOfQuarterStep(w.staves, w.staveCount, w.stave, s.left, s.topCode);
    const int32_t bottom = Stave_YOfQuarterStep(w.staves, w.staveCount, w.stave, s.left, s.bottomCode);
    return n.bottom < top || n.top > bottom;
}

// The next object of the stream's stave: a symbol index (>= 0) or a note index as -2 - index; -1 none.
int32_t SelectNext(GroupWriter& w, int32_t staveNumber) {
    int32_t note = -1, noteKey = 0;
    Writer_SetScaleFor(w, static_cast<int16_t>(staveNumber));
    for (int32_t i = 0; i < w.NoteCount(); ++i) {
        const NoteRecord& n = w.arrays->notes[i];
        if (n.staveInGroup != staveNumber || n.doubt > kDoubtValid) {
            continue;
        }
        // Mean of NoteX and the centre of the head: 440 and a head from 420 to 440 give (440 +
        // 430) / 2 = 435. On equal keys the lower index stays.
        const int32_t key = (NoteX(w.arrays->notes, i, w.unit) + (n.left + n.right) / 2) / 2;
        if (note < 0 || key < noteKey) {
            note = i;
            noteKey = key;
        }
    }
    int32_t symbol = -1;
    int32_t best = note >= 0 ? kSymbolLeftLimit : 0;
    for (int32_t i = 0; i < w.SymbolCount(); ++i) {
        const SymbolRecord& s = w.arrays->symbols[i];
        if (s.staveInGroup != staveNumber || s.doubt > kDoubtValid) {
            continue;
        }
        // With no note left, the symbol furthest left is taken. Otherwise its centre must not pass
        // the note's left edge: a symbol from 400 to 420 goes before a note at 412 but not before
        // one at 405, unless ClefOverNote holds.
        if (note < 0) {
            if (symbol < 0 || s.left < best) {
                symbol = i;
                best = s.left;
            }
        } else if (s.left < best && ((s.left + s.right) / 2 <= w.arrays->notes[note].left ||
                                     ClefOverNote(w, s, w.arrays->notes[note]))) {
            symbol = i;
            best = s.left;
        }
    }
    if (symbol >= 0) {
        Writer_SetScaleFor(w, w.arrays->symbols[symbol].staveInGroup);
        return symbol;
    }
    if (note >= 0) {
        Writer_SetScaleFor(w, w.arrays->notes[note].staveInGroup);
        return -2 - note;
    }
    return -1;
}

// Slot k takes the stave numbered k - 1 in its group. Where the lookup gives no stave, or one of
// another system, no start item is written, yet records with that stave number still are.
bool WriteStream(GroupWriter& w, int slot, int32_t* lastReserve) {
    GroupWriter_BeginStream(w, slot);
    w.stave = FindStaveInGroup(w.staves, w.staveCount, w.first, slot - 1);
    const bool staveHere = w.stave >= 0 && w.staves[w.stave].system == w.staves[w.first].system;
    if (!staveHere) {
        w.stave = -1;
    }
    for (;;) {
        const int32_t length = WriterStream_Length(slot);
        if (length - *lastReserve >= kGroupStreamSlack) {
            if (!RecogStream_Reserve(slot, kGroupStreamReserve)) {
                return false;
            }
            *lastReserve = length;
        }
        const int32_t next = SelectNext(w, slot - 1);
        if (next == -1) {
            // A stave without records still gets its start item, except in note list mode.
            if (!w.noteListMode && w.startItemPending && staveHere && !WriteStartItem(w)) {
                return false;
            }
            return true;
        }
        if (w.startItemPending && staveHere && !WriteStartItem(w)) {
            return false;
        }
        // Undoes the coding of SelectNext: -5 stands for note 3.
        const bool ok = next >= 0 ? WriteSymbol(w, next) : WriteChordRun(w, -2 - next);
        if (!ok || w.failed) {
            return false;
        }
    }
}

}  // namespace

// The bar count runs on from the score's stream into the page's stream of the same slot, so the
// page follows the score. bestBar is shared by the slots, so the furthest signature of the staves
// wins.
void StaveGroup_TimeSignatureInForce(int32_t streamCount, int32_t* numerator, int32_t* denominatorCode) {
    *numerator = -1;
    *denominatorCode = -1;
    int32_t bestBar = -1;
    for (int slot = 1; slot < std::min(streamCount, kStreamSlots); ++slot) {
        int32_t bars = 0;
        ReadTimeSignatures(ScoreStreamTable, slot, &bars, &bestBar, numerator, denominatorCode);
        ReadTimeSignatures(RecogStreamTable, slot, &bars, &bestBar, numerator, denominatorCode);
    }
}

bool FinishStaveGroup(PageArrays* arrays, const StaveRecord* staves, int32_t first, int32_t staveCount,
                      bool noWidening) {
    // Nothing to write is not a failure, so the caller goes on.
    if (arrays == nullptr || staves == nullptr || first < 0 || first >= staveCount) {
        return true;
    }
    GroupWriter w;
    w.arrays = arrays;
    w.staves = staves;
    w.first = first;
    w.staveCount = staveCount;
    w.noWidening = noWidening;
    w.noteListMode = RecogScale.ScoreBuilderPass;
    w.handwritten = RecogScale.HandwrittenPage;
    w.advancedCorrection = ReadingSettings.advancedCorrection != 0;
    w.bracketTuplets = ReadingSettings.bracketTuplets != 0;

    const int32_t n = StreamCount();
    int32_t lastReserve[kStreamSlots] = {};
    for (int slot = 1; slot < n; ++slot) {
        if (!RecogStream_Reserve(slot, kGroupStreamReserve)) {
            return false;
        }
        lastReserve[slot] = WriterStream_Length(slot);
    }
    // The clef state outlives the group, so later systems keep what was written before them. With
    // n = 3, slot 2 starts on the bass clef and slots 0 and 1 on the treble; with n = 2 both are
    // treble.
    if (staves[first].system == 0 && RecogState.insertPosition == 1) {
        for (int slot = 0; slot < n; ++slot) {
            WriterClefState.clef[slot] = n > 2 && slot == n - 1 ? kBassClef : kTrebleClef;
            WriterClefState.variant[slot] = 0;
        }
    }
    w.leftEdge = kNoLeftEdge;
    for (int32_t i = first; i < staveCount && staves[i].system == staves[first].system; ++i) {
        w.leftEdge = std::min(w.leftEdge, PixelsToFifthMm(staves[i].leftX));
    }
    // Read before this group's own items go into the streams, so the answer is what the earlier
    // groups left in force.
    StaveGroup_TimeSignatureInForce(n, &w.numerator, &w.denominatorCode);

    int32_t barStart[kStreamSlots] = {}, barStartEntry[kStreamSlots] = {};
    for (int slot = 1; slot < n; ++slot) {
        if (!WriteStream(w, slot, &lastReserve[slot])) {
            return false;
        }
        barStart[slot] = w.barStart;
        barStartEntry[slot] = w.barStartEntry;
    }

    // This group's end-of-bar bytes are not written yet, so the count is the index of the group
    // itself, 0 for the page's first.
    const int32_t system = SystemsWritten();
    if (system == 0) {
        PageFinishing_Reset();
    }
    const int32_t entries = PageItems_Count();
    TextItems_Collect(w.arrays->texts, &w.arrays->textCount, w.arrays->textLines, &w.arrays->textLineCount);
    PageFinishing_NoteGroupTexts(system, PageItems_Count() - entries);
    if (!w.noteListMode) {
        // The writer goes back to each slot, and the saved bar starts are put back so that the
        // combination covers the stream's last open bar.
        for (int slot = 1; slot < n; ++slot) {
            GroupWriter_BeginStream(w, slot);
            w.barStart = barStart[slot];
            w.barStartEntry = barStartEntry[slot];
            Writer_CombineBar(w);
        }
    }
    const uint8_t endOfBar = kEndOfSystem;
    for (int slot = 1; slot < kStreamSlots; ++slot) {
        // Slots past the last stave get the byte too. They had no reservation above, and one that
        // fails here skips the slot without failing the group.
        if (slot >= n) {
            if (!RecogStream_Reserve(slot, kOutsideReserve)) {
                continue;
            }
        }
        if (!WriterStream_Append(slot, &endOfBar, 1)) {
            return false;
        }
    }
    return true;
}

bool FinishStaveGroup_Stage(StaveGroupContext* group) {
    if (group == nullptr || group->arrays == nullptr || group->staveCount == nullptr) {
        return true;
    }
    return FinishStaveGroup(group->arrays, group->staves, group->first, *group->staveCount, false);
}
