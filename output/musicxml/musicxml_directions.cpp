// What a stave says besides its notes: span items become state that the next chord or rest uses (slurs,
// tuplets, tie marks, pedals, ornaments), and texts are written in front of or inside the note they
// follow, found by small readers that walk from that note to the next one.
#include <cstdlib>

#include "foundation/messages/check_or_throw.h"
#include "output/musicxml/musicxml_parts.h"
#include "output/niff/text_descriptions.h"
#include "output/readers/lyric_lines.h"
#include "score/streams/stream_tables.h"

namespace {

// Meets exactly the items that follow a chord or rest up to the next bar line, clef, key, time signature,
// chord or rest. Timing plays no part: every chord and rest stops it.
class CTSReaderSpecificText : public CTSReader {
public:
    // The base handler runs before the stop, here and in the handlers below, so the reader has
    // still taken in the item that ends the walk.
    void OnBarline(int code) override {
        CTSReader::OnBarline(code);
        SetStopped();
    }
    void OnClef(int shape, int step, int octave) override {
        CTSReader::OnClef(shape, step, octave);
        SetStopped();
    }
    void OnKeySignature(int code) override {
        CTSReader::OnKeySignature(code);
        SetStopped();
    }
    void OnTimeSignature(const FileExporting::CTimeSig& signature, bool flag) override {
        CTSReader::OnTimeSignature(signature, flag);
        SetStopped();
    }
    // The base class's answer is kept and handed on, so stopping does not change what the caller
    // learns about the chord.
    bool OnStem(const DecodedChord& chord) override {
        const bool counted = CTSReader::OnStem(chord);
        SetStopped();
        return counted;
    }
    void OnRest(const DecodedRest& rest) override {
        CTSReader::OnRest(rest);
        SetStopped();
    }
    bool IgnoresTiming() const override { return true; }
};

// Writes each text at the moment it is met, so the output follows the order of the stream. The
// writer is borrowed and must outlive the reader.
class CTSReaderRelativeText : public CTSReaderSpecificText {
public:
    explicit CTSReaderRelativeText(CMXMLWriter* writer) : writer_(writer) {}
    void OnText(const CNiffDescriptionText& description) override { description.WriteXml(*writer_); }
    // A chord symbol is first turned into a text description and then sent through OnText, so it
    // is written the same way as other texts.
    void OnChordSymbol(const ScoreItem* item) override {
        CNiffDescriptionTextGuitarChordForMXML description;
        description.Read(item, TextStamp(), true);
        OnText(description);
    }
    // Overridden as empty: a guitar grid writes nothing in this walk.
    void OnGuitarGrid(const ScoreItem*) override {}

private:
    CMXMLWriter* writer_;
};

// Gathers instead of writing: lyrics go into the list during the walk, and WriteLyrics has them
// written afterwards. Texts that are not lyrics give a null pointer from AsLyric and are passed
// over.
class CTSReaderLyrics : public CTSReaderSpecificText {
public:
    explicit CTSReaderLyrics(CMXMLWriter* writer) : list_(writer) {}
    void OnText(const CNiffDescriptionText& description) override {
        const CNiffDescriptionTextLyric* lyric = description.AsLyric();
        if (lyric != nullptr) {
            list_.AddLyric(*lyric);
        }
    }
    CMXMLLyricList& List() { return list_; }

private:
    CMXMLLyricList list_;
};

// Only prepares the tuplet. WriteTuplets writes the start tag and sets tupletActive at the next
// note it handles.
void StartTuplet(CMXMLWriter& w, int voice, int32_t span1024, int32_t notated1024,
                 const TupletRecord& record) {
    // The voice range is tested first because it guards the index into tupletActive. A tuplet
    // already open in the voice is kept and the new one dropped. The span is tested for zero and
    // otherwise not used here.
    if (voice < 0 || voice >= kMusicXmlVoices || w.tupletActive[voice] || span1024 == 0 || notated1024 == 0) {
        return;
    }
    w.tupletPending = true;
    w.tupletRemaining[voice] = notated1024;
    w.tupletNotesLeft[voice] = record.noteCount;
    w.tuplets[voice] = record;
}

// Takes the first free slot. The slot becomes active only when WriteSlurs has written the start
// tag. With all slots in use the slur is left out without an error.
void StartSlur(CMXMLWriter& w, int voice, int32_t length1024) {
    for (int i = 0; i < kMusicXmlSlurSlots; ++i) {
        if (!w.slurActive[i]) {
            w.slurRemaining[i] = length1024;
            w.slurVoice[i] = voice;
            w.slurPending = true;
            return;
        }
    }
}

// The name carries its own closing slash, as in "segno/", so one call makes a complete empty
// element. OpenSections comes first so that the tags of the enclosing sections stand before it.
void Mark(CMXMLWriter& w, const char* name) {
    w.OpenSections();
    w.WriteOpenTag(name, "\r\n");
}

// The tuplets still open in the writer's other voices, opened in a read-ahead reader so that it times their
// notes as the writer does: counted at full length, the notes of a voice beside the tuplet ran past the
// bar's end, and the count stopped short (two voices' triplets ending a bar together lost the last note of
// the second).
void OpenOtherVoicesTuplets(const CMXMLWriter& w, int voice, CTSReader& asker) {
    for (int v = 0; v < kMusicXmlVoices; ++v) {
        // The voice itself is left out, because its own new tuplet is the one about to be counted.
        if (v != voice && w.tupletActive[v] && w.tupletNotesLeft[v] > 0) {
            TupletRecord open = w.tuplets[v];
            // The reader joins in the middle of the tuplet, so it gets the notes still to come: a
            // triplet with one note written is opened with 2.
            open.noteCount = static_cast<uint8_t>(w.tupletNotesLeft[v]);
            asker.BeginTuplet(open);
        }
    }
}

}  // namespace

