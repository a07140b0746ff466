// The open spanning symbols of a score reader (beams, tuplets, slurs, ties, hairpins) and the events that
// the walk sends them. Each item of a walk is offered to every open state; a state takes in what concerns
// its voice, counts its nodes and closes itself. The read-ahead readers learn from a state through its
// handler how many notes a tuplet holds or where a slur ends; the NIFF writer adds the chunks it writes.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "output/beat_counter.h"

class CNiffSymbolState;

// The trace mix-in of states and events: the texts passed to it are never shown.
class CNiffSymbolManagerDebugger {
public:
    virtual ~CNiffSymbolManagerDebugger() = default;
    void Trace(const char*) const {}
};

// What a tuplet span item gives (notated length as written, real span, bracket flags, voice, notes).
struct TupletRecord {
    FileExporting::CTimeSig notated{0, 1, false};
    CBeatCounter span;
    uint8_t flags = 1;
    int32_t voice = 0;
    uint8_t noteCount = 255;
    // span / notated: 2/3 for three eighths in the time of two.
    CBeatCounter Factor() const;
};

// The engine's slur finder has a record of the same name: this one keeps its own namespace so that the
// two stay distinct types in one program.
namespace niff_states {
struct SlurRecord {
    CBeatCounter endOffset;
    int32_t voice = 0;
};
}  // namespace niff_states
using niff_states::SlurRecord;

// A hairpin read from a text item of sub-kind 18 (type 2, crescendo) or 19 (type 1, diminuendo).
class CMXMLWriter;
class CNiffDescription {
public:
    virtual ~CNiffDescription() = default;
};
class CNiffDescriptionHairpin : public CNiffDescription {
public:
    // The hairpin's line data; false for an item too short for it (nothing read).
    bool Read(const uint8_t* item, int32_t available);
    // The wedge element at the hairpin's start or stop; a type other than 1 or 2 at the start fails the
    // export check.
    virtual void WriteXmlWedge(CMXMLWriter& writer, bool stop) const;

    CBeatCounter length;
    uint8_t type = 0;
    int32_t startX = 0, startY = 0, endX = 0, endY = 0, spread = 0;
};

// ---- Events -----------------------------------------------------------------------------------------
class CNiffEvent : public CNiffSymbolManagerDebugger {
public:
    // Whether the state stays open.
    virtual bool ApplyTo(CNiffSymbolState& state) const { return Deliver(state); }
    virtual int32_t Voice() const { return -1; }
    virtual bool Deliver(CNiffSymbolState& state) const = 0;
};

class CNiffEventPreReadNewBlock : public CNiffEvent {
public:
    bool Deliver(CNiffSymbolState& state) const override;
};

class CNiffEventOnEndOfBar : public CNiffEvent {
public:
    bool Deliver(CNiffSymbolState& state) const override;
};

// Events about one voice reach only the states of that voice.
class CNiffEventOnSpecificVoice : public CNiffEvent {
public:
    explicit CNiffEventOnSpecificVoice(int32_t voice) : voice(voice) {}
    bool ApplyTo(CNiffSymbolState& state) const override;
    int32_t Voice() const override { return voice; }
    int32_t voice;
};

class CNiffEventOnReadStem : public CNiffEventOnSpecificVoice {
public:
    CNiffEventOnReadStem(int32_t voice, bool beamed, bool beamStart, uint8_t beamCount,
                         const CBeatCounter& length, bool grace)
        : CNiffEventOnSpecificVoice(voice),
          beamed(beamed),
          beamStart(beamStart),
          beamCount(beamCount),
          length(length),
          grace(grace) {}
    bool Deliver(CNiffSymbolState& state) const override;
    bool beamed, beamStart;
    uint8_t beamCount;
    CBeatCounter length;
    bool grace;
};

class CNiffEventOnOutputStem : public CNiffEventOnSpecificVoice {
public:
    CNiffEventOnOutputStem(int32_t voice, bool beamed, bool grace)
        : CNiffEventOnSpecificVoice(voice), beamed(beamed), grace(grace) {}
    bool Deliver(CNiffSymbolState& state) const override;
    bool beamed, grace;
};

class CNiffEventOnReadNotehead : public CNiffEventOnSpecificVoice {
public:
    CNiffEventOnReadNotehead(int32_t voice, int8_t staffStep, int8_t stringOrStep, bool small, bool grace)
        : CNiffEventOnSpecificVoice(voice),
          staffStep(staffStep),
          stringOrStep(stringOrStep),
          small(small),
          grace(grace) {}
    bool Deliver(CNiffSymbolState& state) const override;
    int8_t staffStep, stringOrStep;
    bool small, grace;
};

class CNiffEventOnOutputNotehead : public CNiffEventOnSpecificVoice {
public:
    CNiffEventOnOutputNotehead(int32_t voice, int8_t staffStep, int8_t stringOrStep, bool small)
        : CNiffEventOnSpecificVoice(voice), staffStep(staffStep), stringOrStep(stringOrStep), small(small) {}
    bool Deliver(CNiffSymbolState& state) const override;
    int8_t staffStep, stringOrStep;
    bool small;
};

