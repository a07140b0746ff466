// Drum sounds of a percussion stave and the divisions of a stave, both by a walk over the whole stave.
#include "output/readers/drum_sounds_divisions.h"

#include <numeric>

#include "documents/page_store/page_buffer.h"
#include "output/readers/indexers.h"
#include "score/staves/instruments.h"
#include "score/streams/stream_tables.h"

// Gathers facts about a stave in one walk over it, feeding in the bar signatures of each system as
// it is reached. Those of system 0 go in at the start, and each end of system moves the counter on
// and hands over the next queue. One reader marks notehead positions in the caller's array and
// numbers them after the walk; the other folds the lengths of chords and rests into a least common
// multiple.
void BeginWithIndex(CTSReader& reader, const CTSReaderIndexer* index, int32_t staff) {
    std::deque<FileExporting::CTimeSig> queue;
    if (index != nullptr) {
        const SystemRecord* record = index->FindSystem(0, staff, -1);
        if (record != nullptr) {
            queue = record->barTimeSignatures;
        }
    }
    reader.Begin(queue);
}

void NextSystemQueue(CTSReader& reader, const CTSReaderIndexer* index, int32_t* system) {
    ++*system;
    if (index == nullptr) {
        return;
    }
    // When the index has no record for the new number, as after the last system, the reader keeps
    // the queue it has.
    const SystemRecord* record = index->FindSystem(*system, reader.Staff(), -1);
    if (record != nullptr) {
        reader.MutableBar().TakeQueue(record->barTimeSignatures);
    }
}

void CTSReaderDrumSoundEnumerator::EnumerateDrumSounds(bool* used, int32_t* ids) {
    const ChordStave stave = ScoreStave(Staff());
    const int32_t program =
        Instrument_Lookup(MainPageBuffer.staveNames[Staff()], nullptr, Staff(), nullptr, nullptr, nullptr);
    ReaderCheck((program > 999 || stave.lines <= 3) && !stave.tablature);
    used_ = used;
    for (int i = 0; i < 32; ++i) {
        used[i] = false;
    }
    system_ = 0;
    BeginWithIndex(*this, index_, Staff());
    Walk(0);
    int32_t next = 1;
    for (int i = 0; i < 32; ++i) {
        // Numbers follow slot order without gaps: with slots 12 and 17 used, ids[12] is 1, ids[17]
        // is 2 and the rest are -1.
        ids[i] = used[i] ? next++ : -1;
    }
    ReaderCheck(next - 1 <= 32);
}

void CTSReaderDrumSoundEnumerator::OnNotehead(const DecodedChord& chord, int head) {
    CTSReader::OnNotehead(chord, head);
    // Positions -12 to 19 map to slots 0 to 31; any other fails the check.
    const int slot = chord.heads[size_t(head)].position + 12;
    ReaderCheck(slot >= 0 && slot < 32);
    used_[slot] = true;
}

void CTSReaderDrumSoundEnumerator::OnEndOfSystem() {
    NextSystemQueue(*this, index_, &system_);
}

int32_t CTSReaderDivisionsCalculator::CalculateDivisions() {
    common_ = 1;
    system_ = 0;
    BeginWithIndex(*this, index_, Staff());
    Walk(0);
    // The writer gives each length as a numerator over 4 x divisions: the smallest such denominator that
    // every length divides is lcm(common, 4).
    return std::lcm(common_, 4) / 4;
}

void CTSReaderDivisionsCalculator::Take(const CBeatCounter& length) {
    CBeatCounter reduced;
    reduced.Set(length.Numerator(), length.Denominator());
    // A zero length needs no unit, and a denominator of 0 would turn the common multiple into 0.
    if (reduced.Numerator() != 0 && reduced.Denominator() > 0) {
        common_ = std::lcm(common_, reduced.Denominator());
    }
}

bool CTSReaderDivisionsCalculator::CountChord(const DecodedChord& chord) {
    if (!chord.grace) {
        // A tuplet factor of 2/3 on a length of 1/8 gives 1/12, which alone makes the divisions 3.
        // Grace notes add nothing.
        Take(CBeatCounter::Product(Symbols().TupletFactor(chord.voice), chord.length));
    }
    return CTSReader::CountChord(chord);
}

void CTSReaderDivisionsCalculator::CountRest(const DecodedRest& rest) {
    Take(CBeatCounter::Product(Symbols().TupletFactor(rest.voice), rest.length));
    CTSReader::CountRest(rest);
}

void CTSReaderDivisionsCalculator::OnEndOfSystem() {
    NextSystemQueue(*this, index_, &system_);
}
