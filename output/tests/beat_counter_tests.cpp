// Fractions of a whole note, time signatures in their written form, and the bar and voice state that a
// score reader keeps while it walks interleaved voices.
#include <gtest/gtest.h>

#include <climits>

#include "output/beat_counter.h"

namespace {

using FileExporting::CTimeSig;

bool Is(const CBeatCounter& value, int32_t numerator, int32_t denominator) {
    return value.Numerator() == numerator && value.Denominator() == denominator;
}

TEST(BeatCounter, SetReducesButTimeSignaturesKeepTheirForm) {
    CBeatCounter counter;
    EXPECT_TRUE(Is(counter, 0, 1));
    counter.Set(6, 8);
    EXPECT_TRUE(Is(counter, 3, 4));
    counter.SetRaw(6, 8);
    EXPECT_TRUE(Is(counter, 6, 8));
    EXPECT_TRUE(Is(CBeatCounter(-4, 6), -2, 3));
    EXPECT_TRUE(Is(CBeatCounter(0, 4), 0, 4));  // a zero numerator is left alone

    CTimeSig sig;
    EXPECT_TRUE(Is(sig, 4, 4));
    EXPECT_FALSE(sig.Symbol());
    sig.Set(6, 8);
    EXPECT_TRUE(Is(sig, 6, 8));
    const CTimeSig threeFour(3, 4, false);
    EXPECT_FALSE(CTimeSig::Equals(sig, threeFour));
    EXPECT_TRUE(CTimeSig::NotEquals(sig, threeFour));
    EXPECT_EQ(CBeatCounter::Compare(sig, threeFour), 0);
    EXPECT_TRUE(CTimeSig::Equals(CTimeSig(0, 1, false), CTimeSig(0, 1, true)));
    EXPECT_FALSE(CTimeSig::Equals(CTimeSig(0, 1, false), CTimeSig(0, 2, false)));

    // Copies keep the written form; Assign keeps the target's class.
    CTimeSig copy(sig);
    EXPECT_TRUE(Is(copy, 6, 8));
    CTimeSig target(2, 2, true);
    target.Assign(CBeatCounter(5, 8));
    EXPECT_TRUE(Is(target, 5, 8));
    EXPECT_TRUE(target.Symbol());
    target.AssignWithSymbol(threeFour);
    EXPECT_FALSE(target.Symbol());
    CBeatCounter plain(1, 2);
    plain.Assign(sig);
    EXPECT_TRUE(Is(plain, 6, 8));
}

TEST(BeatCounter, Arithmetic) {
    EXPECT_TRUE(Is(CBeatCounter::Sum(CBeatCounter(2, 4), CBeatCounter(1, 8)), 5, 8));
    EXPECT_TRUE(Is(CBeatCounter::Difference(CBeatCounter(1, 4), CBeatCounter(1, 2)), -1, 4));
    EXPECT_TRUE(Is(CBeatCounter::Product(CBeatCounter(3, 4), CBeatCounter(2, 3)), 1, 2));
    EXPECT_TRUE(Is(CBeatCounter::Quotient(CBeatCounter(3, 8), CBeatCounter(3, 4)), 1, 2));
    EXPECT_TRUE(Is(CBeatCounter::DividedBy(CBeatCounter(1, 4), 2), 1, 8));
    EXPECT_TRUE(Is(CBeatCounter::Sum(CBeatCounter(1, 3), CBeatCounter(1, 6)), 1, 2));
    EXPECT_TRUE(Is(CBeatCounter::Quotient(CBeatCounter(-1, 2), CBeatCounter(-1, 4)), 2, 1));

    // Division by zero leaves the value; no operation divides by it.
    CBeatCounter value(3, 8);
    value.DivideFraction(CBeatCounter());
    EXPECT_TRUE(Is(value, 3, 8));
    value.DivideByInt(0);
    EXPECT_TRUE(Is(value, 3, 8));

    // Large denominators that could overflow 32-bit intermediates stay exact.
    CBeatCounter big(1, 46337);
    big.AddFraction(CBeatCounter(1, 46327));
    EXPECT_TRUE(Is(big, 92664, 2146654199));
    CBeatCounter huge(INT_MAX, 1);
    huge.MultiplyFraction(CBeatCounter(INT_MAX, 1));  // beyond any score: bounded, not undefined
    EXPECT_GT(huge.Denominator(), 0);

    // A time signature's arithmetic keeps its written form too.
    CTimeSig sig(1, 4, false);
    sig.AddFraction(CBeatCounter(1, 4));
    EXPECT_TRUE(Is(sig, 2, 4));
}

TEST(BeatCounter, ExpandAndCommonDenominator) {
    CBeatCounter a(1, 4);
    a.ExpandTo(16);
    EXPECT_TRUE(Is(a, 4, 16));
    a.ExpandTo(24);  // not a multiple of 16: unchanged
    EXPECT_TRUE(Is(a, 4, 16));
    CBeatCounter b(1, 6);
    CBeatCounter c(3, 4);
    CBeatCounter::CommonDenominator(b, c);
    EXPECT_TRUE(Is(b, 2, 12));
    EXPECT_TRUE(Is(c, 9, 12));
}

TEST(BeatCounter, ComparisonsAndZero) {
    EXPECT_EQ(CBeatCounter::Compare(CBeatCounter(1, 3), CBeatCounter(1, 4)), 2);
    EXPECT_EQ(CBeatCounter::Compare(CBeatCounter(1, 4), CBeatCounter(1, 3)), 1);
    CBeatCounter zeroFourths;
    zeroFourths.SetRaw(0, 4);
    EXPECT_EQ(CBeatCounter::Compare(zeroFourths, CBeatCounter()), 0);
    EXPECT_FALSE(zeroFourths.IsNonZero());
    EXPECT_TRUE(CBeatCounter(-1, 8).IsNonZero());
    EXPECT_TRUE(CBeatCounter::IsLess(CBeatCounter(-1, 1), CBeatCounter()));
    EXPECT_TRUE(CBeatCounter::IsLessOrEqual(CBeatCounter(2, 4), CBeatCounter(1, 2)));
    EXPECT_TRUE(CBeatCounter::IsGreaterOrEqual(CBeatCounter(2, 4), CBeatCounter(1, 2)));
    EXPECT_TRUE(CBeatCounter::IsNotEqual(CBeatCounter(2, 4), CBeatCounter(1, 4)));
}

TEST(BeatCounter, Packing) {
    struct Case {
        CTimeSig sig;
        int16_t numerator;
        int16_t denominator;
    };
    const Case kCases[] = {
        {CTimeSig(4, 4, true), -1, -1}, {CTimeSig(4, 4, false), 4, 4}, {CTimeSig(2, 2, true), -2, -1},
        {CTimeSig(3, 4, true), 3, 4},   {CTimeSig(6, 8, false), 6, 8},
    };
    for (const Case& c : kCases) {
        int16_t n = 0, d = 0;
        c.sig.PackedPair(&n, &d);
        EXPECT_EQ(n, c.numerator);
        EXPECT_EQ(d, c.denominator);
        const CBeatCounter& base = c.sig;  // the packing is chosen by the class, not the static type
        EXPECT_EQ(base.Packed(),
                  (uint32_t(uint16_t(c.numerator))) | (uint32_t(uint16_t(c.denominator)) << 16));
    }
    EXPECT_EQ(CBeatCounter(-3, 8).Packed(), 0x0008FFFDu);
}

// The reader's placing of one chord or rest: aligned events take the bar position unless their voice is
// still sounding there, others commit.
void Event(BarContext& bar, int voice, const CBeatCounter& length, bool aligned) {
    if (aligned && bar.StartsWithLast(voice)) {
        bar.PlaceVoice(voice);
    } else {
        bar.CommitVoices(voice, true);
        const CBeatCounter p = bar.VoicePosition(voice);
        if (CBeatCounter::IsNotEqual(p, bar.PositionInBar())) {
            bar.SetPositionInBar(p);
        }
    }
    bar.RecordEvent(voice, length);
}

void BarLine(BarContext& bar) {
    bar.CommitVoices(-1, false);
    if (CBeatCounter::IsNotEqual(bar.VoicePosition(0), bar.PositionInBar())) {
        bar.SetPositionInBar(bar.VoicePosition(0));
    }
}

TEST(BarContext, TwoInterleavedVoices) {
    BarContext bar;
    EXPECT_TRUE(Is(bar.PositionInBar(), -1, 1));
    EXPECT_FALSE(bar.IsBarOpen(true));
    const CBeatCounter half(1, 2);
    const CBeatCounter quarter(1, 4);

    Event(bar, 0, half, false);
    EXPECT_TRUE(Is(bar.PositionInBar(), 0, 1));
    Event(bar, 1, quarter, true);
    EXPECT_TRUE(Is(bar.PositionInBar(), 0, 1));
    Event(bar, 1, quarter, false);
    EXPECT_TRUE(Is(bar.PositionInBar(), 1, 4));
    Event(bar, 0, half, false);
    EXPECT_TRUE(Is(bar.PositionInBar(), 1, 2));
    Event(bar, 1, quarter, true);
    EXPECT_TRUE(Is(bar.PositionInBar(), 1, 2));
    Event(bar, 1, quarter, false);
    EXPECT_TRUE(Is(bar.PositionInBar(), 3, 4));
    EXPECT_EQ(bar.LastVoice(), 1);
    EXPECT_TRUE(Is(bar.LastVoiceEnd(), 1, 1));
    EXPECT_TRUE(Is(bar.LastVoicePending(), 1, 4));
    EXPECT_TRUE(bar.IsBarOpen(true));
    EXPECT_FALSE(bar.IsBarOpen(false));

    BarLine(bar);
    EXPECT_TRUE(Is(bar.PositionInBar(), 1, 1));
    for (int v = 0; v < kBarContextVoices; ++v) {
        EXPECT_TRUE(Is(bar.VoicePosition(v), 1, 1)) << v;
        EXPECT_TRUE(Is(bar.VoiceEnd(v), 1, 1)) << v;
    }
}

// The upper voice's dotted crotchet runs past the lower voice's second crotchet, and the quaver after it is
// set beside that crotchet: it starts after the dot, where its voice stands, not with the crotchet.
TEST(BarContext, AnAlignedEventWaitsForItsOwnVoice) {
    BarContext bar;
    const CBeatCounter quarter(1, 4);
    Event(bar, 0, CBeatCounter(1, 2), false);
    Event(bar, 1, CBeatCounter(1, 2), true);
    EXPECT_TRUE(bar.StartsWithLast(1));   // the last event's own voice: a chord with it
    EXPECT_FALSE(bar.StartsWithLast(0));  // its half sounds on
    Event(bar, 0, CBeatCounter(3, 8), false);
    Event(bar, 1, quarter, true);
    Event(bar, 1, quarter, false);
    EXPECT_TRUE(Is(bar.PositionInBar(), 3, 4));
    EXPECT_FALSE(bar.StartsWithLast(0));
    EXPECT_TRUE(bar.StartsWithLast(2));  // a voice not begun
    EXPECT_TRUE(bar.StartsWithLast(-1));
    Event(bar, 0, CBeatCounter(1, 8), true);
    EXPECT_TRUE(Is(bar.PositionInBar(), 7, 8));
    EXPECT_TRUE(Is(bar.VoiceEnd(0), 1, 1));
    EXPECT_TRUE(Is(bar.VoiceEnd(1), 1, 1));
}

TEST(BarContext, UnalignedSecondVoiceWaitsForTheFirst) {
    BarContext bar;
    Event(bar, 0, CBeatCounter(1, 2), false);
    Event(bar, 1, CBeatCounter(1, 4), false);
    EXPECT_TRUE(Is(bar.PositionInBar(), 1, 2));
    EXPECT_TRUE(Is(bar.VoicePosition(0), 1, 2));
    EXPECT_TRUE(Is(bar.VoicePosition(1), 1, 2));
    EXPECT_TRUE(bar.FitsInBar(CBeatCounter(1, 2)));
    EXPECT_FALSE(bar.FitsInBar(CBeatCounter(5, 8)));
}

TEST(BarContext, BarsAndTheSignatureQueue) {
    BarContext bar;
    std::deque<CTimeSig> queue = {CTimeSig(3, 4, false), CTimeSig(0, 1, false), CTimeSig(2, 4, false)};
    bar.TakeQueue(queue);
    EXPECT_TRUE(Is(bar.TimeSignature(), 3, 4));
    EXPECT_EQ(bar.Queue().size(), 2u);

    bar.NextBar();  // 0/1: keeps 3/4
    EXPECT_TRUE(Is(bar.BarStart(), 3, 4));
    EXPECT_EQ(bar.BarNumber(), 2);
    EXPECT_TRUE(Is(bar.TimeSignature(), 3, 4));
    EXPECT_TRUE(Is(bar.PositionInBar(), 0, 1));

    bar.NextBar();  // switches to 2/4
    EXPECT_TRUE(Is(bar.BarStart(), 3, 2));
    EXPECT_EQ(bar.BarNumber(), 3);
    EXPECT_TRUE(Is(bar.TimeSignature(), 2, 4));

    bar.NextBar();  // empty queue: unchanged
    EXPECT_TRUE(Is(bar.BarStart(), 2, 1));
    EXPECT_TRUE(Is(bar.TimeSignature(), 2, 4));

    // Copies carry the queue; ResetBar keeps the signature.
    BarContext copy = bar;
    copy.ResetBar();
    EXPECT_EQ(copy.BarNumber(), 1);
    EXPECT_TRUE(Is(copy.BarStart(), 0, 1));
    EXPECT_TRUE(Is(copy.PositionInBar(), -1, 1));
    EXPECT_TRUE(Is(copy.TimeSignature(), 2, 4));
    EXPECT_EQ(bar.BarNumber(), 4);
}

TEST(BarContext, AllVoicesAndStrayVoices) {
    BarContext bar;
    bar.SetPositionInBar(CBeatCounter(1, 8));
    bar.PlaceVoice(-1);
    bar.RecordEvent(-1, CBeatCounter(1, 4));
    EXPECT_EQ(bar.LastVoice(), -1);
    EXPECT_TRUE(Is(bar.LastVoiceEnd(), 3, 8));  // voice 0 stands in for "none"
    for (int v = 0; v < kBarContextVoices; ++v) {
        EXPECT_TRUE(Is(bar.VoiceEnd(v), 3, 8));
    }
    // A voice outside 0..3 changes nothing and reads as voice 0.
    bar.RecordEvent(7, CBeatCounter(1, 1));
    bar.CommitVoices(9, true);
    EXPECT_TRUE(Is(bar.VoiceEnd(7), 3, 8));
    EXPECT_EQ(bar.LastVoice(), -1);
}

}  // namespace
