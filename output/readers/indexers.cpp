// Building the system index: one walk a stave, in 4/4 throughout (the walk knows no other signature
// yet), then the merge that gives every system its signatures, length and start.
#include "output/readers/indexers.h"

#include "score/streams/stream_tables.h"

namespace {

// Indexes the score by stave and system, so that other readers can ask for signatures, lengths and
// page starts without a walk of their own. The walk over each stave from stream 1 on queues one
// signature per barline and closes a record at each end of system. The merge then replaces the
// provisional values in those records with ones shared by all staves, which is why it runs only
// after the last walk. Stream 0 is walked separately for the offsets where its pages begin. A
// signature of 0/1 stands for a bar that brings none of its own, and the lookups search the
// records one by one.
bool IsNoSignature(const FileExporting::CTimeSig& signature) {
    return FileExporting::CTimeSig::Equals(signature, FileExporting::CTimeSig(0, 1, false));
}

}  // namespace

void CTSReaderIndexer::Run() {
    records_.clear();
    totalBars_ = 0;
    systemCount_ = 0;
    const int32_t streams = ScoreStreamCount();
    int32_t systems = -1;
    int32_t pageBreaks = -1;
    // One reader object serves every stave in turn, so the fields of the walk are set afresh for
    // each; only the records pile up across staves.
    for (int32_t s = 1; s < streams && s < kStreamSlots; ++s) {
        Begin(std::deque<FileExporting::CTimeSig>());
        SetStream(ScoreStreamTable.base[s], s);
        system_ = 0;
        page_ = 0;
        currentStart_ = StartOffset();
        systemBarStart_.SetZero();
        firstBar_ = 1;
        startSignature_ = FileExporting::CTimeSig();
        seenSignature_ = FileExporting::CTimeSig(0, 1, false);
        valuePair_[0] = valuePair_[1] = 0;
        queue_.clear();
        Walk(0);
        // The merge pairs systems by number: staves must agree on them.
        ReaderCheck(systems < 0 || (systems == system_ && pageBreaks == page_));
        systems = system_;
        pageBreaks = page_;
    }
    systemCount_ = systems < 0 ? 0 : systems;
    Merge();

    pageStarts_.clear();
    if (streams > 0 && ScoreStreamTable.base[0] != nullptr && ScoreStreamTable.used[0] > 0) {
        CTSReaderIndexerBaseStaff pages;
        pages.Begin(std::deque<FileExporting::CTimeSig>());
        pages.SetStream(ScoreStreamTable.base[0], 0);
        // Pages are one more than page breaks: 2 breaks leave room for 3 starts.
        pages.Collect(&pageStarts_, static_cast<size_t>(pageBreaks < 0 ? 0 : pageBreaks) + 1);
    }
}

void CTSReaderIndexer::OnBarline(int code) {
    // Each barline adds exactly one entry, so the position in the queue is the bar's position in
    // the system. A 3/4 followed by two barlines queues 3/4 and then 0/1. The mark is reset so
    // that the signature is not counted again for the next bar.
    queue_.push_back(seenSignature_);
    seenSignature_ = FileExporting::CTimeSig(0, 1, false);
    CTSReader::OnBarline(code);
}

void CTSReaderIndexer::OnTimeSignature(const FileExporting::CTimeSig& signature, bool flag) {
    seenSignature_.AssignWithSymbol(signature);
    CTSReader::OnTimeSignature(signature, flag);
}

void CTSReaderIndexer::OnValuePair(int32_t first, int32_t second) {
    valuePair_[0] = first;
    valuePair_[1] = second;
}

