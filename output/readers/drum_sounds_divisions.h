// Two whole-stave readers that the MusicXML export runs before it writes a part: which drum sounds a
// percussion stave uses (one instrument each), and the divisions value, the duration units per quarter
// note that make every note and rest of the stave a whole number of units.
#pragma once

#include "output/readers/score_reader.h"

class CTSReaderIndexer;

// Both readers time their bars by the index's bar signatures when an index is given (as the writer
// does), so that an event they admit is an event the writer writes; without one every bar is 4/4.
class CTSReaderDrumSoundEnumerator : public CTSReader {
public:
    explicit CTSReaderDrumSoundEnumerator(const CTSReaderIndexer* index = nullptr) : index_(index) {}
    // used[32] and ids[32] (1, 2, 3 ... in slot order, -1 for unused). A stave that is not percussion
    // fails the export check.
    void EnumerateDrumSounds(bool* used, int32_t* ids);
    void OnNotehead(const DecodedChord& chord, int head) override;
    void OnEndOfSystem() override;
    void OnPageBreak() override {}

private:
    const CTSReaderIndexer* index_;
    bool* used_ = nullptr;
    int32_t system_ = 0;
};

class CTSReaderDivisionsCalculator : public CTSReader {
public:
    explicit CTSReaderDivisionsCalculator(const CTSReaderIndexer* index = nullptr) : index_(index) {}
    // lcm(common denominator, 4) / 4: every admitted length is then a whole number of units.
    int32_t CalculateDivisions();
    bool CountChord(const DecodedChord& chord) override;
    void CountRest(const DecodedRest& rest) override;
    void OnEndOfSystem() override;
    void OnPageBreak() override {}
    int32_t CommonDenominator() const { return common_; }

private:
    void Take(const CBeatCounter& length);
    const CTSReaderIndexer* index_;
    int32_t common_ = 1;
    int32_t system_ = 0;
};

// Begins a whole-stave reader with the index's signatures of system 0 (empty queue without an index).
void BeginWithIndex(CTSReader& reader, const CTSReaderIndexer* index, int32_t staff);
// At an end of system: the next system's signatures.
void NextSystemQueue(CTSReader& reader, const CTSReaderIndexer* index, int32_t* system);
