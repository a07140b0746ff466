// The driver of the note-value stage: trace every stem candidate once and keep what its beams and flags
// say in four evidence arrays, prune the candidates, take beam pieces out, then choose each head's stem
// and read its value. Tracing is the costly part; the evidence it leaves serves every later pass.
#include "stages/values/note_values.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "assembly/note_placement.h"
#include "assembly/note_relations.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/stave_group.h"
#include "recognition/reading/user_cancel.h"
#include "recognition/recog_state.h"
#include "stages/notes/stem_scans.h"
#include "stages/values/heads_under_beams.h"
#include "stages/values/stem_choice.h"
#include "stages/values/stem_corner_passes.h"

using namespace note_values;

NoteValuesMemory NoteValuesAllocator;

namespace {

// The five blocks of one run, freed on every way out. A scan record is far too large for the task's stack.
class StageBlocks {
public:
    StageBlocks() {
        scan_ = static_cast<StemScan*>(Allocate(sizeof(StemScan)));
        for (StemEvidence*& array : arrays_.corner) {
            array = static_cast<StemEvidence*>(Allocate(sizeof(StemEvidence) * kEvidenceRecords));
        }
        if (!Complete()) {
            return;
        }
        new (scan_) StemScan();
        for (StemEvidence* array : arrays_.corner) {
            for (int32_t i = 0; i < kEvidenceRecords; ++i) {
                new (array + i) StemEvidence();
            }
        }
    }
    ~StageBlocks() {
        Release(scan_);
        for (StemEvidence* array : arrays_.corner) {
            Release(array);
        }
    }
    StageBlocks(const StageBlocks&) = delete;
    StageBlocks& operator=(const StageBlocks&) = delete;

    bool Complete() const {
        bool all = scan_ != nullptr;
        for (const StemEvidence* array : arrays_.corner) {
            all = all && array != nullptr;
        }
        return all;
    }
    StemScan* scan() { return scan_; }
    const EvidenceArrays& arrays() const { return arrays_; }

private:
    static void* Allocate(size_t bytes) {
        if (NoteValuesAllocator.allocate != nullptr) {
            return NoteValuesAllocator.allocate(bytes);
        }
        return std::malloc(bytes);
    }
    static void Release(void* block) {
        if (block == nullptr) {
            return;
        }
        if (NoteValuesAllocator.release != nullptr) {
            NoteValuesAllocator.release(block);
        } else {
            std::free(block);
        }
    }

    StemScan* scan_ = nullptr;
    EvidenceArrays arrays_;
};

bool Cancelled() {
    return RecogState.stopRequested.load();
}

// Traces both sides of every stem candidate of the stemmed notes; false on cancel.
bool TraceStems(const StemScanContext& context, NoteRecord* notes, int32_t* noteCount, StageBlocks& blocks) {
    const EvidenceArrays& arrays = blocks.arrays();
    for (int32_t i = 0; i < *noteCount; ++i) {
        if (PollUserCancel(1) == 0) {
            return false;
        }
        NoteRecord& n = notes[i];
        const int32_t stave = NoteStave(context.staves, context.staveCount, context.group, n);
        if ((n.value >= 6 && n.value != 15) || !Live(n) || stave < 0) {
            continue;
        }
        SetStaffScale(context.staves, stave);
        const float halfSpace =
            static_cast<float>(Stave_Gap(context.staves, context.staveCount, stave) * 0.5);
        for (int32_t k = 0; k < 4; ++k) {
            StemEvidence& record = arrays.corner[k][i];
            record = StemEvidence();
            if (notes[i].stemLength[k] < 1) {
                continue;
            }
            const int32_t reach = static_cast<int32_t>(notes[i].stemLength[k] * 2 * halfSpace);
            const int32_t stemX = StemX(notes[i], k, ScaleUnit());
            for (int32_t side = 0; side < 2; ++side) {
                if (k == kStemUpLeft || k == kStemUpRight) {
                    NoteValues_ScanStemUp(context, notes, noteCount, i, stave, blocks.scan(), side, reach,
                                          stemX);
                } else {
                    NoteValues_ScanStemDown(context, notes, noteCount, i, stave, blocks.scan(), side, reach,
                                            stemX);
                }
                if (Cancelled()) {
                    return false;
                }
                NoteValues_AnalyseStemSide(*blocks.scan(), side, &record, halfSpace, &notes[i]);
            }
        }
    }
    return true;
}

void RemoveWithEvidence(NoteRecord* notes, int32_t* noteCount, int32_t i, void* context) {
    RemoveNote(notes, noteCount, *static_cast<const EvidenceArrays*>(context), i);
}

// Whether a head off a stave of five lines stands on its ledger lines: each ledger line from the stave's
// outer line out to the head, the one through a head on a line included, crosses the head's columns and
// runs on a little past both its sides. A letter of the words over or under the stave has no such lines.
bool HeadOnLedgerLines(const NoteRecord& n, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                       const void* context) {
    const NotePageBits& page = *static_cast<const NotePageBits*>(context);
    const StaveRecord& st = staves[stave];
    // Staff steps count from 11 at the top line to 19 at the bottom one.
    const int32_t step = 31 - n.position;
    const bool above = step < 11;
    if (page.bits == nullptr || st.lines != 5 || (step >= 10 && step <= 20)) {
        return false;
    }
    const int32_t reach = std::max(1, Stave_GapRounded(staves, staveCount, stave) / 8);
    const int32_t thick = std::max<int32_t>(1, st.valueB);
    const int32_t x = (n.left + n.right) / 2;
    for (int32_t s = above ? 9 : 21; above ? s >= step : s <= step; s += above ? -2 : 2) {
        const int32_t y = Stave_YOfStep(staves, staveCount, stave, x, s);
        bool crossed = false;
        for (int32_t row = y - thick; row <= y + thick && !crossed; ++row) {
            crossed = true;
            for (int32_t cx = n.left - reach; cx <= n.right + reach && crossed; ++cx) {
                crossed = NotePage_Ink(page, cx, row);
            }
        }
        if (!crossed) {
            return false;
        }
    }
    return true;
}

// The order of the four runs: each corner's own array first.
constexpr int32_t kBeamRunCorners[4] = {kStemUpLeft, kStemUpRight, kStemDownLeft, kStemDownRight};

void BeamCoverRuns(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                   int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount,
                   const EvidenceArrays& arrays, BeamCoverMode mode) {
    for (int32_t k : kBeamRunCorners) {
        RemoveHeadsUnderBeams(staves, staveCount, group, notes, noteCount, symbols, symbolCount, arrays, k,
                              mode);
    }
}

}  // namespace

