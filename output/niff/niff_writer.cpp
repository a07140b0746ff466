// The NIFF writer's overrides of the walk and its chunks. The order of chunks for a chord is: an event
// time-slice when the chord moves the bar position, the stem with its tags, the chunks of the open symbols
// of its voice, its articulations, then each notehead with its accidentals or tablature number, its dots
// and the tie that ends or starts on it.
#include "output/niff/niff_writer.h"

#include <string>

#include "documents/page_store/page_buffer.h"
#include "foundation/messages/check_or_throw.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "output/niff/niff_export.h"
#include "output/niff/niff_writers.h"
#include "output/niff/text_descriptions.h"

namespace {

// Turns the callbacks of the score walk into NIFF chunks and tags on the current storage. The
// functions that begin a page, system or staff open a list, write its header chunk and hang sizes
// and placement on it as tags; the layout cursor carries the system's origin over to its staves.
// The overrides for musical items combine the base reader's handling with chunks from the emitter,
// and the order of the two calls decides where a chunk lands. Events sent after a stem, rest or
// notehead let the open symbols add their own chunks behind it. Two flags live between callbacks:
// one arms ties, the other limits a bar to one time signature.
void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

void Thin() {
    NIFFIOchunkBarline(1, 1, 1);
}
void Thick() {
    NIFFIOchunkBarline(2, 1, 1);
}
void Repeat() {
    NIFFIOchunkRepeatSign(10, 0);
}

// A grace note's duration tag carries 0/1.
constexpr uint32_t kGraceDuration = NiffRational(0, 1);

}  // namespace

// Does not return: after the message it throws NiffStorageFailure, so callers need no error path
// of their own. A text that cannot be converted is reported as an empty message, and the exception
// still carries the narrow text.
void NiffReportFailure(const char* text) {
    const char16_t* wide = Str_FromSystemText(text, false, 0);
    Error_ReportText(nullptr, wide != nullptr ? wide : u"");
    throw NiffStorageFailure{text};
}

// Flats are mirrored around 7: code 10 gives 7 - 10 = -3, three flats. Codes outside 1 .. 14 give
// 0, the same as no signature.
int NiffKeyCode(int code) {
    if (code >= 1 && code <= 7) {
        return code;
    }
    if (code >= 8 && code <= 14) {
        return 7 - code;
    }
    return 0;
}

// ---- Chunks -----------------------------------------------------------------------------------------

void NiffChunkEmitter::EmitBarline(const CBeatCounter& barStart, int code) const {
    // The pieces are written from left to right, so code 2 (thick, thin, repeat) is the mirror
    // image of code 3 (repeat, thin, thick). Codes not listed, such as the 0 that WalkEmptySystem
    // passes, become a single thin line.
    switch (code) {
        case 2:
            Thick();
            Thin();
            Repeat();
            break;
        case 3:
            Repeat();
            Thin();
            Thick();
            break;
        case 4:
            Repeat();
            Thick();
            Thick();
            Repeat();
            break;
        case 6:
        case 8:
            Thin();
            Thin();
            break;
        case 7:
            Thin();
            Thick();
            break;
        default:
            Thin();
            break;
    }
    // The bar's time-slice comes after the bar line's chunks, so what follows belongs to the bar
    // starting at barStart. Type 1 marks a bar start; EmitEventTimeSlice uses type 2 for positions
    // inside a bar.
    NIFFIOchunkTimeSlice(1, barStart.Packed());
}

void NiffChunkEmitter::EmitClef(int shape, int step, int octave) const {
    NIFFIOchunkClef(static_cast<uint8_t>(shape), static_cast<int8_t>(step), static_cast<uint8_t>(octave));
}

void NiffChunkEmitter::EmitKeySignature(int code) const {
    NIFFIOchunkKeySignature(static_cast<int8_t>(NiffKeyCode(code)));
}

void NiffChunkEmitter::EmitTimeSignature(const FileExporting::CTimeSig& signature, bool flag) const {
    // The top number sits in the lowest byte and the bottom number in bits 16 to 23: 3/4 is
    // 0x00040003, which gives 3 and 4.
    const uint32_t packed = signature.Packed();
    NIFFIOchunkTimeSignature(static_cast<int8_t>(packed & 0xFF), static_cast<uint8_t>((packed >> 16) & 0xFF));
    if (flag) {
        NIFFIOtag19();
    }
}

