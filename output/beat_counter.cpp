// Exact fractions of a whole note, time signatures that keep their written form, and the bar and voice
// state of a score reader's walk. Arithmetic runs wide and is stored through Set, so each class
// normalises its result its own way.
#include "output/beat_counter.h"

#include <cstdint>

namespace {

// Intermediate results of the arithmetic: products of two 32-bit fractions fit without overflow.
typedef __int128 Wide;

// Works on the wide type, so the negation holds even for INT32_MIN, whose positive form does not
// fit 32 bits.
Wide AbsWide(Wide value) {
    return value < 0 ? -value : value;
}

// Euclid's method on absolute values: 6 and 8 go through (8, 6), (6, 2) and (2, 0) to 2. One zero
// argument gives the other's absolute value and two zeros give 0, so a caller that divides by the
// result must rule that case out.
Wide GcdWide(Wide a, Wide b) {
    a = AbsWide(a);
    b = AbsWide(b);
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Denominators are positive in the data model; a stray zero or negative one is taken as 1 so that no
// division ever runs by it.
int64_t SafeDenominator(int32_t d) {
    return d > 0 ? d : 1;
}

// Divides before it multiplies to keep the intermediate value small: 4 and 6 give 4 / 2 * 6 = 12.
// The arguments come from SafeDenominator, so they are at least 1 and the divisor is never zero.
int64_t Lcm(int64_t a, int64_t b) {
    return a / static_cast<int64_t>(GcdWide(a, b)) * b;
}

// 3/4 packs as 0x00040003. Each term keeps only its low 16 bits, so -1 becomes 0xFFFF and larger
// terms lose their high bits.
uint32_t PackPair(int32_t numerator, int32_t denominator) {
    return (static_cast<uint32_t>(numerator) & 0xFFFFu) |
           ((static_cast<uint32_t>(denominator) & 0xFFFFu) << 16);
}

// Stores n/d through Set, so that the target normalises as its class does (a time signature keeps its
// written form). Results beyond 32 bits are reduced first and, if still too large for any score,
// approximated.
void StoreResult(CBeatCounter* target, Wide n, Wide d) {
    // The sign belongs in the numerator: a negative denominator left here would later be read as 1
    // by SafeDenominator.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    if (d == 0) {
        d = 1;
    }
    // Results that fit are passed on unreduced, since reducing them here would turn a signature's
    // 6/8 into 3/4.
    if (AbsWide(n) > INT32_MAX || d > INT32_MAX) {
        const Wide g = GcdWide(n, d);
        if (g > 1) {
            n /= g;
            d /= g;
        }
        // Each pass halves both terms; the denominator stops at 1 so that it can't reach zero.
        while (AbsWide(n) > INT32_MAX || d > INT32_MAX) {
            n /= 2;
            d = d / 2 > 0 ? d / 2 : 1;
        }
    }
    // Set calls the virtual Normalise, so the target's own class decides whether the pair is
    // reduced.
    target->Set(static_cast<int32_t>(n), static_cast<int32_t>(d));
}

}  // namespace

// ---- CBeatCounter ------------------------------------------------------------------------------------

CBeatCounter::CBeatCounter(int32_t numerator, int32_t denominator)
    : numerator_(numerator), denominator_(denominator) {
    // Virtual dispatch does not reach a derived class from a base constructor, so this always
    // reduces. CTimeSig therefore starts from the default constructor and stores its terms with
    // SetRaw.
    CBeatCounter::Normalise();
}

void CBeatCounter::Normalise() {
    // Zero keeps the denominator it was given (0/8 stays 0/8), and a pair with a denominator that
    // is not positive stays untouched.
    if (numerator_ == 0 || denominator_ <= 0) {
        return;
    }
    // Both terms are nonzero here, so the divisor is at least 1; 6/8 has 2 and becomes 3/4.
    const Wide g = GcdWide(numerator_, denominator_);
    numerator_ = static_cast<int32_t>(numerator_ / g);
    denominator_ = static_cast<int32_t>(denominator_ / g);
}

uint32_t CBeatCounter::Packed() const {
    return PackPair(numerator_, denominator_);
}

bool CBeatCounter::IsNonZero() const {
    return numerator_ != 0;
}

// Set(6, 8) leaves 3/4 in a plain counter and 6/8 in a time signature, because Normalise is
// virtual.
void CBeatCounter::Set(int32_t numerator, int32_t denominator) {
    numerator_ = numerator;
    denominator_ = denominator;
    Normalise();
}

// Skips Normalise, so the pair stays exactly as given in either class.
void CBeatCounter::SetRaw(int32_t numerator, int32_t denominator) {
    numerator_ = numerator;
    denominator_ = denominator;
}

