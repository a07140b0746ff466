// The index of systems that an export builds before it writes: for every stave and system where it starts
// in the stream, its page, its bars and the time signature of each bar, merged across the staves so that
// every stave agrees on each system's length and signatures; and where each page's texts begin in the
// page-text stream.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "output/readers/score_reader.h"

struct SystemRecord {
    int32_t page = 0;
    int32_t system = 0;
    int32_t staff = 0;
    FileExporting::CTimeSig timeSignature;
    CBeatCounter startPosition;
    CBeatCounter length;
    int32_t valuePair[2] = {0, 0};
    int32_t firstBarNumber = 1;
    int32_t bars = 0;
    // Offset of the system's first item in the stave's stream.
    int32_t streamOffset = 0;
    std::deque<FileExporting::CTimeSig> barTimeSignatures;
};

class CTSReaderIndexer : public CTSReader {
public:
    // Walks every stave and merges them. Staves that disagree in their number of systems or of page
    // breaks cannot be exported together and fail the export check.
    void Run();
    const SystemRecord* FindSystem(int32_t system, int32_t staff, int32_t page) const;
    const SystemRecord* FirstFilledSystem(int32_t system) const;
    CBeatCounter SystemLength(int32_t staff, int32_t system) const;
    int32_t SystemBars(int32_t staff, int32_t system) const;
    CBeatCounter LongestSystem(int32_t system, int32_t* bars) const;
    int32_t SystemsOnPage(int32_t page) const;
    // Offset in the page-text stream where the texts of a page begin; the stream's used length for a page
    // it does not reach.
    int32_t PageTextStart(int32_t page) const;
    int32_t TotalBars() const { return totalBars_; }
    FileExporting::CTimeSig SystemTimeSignature(int32_t system) const;
    int32_t SystemCount() const { return systemCount_; }
    // The page breaks met on the last stave walked.
    int32_t PageBreaks() const { return page_; }
    // The bar time signatures of a stave's whole stream, system after system.
    std::deque<FileExporting::CTimeSig> StaveQueue(int32_t staff) const;

    void OnBarline(int code) override;
    void OnTimeSignature(const FileExporting::CTimeSig& signature, bool flag) override;
    void OnEndOfSystem() override;
    void OnPageBreak() override { ++page_; }
    void OnValuePair(int32_t first, int32_t second) override;

private:
    void Merge();
    std::vector<std::unique_ptr<SystemRecord>> records_;
    int32_t page_ = 0;
    int32_t system_ = 0;
    std::vector<int32_t> pageStarts_;
    int32_t currentStart_ = 0;
    CBeatCounter systemBarStart_;
    FileExporting::CTimeSig startSignature_;
    FileExporting::CTimeSig seenSignature_{0, 1, false};
    int32_t firstBar_ = 1;
    int32_t totalBars_ = 0;
    int32_t systemCount_ = 0;
    int32_t valuePair_[2] = {0, 0};
    std::deque<FileExporting::CTimeSig> queue_;
};

class CTSReaderIndexerBaseStaff : public CTSReader {
public:
    // Records at most `capacity` page starts: a page-text stream with more page breaks than the staves
    // have stops filling there.
    void Collect(std::vector<int32_t>* starts, size_t capacity);
    void OnEndOfSystem() override {}
    void OnPageBreak() override;

private:
    std::vector<int32_t>* starts_ = nullptr;
    size_t capacity_ = 0;
    int32_t pageStart_ = 0;
};