class CNiffEventOnReadRest : public CNiffEventOnSpecificVoice {
public:
    CNiffEventOnReadRest(int32_t voice, const CBeatCounter& length)
        : CNiffEventOnSpecificVoice(voice), length(length) {}
    bool Deliver(CNiffSymbolState& state) const override;
    CBeatCounter length;
};

class CNiffEventOnOutputRest : public CNiffEventOnSpecificVoice {
public:
    explicit CNiffEventOnOutputRest(int32_t voice) : CNiffEventOnSpecificVoice(voice) {}
    bool Deliver(CNiffSymbolState& state) const override;
};

// ---- Handlers ---------------------------------------------------------------------------------------
class CNiffSymbolEventHandler {
public:
    virtual ~CNiffSymbolEventHandler() = default;
    virtual void Finish() { done = true; }
    // A state's second notification; a handler that does not expect it fails the export check.
    virtual void Notify();
    virtual void OnNode() {}
    virtual void OnMeasure(const CBeatCounter&) {}
    bool done = false;
};

// ---- States -----------------------------------------------------------------------------------------
enum SymbolKind { kSymbolBeam = 0, kSymbolTuplet = 1, kSymbolSlur = 2, kSymbolTie = 3, kSymbolHairpin = 4 };
constexpr int kSymbolKinds = 5;

class CNiffSymbolState : public CNiffSymbolManagerDebugger {
public:
    CNiffSymbolState(int32_t id, uint8_t nodeCount, CNiffSymbolEventHandler* handler);
    CNiffSymbolState(const CNiffSymbolState& other);
    // Tells the handler the symbol ended.
    ~CNiffSymbolState() override;

    virtual CNiffSymbolState* Clone() const = 0;
    virtual int32_t Voice() const { return -1; }
    virtual bool MatchesVoice(int32_t voice) const { return voice == Voice(); }
    virtual int32_t Kind() const = 0;
    virtual bool OnPreReadNewBlock(const CNiffEventPreReadNewBlock&) { return true; }
    virtual bool OnEndOfBar(const CNiffEventOnEndOfBar&) { return true; }
    virtual bool OnReadStem(const CNiffEventOnReadStem&) { return true; }
    virtual bool OnReadNotehead(const CNiffEventOnReadNotehead&) { return true; }
    virtual bool OnReadRest(const CNiffEventOnReadRest&) { return true; }
    virtual void OnOutputStem(const CNiffEventOnOutputStem&) {}
    virtual void OnOutputNotehead(const CNiffEventOnOutputNotehead&) {}
    virtual void OnOutputRest(const CNiffEventOnOutputRest&) {}
    virtual bool Advance();
    virtual bool IsComplete() const { return nodesDone_ >= nodeCount_; }
    virtual int8_t StaffStep() const { return 0; }
    // The id tag of the node just written, and the node count on the first node.
    virtual void WriteIdTags() const;

    // The given handler, or the state's own when none.
    void SetHandler(CNiffSymbolEventHandler* handler) {
        handler_ = handler != nullptr ? handler : &ownHandler_;
    }
    CNiffSymbolEventHandler* Handler() const { return handler_; }
    int32_t Id() const { return id_; }
    uint8_t NodeCount() const { return nodeCount_; }
    uint8_t NodesDone() const { return nodesDone_; }

protected:
    int32_t id_;
    uint8_t nodeCount_;
    uint8_t nodesDone_ = 0;
    CNiffSymbolEventHandler ownHandler_;
    CNiffSymbolEventHandler* handler_;
};

class CNiffSymbolStateBeam : public CNiffSymbolState {
public:
    CNiffSymbolStateBeam(int32_t id, uint8_t chords, int32_t voice);
    CNiffSymbolState* Clone() const override { return new CNiffSymbolStateBeam(*this); }
    int32_t Voice() const override { return voice_; }
    int32_t Kind() const override { return kSymbolBeam; }
    bool OnReadStem(const CNiffEventOnReadStem& e) override;
    void OnOutputStem(const CNiffEventOnOutputStem& e) override;
    bool Advance() override;

private:
    int32_t voice_;
};

class CNiffSymbolStateTuplet : public CNiffSymbolState {
public:
    CNiffSymbolStateTuplet(int32_t id, const TupletRecord& record, CNiffSymbolEventHandler* handler);
    CNiffSymbolState* Clone() const override;
    int32_t Voice() const override { return record_.voice; }
    int32_t Kind() const override { return kSymbolTuplet; }
    bool OnPreReadNewBlock(const CNiffEventPreReadNewBlock&) override;
    bool OnEndOfBar(const CNiffEventOnEndOfBar&) override { return false; }
    bool OnReadStem(const CNiffEventOnReadStem& e) override { return Member(e.length); }
    bool OnReadRest(const CNiffEventOnReadRest& e) override { return Member(e.length); }
    void OnOutputStem(const CNiffEventOnOutputStem&) override { WriteNode(); }
    void OnOutputRest(const CNiffEventOnOutputRest&) override { WriteNode(); }
    CBeatCounter Factor() const { return record_.Factor(); }
    const TupletRecord& Record() const { return record_; }
    const CBeatCounter& Pending() const { return pending_; }

private:
    bool Member(const CBeatCounter& length);
    void WriteNode();
    TupletRecord record_;
    CBeatCounter remaining_;
    CBeatCounter pending_;
};