void HandleSpanItem(CMXMLWriter& w, int32_t offset) {
    const ScoreItem* item = StaveBytes(w) + offset;
    // The voice is in the top two bits of byte 2; the low six bits are the high part of the
    // length. Bytes 0x20 and 0x41 at 1 and 2 give voice 1 and a length of (256 + 32) * 8 = 2304.
    const int voice = item[2] >> 6;
    const int32_t length1024 = (((item[2] & 0x3F) << 8) + item[1]) * 8;
    switch ((item[0] >> 3) & 0x0F) {
        case kSpanTuplet: {
            try {
                // The note count comes from the tuplet read-ahead, run with the writer's place in the bar.
                CTSReader asker;
                asker.CopyState(w.bar, w.barOverflow, w.contentSeen, false, w.staff);
                OpenOtherVoicesTuplets(w, voice, asker);
                TupletRecord record;
                CBeatCounter span;
                int shape = 1;
                int spanVoice = 0;
                int count = 0;
                Kind6Item_DecodeSpan(item, w.staff, &asker, &record.notated, &span, &shape, &spanVoice,
                                     &count);
                record.span = span;
                record.flags = static_cast<uint8_t>(shape);
                record.voice = spanVoice;
                // Without a note to cover there is nothing to start, and the item leaves the
                // writer's state as it was.
                if (count <= 0) {
                    return;
                }
                // The field is one byte: without the limit a count of 256 would be stored as 0.
                record.noteCount = static_cast<uint8_t>(count > 255 ? 255 : count);
                StartTuplet(w, voice, length1024, (item[4] + 1) * (item[3] & 0x7F) * 8, record);
            } catch (const CNiffWriterError& error) {
                // A failed tuplet check costs only this tuplet, and the notes are still exported.
                // Other writer errors are thrown on and end the export.
                if (error.Detail() != kTupletCheckDetail) {
                    throw;
                }
            }
            break;
        }
        case kSpanSlur:
            StartSlur(w, voice, length1024);
            break;
        case kSpanTie:
            w.tieMarker = true;
            break;
        case kSpanPedal:
            w.pedal = PedalItem_Kind(item);
            break;
        case kSpanOrnament: {
            const int code = OrnamentItem_Kind(item);
            // Codes below zero are stored as 0, the value for no ornament.
            w.ornament = code > 0 ? code : 0;
            break;
        }
        default:
            break;
    }
}

// The first wedge recorded stays until WriteTexts has written it; a later one is ignored
// meanwhile. The type comes from the caller, not from the item.
void RecordWedge(CMXMLWriter& w, int32_t offset, int type) {
    if (w.wedgePending) {
        return;
    }
    const ScoreItem* item = StaveBytes(w) + offset;
    CNiffDescriptionHairpin wedge;
    wedge.Read(item, StaveItemLength(w, offset));
    // A hairpin whose start lies 256 or more to either side is not recorded; 255 still is.
    if (std::abs(wedge.startX) < 256) {
        wedge.type = static_cast<uint8_t>(type);
        w.wedge = wedge;
        w.wedgePending = true;
    }
}

// Starts behind the item at the offset and ends at the next chord, rest or end of stream, so a
// mark belongs to one note only. If several marks stand there, the last one wins.
void ReadMarksAhead(CMXMLWriter& w, int32_t offset) {
    const ScoreItem* base = StaveBytes(w);
    const int32_t used = ScoreStreamTable.used[w.staff];
    int32_t pos = offset + StaveItemLength(w, offset);
    while (pos < used) {
        const int32_t length = StaveItemLength(w, pos);
        const ScoreItem* item = base + pos;
        const int kind = item[0] & 7;
        if (kind == kItemChord || kind == kItemRest || item[0] == kEndOfStream) {
            return;
        }
        const int sub = item[0] >> 3;
        if (kind == kItemText && (sub == kTextSegno || sub == kTextCoda)) {
            int style = 0;
            char16_t text[33] = {};
            TextItem_Decode(item, length, &style, text, 33);
            // WriteDirection reads the same two values: 1 for segno, 2 for coda.
            w.segnoCoda = sub == kTextSegno ? 1 : 2;
            w.segnoCodaText = text;
        }
        pos += length;
    }
}

