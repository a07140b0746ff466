// The score reader that turns the walk of one stave into NIFF chunks: clefs, keys, time signatures, bar
// lines, stems, noteheads and rests become chunks with their tags at the place where the export has opened
// the staff; the symbol states add ties, slurs, beams, tuplets and hairpins after the chunk they belong to,
// and the text descriptions write texts, lyrics, dynamics and chord symbols. One writer serves a whole file.
#pragma once

#include <cstdint>
#include <deque>

#include "output/niff/string_table.h"
#include "output/readers/lyric_lines.h"
#include "output/readers/score_reader.h"

// The page, stave and placement values of the file being written, in the units of the document values
// they come from.
struct NiffLayoutCursor {
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    int32_t staveWidth = 0;
    int32_t staveHeight = 0;
    int32_t systemX = 0;
    int32_t systemY = 0;
    int32_t staffOffsetX = 0;
    int32_t staffOffsetY = 0;
};

// Lyrics held back until the next stem, rest, bar line, clef, key or time signature.
class CNiffLyricList : public CTSLyricList {
public:
    void WriteLyric(const CNiffDescriptionTextLyric& lyric) override { lyric.WriteNiff(); }
};

// Reports a storage step that failed. The export cannot go on from there: the failure ends it.
void NiffReportFailure(const char* text);

// The chunks of the writer: stateless, each writes on the current storage.
class NiffChunkEmitter {
public:
    void EmitBarline(const CBeatCounter& barStart, int code) const;
    void EmitClef(int shape, int step, int octave) const;
    void EmitKeySignature(int code) const;
    void EmitTimeSignature(const FileExporting::CTimeSig& signature, bool flag) const;
    void EmitStem(const DecodedChord& chord) const;
    void EmitNotehead(const DecodedChord& chord, int head) const;
    void EmitRest(const DecodedRest& rest) const;
    void EmitArticulations(int32_t marks) const;
    void EmitEventTimeSlice(const CBeatCounter& position) const;
    void EmitAugDots(int32_t dots) const;
};

// The NIFF standard code of a key code of the walk: 1 .. 7 sharps as they are, 8 .. 14 (one to seven
// flats) as -1 .. -7, 0 for none.
int NiffKeyCode(int code);

class CTSReaderWriter : public CTSReader {
public:
    CTSReaderWriter() = default;

    void SetStringTable(NiffStringTable* table) { table_ = table; }
    void SetLayoutCursor(NiffLayoutCursor* cursor) { cursor_ = cursor; }

    void BeginNiffPage();
    void BeginNiffSystem(int32_t x, int32_t y);
    // Stave stream k + 1.
    void BeginNiffStaff(int32_t x, int32_t y, int k, bool editorial);
    // Lyrics still held at the end of the staff go into it: the next flush would come in another staff.
    void WalkSystem();
    // Every bar of a stave without content in the system: a whole-bar rest and a single bar line.
    void WalkEmptySystem(int32_t bars);

    void Begin(const std::deque<FileExporting::CTimeSig>& queue) override;
    void OnBarline(int code) override;
    void OnLeadingBarline(int code) override;
    void OnNotehead(const DecodedChord& chord, int head) override;
    void OnSlur(const SlurRecord& record) override { BeginSlur(record); }
    void OnSpanMark() override { tieArmed_ = true; }
    void OnHairpin(const CNiffDescriptionHairpin& hairpin) override;
    void OnClef(int shape, int step, int octave) override;
    void OnKeySignature(int code) override;
    void OnTimeSignature(const FileExporting::CTimeSig& signature, bool flag) override;
    void OnChord(const DecodedChord& chord) override;
    bool OnStem(const DecodedChord& chord) override;
    void OnRest(const DecodedRest& rest) override;
    void OnText(const CNiffDescriptionText& description) override;
    bool CountChord(const DecodedChord& chord) override;
    void CountRest(const DecodedRest& rest) override;
    void AfterNotehead(const DecodedChord& chord, int head) override;
    void SetBarPosition(const CBeatCounter& position) override;
    void SendStemEvent(const CNiffEvent& event) override;
    bool WantsLookAhead() const override { return true; }
    int32_t TextStamp() const override;

    const NiffLayoutCursor* Cursor() const { return cursor_; }

private:
    void FlushLyrics();

    bool tieArmed_ = false;
    NiffChunkEmitter emitter_;
    NiffStringTable* table_ = nullptr;
    NiffLayoutCursor* cursor_ = nullptr;
    CNiffLyricList lyrics_;
    bool timeSigWritten_ = false;
};