void NiffChunkEmitter::EmitStem(const DecodedChord& chord) const {
    NIFFIOchunkStem();
    if (chord.voice != -1) {
        NIFFIOtag47(chord.voice);
    }
    // This tag and the ones around it attach to the stem chunk because it is still pending; a
    // chunk started in between would take them instead.
    NIFFIOtag22(0, chord.stemFlag ? 2 : 1, 0);
    // A small chord gets exactly one of two tags: the grace duration when it is a grace chord, tag
    // 38 otherwise. The grace flag has no effect on a chord that is not small.
    if (chord.small) {
        if (chord.grace) {
            NIFFIOtag14(kGraceDuration);
        } else {
            NIFFIOtag38();
        }
    }
}

void NiffChunkEmitter::EmitNotehead(const DecodedChord& chord, int head) const {
    const HeadRecord& record = chord.heads[size_t(head)];
    NIFFIOchunkNotehead(chord.headShape, chord.HeadNiffStaffStep(head), chord.length.Packed());
    // The size tags must come before the accidental, tablature and dot chunks below, since each of
    // those finishes the notehead chunk.
    if (chord.small) {
        if (chord.grace) {
            NIFFIOtag14(kGraceDuration);
        } else {
            NIFFIOtag38();
        }
    }
    // 255 means the head has no string. With a string, the tablature number takes the place of
    // accidentals. The step is twice the string number, as steps count lines and spaces alike:
    // string 3 gives step 6.
    if (record.string != 255) {
        NIFFIOchunkGuitarTabNumber(record.fret, static_cast<int8_t>(2 * record.string));
    } else {
        // A natural-sharp or natural-flat in the first byte stands for the pair of signs, natural first.
        uint8_t first = record.accidental;
        uint8_t second = record.accidental2;
        // A combined sign fills both bytes, so whatever accidental2 held is replaced: 7 becomes 3
        // then 4, and 6 becomes 3 then 2.
        if (first == 7) {
            first = 3;
            second = 4;
        } else if (first == 6) {
            first = 3;
            second = 2;
        }
        if (first != 0) {
            NIFFIOchunkAccidental(first);
        }
        if (second != 0) {
            NIFFIOchunkAccidental(second);
        }
    }
    EmitAugDots(chord.dots);
}

void NiffChunkEmitter::EmitRest(const DecodedRest& rest) const {
    NIFFIOchunkRest(rest.shape, 0, rest.length.Packed());
    // The voice tag has to be written before the dots, because the first dot chunk ends the rest
    // chunk. A voice of -1 means none and leaves the tag out.
    if (rest.voice != -1) {
        NIFFIOtag47(rest.voice);
    }
    EmitAugDots(rest.dots);
}

void NiffChunkEmitter::EmitArticulations(int32_t marks) const {
    // Bit k stands for articulation shape k + 1, so marks of 5 (bits 0 and 2) write shapes 1 and
    // 3, in rising order. Bits from 12 upwards are ignored.
    for (int k = 0; k < 12; ++k) {
        if ((marks & (1 << k)) != 0) {
            NIFFIOchunkArticulation(k + 1);
        }
    }
}

void NiffChunkEmitter::EmitEventTimeSlice(const CBeatCounter& position) const {
    NIFFIOchunkTimeSlice(2, position.Packed());
}

void NiffChunkEmitter::EmitAugDots(int32_t dots) const {
    // One chunk is written per dot; a count of zero or less writes nothing.
    for (int32_t i = 0; i < dots; ++i) {
        NIFFIOchunkAugDot();
    }
}

// ---- Pages, systems, staves -------------------------------------------------------------------------

void CTSReaderWriter::BeginNiffPage() {
    if (!NIFFIOStartPage()) {
        NiffReportFailure("NIFFIOStartPage() failed");
    }
    if (!NIFFIOchunkPageHeader()) {
        NiffReportFailure("NIFFIOchunkPageHeader() failed");
    }
    // The sizes become tags of the page header, so they must be written before any other chunk
    // starts. Without a layout cursor both are 0.
    NIFFIOtag48(cursor_ != nullptr ? cursor_->pageWidth : 0);
    NIFFIOtag17(cursor_ != nullptr ? cursor_->pageHeight : 0);
}

