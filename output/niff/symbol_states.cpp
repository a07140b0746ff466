// The symbol manager, its states and the events of a walk. A state decides on an item's read event
// whether the item concerns it and moves on to its next node at the following item's pre-read event;
// voice filtering lives in the events, so a state of another voice never hears a voice's events.
#include "output/niff/symbol_states.h"

#include "foundation/messages/check_or_throw.h"
#include "output/niff/niff_writers.h"

namespace {

void Check(bool ok, uint8_t code = 0, uint8_t detail = 0) {
    CheckFailure failure;
    CheckFailure_Make(&failure, code, detail);
    CheckOrThrow(ok, failure);
}

// Node counts are bytes; a count above 255 cannot be told apart from a smaller one.
uint8_t NodeCountOf(int count) {
    return static_cast<uint8_t>(count < 0 ? 0 : (count > 255 ? 255 : count));
}

}  // namespace

CBeatCounter TupletRecord::Factor() const {
    // A zero notated length cannot be timed; the decoder refuses such records before they get here.
    if (notated.Numerator() == 0) {
        // A factor of one leaves the lengths it is applied to unchanged.
        return CBeatCounter(1, 1);
    }
    CBeatCounter plain;
    plain.Set(notated.Numerator(), notated.Denominator());
    return CBeatCounter::Quotient(span, plain);
}

// ---- Events -----------------------------------------------------------------------------------------

bool CNiffEventPreReadNewBlock::Deliver(CNiffSymbolState& state) const {
    // This event is not bound to a voice, so it reaches every open state; each one settles here
    // what it flagged while the previous item was read.
    return state.OnPreReadNewBlock(*this);
}
bool CNiffEventOnEndOfBar::Deliver(CNiffSymbolState& state) const {
    return state.OnEndOfBar(*this);
}
bool CNiffEventOnSpecificVoice::ApplyTo(CNiffSymbolState& state) const {
    // A state of another voice has to answer true, because false makes the manager close and
    // delete it.
    return state.MatchesVoice(voice) ? Deliver(state) : true;
}
bool CNiffEventOnReadStem::Deliver(CNiffSymbolState& state) const {
    return state.OnReadStem(*this);
}
bool CNiffEventOnOutputStem::Deliver(CNiffSymbolState& state) const {
    // Output handlers return nothing, so writing an item cannot close a state; only read, pre-read
    // and end-of-bar events can.
    state.OnOutputStem(*this);
    return true;
}
bool CNiffEventOnReadNotehead::Deliver(CNiffSymbolState& state) const {
    return state.OnReadNotehead(*this);
}
bool CNiffEventOnOutputNotehead::Deliver(CNiffSymbolState& state) const {
    state.OnOutputNotehead(*this);
    return true;
}
bool CNiffEventOnReadRest::Deliver(CNiffSymbolState& state) const {
    return state.OnReadRest(*this);
}
bool CNiffEventOnOutputRest::Deliver(CNiffSymbolState& state) const {
    state.OnOutputRest(*this);
    return true;
}

void CNiffSymbolEventHandler::Notify() {
    Check(false);
}

// ---- States -----------------------------------------------------------------------------------------

CNiffSymbolState::CNiffSymbolState(int32_t id, uint8_t nodeCount, CNiffSymbolEventHandler* handler)
    : id_(id), nodeCount_(nodeCount), handler_(handler != nullptr ? handler : &ownHandler_) {
    // A symbol without nodes would be complete from the start, and its first Advance would fail.
    Check(nodeCount_ != 0);
}

// A copy hears its own handler: the read-ahead reader that handed one in keeps it for the original.
CNiffSymbolState::CNiffSymbolState(const CNiffSymbolState& other)
    : CNiffSymbolManagerDebugger(other),
      id_(other.id_),
      nodeCount_(other.nodeCount_),
      nodesDone_(other.nodesDone_),
      handler_(&ownHandler_) {}

CNiffSymbolState::~CNiffSymbolState() {
    // This runs however the state goes, whether closed by an event or removed by Clear, so a
    // handler handed in must outlive the state. The state's own handler is a member and still
    // exists at this point.
    handler_->Finish();
}

// Every node carries the symbol's id; the first also says how many nodes the symbol has.
void CNiffSymbolState::WriteIdTags() const {
    // Only the low 16 bits of the id are written: id 65537 gives the same tag value as id 1.
    NIFFIOtag18(id_ & 0xFFFF);
    if (nodesDone_ == 0) {
        NIFFIOtag28(nodeCount_);
    }
}

