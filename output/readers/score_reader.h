// The score reader: a walk over one stave's item stream that turns every item into calls of virtual
// operations. Every reader of the output subsystem derives from CTSReader (the indexers, the read-ahead
// readers, the transposer, the drum-sound and divisions readers, the MusicXML text readers) and changes
// only the operations it overrides; the walk, the decoding of items and the bar bookkeeping are shared.
// A walk never reads past the stream's used length: a stream without its end code, or an item that runs
// past it, fails the export check.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "output/beat_counter.h"
#include "output/niff/symbol_states.h"
#include "score/items/chord_item.h"
#include "score/streams/score_items.h"

class CNiffDescriptionText;

// A chord item decoded for the chord operations.
struct DecodedChord {
    CBeatCounter length;
    int32_t voice = 0;
    int32_t dots = 0;
    bool aligned = false;
    uint8_t headShape = 0;
    int32_t headCount = 0;
    bool stemFlag = false;
    bool beamStart = false;
    bool beamed = false;
    bool small = false;
    bool grace = false;
    uint8_t beamCount = 0;
    int32_t marks = 0;
    std::vector<HeadRecord> heads;
    int32_t staveLines = 5;
    bool tablature = false;
    int32_t value = 0;

    // The string on tablature staves, else the staff step.
    int8_t HeadSecondValue(int i) const;
    int8_t HeadNiffStaffStep(int i) const;
};

struct DecodedRest {
    CBeatCounter length;
    int32_t voice = 0;
    int32_t dots = 0;
    bool aligned = false;
    uint8_t shape = 0;
    int32_t barCount = 0;
};

// Shape code of a padding rest by its length's denominator: 1 -> 2 ... 64 -> 8, any other 9.
uint8_t RestShapeOfDenominator(int32_t denominator);

// What a stave is to the readers: its stream slot, line count and tablature flag (from the page buffer).
ChordStave ScoreStave(int staff);
int32_t ScoreStreamCount();

class CTSReader : public ScoreReadAhead {
public:
    CTSReader();
    // A scratch copy that behaves as a plain base reader.
    CTSReader(const CTSReader& other);
    CTSReader& operator=(const CTSReader&) = delete;
    ~CTSReader() override;

    // The stream must lie in the staff's slot of the open score's stream table; a staff outside the
    // score, or a stream outside its slot, fails the export check.
    void SetStream(const ScoreItem* stream, int staff);
    void CopyState(const CTSReader& other);
    void CopyState(const BarContext& context, bool barOverflow, bool contentSeen, bool systemHasEvent,
                   int staff);
    bool Walk(int skip);

    // ---- Virtual operations, in the order of their slots ----
    virtual void Begin(const std::deque<FileExporting::CTimeSig>& queue);
    virtual void OnItem();
    virtual void OnBarline(int code);
    virtual void OnLeadingBarline(int code) {}
    virtual void OnEndOfStream(const ScoreItem* item) { SetStopped(); }
    virtual void OnNotehead(const DecodedChord& chord, int head);
    virtual void OnTuplet(const TupletRecord& record) { BeginTuplet(record); }
    virtual void OnSlur(const SlurRecord& record) {}
    virtual void OnSpanMark() {}
    virtual void OnSpanValue12(uint8_t value) {}
    virtual void OnSpanValue10(uint8_t value) {}
    virtual void OnExtraText(int32_t, const char16_t*) {}
    virtual void OnExtraValue(int32_t) {}
    virtual void OnHairpin(const CNiffDescriptionHairpin& hairpin) {}
    virtual void OnClef(int shape, int step, int octave) { AdvanceVoice(-1, false); }
    virtual void OnKeySignature(int code) { AdvanceVoice(-1, false); }
    virtual void OnTimeSignature(const FileExporting::CTimeSig& signature, bool flag) {
        AdvanceVoice(-1, false);
    }
    virtual void OnEndOfSystem() { SetStopped(); }
    virtual void OnPageBreak() { SetStopped(); }
    virtual void OnChord(const DecodedChord& chord);
    virtual bool OnStem(const DecodedChord& chord);
    virtual void OnRest(const DecodedRest& rest);
    virtual void OnText(const CNiffDescriptionText& description) {}
    virtual void OnValuePair(int32_t first, int32_t second) {}
    virtual void AdvanceVoice(int voice, bool sync);
    virtual bool CountChord(const DecodedChord& chord);
    virtual void CountRest(const DecodedRest& rest);
    virtual void AfterNotehead(const DecodedChord& chord, int head) {}
    virtual void SetBarPosition(const CBeatCounter& position) { bar_.SetPositionInBar(position); }
    virtual void SendEvent(const CNiffEvent& event);
    virtual void SendStemEvent(const CNiffEvent& event) { SendEvent(event); }
    virtual CNiffSymbolStateTuplet* BeginTuplet(const TupletRecord& record);
    virtual CNiffSymbolStateSlur* BeginSlur(const SlurRecord& record);
    virtual bool WantsLookAhead() const { return false; }
    virtual int32_t TextStamp() const { return 0; }
    virtual void ReadTupletItem(const ScoreItem* item);
    virtual void ReadSlurItem(const ScoreItem* item);
    virtual void OnChordSymbol(const ScoreItem* item);
    virtual void OnGuitarGrid(const ScoreItem* item);
    virtual void PadBar() { OnBarline(0); }
    virtual bool IgnoresTiming() const { return false; }