void WriteDirection(CMXMLWriter& w) {
    // Leaves early so that no section is pushed when there is nothing to say.
    if (w.pedal == 0 && w.segnoCoda == 0) {
        return;
    }
    CXMLOptionalSection direction("direction");
    w.PushSection(direction);
    // Pedal and segno or coda each stand in a direction-type of their own, as MusicXML asks.
    if (w.pedal == 1 || w.pedal == 2) {
        CXMLOptionalSection type("direction-type");
        w.PushSection(type);
        Mark(w, w.pedal == 1 ? "pedal type=\"start\"/" : "pedal type=\"stop\"/");
        w.PopSection();
    }
    // Cleared for values other than 1 and 2 as well, so a mark is used once and does not return at
    // the next note.
    w.pedal = 0;
    if (w.segnoCoda == 1 || w.segnoCoda == 2) {
        CXMLOptionalSection type("direction-type");
        w.PushSection(type);
        Mark(w, w.segnoCoda == 1 ? "segno/" : "coda/");
        w.PopSection();
    }
    w.segnoCoda = 0;
    w.segnoCodaText.clear();
    w.PopSection();
}

void WriteTexts(CMXMLWriter& w, int32_t offset) {
    // The open wedge is stopped before a new one starts, since only one can be open. A wedge
    // started in one call is therefore stopped by the next.
    if (w.wedgeOpen) {
        w.wedgeToStop.WriteXmlWedge(w, true);
        w.wedgeOpen = false;
    }
    if (w.wedgePending) {
        w.wedge.WriteXmlWedge(w, false);
        w.wedgePending = false;
        w.wedgeOpen = true;
        // A copy is kept for the stop tag, because RecordWedge may overwrite w.wedge before the
        // stop is written.
        w.wedgeToStop = w.wedge;
    }
    CTSReaderRelativeText reader(&w);
    reader.SetStream(StaveBytes(w) + offset, w.staff);
    reader.Walk(1);
}

void WriteLyrics(CMXMLWriter& w, int32_t offset) {
    CTSReaderLyrics reader(&w);
    reader.SetStream(StaveBytes(w) + offset, w.staff);
    reader.Walk(1);
    reader.List().WriteLines();
}

// The chord that writes the start does not use up any length; later ones do. With 1024 remaining
// and chords of 512, the first writes the start, the second leaves 512, and the third reaches 0
// and writes the stop.
void WriteSlurs(CMXMLWriter& w, int voice, int32_t length1024) {
    const int v = voice < 0 ? 0 : voice;
    for (int i = 0; i < kMusicXmlSlurSlots; ++i) {
        if (w.slurVoice[i] != v) {
            continue;
        }
        if (!w.slurActive[i]) {
            if (w.slurPending) {
                w.OpenSections();
                // Slots count from 0 and MusicXML numbers from 1. Start and stop take the number
                // from the same slot, which pairs them.
                w.WriteOpenTagWithNumber("slur type=\"start\" number", i + 1, "", "/", "\r\n");
                w.slurActive[i] = true;
                w.slurPending = false;
            }
        } else {
            w.slurRemaining[i] -= length1024;
            if (w.slurRemaining[i] > 0) {
                continue;
            }
            w.OpenSections();
            w.WriteOpenTagWithNumber("slur type=\"stop\" number", i + 1, "", "/", "\r\n");
            w.slurActive[i] = false;
            w.slurPending = false;
        }
    }
}

// Unlike in WriteSlurs, the note that opens the tuplet is counted too: after the start tag the
// code goes on to the subtraction.
void WriteTuplets(CMXMLWriter& w, int voice, int32_t length1024) {
    const int v = voice < 0 ? 0 : voice;
    if (w.tupletPending) {
        w.OpenSections();
        w.WriteOpenTagWithNumber("tuplet type=\"start\" number", v + 1, "", "/", "\r\n");
        w.tupletActive[v] = true;
        w.tupletPending = false;
    } else if (!w.tupletActive[v]) {
        return;
    }
    w.tupletRemaining[v] -= length1024;
    const int32_t left = w.tupletNotesLeft[v]--;
    // The variable holds the count before the decrement, so 1 means this is the last note. A
    // triplet of 256 each with 768 remaining sees 3, 2, 1 and stops at the third. Used-up length
    // closes the tuplet even when the note count is not reached.
    if (left == 1 || w.tupletRemaining[v] <= 0) {
        w.OpenSections();
        w.WriteOpenTagWithNumber("tuplet type=\"stop\" number", v + 1, "", "/", "\r\n");
        w.tupletActive[v] = false;
    }
}