bool CNiffSymbolState::Advance() {
    Check(!IsComplete());
    // The handler hears of the node before it is counted, so NodesDone still gives the node's
    // zero-based index during the call.
    handler_->OnNode();
    ++nodesDone_;
    return !IsComplete();
}

CNiffSymbolStateBeam::CNiffSymbolStateBeam(int32_t id, uint8_t chords, int32_t voice)
    : CNiffSymbolState(id, chords, nullptr), voice_(voice) {}

bool CNiffSymbolStateBeam::OnReadStem(const CNiffEventOnReadStem& e) {
    if (e.grace) {
        return true;
    }
    // A beam is counted on at the read event of the next stem, not at the pre-read event. It
    // therefore closes when the stem after its last chord is read, and only a stem that leaves it
    // open has to be beamed.
    const bool open = Advance();
    if (open) {
        Check(e.beamed);
    }
    return open;
}

void CNiffSymbolStateBeam::OnOutputStem(const CNiffEventOnOutputStem& e) {
    if (e.grace) {
        return;
    }
    Check(e.beamed);
    // The two numbers are the chords before and after this one: a beam of three chords writes 0
    // and 2, then 1 and 1, then 2 and 0. This holds only if the beam is opened after its first
    // stem's read event has gone out; otherwise the first chord would already be counted and the
    // node count never written.
    NIFFIOchunkBeam(nodesDone_, static_cast<uint8_t>(nodeCount_ - nodesDone_ - 1));
    WriteIdTags();
}

bool CNiffSymbolStateBeam::Advance() {
    Check(nodeCount_ - nodesDone_ - 1 >= 0);
    return CNiffSymbolState::Advance();
}

CNiffSymbolStateTuplet::CNiffSymbolStateTuplet(int32_t id, const TupletRecord& record,
                                               CNiffSymbolEventHandler* handler)
    : CNiffSymbolState(id, record.noteCount, handler), record_(record), remaining_(record.span) {}

CNiffSymbolState* CNiffSymbolStateTuplet::Clone() const {
    return new CNiffSymbolStateTuplet(*this);
}

bool CNiffSymbolStateTuplet::Member(const CBeatCounter& length) {
    // An item without length leaves the tuplet's time alone. For any other, the pending length is
    // the real one and also marks the item as a member: an eighth under a factor of 2/3 becomes
    // 1/12.
    if (length.IsNonZero()) {
        Trace("\t\tFlagged as tuplet member.\n");
        pending_ = CBeatCounter::Product(Factor(), length);
    }
    return true;
}

void CNiffSymbolStateTuplet::WriteNode() {
    // The mark was set by the read event of the same item, so reading has to come before output.
    if (!pending_.IsNonZero()) {
        return;
    }
    Trace("\t\tWriting tuplet.\n");
    NIFFIOchunkTuplet();
    if (nodesDone_ == 0) {
        NIFFIOtag45(record_.notated.Packed(), record_.span.Packed(), record_.flags);
    }
    WriteIdTags();
}

bool CNiffSymbolStateTuplet::OnPreReadNewBlock(const CNiffEventPreReadNewBlock&) {
    if (!pending_.IsNonZero()) {
        return true;
    }
    // With a span of 1/4 and three members of 1/12, the remaining time goes to 1/6, 1/12 and 0,
    // and the tuplet closes at the pre-read event after the third. It closes earlier if its nodes
    // run out first.
    remaining_.SubtractFraction(pending_);
    const bool open = CBeatCounter::IsGreater(remaining_, CBeatCounter());
    // The node count comes from the read-ahead count, which may stop short of the span; a state that
    // has passed its last node is finished whatever time remains.
    if (!IsComplete()) {
        Advance();
    }
    // Without this reset, a following item that has no length would be subtracted and counted as a
    // member again.
    pending_.SetZero();
    return open && !IsComplete();
}

CNiffSymbolStateTimed::CNiffSymbolStateTimed(int32_t id, const CBeatCounter& span)
    : CNiffSymbolState(id, 2, nullptr), span_(span), remaining_(span) {}