void CTSReaderIndexer::OnEndOfSystem() {
    auto record = std::make_unique<SystemRecord>();
    record->page = page_;
    record->system = system_;
    record->staff = Staff();
    record->timeSignature.AssignWithSymbol(startSignature_);
    record->startPosition = systemBarStart_;
    // Length and bar count are differences from where the system began: a system that starts at
    // bar 5 and ends with the reader at bar 9 holds 4 bars. Both are provisional, as is the start,
    // until Merge.
    record->length = CBeatCounter::Difference(Bar().BarStart(), systemBarStart_);
    record->valuePair[0] = valuePair_[0];
    record->valuePair[1] = valuePair_[1];
    record->firstBarNumber = firstBar_;
    record->bars = Bar().BarNumber() - firstBar_;
    record->streamOffset = currentStart_;
    record->barTimeSignatures = queue_;
    records_.push_back(std::move(record));

    systemBarStart_ = Bar().BarStart();
    firstBar_ = Bar().BarNumber();
    ++system_;
    // The next system begins after the end mark, and one further on when a page break follows
    // directly. The bound is tested first so that the stream is not read past its used length.
    int32_t next = CurrentOffset() + 1;
    const int32_t used = ScoreStreamTable.used[Staff()];
    if (next < used && ScoreStreamTable.base[Staff()][next] == kPageBreak) {
        ++next;
    }
    currentStart_ = next;
    startSignature_.AssignWithSymbol(Bar().TimeSignature());
    queue_.clear();
}

// A page of -1 matches any page. The pointer belongs to the index and is good until the next Run,
// which clears the records.
const SystemRecord* CTSReaderIndexer::FindSystem(int32_t system, int32_t staff, int32_t page) const {
    for (const auto& record : records_) {
        if (record->system == system && record->staff == staff && (page == -1 || record->page == page)) {
            return record.get();
        }
    }
    return nullptr;
}

// The first stave whose system has a length, in stave order, or null when the system is empty in
// all of them. Each stave looked at must have a record, or the check fails.
const SystemRecord* CTSReaderIndexer::FirstFilledSystem(int32_t system) const {
    for (int32_t s = 1; s < ScoreStreamCount(); ++s) {
        const SystemRecord* record = FindSystem(system, s, -1);
        ReaderCheck(record != nullptr);
        if (record->length.IsNonZero()) {
            return record;
        }
    }
    return nullptr;
}

CBeatCounter CTSReaderIndexer::SystemLength(int32_t staff, int32_t system) const {
    const SystemRecord* record = FindSystem(system, staff, -1);
    ReaderCheck(record != nullptr);
    return record->length;
}

int32_t CTSReaderIndexer::SystemBars(int32_t staff, int32_t system) const {
    const SystemRecord* record = FindSystem(system, staff, -1);
    ReaderCheck(record != nullptr);
    return record->bars;
}

CBeatCounter CTSReaderIndexer::LongestSystem(int32_t system, int32_t* bars) const {
    const SystemRecord* best = nullptr;
    for (int32_t s = 1; s < ScoreStreamCount(); ++s) {
        const SystemRecord* record = FindSystem(system, s, -1);
        if (record == nullptr) {
            continue;
        }
        // The comparison is strict, so among equal lengths the lowest stave stays. A longer system
        // with fewer bars than the best so far fails the check.
        if (best == nullptr || CBeatCounter::IsGreater(record->length, best->length)) {
            ReaderCheck(best == nullptr || record->bars >= best->bars);
            best = record;
        }
    }
    *bars = best != nullptr ? best->bars : 0;
    return best != nullptr ? best->length : CBeatCounter();
}

int32_t CTSReaderIndexer::SystemsOnPage(int32_t page) const {
    int32_t count = 0;
    for (const auto& record : records_) {
        // Stave 1 stands for all of them, since Run checks that the staves agree on the number of
        // systems and page breaks.
        if (record->staff == 1 && record->page == page) {
            ++count;
        }
    }
    return count;
}

int32_t CTSReaderIndexer::PageTextStart(int32_t page) const {
    if (page >= 0 && static_cast<size_t>(page) < pageStarts_.size()) {
        return pageStarts_[size_t(page)];
    }
    // A page outside the list gets the end of the stream's used part, so it reads as having no
    // text.
    return ScoreStreamTable.used[0];
}

FileExporting::CTimeSig CTSReaderIndexer::SystemTimeSignature(int32_t system) const {
    for (int32_t s = 1; s < ScoreStreamCount(); ++s) {
        const SystemRecord* previous = FindSystem(system - 1, s, -1);
        // A stave counts only if its previous system has a length. System 0 has no previous one,
        // so it gets the default signature.
        if (previous != nullptr && CBeatCounter::IsGreater(previous->length, CBeatCounter())) {
            const SystemRecord* record = FindSystem(system, s, -1);
            if (record != nullptr) {
                return record->timeSignature;
            }
        }
    }
    return FileExporting::CTimeSig();
}

