// The transposer rewrites items in the stream it walks. Tablature chords may change length; the walk
// keeps its place as an offset and measures the rewritten item again, so a moved stream is no harm.
#include "output/readers/transposer.h"

#include <cstring>
#include <vector>

#include "foundation/messages/check_or_throw.h"
#include "foundation/messages/messages.h"
#include "output/niff/guitar_grids.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"

// ---- Key signature check ----------------------------------------------------------------------------

bool CTSReaderCheckKeySig::HasKeySignature() {
    // Both results are cleared first so that the reader can be used again. The walk ends at the
    // first chord or rest, whose handlers call SetStopped, so a key after the first note is not
    // counted.
    found_ = false;
    insertion_ = -1;
    Walk(0);
    return found_;
}

const ScoreItem* CTSReaderCheckKeySig::InsertPosition() const {
    return insertion_ < 0 ? StreamStart() : MutableItem(insertion_);
}

void CTSReaderCheckKeySig::OnClef(int shape, int step, int octave) {
    // Only the first clef sets the place, just behind itself: a clef at offset 0 that is 2 bytes
    // long gives 2.
    if (insertion_ < 0) {
        insertion_ = CurrentOffset() + itemLength(CurrentItem());
    }
    CTSReader::OnClef(shape, step, octave);
}

void CTSReaderCheckKeySig::OnKeySignature(int code) {
    // A code with bit 64 set does not count as a key signature.
    if ((code & 64) == 0) {
        found_ = true;
    }
    CTSReader::OnKeySignature(code);
}

void CTSReaderCheckKeySig::OnTimeSignature(const FileExporting::CTimeSig& signature, bool flag) {
    // Unlike a clef, this overwrites any earlier place, so the offset is that of the last time
    // signature before the first note.
    insertion_ = CurrentOffset();
    CTSReader::OnTimeSignature(signature, flag);
}

// ---- Transposer -------------------------------------------------------------------------------------

CTransposer::CTransposer(const CInterval& interval) : interval_(interval), requested_(interval) {
    // Notes ahead of any clef still need a reference: -12 - 2 + 4 + 0 = -10.
    CTransposer::OnClef(1, 2, 0);
}

void CTransposer::OnClef(int shape, int step, int octave) {
    const int c = shape == 1 ? 4 : (shape == 2 ? -4 : 0);
    int o = 0;
    switch (octave) {
        case 1:
            o = 7;
            break;
        case 2:
            o = -7;
            break;
        case 3:
            o = 14;
            break;
        case 4:
            o = -14;
            break;
        default:
            break;
    }
    // Shape 2, step 6, octave 2 gives -12 - 6 - 4 - 7 = -29. An octave is 7 staff steps.
    reference_ = -12 - step + c + o;
}

bool CTransposer::MarkFlag() const {
    // True when the tonic keeps its name although the pitch changes. Without a key both tonics
    // stay at their default, so an augmented unison gives each note a written accidental.
    return CNoteDef::SameNote(oldTonic_, newTonic_) && interval_.Semitones() != 0;
}

void CTransposer::OnKeySignature(int) {
    if (!PitchedStave() || keepPitches_) {
        return;
    }
    ScoreItem* item = MutableItem(CurrentOffset());
    CNoteDef tonic = CNoteDef::KeyTonic(item);
    oldTonic_ = tonic;
    // Each key starts from requested_, not interval_, so the respelling of one key does not carry
    // into the next.
    tonic.TransposeAndRespell(requested_);
    newTonic_ = tonic;
    CNoteDef::WriteKey(tonic, item);
    // The notes that follow must move by the interval the key really took, or they would no longer
    // fit its new spelling.
    interval_ = CNoteDef::IntervalBetween(oldTonic_, newTonic_);
}