bool CNiffSymbolStateTimed::Measure(const CBeatCounter& length) {
    if (!length.IsNonZero()) {
        return true;
    }
    // Nothing has been measured yet, so this is the first item with a length, and it carries the
    // first node.
    if (CBeatCounter::IsEqual(remaining_, span_)) {
        write_ = true;
    }
    remaining_.SubtractFraction(length);
    // The handler gets the time from the start to the end of this item, and no more reports once
    // the span is overrun; the last value it heard is the furthest item end that fits.
    if (CBeatCounter::IsGreaterOrEqual(remaining_, CBeatCounter())) {
        handler_->OnMeasure(CBeatCounter::Difference(span_, remaining_));
    }
    // The item that uses up the span carries the second node: with a span of 1/2 and quarter
    // notes, that is the second note. If the first item already fills the span, it writes one node
    // only, and the next item with a length takes the second.
    if (CBeatCounter::IsLessOrEqual(remaining_, CBeatCounter())) {
        write_ = true;
    }
    return true;
}

void CNiffSymbolStateTimed::WriteNode() {
    if (!write_) {
        return;
    }
    WriteChunk();
    if (nodesDone_ == 0) {
        NIFFIOtag44(1);
    }
    WriteIdTags();
}

bool CNiffSymbolStateTimed::OnPreReadNewBlock(const CNiffEventPreReadNewBlock&) {
    if (!write_) {
        return true;
    }
    Trace(Kind() == kSymbolSlur ? "\t\tAdvancing slur state.\n" : "\t\tAdvancing hairpin state.\n");
    // The flag must last from the read event through output to this point. Clearing it here keeps
    // a following item without length from writing or counting a node. Nodes are counted even when
    // no output event was sent.
    write_ = false;
    return Advance();
}

CNiffSymbolStateSlur::CNiffSymbolStateSlur(int32_t id, const SlurRecord& record)
    : CNiffSymbolStateTimed(id, record.endOffset), record_(record) {}

void CNiffSymbolStateSlur::WriteChunk() const {
    Trace("\t\tWriting slur.\n");
    NIFFIOchunkSlur();
}

CNiffSymbolState* CNiffSymbolStateSlur::Clone() const {
    return new CNiffSymbolStateSlur(*this);
}

CNiffSymbolStateHairpin::CNiffSymbolStateHairpin(int32_t id, const CNiffDescriptionHairpin& description)
    : CNiffSymbolStateTimed(id, description.length), description_(description) {}

void CNiffSymbolStateHairpin::WriteChunk() const {
    Trace("\t\tWriting hairpin.\n");
    NIFFIOchunkHairpin(description_.type);
}

CNiffSymbolState* CNiffSymbolStateHairpin::Clone() const {
    return new CNiffSymbolStateHairpin(*this);
}

CNiffSymbolStateTie::CNiffSymbolStateTie(int32_t id, CNiffSymbolEventHandler* handler, int32_t voice,
                                         int8_t step)
    : CNiffSymbolState(id, 2, handler), voice_(voice), step_(step) {}

CNiffSymbolState* CNiffSymbolStateTie::Clone() const {
    return new CNiffSymbolStateTie(*this);
}

bool CNiffSymbolStateTie::OnPreReadNewBlock(const CNiffEventPreReadNewBlock&) {
    // An item without the tied note does not end the tie here; a rest or the second stem heard
    // does that.
    if (!tied_) {
        return true;
    }
    Trace("\t\tAdvancing tie state.\n");
    tied_ = false;
    return Advance();
}

// The state opens while its first chord is read, so the first stem it hears is the next chord's; a
// partner that is not in that chord drops the tie at the stem after it.
bool CNiffSymbolStateTie::OnReadStem(const CNiffEventOnReadStem&) {
    if (stemsSeen_ == 0) {
        ++stemsSeen_;
        return true;
    }
    return false;
}

bool CNiffSymbolStateTie::OnReadNotehead(const CNiffEventOnReadNotehead& e) {
    // The match is on stringOrStep, not on staffStep. The first chord's own notehead must be heard
    // too, since it sets the flag for the first node.
    if (e.stringOrStep == step_ && !e.grace) {
        Trace("\t\tFlagged as tied.\n");
        tied_ = true;
    }
    return true;
}

void CNiffSymbolStateTie::OnOutputNotehead(const CNiffEventOnOutputNotehead& e) {
    if (e.stringOrStep != step_ || e.small) {
        return;
    }
    // The read event of this same notehead must have come first, as it alone sets the flag.
    Check(tied_);
    Trace("\t\tWriting tie.\n");
    NIFFIOchunkTie();
    if (nodesDone_ == 0) {
        NIFFIOtag44(2);
    }
    WriteIdTags();
}