void CTSReaderWriter::BeginNiffSystem(int32_t x, int32_t y) {
    // The origin is stored for BeginNiffStaff, which subtracts it from the staff's own position. A
    // system must therefore be begun before its staves.
    if (cursor_ != nullptr) {
        cursor_->systemX = x;
        cursor_->systemY = y;
    }
    if (!NIFFIOStartSystem()) {
        NiffReportFailure("NIFFIOStartSystem() failed");
    }
    if (!NIFFIOchunkSystemHeader()) {
        NiffReportFailure("NIFFIOchunkSystemHeader() failed");
    }
    NIFFIOtag1(x, y);
}

void CTSReaderWriter::BeginNiffStaff(int32_t x, int32_t y, int k, bool editorial) {
    // Without a layout cursor a local one stands in: the system origin is 0, so the offsets equal
    // x and y, the stave size is 0, and the values stored in it are dropped on return.
    NiffLayoutCursor none;
    NiffLayoutCursor& cursor = cursor_ != nullptr ? *cursor_ : none;
    cursor.staffOffsetX = x - cursor.systemX;
    cursor.staffOffsetY = y - cursor.systemY;
    if (!NIFFIOStartStaff()) {
        NiffReportFailure("NIFFIOStartStaff() failed");
    }
    if (!NIFFIOchunkStaffHeader()) {
        NiffReportFailure("NIFFIOchunkStaffHeader() failed");
    }
    // The page buffer's tables are indexed by stream, one above k. The range is checked before
    // either table is read; k = -1 would give slot 0 and is refused.
    const int slot = k + 1;
    Check(slot >= 1 && slot < kStreamTableEntries);
    NIFFIOtag32(k);
    NIFFIOtag29(static_cast<uint8_t>(MainPageBuffer.staveLineCounts[slot]));
    if ((MainPageBuffer.tablatureFlags[slot] & 0xFF) != 0) {
        NIFFIOtag16();
    }
    // A staff stands at its offset from the system it belongs to.
    NIFFIOtag1(cursor.staffOffsetX, cursor.staffOffsetY);
    NIFFIOtag48(cursor.staveWidth);
    // An editorial staff gets two thirds of the height. The multiplication comes first because 2 /
    // 3 alone would be 0 in integers: a height of 100 gives 200 / 3 = 66.
    NIFFIOtag17(editorial ? cursor.staveHeight * 2 / 3 : cursor.staveHeight);
}

void CTSReaderWriter::WalkSystem() {
    Walk(0);
    FlushLyrics();
}

void CTSReaderWriter::WalkEmptySystem(int32_t bars) {
    // Nothing has opened a bar yet: the whole-bar rests must start at its beginning.
    MutableBar().SetPositionInBar(CBeatCounter());
    for (int32_t i = 0; i < bars && !Stopped(); ++i) {
        OnItem();
        OnBarline(0);
    }
}

// ---- Overrides of the walk --------------------------------------------------------------------------

void CTSReaderWriter::Begin(const std::deque<FileExporting::CTimeSig>& queue) {
    // One writer serves many staves, so an armed tie or a written time signature must not carry
    // over from an earlier walk.
    CTSReader::Begin(queue);
    tieArmed_ = false;
    timeSigWritten_ = false;
}

void CTSReaderWriter::FlushLyrics() {
    if (lyrics_.Count() == 0) {
        return;
    }
    lyrics_.WriteLines();
    // The list is replaced by an empty one so that the next flush does not write the same lines
    // again.
    lyrics_ = CNiffLyricList();
}

void CTSReaderWriter::OnBarline(int code) {
    // Held lyrics go out first, so they stand before the bar line, in the bar they were sung in.
    FlushLyrics();
    CTSReader::OnBarline(code);
    // Runs after the base class so that the time-slice uses the bar start as the base class has
    // left it. The flag is cleared last, which lets the new bar write its own time signature.
    OnLeadingBarline(code);
    timeSigWritten_ = false;
}

void CTSReaderWriter::OnLeadingBarline(int code) {
    emitter_.EmitBarline(Bar().BarStart(), code);
}

void CTSReaderWriter::OnNotehead(const DecodedChord& chord, int head) {
    // A tie opens only for a head with its tie field set, and only while a span mark has armed
    // ties. Chords without a voice (negative) are kept under voice 0, here and in the events
    // below.
    if (chord.heads[size_t(head)].tie != 0 && tieArmed_) {
        Symbols().OpenTie(chord.voice < 0 ? 0 : chord.voice, chord.HeadSecondValue(head));
    }
    CTSReader::OnNotehead(chord, head);
}