std::deque<FileExporting::CTimeSig> CTSReaderIndexer::StaveQueue(int32_t staff) const {
    std::deque<FileExporting::CTimeSig> queue;
    for (int32_t m = 0; m < systemCount_; ++m) {
        const SystemRecord* record = FindSystem(m, staff, -1);
        if (record != nullptr) {
            queue.insert(queue.end(), record->barTimeSignatures.begin(), record->barTimeSignatures.end());
        }
    }
    return queue;
}

void CTSReaderIndexer::Merge() {
    const int32_t staves = ScoreStreamCount();
    for (int32_t m = 0; m < systemCount_; ++m) {
        int32_t bars = 0;
        // Bars are totalled in a pass of their own, while the records still hold the counts of the
        // walk; the loop below overwrites them.
        LongestSystem(m, &bars);
        totalBars_ += bars;
    }
    FileExporting::CTimeSig running;
    CBeatCounter position;
    for (int32_t m = 0; m < systemCount_; ++m) {
        size_t n = 0;
        for (int32_t s = 1; s < staves; ++s) {
            const SystemRecord* record = FindSystem(m, s, -1);
            if (record != nullptr && record->barTimeSignatures.size() > n) {
                n = record->barTimeSignatures.size();
            }
        }
        // One entry for each bar of the longest queue, so a stave with fewer barlines cannot
        // shorten the system.
        std::deque<FileExporting::CTimeSig> merged(n, FileExporting::CTimeSig(0, 1, false));
        for (int32_t s = 1; s < staves; ++s) {
            const SystemRecord* record = FindSystem(m, s, -1);
            if (record == nullptr) {
                continue;
            }
            for (size_t k = 0; k < n && k < record->barTimeSignatures.size(); ++k) {
                if (!IsNoSignature(record->barTimeSignatures[k])) {
                    // Any stave may supply a bar's signature; where two give one for the same bar,
                    // the higher stave number wins.
                    merged[k].AssignWithSymbol(record->barTimeSignatures[k]);
                }
            }
        }
        // The system opens with the signature still running from the one before, unless its first
        // bar brings its own. It is taken before the loop below moves running on to the system's
        // last signature.
        FileExporting::CTimeSig signature = running;
        if (!merged.empty() && !IsNoSignature(merged.front())) {
            signature.AssignWithSymbol(merged.front());
        }
        CBeatCounter length;
        // Bars without a signature repeat the running one: 3/4, none and 4/4 add up to 3/4 + 3/4 +
        // 4/4 = 10/4.
        for (const FileExporting::CTimeSig& entry : merged) {
            if (!IsNoSignature(entry)) {
                running.AssignWithSymbol(entry);
            }
            CBeatCounter bar;
            bar.Set(running.Numerator(), running.Denominator());
            length.AddFraction(bar);
        }
        for (auto& record : records_) {
            if (record->system != m) {
                continue;
            }
            record->barTimeSignatures = merged;
            // A stave that is empty in this system keeps its zero length and its own bar count, so
            // FirstFilledSystem can still pass over it. It takes the shared signatures and start
            // all the same.
            if (record->length.IsNonZero()) {
                record->length = length;
                record->bars = static_cast<int32_t>(merged.size());
            }
            record->timeSignature.AssignWithSymbol(signature);
            record->startPosition = position;
        }
        position.AddFraction(length);
    }
}

void CTSReaderIndexerBaseStaff::Collect(std::vector<int32_t>* starts, size_t capacity) {
    starts_ = starts;
    capacity_ = capacity;
    pageStart_ = StartOffset();
    Walk(0);
    // No break follows the last page, so its start is added once the walk is over, if there is
    // still room.
    if (starts_->size() < capacity_) {
        starts_->push_back(pageStart_);
    }
}

void CTSReaderIndexerBaseStaff::OnPageBreak() {
    if (starts_->size() < capacity_) {
        starts_->push_back(pageStart_);
    }
    // The start is stored only when its page ends, so this one waits for the next break or the
    // end. From a start of 0, breaks at offsets 40 and 90 give 0, 41 and 91.
    pageStart_ = CurrentOffset() + 1;
}
