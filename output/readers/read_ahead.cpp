// The read-ahead readers and the look-ahead questions of CTSReader, which the item decoders ask while a
// reader that wants look-ahead decodes a chord, tuplet or slur item.
#include "output/readers/read_ahead.h"

#include "output/niff/text_descriptions.h"

// ---- Questions of the decoders ----------------------------------------------------------------------

int CTSReader::ReadTuplet(const ScoreItem* item, int stave) {
    CTSReaderTuplet reader;
    reader.CopyState(*this);
    reader.SetStream(item, stave);
    return reader.ReadTuplet();
}

CBeatCounter CTSReader::NextNoteLength(const ScoreItem* item, int stave) {
    CTSReaderNextNote reader;
    reader.CopyState(*this);
    reader.SetStream(item, stave);
    return reader.NextNoteLength();
}

CBeatCounter CTSReader::ReadSlur(const ScoreItem* item, int stave) {
    CTSReaderSlur reader;
    reader.CopyState(*this);
    reader.SetStream(item, stave);
    return reader.ReadSlur();
}

bool CTSReader::FindTieEnd(const ScoreItem* item, int stave, int staffStep, int voice) {
    CTSReaderTie reader(voice, static_cast<int8_t>(staffStep));
    reader.CopyState(*this);
    reader.SetStream(item, stave);
    return reader.FindTieEnd();
}

int CTSReader::ReadBeam(const ScoreItem* item, int stave, int voice) {
    CTSReaderBeam reader;
    reader.CopyState(*this);
    reader.SetStream(item, stave);
    return reader.ReadBeam(voice);
}

// ---- Readers ----------------------------------------------------------------------------------------

void CTSReaderReadAhead::SendEvent(const CNiffEvent& event) {
    CTSReader::SendEvent(event);
    if (ResultHandler()->done) {
        SetStopped();
    }
}

void CTSReaderReadAhead::StartState(CNiffSymbolState* state) {
    if (started_) {
        return;
    }
    started_ = true;
    state->SetHandler(ResultHandler());
}

CNiffSymbolStateTuplet* CTSReaderTuplet::BeginTuplet(const TupletRecord& record) {
    CNiffSymbolStateTuplet* state = CTSReader::BeginTuplet(record);
    StartState(state);
    return state;
}

int CTSReaderTuplet::ReadTuplet() {
    Walk(0);
    return counter_.count;
}

CNiffSymbolStateSlur* CTSReaderSlur::BeginSlur(const SlurRecord& record) {
    CNiffSymbolStateSlur* state = CTSReader::BeginSlur(record);
    StartState(state);
    return state;
}

void CTSReaderSlur::ReadSlurItem(const ScoreItem* item) {
    SlurRecord record;
    int voice = 0;
    SlurItem_Decode(item, Staff(), this, &record.endOffset, &voice, true, false);
    record.voice = voice;
    OnSlur(record);
}

CBeatCounter CTSReaderSlur::ReadSlur() {
    Walk(0);
    return measure_.value;
}

CTSReaderTie::CTSReaderTie(int32_t voice, int8_t step) : tie_(0, nullptr, voice, step) {}

void CTSReaderTie::Give(const CNiffEvent& event) {
    if (Stopped()) {
        return;
    }
    if (!event.ApplyTo(tie_)) {
        SetStopped();
    }
}

void CTSReaderTie::OnItem() {
    CTSReader::OnItem();
    Give(CNiffEventPreReadNewBlock());
}

bool CTSReaderTie::OnStem(const DecodedChord& chord) {
    const bool counted = CTSReader::OnStem(chord);
    if (!seenFirstStem_) {
        seenFirstStem_ = true;
    } else if (!chord.grace) {
        // A grace note between the tie's two notes is passed over.
        laterStemGiven_ = true;
        Give(CNiffEventOnReadStem(chord.voice, chord.beamed, chord.beamStart, chord.beamCount, chord.length,
                                  false));
    }
    return counted;
}

void CTSReaderTie::OnNotehead(const DecodedChord& chord, int head) {
    CTSReader::OnNotehead(chord, head);
    // The heads of the chord the tie starts from are no partners of it.
    if (!laterStemGiven_) {
        return;
    }
    Give(CNiffEventOnReadNotehead(chord.voice, chord.heads[size_t(head)].position,
                                  chord.HeadSecondValue(head), chord.small, chord.grace));
}

void CTSReaderTie::OnRest(const DecodedRest& rest) {
    CTSReader::OnRest(rest);
    Give(CNiffEventOnReadRest(rest.voice, rest.length));
}

bool CTSReaderTie::FindTieEnd() {
    seenFirstStem_ = false;
    laterStemGiven_ = false;
    Walk(0);
    // A tie joins a note to the voice's very next chord: read without the step, the chord ends no tie of
    // this head (the other heads of a chord tied in part). A walk that stopped before that chord, at the
    // system's end, leaves the tie to the next note of its place.
    return tie_.Tied() || tie_.NodesDone() > 0 || !tie_.NextChordRead();
}

bool CTSReaderBeam::OnStem(const DecodedChord& chord) {
    const bool counted = CTSReader::OnStem(chord);
    if (chord.grace || chord.voice != voice_) {
        return counted;
    }
    if (!chord.beamed) {
        SetStopped();
    } else if (chord.beamStart && count_ > 0) {
        SetStopped();
    } else {
        ++count_;
    }
    return counted;
}

void CTSReaderBeam::OnBarline(int code) {
    CTSReader::OnBarline(code);
    SetStopped();
}

int CTSReaderBeam::ReadBeam(int voice) {
    voice_ = voice;
    count_ = 0;
    Walk(0);
    return count_;
}

bool CTSReaderNextBeam::OnStem(const DecodedChord& chord) {
    const bool counted = CTSReader::OnStem(chord);
    if (chord.voice == voice_) {
        continues_ = chord.beamed && !chord.beamStart;
        nextValue_ = chord.value;
        SetStopped();
    }
    return counted;
}

bool CTSReaderNextBeam::ContinuesBeam(int voice) {
    voice_ = voice;
    continues_ = false;
    Walk(1);
    return continues_;
}

bool CTSReaderNextNote::OnStem(const DecodedChord& chord) {
    const bool counted = CTSReader::OnStem(chord);
    length_ = chord.grace ? CBeatCounter() : chord.length;
    voice_ = chord.voice;
    SetStopped();
    return counted;
}

CBeatCounter CTSReaderNextNote::NextNoteLength() {
    Walk(0);
    return length_;
}

int32_t CTSReaderNextNote::NextNoteVoice() {
    Walk(0);
    return voice_;
}

void CTSReaderStrings::OnText(const CNiffDescriptionText& description) {
    if (table_ != nullptr && description.HasString()) {
        table_->Add(WStrRecord_Normalise(description.text));
    }
}

void CTSReaderStrings::Collect(NiffStringTable* table) {
    table_ = table;
    Walk(0);
}