void CTSReaderWriter::OnHairpin(const CNiffDescriptionHairpin& hairpin) {
    Symbols().OpenHairpin(hairpin);
}

void CTSReaderWriter::OnClef(int shape, int step, int octave) {
    FlushLyrics();
    CTSReader::OnClef(shape, step, octave);
    emitter_.EmitClef(shape, step, octave);
}

void CTSReaderWriter::OnKeySignature(int code) {
    FlushLyrics();
    CTSReader::OnKeySignature(code);
    // A key code with bit 64 set still reaches the base reader, but no chunk is written for it.
    if ((code & 64) == 0) {
        emitter_.EmitKeySignature(code);
    }
}

void CTSReaderWriter::OnTimeSignature(const FileExporting::CTimeSig& signature, bool flag) {
    FlushLyrics();
    CTSReader::OnTimeSignature(signature, flag);
    // Only the first time signature of a bar is written.
    if (!timeSigWritten_) {
        emitter_.EmitTimeSignature(signature, flag);
        timeSigWritten_ = true;
    }
}

void CTSReaderWriter::OnChord(const DecodedChord& chord) {
    CTSReader::OnChord(chord);
    // Disarmed only after the base class has finished the chord, so one span mark serves its tied
    // heads and does not reach the next chord.
    tieArmed_ = false;
}

bool CTSReaderWriter::OnStem(const DecodedChord& chord) {
    FlushLyrics();
    const bool result = CTSReader::OnStem(chord);
    emitter_.EmitArticulations(chord.marks);
    return result;
}

void CTSReaderWriter::OnRest(const DecodedRest& rest) {
    FlushLyrics();
    CTSReader::OnRest(rest);
}

void CTSReaderWriter::OnText(const CNiffDescriptionText& description) {
    // Only descriptions with a string take a table entry; taking one for any other would shift all
    // later texts by one. A missing table, a used-up table or a different text fails the check and
    // stops the export.
    if (description.HasString()) {
        // The strings pass met the same texts in the same order: each text meets its own entry.
        const WStrRecord* entry = table_ != nullptr ? table_->Next() : nullptr;
        Check(entry != nullptr && WStrRecord_Equal(*entry, description.Text().c_str()));
    }
    if (const CNiffDescriptionTextLyric* lyric = description.AsLyric()) {
        lyrics_.AddLyric(*lyric);
    } else {
        description.WriteNiff();
    }
}

bool CTSReaderWriter::CountChord(const DecodedChord& chord) {
    const bool result = CTSReader::CountChord(chord);
    // The stem chunk is written before the event goes out, so that chunks the open symbols write
    // in answer to it follow the stem.
    emitter_.EmitStem(chord);
    SendEvent(CNiffEventOnOutputStem(chord.voice < 0 ? 0 : chord.voice, chord.beamed, chord.grace));
    return result;
}

void CTSReaderWriter::CountRest(const DecodedRest& rest) {
    CTSReader::CountRest(rest);
    emitter_.EmitRest(rest);
    SendEvent(CNiffEventOnOutputRest(rest.voice < 0 ? 0 : rest.voice));
}

void CTSReaderWriter::AfterNotehead(const DecodedChord& chord, int head) {
    // The head is written with its accidentals and dots before the event, so a tie ending or
    // starting here comes after all of them.
    emitter_.EmitNotehead(chord, head);
    SendEvent(CNiffEventOnOutputNotehead(chord.voice < 0 ? 0 : chord.voice,
                                         chord.heads[size_t(head)].position, chord.HeadSecondValue(head),
                                         chord.small));
}

void CTSReaderWriter::SetBarPosition(const CBeatCounter& position) {
    emitter_.EmitEventTimeSlice(position);
    CTSReader::SetBarPosition(position);
}

void CTSReaderWriter::SendStemEvent(const CNiffEvent& event) {
    CTSReader::SendStemEvent(event);
    const auto* stem = dynamic_cast<const CNiffEventOnReadStem*>(&event);
    // The beam opens after the base class has handled the event, so its first stem is not also
    // counted by that handling. Other event types give a null cast and open nothing, as does a
    // walk that has stopped.
    if (stem != nullptr && stem->beamStart && !Stopped()) {
        Symbols().OpenBeam(stem->voice, stem->beamCount);
    }
}

int32_t CTSReaderWriter::TextStamp() const {
    return table_ != nullptr ? table_->PeekOffset() : 0;
}
