// Transposing one stave in place for the transpose dialog: pitched chords, key signatures and chord
// symbols move by an interval, keys keep a sensible spelling and carry their respelling over to the notes
// that follow; tablature chords and chord frames are re-fingered. A small reader finds whether a stave
// has a key signature before its first note.
#pragma once

#include "output/note_def.h"
#include "output/readers/score_reader.h"

constexpr const char* kErrTranspose = "ER_transpose";

class CTSReaderCheckKeySig : public CTSReader {
public:
    bool HasKeySignature();
    virtual const ScoreItem* InsertPosition() const;
    void OnClef(int shape, int step, int octave) override;
    void OnKeySignature(int code) override;
    void OnTimeSignature(const FileExporting::CTimeSig& signature, bool flag) override;
    void OnChord(const DecodedChord&) override { SetStopped(); }
    void OnRest(const DecodedRest&) override { SetStopped(); }
    bool IgnoresTiming() const override { return true; }

private:
    bool found_ = false;
    int32_t insertion_ = -1;
};

class CTransposer : public CTSReader {
public:
    explicit CTransposer(const CInterval& interval);
    // Walks the whole stave set with SetStream. A failed check ends the walk and puts the stave's stream
    // back as it was before (the error passes on to the caller).
    void Transpose(bool keepPitches);

    void OnClef(int shape, int step, int octave) override;
    void OnKeySignature(int code) override;
    void OnEndOfSystem() override {}
    void OnPageBreak() override {}
    void OnChord(const DecodedChord& chord) override;
    void OnChordSymbol(const ScoreItem* item) override;
    void OnGuitarGrid(const ScoreItem* item) override;
    bool IgnoresTiming() const override { return true; }

    int32_t Reference() const { return reference_; }
    int32_t KeyInsertion() const { return keyInsertion_; }

private:
    bool MarkFlag() const;
    CNoteDef oldTonic_;
    CNoteDef newTonic_;
    CInterval interval_;
    CInterval requested_;
    int32_t reference_ = -10;
    int32_t keyInsertion_ = -1;
    bool keepPitches_ = false;
};

// The transpose dialog's call for one stave: true when done; otherwise "ER_transpose" is reported and the
// stave is left exactly as it was.
bool TransposeStave(int staff, const CInterval& interval, bool keepPitches);
