// Readers that answer one question about an item by reading on in its stave: how many notes a tuplet
// holds, where a slur ends, whether a tie finds its partner, how many chords a beam group has, whether
// the next chord continues a beam, how long the next note is, and which texts go into the string table.
// Each is made for one question, given the asker's state, pointed at the item and walked once.
#pragma once

#include "output/niff/string_table.h"
#include "output/readers/score_reader.h"

class CNiffNodeCounter : public CNiffSymbolEventHandler {
public:
    void OnNode() override {
        if (!done) {
            ++count;
        }
    }
    uint8_t count = 0;
};

class CNiffSymbolMeasure : public CNiffSymbolEventHandler {
public:
    void Notify() override { done = true; }
    void OnMeasure(const CBeatCounter& length) override { value = length; }
    CBeatCounter value;
};

class CTSReaderReadAhead : public CTSReader {
public:
    void SendEvent(const CNiffEvent& event) override;
    virtual void StartState(CNiffSymbolState* state);
    virtual CNiffSymbolEventHandler* ResultHandler() = 0;

protected:
    bool started_ = false;
};

// The open states hear the reader's handler: they go before it does.
class CTSReaderTuplet : public CTSReaderReadAhead {
public:
    ~CTSReaderTuplet() override { Symbols().Clear(); }
    CNiffSymbolStateTuplet* BeginTuplet(const TupletRecord& record) override;
    CNiffSymbolEventHandler* ResultHandler() override { return &counter_; }
    int ReadTuplet();

private:
    CNiffNodeCounter counter_;
};

class CTSReaderSlur : public CTSReaderReadAhead {
public:
    ~CTSReaderSlur() override { Symbols().Clear(); }
    void OnSlur(const SlurRecord& record) override { BeginSlur(record); }
    CNiffSymbolStateSlur* BeginSlur(const SlurRecord& record) override;
    void ReadSlurItem(const ScoreItem* item) override;
    CNiffSymbolEventHandler* ResultHandler() override { return &measure_; }
    CBeatCounter ReadSlur();

private:
    CNiffSymbolMeasure measure_;
};

class CTSReaderTie : public CTSReader {
public:
    CTSReaderTie(int32_t voice, int8_t step);
    void OnItem() override;
    bool OnStem(const DecodedChord& chord) override;
    void OnNotehead(const DecodedChord& chord, int head) override;
    void OnRest(const DecodedRest& rest) override;
    void OnEndOfSystem() override { SetStopped(); }
    bool FindTieEnd();
    const CNiffSymbolStateTie& State() const { return tie_; }

private:
    void Give(const CNiffEvent& event);
    CNiffSymbolStateTie tie_;
    bool seenFirstStem_ = false;
    bool laterStemGiven_ = false;
};

class CTSReaderBeam : public CTSReader {
public:
    bool OnStem(const DecodedChord& chord) override;
    void OnBarline(int code) override;
    int ReadBeam(int voice);

private:
    int32_t count_ = 0;
    int32_t voice_ = 0;
};

class CTSReaderNextBeam : public CTSReader {
public:
    bool OnStem(const DecodedChord& chord) override;
    bool ContinuesBeam(int voice);
    // The note value of the chord that continues the beam, after ContinuesBeam answered true.
    int32_t NextValue() const { return nextValue_; }

private:
    int32_t voice_ = 0;
    bool continues_ = false;
    int32_t nextValue_ = 0;
};

class CTSReaderNextNote : public CTSReader {
public:
    bool OnStem(const DecodedChord& chord) override;
    CBeatCounter NextNoteLength();
    int32_t NextNoteVoice();

private:
    CBeatCounter length_;
    int32_t voice_ = 0;
};

class CTSReaderStrings : public CTSReader {
public:
    void OnText(const CNiffDescriptionText& description) override;
    void Collect(NiffStringTable* table);

private:
    NiffStringTable* table_ = nullptr;
};