void CBeatCounter::SetZero() {
    numerator_ = 0;
    denominator_ = 1;
}

// Copies the two terms only. A time signature as target keeps its own symbol flag;
// AssignWithSymbol takes that over too.
void CBeatCounter::Assign(const CBeatCounter& other) {
    numerator_ = other.numerator_;
    denominator_ = other.denominator_;
}

// Goes through the virtual Packed, so a 4/4 drawn as a sign comes out as -1 and -1. The 16-bit
// casts bring the signs back.
void CBeatCounter::PackedPair(int16_t* numerator, int16_t* denominator) const {
    const uint32_t packed = Packed();
    *numerator = static_cast<int16_t>(packed & 0xFFFFu);
    *denominator = static_cast<int16_t>(packed >> 16);
}

// Rewrites the fraction without changing its value: 3/4 expanded to 8 becomes 6/8. A target that
// is not a multiple of the present denominator changes nothing. Normalise is not called, as it
// would undo the expansion.
void CBeatCounter::ExpandTo(int32_t denominator) {
    if (denominator <= 0 || denominator_ <= 0 || denominator % denominator_ != 0) {
        return;
    }
    numerator_ = static_cast<int32_t>(static_cast<int64_t>(numerator_) * (denominator / denominator_));
    denominator_ = denominator;
}

// 1/4 and 1/6 become 3/12 and 2/12. When the common denominator does not fit 32 bits, both stay as
// they were.
void CBeatCounter::CommonDenominator(CBeatCounter& a, CBeatCounter& b) {
    const int64_t common = Lcm(SafeDenominator(a.denominator_), SafeDenominator(b.denominator_));
    if (common > INT32_MAX) {
        return;
    }
    a.ExpandTo(static_cast<int32_t>(common));
    b.ExpandTo(static_cast<int32_t>(common));
}

// Scales both numerators to the least common denominator: 1/4 + 1/6 is (3 + 2)/12 = 5/12. In a
// time signature the sum stays unreduced, so 2/4 + 2/4 gives 4/4.
void CBeatCounter::AddFraction(const CBeatCounter& other) {
    const int64_t d1 = SafeDenominator(denominator_);
    const int64_t d2 = SafeDenominator(other.denominator_);
    const int64_t common = Lcm(d1, d2);
    StoreResult(this, Wide(numerator_) * (common / d1) + Wide(other.numerator_) * (common / d2), common);
}

// The result may fall below zero; nothing clamps it.
void CBeatCounter::SubtractFraction(const CBeatCounter& other) {
    const int64_t d1 = SafeDenominator(denominator_);
    const int64_t d2 = SafeDenominator(other.denominator_);
    const int64_t common = Lcm(d1, d2);
    StoreResult(this, Wide(numerator_) * (common / d1) - Wide(other.numerator_) * (common / d2), common);
}

void CBeatCounter::MultiplyFraction(const CBeatCounter& other) {
    StoreResult(this, Wide(numerator_) * other.numerator_,
                Wide(SafeDenominator(denominator_)) * SafeDenominator(other.denominator_));
}

void CBeatCounter::DivideFraction(const CBeatCounter& other) {
    // Division by zero leaves the value as it was.
    if (other.numerator_ == 0) {
        return;
    }
    // A negative divisor makes the denominator negative, and StoreResult moves the sign: 1/2
    // divided by -3/4 is 4/-6, stored as -4/6 and reduced to -2/3 in a plain counter.
    StoreResult(this, Wide(numerator_) * SafeDenominator(other.denominator_),
                Wide(SafeDenominator(denominator_)) * other.numerator_);
}

// Multiplies the denominator, so 3/4 divided by 2 is 3/8. Zero leaves the value unchanged.
void CBeatCounter::DivideByInt(int32_t n) {
    if (n == 0) {
        return;
    }
    StoreResult(this, numerator_, Wide(SafeDenominator(denominator_)) * n);
}

// The result is a plain counter built from the terms of a, so it is reduced even when a is a time
// signature; the other static operations work the same way.
CBeatCounter CBeatCounter::Sum(const CBeatCounter& a, const CBeatCounter& b) {
    CBeatCounter result(a.numerator_, a.denominator_);
    result.AddFraction(b);
    return result;
}

CBeatCounter CBeatCounter::Difference(const CBeatCounter& a, const CBeatCounter& b) {
    CBeatCounter result(a.numerator_, a.denominator_);
    result.SubtractFraction(b);
    return result;
}

CBeatCounter CBeatCounter::Product(const CBeatCounter& a, const CBeatCounter& b) {
    CBeatCounter result(a.numerator_, a.denominator_);
    result.MultiplyFraction(b);
    return result;
}

