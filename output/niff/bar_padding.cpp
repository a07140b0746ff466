// Padding rests: the gap left in a bar is cut into beats of the time signature, halved until each fits,
// and issued front to back so that the last rest ends at the bar line.
#include "output/niff/bar_padding.h"

#include "output/musicxml/musicxml_writer.h"
#include "output/readers/score_reader.h"

namespace {

// Takes the longest rest that fits, recurses on the remainder and issues its own rest only
// afterwards, so the shortest come first. With 3/8 of a 4/4 bar filled, the gap of 5/8 yields 1/8,
// 1/4, 1/4, and the quarters fall on the beats. Each level uses up at least the smallest length,
// which ends the recursion.
void PadGap(CBarPadder& padder, BarContext& context, const CBeatCounter& gap, const CBeatCounter& unit,
            const CBeatCounter& smallest, int voice) {
    if (CBeatCounter::IsLess(gap, smallest)) {
        return;
    }
    CBeatCounter r = unit;
    while (CBeatCounter::IsGreater(r, gap) && CBeatCounter::IsGreaterOrEqual(r, smallest)) {
        r.DivideByInt(2);
    }
    if (CBeatCounter::IsGreaterOrEqual(r, smallest)) {
        // The remainder starts from r, not from a full beat, so rests found deeper down are no
        // longer than this one.
        PadGap(padder, context, CBeatCounter::Difference(gap, r), r, smallest, voice);
        padder.PadRest(context, r, voice);
    }
}

}  // namespace

void FillBar(CBarPadder& padder, BarContext& context, const CBeatCounter& minimum) {
    const FileExporting::CTimeSig signature = context.TimeSignature();
    // A denominator of 0 or less is taken as 1, which keeps the fractions below defined.
    const int32_t denominator = signature.Denominator() > 0 ? signature.Denominator() : 1;
    CBeatCounter whole;
    whole.Set(signature.Numerator(), denominator);
    const CBeatCounter gap = CBeatCounter::Difference(whole, context.PositionInBar());
    const int voice = context.LastVoice();
    // Anything already in the bar makes the gap shorter than the bar. An empty bar takes the other
    // branch and gets a single rest. A full bar has a gap of 0, which PadGap drops as below the
    // smallest rest.
    if (CBeatCounter::IsLess(gap, whole)) {
        const CBeatCounter smallest =
            CBeatCounter::IsGreater(minimum, padder.Floor()) ? minimum : padder.Floor();
        PadGap(padder, context, gap, CBeatCounter(1, denominator), smallest, voice);
    } else {
        padder.PadWholeBar(context, gap, voice);
    }
}

void CBarPadderNiff::PadRest(BarContext&, const CBeatCounter& length, int voice) {
    // Tested for every rest, since the reader may stop between two rests of the same gap.
    if (reader_->Stopped()) {
        return;
    }
    DecodedRest rest;
    rest.length = length;
    rest.voice = voice;
    // The denominator alone can name the shape because PadGap passes one beat or a repeated half
    // of it, such as 1/4 or 1/8.
    rest.shape = RestShapeOfDenominator(length.Denominator());
    reader_->OnRest(rest);
    reader_->OnItem();
}

void CBarPadderNiff::PadWholeBar(BarContext&, const CBeatCounter& length, int voice) {
    if (reader_->Stopped()) {
        return;
    }
    DecodedRest rest;
    rest.length = length;
    rest.voice = voice;
    // The shape is fixed because the length is that of the bar: in 3/4 time the denominator would
    // name a quarter rest.
    rest.shape = 2;
    rest.barCount = 1;
    reader_->OnRest(rest);
    reader_->OnItem();
}

void CBarPadderXML::WriteRest(BarContext& context, const CBeatCounter& length, int voice, const char* type) {
    CMXMLWriter& w = *writer_;
    CBeatCounter duration = length;
    // Divisions count parts of a quarter note, so a whole note has four times as many. With 8
    // divisions, 1/8 becomes 4/32 and the duration is 4. The copy is expanded so that RecordEvent
    // still gets the original length.
    duration.ExpandTo(4 * divisions_);
    w.BeginElement("note");
    // The slash in the name makes this the empty element <rest/>, so no closing tag follows and
    // the depth stays. MusicXML fixes the order of duration, voice and type.
    w.WriteOpenTag("rest/", "\r\n");
    w.WriteNumberElement("duration", duration.Numerator());
    // Voices count from 0 here and from 1 in the file; -1 leaves the element out.
    if (voice != -1) {
        w.WriteNumberElement("voice", voice + 1);
    }
    if (type[0] != 0) {
        w.WriteAsciiElement("type", type);
    }
    w.EndElement("note");
    context.RecordEvent(voice, length);
}

void CBarPadderXML::PadRest(BarContext& context, const CBeatCounter& length, int voice) {
    WriteRest(context, length, voice, NoteTypeOfDenominator(length.Denominator()));
}

void CBarPadderXML::PadWholeBar(BarContext& context, const CBeatCounter& length, int voice) {
    // The type is "whole" in any time signature, while the duration keeps the true bar length,
    // such as 3/4.
    WriteRest(context, length, voice, "whole");
}