// Slurs and hairpins measure time from their first note.
class CNiffSymbolStateTimed : public CNiffSymbolState {
public:
    CNiffSymbolStateTimed(int32_t id, const CBeatCounter& span);
    bool OnPreReadNewBlock(const CNiffEventPreReadNewBlock&) override;
    bool OnReadStem(const CNiffEventOnReadStem& e) override { return Measure(e.length); }
    bool OnReadRest(const CNiffEventOnReadRest& e) override { return Measure(e.length); }
    void OnOutputStem(const CNiffEventOnOutputStem&) override { WriteNode(); }
    void OnOutputRest(const CNiffEventOnOutputRest&) override { WriteNode(); }
    bool WriteFlag() const { return write_; }

protected:
    virtual void WriteChunk() const = 0;
    void WriteNode();
    bool Measure(const CBeatCounter& length);
    CBeatCounter span_;
    CBeatCounter remaining_;
    bool write_ = false;
};

class CNiffSymbolStateSlur : public CNiffSymbolStateTimed {
public:
    CNiffSymbolStateSlur(int32_t id, const SlurRecord& record);
    CNiffSymbolState* Clone() const override;
    int32_t Voice() const override { return record_.voice; }
    int32_t Kind() const override { return kSymbolSlur; }

private:
    void WriteChunk() const override;
    SlurRecord record_;
};

class CNiffSymbolStateHairpin : public CNiffSymbolStateTimed {
public:
    CNiffSymbolStateHairpin(int32_t id, const CNiffDescriptionHairpin& description);
    CNiffSymbolState* Clone() const override;
    int32_t Voice() const override { return 0; }
    int32_t Kind() const override { return kSymbolHairpin; }

private:
    void WriteChunk() const override;
    CNiffDescriptionHairpin description_;
};

class CNiffSymbolStateTie : public CNiffSymbolState {
public:
    CNiffSymbolStateTie(int32_t id, CNiffSymbolEventHandler* handler, int32_t voice, int8_t step);
    CNiffSymbolState* Clone() const override;
    int32_t Voice() const override { return voice_; }
    bool MatchesVoice(int32_t voice) const override { return voice == -1 || voice_ == -1 || voice == voice_; }
    int32_t Kind() const override { return kSymbolTie; }
    bool OnPreReadNewBlock(const CNiffEventPreReadNewBlock&) override;
    bool OnReadStem(const CNiffEventOnReadStem&) override;
    bool OnReadNotehead(const CNiffEventOnReadNotehead& e) override;
    bool OnReadRest(const CNiffEventOnReadRest&) override { return false; }
    void OnOutputNotehead(const CNiffEventOnOutputNotehead& e) override;
    int8_t StaffStep() const override { return step_; }
    bool Tied() const { return tied_; }
    // Whether the voice's next chord has been read, the one the tie must end on.
    bool NextChordRead() const { return stemsSeen_ > 0; }

private:
    int32_t voice_;
    int8_t step_;
    int32_t stemsSeen_ = 0;
    bool tied_ = false;
};

// The open states of one reader, in the order they were opened, and the id counters of each kind.
class CNiffSymbolManager {
public:
    CNiffSymbolManager() = default;
    CNiffSymbolManager(const CNiffSymbolManager& other);
    CNiffSymbolManager& operator=(const CNiffSymbolManager& other);
    ~CNiffSymbolManager();

    void Clear();
    void Dispatch(const CNiffEvent& event);
    int32_t NextId(int kind) { return counters_[kind]++; }
    CNiffSymbolState* FindState(int32_t kind, int32_t voice) const;
    bool HasBeam(int32_t voice) const { return FindState(kSymbolBeam, voice) != nullptr; }
    CNiffSymbolState* OpenBeam(int32_t voice, int chords);
    CNiffSymbolStateTuplet* OpenTuplet(const TupletRecord& record, CNiffSymbolEventHandler* handler);
    CNiffSymbolStateSlur* OpenSlur(const SlurRecord& record);
    CNiffSymbolStateTie* OpenTie(int32_t voice, int8_t step);
    CNiffSymbolStateHairpin* OpenHairpin(const CNiffDescriptionHairpin& description);
    CBeatCounter TupletFactor(int32_t voice) const;
    int32_t OpenCount() const { return static_cast<int32_t>(states_.size()); }
    int32_t Counter(int kind) const { return counters_[kind]; }

private:
    template <class T>
    T* Append(T* state) {
        states_.push_back(state);
        return state;
    }
    std::list<CNiffSymbolState*> states_;
    int32_t counters_[kSymbolKinds] = {0, 0, 0, 0, 0};
};