CBeatCounter CBeatCounter::Quotient(const CBeatCounter& a, const CBeatCounter& b) {
    CBeatCounter result(a.numerator_, a.denominator_);
    result.DivideFraction(b);
    return result;
}

CBeatCounter CBeatCounter::DividedBy(const CBeatCounter& a, int32_t n) {
    CBeatCounter result(a.numerator_, a.denominator_);
    result.DivideByInt(n);
    return result;
}

int CBeatCounter::Compare(const CBeatCounter& a, const CBeatCounter& b) {
    // Cross-multiplying by positive denominators orders exactly as bringing both to one denominator.
    const int64_t left = static_cast<int64_t>(a.numerator_) * SafeDenominator(b.denominator_);
    // Both products stay within 64 bits, as each factor has at most 32. For 3/8 against 1/2 they
    // are 6 and 8, which answers 1; 3/4 and 6/8 both give 24 and count as equal.
    const int64_t right = static_cast<int64_t>(b.numerator_) * SafeDenominator(a.denominator_);
    if (left == right) {
        return 0;
    }
    return left < right ? 1 : 2;
}

// ---- FileExporting::CTimeSig -------------------------------------------------------------------------

namespace FileExporting {

CTimeSig::CTimeSig() {
    SetRaw(4, 4);
}

CTimeSig::CTimeSig(int32_t numerator, int32_t denominator, bool symbol) : symbol_(symbol) {
    SetRaw(numerator, denominator);
}

// The flag matters only for a written 4/4 or 2/2; any other signature with the flag set packs its
// plain terms.
uint32_t CTimeSig::Packed() const {
    if (symbol_ && numerator_ == 4 && denominator_ == 4) {
        return PackPair(-1, -1);
    }
    if (symbol_ && numerator_ == 2 && denominator_ == 2) {
        return PackPair(-2, -1);
    }
    return CBeatCounter::Packed();
}

// Unlike the inherited two-argument Set, which leaves the flag alone, this replaces it together
// with the terms.
void CTimeSig::Set(int32_t numerator, int32_t denominator, bool symbol) {
    SetRaw(numerator, denominator);
    symbol_ = symbol;
}

void CTimeSig::AssignWithSymbol(const CTimeSig& other) {
    Assign(other);
    symbol_ = other.symbol_;
}

// Compares the terms and ignores the flag, so common time and a 4/4 in figures are equal here.
bool CTimeSig::Equals(const CTimeSig& a, const CTimeSig& b) {
    return a.Numerator() == b.Numerator() && a.Denominator() == b.Denominator();
}

}  // namespace FileExporting

// ---- BarContext --------------------------------------------------------------------------------------

namespace {

// Rejects -1 as well, so operations that take -1 for every voice must test for it first.
bool IsVoice(int voice) {
    return voice >= 0 && voice < kBarContextVoices;
}

}  // namespace

BarContext::BarContext() {
    ResetBar();
}

// The position -1/1 marks that no bar has begun; IsBarOpen looks for it and NextBar replaces it
// with zero. The signature and the queue are kept.
void BarContext::ResetBar() {
    barPosition_.SetRaw(-1, 1);
    barStart_.SetZero();
    for (VoiceTrack& track : voices_) {
        track.pending.SetZero();
        track.position.SetZero();
    }
    barNumber_ = 1;
    lastVoice_ = -1;
}

// The first entry takes effect at once for the current bar; each NextBar then takes one more.
void BarContext::TakeQueue(const std::deque<FileExporting::CTimeSig>& queue) {
    queue_ = queue;
    PopQueuedTimeSig();
}

// Consumes one entry a bar, including the 0/1 entries that change nothing. With an empty queue the
// signature in force goes on.
void BarContext::PopQueuedTimeSig() {
    if (queue_.empty()) {
        return;
    }
    const FileExporting::CTimeSig& front = queue_.front();
    // 0/1 stands for "unchanged".
    if (!(front.Numerator() == 0 && front.Denominator() == 1)) {
        timeSignature_.AssignWithSymbol(front);
    }
    // The reference front is dead after this, so the signature has to be copied before.
    queue_.pop_front();
}

void BarContext::NextBar() {
    // Must run before the queue is popped: the bar just ended is measured by its own signature. A
    // 3/4 bar followed by 4/4 moves the start on by 3/4.
    barStart_.AddFraction(timeSignature_);
    ++barNumber_;
    PopQueuedTimeSig();
    for (VoiceTrack& track : voices_) {
        track.pending.SetZero();
        track.position.SetZero();
    }
    barPosition_.SetZero();
}

// A number that is no voice, -1 included, reads voice 0.
CBeatCounter BarContext::VoicePosition(int voice) const {
    return voices_[IsVoice(voice) ? voice : 0].position;
}