// The page copies hold whole 32-bit words a row.
bool NoteValues_GroupStage(StaveGroupContext* g) {
    PageArrays& a = *g->arrays;
    const int32_t words = (g->width + 31) / 32 - 1;
    return RecogniseNoteValues(g->pixels, words, g->staves, g->staveCount, a.notes, &a.noteCount, a.symbols,
                               &a.symbolCount, g->first, a.texts, a.textCount, a.lines, a.lineCount);
}

bool RecogniseNoteValues(const uint8_t* image, int32_t imageWords, StaveRecord* staves, int32_t* staveCount,
                         NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount,
                         int32_t group, [[maybe_unused]] TextItem* texts, [[maybe_unused]] int32_t textCount,
                         [[maybe_unused]] LineRecord* lines, [[maybe_unused]] int32_t lineCount) {
    // Handwritten notes take their values from the notation parser.
    if (RecogScale.HandwrittenPage) {
        return true;
    }
    const int32_t sc = *staveCount;
    ResolveSharedStems(staves, sc, group, notes, noteCount);

    StageBlocks blocks;
    if (!blocks.Complete()) {
        return false;
    }
    const EvidenceArrays& arrays = blocks.arrays();
    StemScanContext context;
    context.page.bits = image;
    context.page.rowBytes = image != nullptr && imageWords >= 0 ? 4 * (imageWords + 1) : 0;
    context.page.width = PageImageWidth();
    context.page.height = PageImageHeight();
    context.staves = staves;
    context.staveCount = sc;
    context.group = group;
    if (!TraceStems(context, notes, noteCount, blocks)) {
        return false;
    }
    NoteValues_CrossCheckBeams(staves, sc, group, notes, noteCount, arrays.corner[0], arrays.corner[1],
                               arrays.corner[2], arrays.corner[3]);
    CutStemsAtNeighbourStaves(staves, sc, group, notes, noteCount);
    OpenHeadsWithStems(staves, sc, group, notes, noteCount);
    ResolveSharedStems(staves, sc, group, notes, noteCount);
    // From here on the engine's notes and the minims just made count as settled.
    for (int32_t i = 0; i < *noteCount; ++i) {
        if (notes[i].support == 99) {
            notes[i].support = kCertain;
        }
    }
    LimitWeakCorners(staves, sc, group, notes, noteCount);
    DropStemsOnBarlines(staves, sc, group, notes, noteCount, symbols, *symbolCount);
    BeamCoverRuns(staves, sc, group, notes, noteCount, symbols, symbolCount, arrays, BeamCoverMode::kMark);
    ShortenStemsThroughChords(staves, sc, group, notes, noteCount);
    ClampOpposedStems(staves, sc, group, notes, noteCount);
    KeepStrongestCorner(staves, sc, group, notes, noteCount);
    SettleChordMiddleStems(staves, sc, group, notes, noteCount);
    UnmarkBeamCovered(notes, *noteCount, symbols, *symbolCount);
    BeamCoverRuns(staves, sc, group, notes, noteCount, symbols, symbolCount, arrays, BeamCoverMode::kRemove);
    SettleStemAndValue(staves, sc, group, notes, noteCount, arrays);
    UnifyChordValues(staves, sc, group, notes, noteCount);
    RemoveOpenHeadsOnStems(staves, sc, group, notes, noteCount, arrays, true);
    NoteRemoval removal;
    removal.remove = RemoveWithEvidence;
    removal.context = const_cast<EvidenceArrays*>(&arrays);
    LedgerTest ledgers;
    ledgers.onLedgerLines = HeadOnLedgerLines;
    ledgers.context = &context.page;
    PlaceNotesOnStaves(notes, noteCount, staves, staveCount, group, removal, ledgers);
    RemoveOpenHeadsOnStems(staves, sc, group, notes, noteCount, arrays, false);
    FlipStemsByNeighbours(staves, sc, group, notes, noteCount);
    UnifyChordValues(staves, sc, group, notes, noteCount);
    RejectCrossingStems(staves, sc, group, notes, noteCount);
    HiddenRests_TakeHeadValues(notes, *noteCount, symbols, *symbolCount);
    Recog_PostProgress(-1);
    return true;
}