    // ---- The look-ahead questions of the item decoders, answered by the read-ahead readers ----
    int ReadTuplet(const ScoreItem* item, int stave) override;
    CBeatCounter NextNoteLength(const ScoreItem* item, int stave) override;
    CBeatCounter ReadSlur(const ScoreItem* item, int stave) override;
    bool FindTieEnd(const ScoreItem* item, int stave, int staffStep, int voice) override;
    int ReadBeam(const ScoreItem* item, int stave, int voice) override;

    // ---- State ----
    bool Stopped() const { return stopped_; }
    void SetStopped() { stopped_ = true; }
    const BarContext& Bar() const { return bar_; }
    BarContext& MutableBar() { return bar_; }
    CNiffSymbolManager& Symbols() { return symbols_; }
    const CNiffSymbolManager& Symbols() const { return symbols_; }
    int Staff() const { return staff_; }
    bool PitchedStave() const { return pitchedStave_; }
    bool SystemHasEvent() const { return systemHasEvent_; }
    bool BarOverflow() const { return barOverflow_; }
    bool ContentSeen() const { return contentSeen_; }
    // The item being handled (still the one that caused a stop) and the stream start, as addresses in the
    // staff's slot; valid until the slot's block moves.
    const ScoreItem* CurrentItem() const;
    const ScoreItem* StreamStart() const;
    int32_t CurrentOffset() const { return pos_; }
    int32_t StartOffset() const { return start_; }
    // Bytes from the current item to the stream's used length.
    int32_t Available() const;

    // Chords and rests decoded as the walk does.
    void DecodeChord(const ScoreItem* item, DecodedChord* chord);
    void DecodeRest(const ScoreItem* item, DecodedRest* rest) const;

protected:
    // Writers that rewrite the stream they walk move the walk's place with the rewrite.
    ScoreItem* MutableItem(int32_t offset) const;
    void PlaceVoice(int voice, bool aligned);

private:
    void HandleBar(const ScoreItem* item);
    void HandleClef(const ScoreItem* item);
    void HandleChord(const ScoreItem* item);
    void HandleRest(const ScoreItem* item);
    void HandleSpan(const ScoreItem* item);
    void HandleText(const ScoreItem* item);
    bool Admits(int voice, bool aligned, const CBeatCounter& length) const;
    int32_t ItemLengthAt(int32_t pos) const;

    BarContext bar_;
    int32_t start_ = 0;
    int32_t pos_ = 0;
    bool stopped_ = false;
    bool systemHasEvent_ = false;
    bool pitchedStave_ = false;
    CNiffSymbolManager symbols_;
    int staff_ = 0;
    bool barOverflow_ = false;
    bool contentSeen_ = false;
};

// The export check of the readers (code 0, detail 0).
void ReaderCheck(bool ok);