CBeatCounter BarContext::VoiceEnd(int voice) const {
    const VoiceTrack& track = voices_[IsVoice(voice) ? voice : 0];
    return CBeatCounter::Sum(track.position, track.pending);
}

CBeatCounter BarContext::LastVoiceEnd() const {
    return VoiceEnd(lastVoice_);
}

CBeatCounter BarContext::LastVoicePending() const {
    return voices_[IsVoice(lastVoice_) ? lastVoice_ : 0].pending;
}

// True for the last voice itself and for numbers that are no voice. Otherwise a voice whose end is
// 3/8 does not start with an event at 1/4, while one that ends at 1/4 does.
bool BarContext::StartsWithLast(int voice) const {
    if (!IsVoice(voice) || voice == lastVoice_) {
        return true;
    }
    return !CBeatCounter::IsGreater(VoiceEnd(voice), barPosition_);
}

// Moves the voice to the bar position and drops its pending length uncommitted.
void BarContext::PlaceVoice(int voice) {
    for (int v = 0; v < kBarContextVoices; ++v) {
        if (voice == -1 || voice == v) {
            voices_[v].position = barPosition_;
            voices_[v].pending.SetZero();
        }
    }
}

// Events begun at one place overlap, so the longest counts: 1/4 and then 1/2 leave 1/2 pending.
// The voice becomes the last one even when its event is not longer.
void BarContext::RecordEvent(int voice, const CBeatCounter& length) {
    if (voice != -1 && !IsVoice(voice)) {
        return;
    }
    for (int v = 0; v < kBarContextVoices; ++v) {
        if ((voice == -1 || voice == v) && CBeatCounter::IsGreater(length, voices_[v].pending)) {
            voices_[v].pending = length;
        }
    }
    lastVoice_ = voice;
}

// Moves voices past their pending events. With sync, one voice moves alone only if it ends after
// the latest start among the other pending voices, or starts after one of them ends. Otherwise all
// move and align: a voice at 0 with 1/4 pending, beside one at 1/2 with 1/4 pending, commits both
// to 1/4 and 3/4, and all voices then stand at 3/4.
void BarContext::CommitVoices(int voice, bool sync) {
    if (voice != -1 && !IsVoice(voice)) {
        return;
    }
    if (voice != -1 && sync) {
        const VoiceTrack& own = voices_[voice];
        CBeatCounter furthestStart;
        for (int w = 0; w < kBarContextVoices; ++w) {
            if (w != voice && voices_[w].pending.IsNonZero() &&
                CBeatCounter::IsGreater(voices_[w].position, furthestStart)) {
                furthestStart = voices_[w].position;
            }
        }
        bool alone = own.pending.IsNonZero() &&
                     CBeatCounter::IsGreater(CBeatCounter::Sum(own.position, own.pending), furthestStart);
        for (int w = 0; w < kBarContextVoices && !alone; ++w) {
            if (w != voice && voices_[w].pending.IsNonZero() &&
                CBeatCounter::IsGreater(own.position,
                                        CBeatCounter::Sum(voices_[w].position, voices_[w].pending))) {
                alone = true;
            }
        }
        if (!alone) {
            voice = -1;
        }
    }
    for (int v = 0; v < kBarContextVoices; ++v) {
        if (voice == -1 || voice == v) {
            voices_[v].position.AddFraction(voices_[v].pending);
            voices_[v].pending.SetZero();
        }
    }
    if (voice == -1) {
        AlignVoices();
    }
}

// Brings every voice up to the furthest position and never moves one back; pending lengths are not
// touched.
void BarContext::AlignVoices() {
    CBeatCounter furthest = voices_[0].position;
    for (const VoiceTrack& track : voices_) {
        if (CBeatCounter::IsGreater(track.position, furthest)) {
            furthest = track.position;
        }
    }
    for (VoiceTrack& track : voices_) {
        track.position = furthest;
    }
}

bool BarContext::IsBarOpen(bool contentSeen) const {
    // The marker that ResetBar leaves: no bar has begun yet.
    if (CBeatCounter::IsEqual(barPosition_, CBeatCounter(-1, 1))) {
        return false;
    }
    if (!contentSeen) {
        return false;
    }
    const CBeatCounter zero;
    return CBeatCounter::IsGreater(VoiceEnd(0), zero) || CBeatCounter::IsGreater(VoiceEnd(1), zero);
}

// An event that fills the bar exactly still fits: 3/4 + 1/4 in 4/4.
bool BarContext::FitsInBar(const CBeatCounter& length) const {
    return CBeatCounter::IsLessOrEqual(CBeatCounter::Sum(barPosition_, length), timeSignature_);
}