// ---- Manager ----------------------------------------------------------------------------------------

CNiffSymbolManager::CNiffSymbolManager(const CNiffSymbolManager& other) {
    *this = other;
}

CNiffSymbolManager& CNiffSymbolManager::operator=(const CNiffSymbolManager& other) {
    if (this == &other) {
        return *this;
    }
    // The self-assignment test above matters because this deletes the states that would be copied.
    // Their handlers are told that they finished.
    Clear();
    for (const CNiffSymbolState* state : other.states_) {
        // Clones report to their own handlers, so walking the copy ahead does not disturb the
        // readers attached to the original.
        states_.push_back(state->Clone());
    }
    for (int k = 0; k < kSymbolKinds; ++k) {
        // With the counters copied too, the copy hands out the same next ids as the original
        // would.
        counters_[k] = other.counters_[k];
    }
    return *this;
}

CNiffSymbolManager::~CNiffSymbolManager() {
    Clear();
}

void CNiffSymbolManager::Clear() {
    while (!states_.empty()) {
        CNiffSymbolState* state = states_.back();
        // The pointer leaves the list before the state is deleted, because the destructor calls
        // the handler and the list should not hold a dying state then.
        states_.pop_back();
        delete state;
    }
}

void CNiffSymbolManager::Dispatch(const CNiffEvent& event) {
    for (auto it = states_.begin(); it != states_.end();) {
        // The successor is taken first, since erasing invalidates only the iterator of the erased
        // element.
        auto next = std::next(it);
        if (!event.ApplyTo(**it)) {
            CNiffSymbolState* state = *it;
            states_.erase(it);
            delete state;
        }
        it = next;
    }
}

CNiffSymbolState* CNiffSymbolManager::FindState(int32_t kind, int32_t voice) const {
    for (CNiffSymbolState* state : states_) {
        // Voices are compared exactly here, without the -1 wildcard that ties accept for events.
        // Of several matches the one opened first is returned.
        if (state->Kind() == kind && state->Voice() == voice) {
            return state;
        }
    }
    return nullptr;
}

CNiffSymbolState* CNiffSymbolManager::OpenBeam(int32_t voice, int chords) {
    Check(chords > 1, 1, 1);
    Check(!HasBeam(voice));
    // The manager owns the state; the returned pointer is valid until a Dispatch closes the state
    // or Clear removes it. More than 255 chords are counted as 255.
    return Append(new CNiffSymbolStateBeam(NextId(kSymbolBeam), NodeCountOf(chords), voice));
}

CNiffSymbolStateTuplet* CNiffSymbolManager::OpenTuplet(const TupletRecord& record,
                                                       CNiffSymbolEventHandler* handler) {
    // The record's note count becomes the node count. Left at its default of 255, it normally lets
    // the span or the end of the bar close the tuplet instead.
    return Append(new CNiffSymbolStateTuplet(NextId(kSymbolTuplet), record, handler));
}

CNiffSymbolStateSlur* CNiffSymbolManager::OpenSlur(const SlurRecord& record) {
    return Append(new CNiffSymbolStateSlur(NextId(kSymbolSlur), record));
}

CNiffSymbolStateTie* CNiffSymbolManager::OpenTie(int32_t voice, int8_t step) {
    return Append(new CNiffSymbolStateTie(NextId(kSymbolTie), nullptr, voice, step));
}

CNiffSymbolStateHairpin* CNiffSymbolManager::OpenHairpin(const CNiffDescriptionHairpin& description) {
    // A hairpin answers to voice 0, so only that voice's stems and rests use up its length.
    return Append(new CNiffSymbolStateHairpin(NextId(kSymbolHairpin), description));
}

CBeatCounter CNiffSymbolManager::TupletFactor(int32_t voice) const {
    // A negative voice is looked up as voice 0.
    if (voice < 0) {
        voice = 0;
    }
    for (const CNiffSymbolState* state : states_) {
        if (state->Kind() == kSymbolTuplet && state->Voice() == voice) {
            // Only the tuplet opened first in the voice counts; the factors of further open ones
            // are not multiplied in.
            return static_cast<const CNiffSymbolStateTuplet*>(state)->Factor();
        }
    }
    return CBeatCounter(1, 1);
}