void CTransposer::OnChord(const DecodedChord& chord) {
    if (!PitchedStave()) {
        return;
    }
    ScoreItem* item = MutableItem(CurrentOffset());
    const int32_t available = Available();
    // This comes before the keepPitches_ test, so tablature is re-fingered even when written notes
    // stay.
    if (chord.tablature) {
        TransposeTabChord(item, available, interval_, chord.staveLines, Staff());
        return;
    }
    if (keepPitches_) {
        return;
    }
    const bool mark = MarkFlag();
    const int heads = item[0] >> 3;
    for (int i = 0; i < heads; ++i) {
        CNoteDef note;
        // Reading and writing use the same reference_, so the clef's offset applies equally both
        // ways.
        note.ReadHead(item, available, reference_, i);
        note.AddInterval(interval_, mark);
        note.WriteHead(item, available, reference_, i);
    }
}

void CTransposer::OnChordSymbol(const ScoreItem*) {
    if (!PitchedStave()) {
        return;
    }
    ScoreItem* item = MutableItem(CurrentOffset());
    const int32_t available = itemLength(item);
    const bool mark = MarkFlag();
    // Both notes of the symbol move by the same interval, whatever keepPitches_ says: with it set,
    // a D symbol still becomes E over unchanged notes.
    for (int which = 0; which < 2; ++which) {
        CNoteDef note;
        note.ReadChordRoot(item, available, which);
        note.AddInterval(interval_, mark);
        note.WriteChordRoot(item, available, which);
    }
}

void CTransposer::OnGuitarGrid(const ScoreItem*) {
    if (!PitchedStave()) {
        return;
    }
    ScoreItem* item = MutableItem(CurrentOffset());
    TransposeChordFrame(item, itemLength(item), interval_, Staff());
}

void CTransposer::Transpose(bool keepPitches) {
    keepPitches_ = keepPitches;
    const int staff = Staff();
    {
        CTSReaderCheckKeySig check;
        check.SetStream(StreamStart(), staff);
        if (!check.HasKeySignature()) {
            // Kept as an offset, since a pointer would go stale if the stream moved. It stays -1
            // when a key is found.
            keyInsertion_ = static_cast<int32_t>(check.InsertPosition() - ScoreStreamTable.base[staff]);
        }
    }
    // What the stave holds now, so that a walk that fails half way leaves it as it was.
    const int32_t used = ScoreStreamTable.used[staff];
    const std::vector<uint8_t> kept(ScoreStreamTable.base[staff], ScoreStreamTable.base[staff] + used);
    std::vector<int32_t> keptStarts;
    const int32_t pages =
        PageStartTable.pageCount < kMaxScorePages ? PageStartTable.pageCount : kMaxScorePages;
    // Page starts are saved with the bytes, because the two must agree after a restore.
    for (int32_t p = 0; p < pages; ++p) {
        keptStarts.push_back(PageStartTable.rows[p][staff]);
    }
    try {
        Walk(0);
    } catch (...) {
        const int32_t now = ScoreStreamTable.used[staff];
        // If the stave shrank from 40 bytes to 37 before the failure, 3 more are requested before
        // copying. The base is read from the table only afterwards, as it may have changed.
        if (now < used) {
            ScoreStream_Reserve(staff, used - now);
        }
        std::memcpy(ScoreStreamTable.base[staff], kept.data(), kept.size());
        ScoreStreamTable.used[staff] = used;
        for (int32_t p = 0; p < pages; ++p) {
            PageStartTable.rows[p][staff] = keptStarts[size_t(p)];
        }
        throw;
    }
}

bool TransposeStave(int staff, const CInterval& interval, bool keepPitches) {
    try {
        CTransposer transposer(interval);
        // The number is checked before it indexes the table; stave 0 is refused.
        ReaderCheck(staff >= 1 && staff < ScoreStreamCount() && staff < kStreamSlots);
        transposer.SetStream(ScoreStreamTable.base[staff], staff);
        transposer.Transpose(keepPitches);
        // Only CNiffWriterError becomes a report and false; other exceptions pass to the caller,
        // after Transpose has restored the stave if its walk threw them.
        return true;
    } catch (const CNiffWriterError&) {
        Msgs_Report(0, kErrTranspose);
        return false;
    }
}
