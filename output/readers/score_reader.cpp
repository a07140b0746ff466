// The walk of a score reader: items in stream order, codes, clefs, keys, times, chord and rest admission
// against the bar, span items and the text descriptions. The walk keeps its place as an offset into the
// staff's slot and steps by item lengths checked against the slot's used length.
#include "output/readers/score_reader.h"

#include <string>

#include "documents/page_store/page_buffer.h"
#include "foundation/messages/check_or_throw.h"
#include "output/niff/bar_padding.h"
#include "output/niff/text_descriptions.h"
#include "score/items/chord_symbol_codec.h"
#include "score/streams/stream_tables.h"

// Each check made here fails with the same zero arguments, so a failure does not tell which of
// them it was.
void ReaderCheck(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

// The shape is 2 plus the power of two of the denominator: 16 is 2 to the 4th and gives 6.
// Anything outside the list, 128 as well as 0 or 3, gives 9.
uint8_t RestShapeOfDenominator(int32_t denominator) {
    switch (denominator) {
        case 1:
            return 2;
        case 2:
            return 3;
        case 4:
            return 4;
        case 8:
            return 5;
        case 16:
            return 6;
        case 32:
            return 7;
        case 64:
            return 8;
        default:
            return 9;
    }
}

// A staff number outside the tables is no error here: the stave comes back with its slot set and
// its other fields at their defaults.
ChordStave ScoreStave(int staff) {
    ChordStave stave;
    stave.slot = staff;
    if (staff >= 0 && staff < kStreamTableEntries) {
        // Only the low byte of the flag counts, so a value of 0x100 reads as no tablature.
        stave.tablature = (MainPageBuffer.tablatureFlags[staff] & 0xFF) != 0;
        stave.lines = MainPageBuffer.staveLineCounts[staff];
    }
    return stave;
}

int32_t ScoreStreamCount() {
    return MainPageBuffer.streamCount;
}

// On a stave without tablature this equals the position, so the notehead event then carries the
// same number twice.
int8_t DecodedChord::HeadSecondValue(int i) const {
    return tablature ? static_cast<int8_t>(heads[size_t(i)].string) : heads[size_t(i)].position;
}

// Maps the head's place to a step that depends on the stave's line count. String 3 of a tablature
// gives 6; position 4 gives 0 on one line and 3 on three lines; position 5 gives 2 on two lines.
// The divisions truncate toward zero, so on two lines positions 0 and 1 both give 0.
int8_t DecodedChord::HeadNiffStaffStep(int i) const {
    const HeadRecord& head = heads[size_t(i)];
    if (tablature) {
        return static_cast<int8_t>(2 * head.string);
    }
    switch (staveLines) {
        case 1:
            return static_cast<int8_t>(head.position - 4);
        case 2:
            return static_cast<int8_t>((head.position - 1) / 2);
        case 3:
            return static_cast<int8_t>((head.position + 2) / 2);
        default:
            return head.position;
    }
}

// ---- Construction and state -------------------------------------------------------------------------

CTSReader::CTSReader() = default;

// Unlike CopyState, this also takes over the place in the stream, the stopped flag and the clef's
// pitched flag, so the copy stands exactly where the other reader stands. The read-ahead base is
// made afresh, not copied.
CTSReader::CTSReader(const CTSReader& other)
    : ScoreReadAhead(),
      bar_(other.bar_),
      start_(other.start_),
      pos_(other.pos_),
      stopped_(other.stopped_),
      systemHasEvent_(other.systemHasEvent_),
      pitchedStave_(other.pitchedStave_),
      symbols_(other.symbols_),
      staff_(other.staff_),
      barOverflow_(other.barOverflow_),
      contentSeen_(other.contentSeen_) {}

CTSReader::~CTSReader() = default;

// The item must lie in the staff's own slot, because only its offset is kept: an item 40 units
// after the base is stored as 40. The stopped flag is left alone.
void CTSReader::SetStream(const ScoreItem* stream, int staff) {
    ReaderCheck(staff >= 0 && staff < ScoreStreamCount() && staff < kStreamSlots);
    const ScoreItem* base = ScoreStreamTable.base[staff];
    const int32_t used = ScoreStreamTable.used[staff];
    ReaderCheck(base != nullptr && stream != nullptr && stream >= base && stream <= base + used);
    staff_ = staff;
    start_ = pos_ = static_cast<int32_t>(stream - base);
}

// Gives a read-ahead reader the asker's bar and open symbols but not its place or its stopped
// flag. The staff is overwritten too, so SetStream has to come after this call, as the look-ahead
// questions do it.
void CTSReader::CopyState(const CTSReader& other) {
    symbols_ = other.symbols_;
    bar_ = other.bar_;
    barOverflow_ = other.barOverflow_;
    contentSeen_ = other.contentSeen_;
    systemHasEvent_ = other.systemHasEvent_;
    staff_ = other.staff_;
}

// For a caller that holds the timing state without a reader. The open symbols stay as they are in
// this reader.
void CTSReader::CopyState(const BarContext& context, bool barOverflow, bool contentSeen, bool systemHasEvent,
                          int staff) {
    bar_ = context;
    barOverflow_ = barOverflow;
    contentSeen_ = contentSeen;
    systemHasEvent_ = systemHasEvent;
    staff_ = staff;
}

// Worked out from the stream table at each call, so the offset stays the one record of the walk's
// place. Don't keep the pointer across anything that may move the slot.
const ScoreItem* CTSReader::CurrentItem() const {
    return ScoreStreamTable.base[staff_] + pos_;
}

const ScoreItem* CTSReader::StreamStart() const {
    return ScoreStreamTable.base[staff_] + start_;
}

// The offset counts from the slot's base, not from the walk's start, and the caller must keep it
// within the used length.
ScoreItem* CTSReader::MutableItem(int32_t offset) const {
    return ScoreStreamTable.base[staff_] + offset;
}

int32_t CTSReader::Available() const {
    return ScoreStreamTable.used[staff_] - pos_;
}

int32_t CTSReader::ItemLengthAt(int32_t pos) const {
    const int32_t length =
        ScoreStream_ItemLength(ScoreStreamTable.base[staff_], ScoreStreamTable.used[staff_], pos);
    // A stream that ends without its end code, or an item running past the used length, ends the walk
    // with the export check instead of reading on.
    ReaderCheck(length > 0);
    return length;
}

// ---- The walk ---------------------------------------------------------------------------------------

bool CTSReader::Walk(int skip) {
    // Each walk begins again at the place given by SetStream. The stopped flag is not cleared here
    // but in Begin, so a reader that has already stopped gets no further than OnItem of the first
    // item not skipped.
    pos_ = start_;
    // The loop has no end test of its own. It is left when a handler stops the reader, or by an
    // exception such as the one from a failed length check, so the result is true whenever the
    // walk returns.
    for (;;) {
        const int32_t length = ItemLengthAt(pos_);
        // Skipped items are measured but reach neither OnItem nor a handler. ContinuesBeam skips
        // one item this way.
        if (skip > 0) {
            --skip;
            pos_ += length;
            continue;
        }
        OnItem();
        // OnItem may stop the walk before the item is decoded, as the tie reader does when its
        // state takes no more events.
        if (stopped_) {
            return true;
        }
        const ScoreItem* item = CurrentItem();
        const int kind = ScoreItem_Kind(item);
        // Set before the overflow tests below, so even a chord that is dropped counts as content
        // when the end of the system asks whether a bar is still open.
        if (kind != kItemBar) {
            contentSeen_ = true;
        }
        switch (kind) {
            case kItemBar:
                HandleBar(item);
                break;
            case kItemClef:
                HandleClef(item);
                break;
            case kItemKey: {
                int code = 0;
                KeyItem_Decode(item, &code);
                // A key code with bit 64 set is passed over: 66 is not reported, 2 is.
                if ((code & 64) == 0) {
                    OnKeySignature(code);
                }
                break;
            }
            case kItemTimeSig: {
                bool hidden = false;
                bool flag = false;
                FileExporting::CTimeSig signature;
                TimeSigItem_Decode(item, &hidden, &signature, &flag);
                if (!hidden) {
                    OnTimeSignature(signature, flag);
                }
                break;
            }
            case kItemChord:
                // After an event that did not fit, chords, rests and spans are left out until
                // OnBarline clears the flag. Clefs, keys, time signatures and texts still go
                // through.
                if (!barOverflow_) {
                    HandleChord(item);
                }
                break;
            case kItemRest:
                if (!barOverflow_) {
                    HandleRest(item);
                }
                break;
            case kItemSpan:
                if (!barOverflow_) {
                    HandleSpan(item);
                }
                break;
            default:
                HandleText(item);
                break;
        }
        // Leaving before the step keeps the offset on the item that stopped the walk, so
        // CurrentItem still returns it.
        if (stopped_) {
            return true;
        }
        // Measured again: a writer may have rewritten the item in place.
        pos_ += ItemLengthAt(pos_);
    }
}

void CTSReader::HandleBar(const ScoreItem* item) {
    const int code = BarItem_Code(item);
    // A start repeat ahead of any counted event in the system closes no bar, so it must not reach
    // OnBarline, which would pad the bar and move on. Setting the flag makes this happen once per
    // system: a second start repeat is tested against the branches below.
    if (code == kBarCodeStartRepeat && !systemHasEvent_) {
        OnLeadingBarline(kBarCodeStartRepeat);
        systemHasEvent_ = true;
    } else if (code < kBarCodeLine9) {
        OnBarline(code);
    } else if (code == kBarCodeEndOfStream) {
        OnEndOfStream(item);
    } else if (code == kBarCodePageBreak) {
        OnPageBreak();
    } else if (code == kBarCodeEndOfSystem) {
        // The open bar is padded before OnEndOfSystem, so that an override sees the system with
        // its last bar filled. It also has to happen before contentSeen_ is cleared, since the
        // question depends on it.
        if (bar_.IsBarOpen(contentSeen_) && !IgnoresTiming()) {
            PadBar();
        }
        OnEndOfSystem();
        contentSeen_ = false;
        systemHasEvent_ = false;
    }
}

void CTSReader::HandleClef(const ScoreItem* item) {
    const ChordStave stave = ScoreStave(staff_);
    int shape = 0;
    int step = 0;
    int octave = 0;
    ClefItem_Decode(item, &shape, &step, &octave, stave.lines);
    // A pitched clef counts only on a tablature or a five-line stave; on a one-line stave the flag
    // becomes false. It is set before OnClef, so an override can already rely on it.
    pitchedStave_ = ClefShape_IsPitched(shape) && (stave.tablature || stave.lines == 5);
    OnClef(shape, step, octave);
}

// Fills the record in steps that depend on each other: the first decoder yields the voice and head
// count that the beam and head decoders need. Without look-ahead those two get no reader to
// question, and the beam count stays 0.
void CTSReader::DecodeChord(const ScoreItem* item, DecodedChord* chord) {
    const ChordStave stave = ScoreStave(staff_);
    // Measured from the item passed in and not from the walk's place, so the limit is right for
    // any item of this staff's slot.
    const int32_t available =
        ScoreStreamTable.used[staff_] - static_cast<int32_t>(item - ScoreStreamTable.base[staff_]);
    const bool look = WantsLookAhead();
    ScoreReadAhead* reader = look ? this : nullptr;
    int voice = 0;
    int shape = 0;
    int value = 0;
    int dots = 0;
    int count = 0;
    bool aligned = false;
    bool stem = false;
    bool small = false;
    bool grace = false;
    CBeatCounter length;
    ReaderCheck(ChordItem_Decode(item, available, stave, &voice, &length, &shape, &value, &dots, &count,
                                 &aligned, &stem, &small, &grace));
    chord->length = length;
    chord->voice = voice;
    chord->dots = dots;
    chord->aligned = aligned;
    chord->headShape = static_cast<uint8_t>(shape);
    chord->headCount = count;
    chord->stemFlag = stem;
    chord->small = small;
    chord->grace = grace;
    chord->staveLines = stave.lines;
    chord->tablature = stave.tablature;
    chord->value = value;
    int32_t marks = 0;
    ChordItem_MarkFlags(item, available, &marks);
    chord->marks = marks;
    bool groupStart = false;
    bool beamed = false;
    int groupSize = 0;
    ChordItem_BeamState(item, available, stave, voice, reader, &groupStart, &beamed,
                        look ? &groupSize : nullptr);
    chord->beamStart = groupStart;
    chord->beamed = beamed;
    // Brought into the range of a byte: -1 becomes 0 and 300 becomes 255, where a plain cast would
    // give 44.
    chord->beamCount = static_cast<uint8_t>(groupSize < 0 ? 0 : (groupSize > 255 ? 255 : groupSize));
    // The heads must be sized before the call below, which writes them through a bare pointer.
    chord->heads.assign(size_t(count), HeadRecord{});
    ReaderCheck(ChordItem_Heads(item, available, stave, count, voice, reader, chord->heads.data(), look));
}

// Decoding uses the time signature of the bar where the walk now stands, so the result holds for a
// rest at that place only.
void CTSReader::DecodeRest(const ScoreItem* item, DecodedRest* rest) const {
    int voice = 0;
    int shape = 0;
    int dots = 0;
    int barCount = 0;
    bool aligned = false;
    CBeatCounter length;
    RestItem_Decode(item, &voice, &length, &shape, &dots, &aligned, bar_.TimeSignature(), &barCount);
    rest->length = length;
    rest->voice = voice;
    rest->dots = dots;
    rest->aligned = aligned;
    rest->shape = static_cast<uint8_t>(shape);
    rest->barCount = barCount;
}

// Where the event would stand if it were placed now, and whether it ends within the bar.
bool CTSReader::Admits(int voice, bool aligned, const CBeatCounter& length) const {
    // The trial runs on a copy because placing and committing voices changes the bar. The steps
    // mirror PlaceVoice and AdvanceVoice and must change along with them, or events would be
    // tested at one position and recorded at another. A half note starting at 3/4 of a 4/4 bar
    // would end at 5/4 and is refused.
    BarContext scratch(bar_);
    if (aligned && scratch.StartsWithLast(voice)) {
        scratch.PlaceVoice(voice);
    } else {
        scratch.CommitVoices(voice, true);
        const CBeatCounter p = scratch.VoicePosition(voice);
        if (CBeatCounter::IsNotEqual(p, scratch.PositionInBar())) {
            scratch.SetPositionInBar(p);
        }
    }
    return scratch.FitsInBar(length);
}

void CTSReader::HandleChord(const ScoreItem* item) {
    DecodedChord chord;
    DecodeChord(item, &chord);
    // A reader that ignores timing gets every decoded chord, with no tuplet scaling and no test
    // against the bar.
    if (IgnoresTiming()) {
        OnChord(chord);
        return;
    }
    // A grace note takes no time, and other lengths are scaled by the voice's tuplet: with a
    // factor of 2/3 an eighth counts as 1/12. CountChord scales in the same way when it records
    // the chord.
    CBeatCounter length = chord.grace ? CBeatCounter() : chord.length;
    length = CBeatCounter::Product(length, symbols_.TupletFactor(chord.voice));
    if (Admits(chord.voice, chord.aligned, length)) {
        OnChord(chord);
    } else {
        // The chord that does not fit is dropped whole, and the flag makes Walk drop the timed
        // items after it up to the next barline.
        barOverflow_ = true;
    }
}

void CTSReader::HandleRest(const ScoreItem* item) {
    DecodedRest rest;
    DecodeRest(item, &rest);
    if (IgnoresTiming()) {
        OnRest(rest);
        return;
    }
    // Tested at its scaled length, the one CountRest records, so a rest inside a tuplet is not
    // refused for its written length.
    const CBeatCounter length = CBeatCounter::Product(rest.length, symbols_.TupletFactor(rest.voice));
    if (Admits(rest.voice, rest.aligned, length)) {
        OnRest(rest);
    } else {
        barOverflow_ = true;
    }
}

void CTSReader::HandleSpan(const ScoreItem* item) {
    // The try also covers the overrides reached from here, such as OnTuplet and OnSlur, so an
    // error with the tuplet detail thrown by one of them only loses this item.
    try {
        switch (Kind6Item_SubType(item)) {
            case kSpanTuplet:
                ReadTupletItem(item);
                break;
            case kSpanSlur:
                ReadSlurItem(item);
                break;
            case kSpanTie:
                OnSpanMark();
                break;
            case kSpanPedal:
                OnSpanValue10(item[3]);
                break;
            case kSpanOrnament:
                OnSpanValue12(item[3]);
                break;
            default:
                break;
        }
    } catch (const CNiffWriterError& error) {
        // A tuplet whose ratio or span cannot be timed is left out; anything else ends the walk.
        if (error.Detail() != kTupletCheckDetail) {
            throw;
        }
    }
}

namespace {

// The description lives only until OnText returns, so an override that wants to keep it must copy
// what it needs.
template <class Description>
void Describe(CTSReader& reader, const ScoreItem* item) {
    Description description;
    description.Read(item, reader.TextStamp(), true);
    reader.OnText(description);
}

}  // namespace

// Takes every item whose kind has no case in Walk. An unknown sub-kind is ignored, and the walk
// steps over it by its length.
void CTSReader::HandleText(const ScoreItem* item) {
    const int32_t available = itemLength(item);
    switch (Kind7Item_SubKind(item)) {
        case kTextMisc:
            Describe<CNiffDescriptionTextMisc>(*this, item);
            break;
        case kTextLyric:
            Describe<CNiffDescriptionTextLyric>(*this, item);
            break;
        case kTextRehearsal:
            Describe<CNiffDescriptionTextRehearsal>(*this, item);
            break;
        case kTextTitle:
            Describe<CNiffDescriptionTextTitle>(*this, item);
            break;
        case kTextComposer:
            Describe<CNiffDescriptionTextComposer>(*this, item);
            break;
        case kTextLyricist:
            Describe<CNiffDescriptionTextLyricist>(*this, item);
            break;
        case kTextCopyright:
            Describe<CNiffDescriptionTextCopyright>(*this, item);
            break;
        case kTextChordSymbol:
            // One item can hold both a chord name and a frame, and is then reported twice, name
            // first. The name's handler may stop the reader, hence the test before the grid.
            if (ChordSymbolItem_HasChordName(item, available)) {
                OnChordSymbol(item);
            }
            if (!stopped_ && ChordSymbolItem_HasFrameBit(item, available)) {
                OnGuitarGrid(item);
            }
            break;
        case kTextPositionedMark: {
            int first = 0;
            int second = 0;
            Kind7Item_Offsets(item, available, &first, &second);
            OnValuePair(first, second);
            break;
        }
        case kTextPageText:
            Describe<CNiffDescriptionTextGeneral>(*this, item);
            break;
        case kTextCrescendo:
        case kTextDiminuendo: {
            CNiffDescriptionHairpin hairpin;
            hairpin.type = static_cast<uint8_t>(Kind7Item_HairpinType(Kind7Item_SubKind(item)));
            hairpin.Read(item, available);
            OnHairpin(hairpin);
            break;
        }
        case kTextPageNumber:
            Describe<CNiffDescriptionTextPageNumber>(*this, item);
            break;
        case kTextDynamic:
            Describe<CNiffDescriptionTextDynamic>(*this, item);
            break;
        case kTextTechnique:
            Describe<CNiffDescriptionTextTechnique>(*this, item);
            break;
        case kTextMetronome:
            Describe<CNiffDescriptionTextMetronome>(*this, item);
            break;
        case kTextSubtitle:
            Describe<CNiffDescriptionTextSubtitle>(*this, item);
            break;
        default:
            break;
    }
}

// ---- Base operations --------------------------------------------------------------------------------

void CTSReader::Begin(const std::deque<FileExporting::CTimeSig>& queue) {
    // Prepares a fresh walk with the queued time signatures. The staff and start offset are not
    // touched, so SetStream may come before or after.
    symbols_.Clear();
    bar_.ResetBar();
    bar_.TakeQueue(queue);
    stopped_ = false;
    systemHasEvent_ = false;
    contentSeen_ = false;
}

// Open symbols hear of a new item before it is decoded. An override that drops this base call
// leaves them without that event.
void CTSReader::OnItem() {
    SendEvent(CNiffEventPreReadNewBlock());
}

// The order matters: the symbols hear the end of the bar first, both voices are then brought to
// one position, the bar is filled through this reader, and the voices are committed again before
// the bar moves on. The overflow flag falls here, so the next bar's events are tried afresh.
void CTSReader::OnBarline(int code) {
    barOverflow_ = false;
    SendEvent(CNiffEventOnEndOfBar());
    AdvanceVoice(-1, false);
    CBarPadderNiff padder(this);
    FillBar(padder, bar_, CBeatCounter(1, 128));
    AdvanceVoice(-1, false);
    bar_.NextBar();
}

void CTSReader::OnNotehead(const DecodedChord& chord, int head) {
    SendEvent(CNiffEventOnReadNotehead(chord.voice, chord.heads[size_t(head)].position,
                                       chord.HeadSecondValue(head), chord.small, chord.grace));
    // Comes after the event, so the open symbols already know the head when this hook runs.
    AfterNotehead(chord, head);
}

// The stem goes before its heads, and readers rely on that: the tie reader decides in OnStem
// whether the heads that follow may end the tie. The result of OnStem is not used, so the heads
// are reported even when it is false.
void CTSReader::OnChord(const DecodedChord& chord) {
    OnStem(chord);
    for (int i = 0; i < chord.headCount; ++i) {
        OnNotehead(chord, i);
    }
}

// An aligned event starts together with the last one where the bar allows it; otherwise the voice
// goes on from its own position. Admits makes the same choice in its trial.
void CTSReader::PlaceVoice(int voice, bool aligned) {
    if (aligned && bar_.StartsWithLast(voice)) {
        bar_.PlaceVoice(voice);
    } else {
        AdvanceVoice(voice, true);
    }
}

bool CTSReader::OnStem(const DecodedChord& chord) {
    // Sent before the chord is placed and counted, so the symbols have heard of the stem when
    // CountChord asks them for the tuplet factor.
    SendStemEvent(CNiffEventOnReadStem(chord.voice, chord.beamed, chord.beamStart, chord.beamCount,
                                       chord.grace ? CBeatCounter() : chord.length, chord.grace));
    PlaceVoice(chord.voice, chord.aligned);
    return CountChord(chord);
}

void CTSReader::OnRest(const DecodedRest& rest) {
    SendEvent(CNiffEventOnReadRest(rest.voice, rest.length));
    PlaceVoice(rest.voice, rest.aligned);
    CountRest(rest);
    // A rest over several bars also yields a label with their number, handed to OnText like a text
    // from the stream. A rest of 4 bars gives a label for 4; a count of 0 or 1 gives none.
    if (rest.barCount >= 2) {
        CNiffDescriptionTextLabel label;
        label.SetLabelText(rest.barCount, TextStamp());
        OnText(label);
    }
}

void CTSReader::AdvanceVoice(int voice, bool sync) {
    bar_.CommitVoices(voice, sync);
    // Voice -1 stands for both voices together. They must then have reached the same position, or
    // the export check fails.
    if (voice == -1) {
        ReaderCheck(CBeatCounter::IsEqual(bar_.VoicePosition(0), bar_.VoicePosition(1)));
    }
    const CBeatCounter p = bar_.VoicePosition(voice);
    // The bar position is set only when it really changes, so SetBarPosition is not called for a
    // move of no length.
    if (CBeatCounter::IsNotEqual(p, bar_.PositionInBar())) {
        SetBarPosition(p);
    }
}

// A grace note is recorded with zero length, yet it still marks the system as having an event, so
// a start repeat after it is no longer a leading one.
bool CTSReader::CountChord(const DecodedChord& chord) {
    const CBeatCounter scaled = chord.grace
                                    ? CBeatCounter()
                                    : CBeatCounter::Product(chord.length, symbols_.TupletFactor(chord.voice));
    bar_.RecordEvent(chord.voice, scaled);
    systemHasEvent_ = true;
    return true;
}

void CTSReader::CountRest(const DecodedRest& rest) {
    bar_.RecordEvent(rest.voice, CBeatCounter::Product(rest.length, symbols_.TupletFactor(rest.voice)));
    systemHasEvent_ = true;
}

void CTSReader::SendEvent(const CNiffEvent& event) {
    // After a stop nothing reaches the open symbols, even if the current handler goes on sending.
    // The read-ahead readers extend this method to stop once their result is there.
    if (!stopped_) {
        symbols_.Dispatch(event);
    }
}

// A step of its own so that a reader can get hold of the new state: the tuplet read-ahead
// overrides it to attach its counter to the first tuplet opened.
CNiffSymbolStateTuplet* CTSReader::BeginTuplet(const TupletRecord& record) {
    return symbols_.OpenTuplet(record, nullptr);
}

CNiffSymbolStateSlur* CTSReader::BeginSlur(const SlurRecord& record) {
    return symbols_.OpenSlur(record);
}

void CTSReader::ReadTupletItem(const ScoreItem* item) {
    const bool look = WantsLookAhead();
    TupletRecord record;
    CBeatCounter span;
    int shape = 1;
    int voice = 0;
    int count = 0;
    Kind6Item_DecodeSpan(item, staff_, look ? this : nullptr, &record.notated, &span, &shape, &voice,
                         look ? &count : nullptr);
    record.span = span;
    record.flags = static_cast<uint8_t>(shape);
    record.voice = voice;
    if (look) {
        // With look-ahead, a tuplet for which no notes were counted is dropped before OnTuplet and
        // never opened. Larger counts are capped at 255 to fit the byte.
        if (count <= 0) {
            return;
        }
        record.noteCount = static_cast<uint8_t>(count > 255 ? 255 : count);
    }
    OnTuplet(record);
}

// With look-ahead the decoder may question this reader about where the slur ends. The slur
// read-ahead overrides this method and passes different flags for its own reading.
void CTSReader::ReadSlurItem(const ScoreItem* item) {
    const bool look = WantsLookAhead();
    SlurRecord record;
    int voice = 0;
    SlurItem_Decode(item, staff_, look ? this : nullptr, &record.endOffset, &voice, look, look);
    record.voice = voice;
    OnSlur(record);
}

void CTSReader::OnChordSymbol(const ScoreItem* item) {
    CNiffDescriptionTextGuitarChord description;
    description.Read(item, TextStamp(), true);
    OnText(description);
}

// Reads the same item as OnChordSymbol, into another description, so either can be overridden
// without the other.
void CTSReader::OnGuitarGrid(const ScoreItem* item) {
    CNiffDescriptionTextGuitarGrid description;
    description.Read(item, TextStamp(), true);
    OnText(description);
}
