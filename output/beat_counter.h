// Exact musical time for the score readers and writers: CBeatCounter is a fraction of a whole note,
// FileExporting::CTimeSig a time signature that keeps its written form, and BarContext follows a
// reader's walk through bars and up to four interleaved voices.
#pragma once

#include <cstdint>
#include <deque>

class CBeatCounter {
public:
    CBeatCounter() = default;
    CBeatCounter(int32_t numerator, int32_t denominator);
    CBeatCounter(const CBeatCounter& other) = default;
    CBeatCounter& operator=(const CBeatCounter& other) = default;
    virtual ~CBeatCounter() = default;

    // A plain counter reduces itself; a time signature keeps 6/8 as 6/8.
    virtual void Normalise();
    // Numerator in the low 16 bits, denominator in the high 16 bits.
    virtual uint32_t Packed() const;
    virtual bool IsNonZero() const;

    void Set(int32_t numerator, int32_t denominator);
    void SetRaw(int32_t numerator, int32_t denominator);
    void SetZero();
    void Assign(const CBeatCounter& other);

    int32_t Numerator() const { return numerator_; }
    int32_t Denominator() const { return denominator_; }
    void PackedPair(int16_t* numerator, int16_t* denominator) const;

    void ExpandTo(int32_t denominator);
    static void CommonDenominator(CBeatCounter& a, CBeatCounter& b);

    void AddFraction(const CBeatCounter& other);
    void SubtractFraction(const CBeatCounter& other);
    void MultiplyFraction(const CBeatCounter& other);
    void DivideFraction(const CBeatCounter& other);
    void DivideByInt(int32_t n);

    static CBeatCounter Sum(const CBeatCounter& a, const CBeatCounter& b);
    static CBeatCounter Difference(const CBeatCounter& a, const CBeatCounter& b);
    static CBeatCounter Product(const CBeatCounter& a, const CBeatCounter& b);
    static CBeatCounter Quotient(const CBeatCounter& a, const CBeatCounter& b);
    static CBeatCounter DividedBy(const CBeatCounter& a, int32_t n);

    // 0 equal, 1 when a < b, 2 when a > b.
    static int Compare(const CBeatCounter& a, const CBeatCounter& b);
    static bool IsEqual(const CBeatCounter& a, const CBeatCounter& b) { return Compare(a, b) == 0; }
    static bool IsNotEqual(const CBeatCounter& a, const CBeatCounter& b) { return Compare(a, b) != 0; }
    static bool IsLess(const CBeatCounter& a, const CBeatCounter& b) { return Compare(a, b) == 1; }
    static bool IsGreater(const CBeatCounter& a, const CBeatCounter& b) { return Compare(a, b) == 2; }
    static bool IsLessOrEqual(const CBeatCounter& a, const CBeatCounter& b) { return Compare(a, b) != 2; }
    static bool IsGreaterOrEqual(const CBeatCounter& a, const CBeatCounter& b) { return Compare(a, b) != 1; }

protected:
    int32_t numerator_ = 0;
    int32_t denominator_ = 1;
};

namespace FileExporting {

class CTimeSig : public CBeatCounter {
public:
    CTimeSig();
    CTimeSig(int32_t numerator, int32_t denominator, bool symbol);
    CTimeSig(const CTimeSig& other) = default;
    CTimeSig& operator=(const CTimeSig& other) = default;

    void Normalise() override {}
    // A signature drawn as a sign packs 4/4 as -1 over -1 (common time) and 2/2 as -2 over -1 (cut time).
    uint32_t Packed() const override;

    using CBeatCounter::Set;
    void Set(int32_t numerator, int32_t denominator, bool symbol);
    void AssignWithSymbol(const CTimeSig& other);
    bool Symbol() const { return symbol_; }
    void SetSymbol(bool symbol) { symbol_ = symbol; }

    // Written forms: 3/4 and 6/8 differ, and 0/1 (no signature) matches only itself.
    static bool Equals(const CTimeSig& a, const CTimeSig& b);
    static bool NotEquals(const CTimeSig& a, const CTimeSig& b) { return !Equals(a, b); }

private:
    bool symbol_ = false;
};

}  // namespace FileExporting

// One voice of a bar: where it stands and the longest event begun there and not yet committed.
struct VoiceTrack {
    CBeatCounter pending;
    CBeatCounter position;
};

constexpr int kBarContextVoices = 4;

// Where a score reader's walk is: the current bar, its signature, the event position and the voices.
// Voice -1 means every voice wherever an operation allows it.
class BarContext {
public:
    BarContext();
    BarContext(const BarContext& other) = default;
    BarContext& operator=(const BarContext& other) = default;

    void ResetBar();
    void TakeQueue(const std::deque<FileExporting::CTimeSig>& queue);
    void PopQueuedTimeSig();
    void NextBar();

    CBeatCounter BarStart() const { return barStart_; }
    FileExporting::CTimeSig TimeSignature() const { return timeSignature_; }
    int32_t BarNumber() const { return barNumber_; }
    int32_t LastVoice() const { return lastVoice_; }
    CBeatCounter PositionInBar() const { return barPosition_; }
    void SetPositionInBar(const CBeatCounter& position) { barPosition_ = position; }
    // Where a walk that starts inside the score stands: the start of its first bar and its signature.
    void SetBarStart(const CBeatCounter& start) { barStart_ = start; }
    void SetTimeSignature(const FileExporting::CTimeSig& signature) {
        timeSignature_.AssignWithSymbol(signature);
    }

    CBeatCounter VoicePosition(int voice) const;
    CBeatCounter VoiceEnd(int voice) const;
    CBeatCounter LastVoiceEnd() const;
    CBeatCounter LastVoicePending() const;

    // Whether an event of the voice that the score marks as sounding with the last event does start with
    // it: not when the voice's own last event is still sounding there (the quaver after a dotted crotchet,
    // set close beside the other voice's next crotchet, comes after the dot).
    bool StartsWithLast(int voice) const;
    void PlaceVoice(int voice);
    void RecordEvent(int voice, const CBeatCounter& length);
    void CommitVoices(int voice, bool sync);
    void AlignVoices();
    bool IsBarOpen(bool contentSeen) const;
    bool FitsInBar(const CBeatCounter& length) const;

    const std::deque<FileExporting::CTimeSig>& Queue() const { return queue_; }

private:
    CBeatCounter barStart_;
    FileExporting::CTimeSig timeSignature_;
    CBeatCounter barPosition_;
    VoiceTrack voices_[kBarContextVoices];
    int32_t lastVoice_ = -1;
    int32_t barNumber_ = 1;
    std::deque<FileExporting::CTimeSig> queue_;
};
