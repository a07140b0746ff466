// The part walk: one measure per bar, the attributes whenever they change, bar lines with their styles,
// repeats and endings, system breaks, and backup and forward between voices. The writer walks the stave
// itself with a bar context of its own; the index gives each system's bars and signatures.
#include <cstdlib>

#include "documents/page_store/page_buffer.h"
#include "documents/score_document/score_settings.h"
#include "foundation/messages/check_or_throw.h"
#include "output/musicxml/musicxml_parts.h"
#include "output/niff/bar_padding.h"
#include "output/readers/drum_sounds_divisions.h"
#include "score/items/chord_item.h"
#include "score/streams/stream_tables.h"

namespace {

// Every check in this file goes through here and hands CheckOrThrow the same failure record, made
// from two zeros, so a failure doesn't tell which check it was.
void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

// A line of 0 means the sign stands on no line; FlushAttributes then leaves out the line element,
// as it does for percussion.
struct ClefForm {
    const char* sign;
    int line;
};
constexpr ClefForm kClefs[kClefCodeMax + 1] = {{"G", 1},   {"G", 2},   {"C", 1},         {"C", 2},
                                               {"C", 3},   {"C", 4},   {"F", 3},         {"F", 4},
                                               {"TAB", 5}, {"TAB", 3}, {"percussion", 0}};
// Indexed by the low three bits of a clef item's second byte: 1 gives an octave down, 4 gives two
// octaves up. Values 5 to 7 count as no change, so the index can't leave the table.
constexpr int kOctaveChanges[8] = {0, -1, 1, -2, 2, 0, 0, 0};
// Each entry equals 128 >> code, so code 5 is a quarter beat and code 6 a half.
constexpr int kBeatTypes[8] = {128, 64, 32, 16, 8, 4, 2, 1};

struct Tuning {
    char step;
    int octave;
};
constexpr Tuning kSixStringTuning[6] = {{'E', 2}, {'A', 2}, {'D', 3}, {'G', 3}, {'B', 3}, {'E', 4}};
constexpr Tuning kOtherTuning[4] = {{'E', 1}, {'A', 1}, {'D', 2}, {'G', 2}};

// Only makes the attributes section current. The values wait in the writer behind their changed
// flags until FlushAttributes writes them and pops the section.
void OpenAttributes(CMXMLWriter& w) {
    w.PushSection(w.attributes);
    w.OpenSections();
}

// The clef code sits in bits 3 to 6 of the first byte, above the three bits of the item kind. The
// clef is stored and marked as changed here; the XML comes later from FlushAttributes.
void HandleClef(CMXMLWriter& w, const ScoreItem* item) {
    const int code = (item[0] >> 3) & 0x0F;
    // Codes 11 to 15 name no clef the score model knows.
    Check(code <= kClefCodeMax);
    const ClefForm& form = kClefs[code];
    const int octave = kOctaveChanges[item[1] & 7];
    // The octave counts as much as the sign and the line: treble and treble an octave down put the same
    // stave position an octave apart, so a change between them is a change of clef.
    const bool differs = !w.clefSeen || std::string(form.sign) != w.clefSign || form.line != w.clefLine ||
                         octave != w.clefOctave;
    // A clef that repeats the current one is dropped, unless clefForced asks for it again, as
    // WritePart does after a system break.
    if (!differs && !w.clefForced) {
        return;
    }
    w.clefSeen = true;
    w.clefSign = form.sign;
    w.clefLine = form.line;
    w.clefOctave = octave;
    w.clefCode = code;
    w.clefChanged = true;
    OpenAttributes(w);
    w.clefForced = false;
}

// Bits 4 to 6 hold the number of accidentals and bit 3 their direction: 0x38 in those bits gives 3
// sharps, 0x30 gives -3, three flats. Items with the top bit set are passed over.
void HandleKey(CMXMLWriter& w, const ScoreItem* item) {
    if (item[0] & 0x80) {
        return;
    }
    const int count = (item[0] >> 4) & 7;
    const int fifths = (item[0] & 0x08) ? count : -count;
    // SetKey gets the signature even when it equals the current one; the comparison below only
    // decides whether the attributes are written.
    w.SetKey(fifths);
    if (fifths != w.currentKey || w.keyForced) {
        w.currentKey = fifths;
        w.keyChanged = true;
        OpenAttributes(w);
        w.keyForced = false;
    }
}

// Takes the first accepted signature of a bar: timeHandled is set even when nothing changed, so
// later ones are ignored until the walk clears it at a bar line or system end. The numerator is
// the top five bits and the beat type a kBeatTypes code, so 3 with code 5 is 3/4.
void HandleTime(CMXMLWriter& w, const ScoreItem* item) {
    if (w.timeHandled || (item[1] & 0x88) != 0) {
        return;
    }
    w.timeHandled = true;
    const int numerator = item[0] >> 3;
    const int code = item[1] & 7;
    const bool symbol = (item[1] & 0x20) != 0;
    if (numerator != w.timeNumerator || code != w.timeDenominatorCode || symbol != w.timeSymbol ||
        w.timeForced) {
        w.timeNumerator = numerator;
        w.timeDenominatorCode = code;
        w.timeSymbol = symbol;
        w.timeChanged = true;
        OpenAttributes(w);
        w.timeForced = false;
    }
}

// The further measures of a multi-bar rest, each with one whole-bar rest of the bar's length in voice 1.
void WriteRestMeasures(CMXMLWriter& w, int32_t count, const FileExporting::CTimeSig& signature) {
    // A signature without a usable denominator falls back to the length of a whole note.
    const CBeatCounter length = signature.Denominator() > 0
                                    ? CBeatCounter(signature.Numerator(), signature.Denominator())
                                    : CBeatCounter(1, 1);
    for (int32_t i = 0; i < count; ++i) {
        w.SetDepth(w.Depth() - 1);
        w.WriteCloseTag("measure", false);
        ++w.measure;
        ++w.extraMeasures;
        w.BeginElementWithNumber("measure number", w.measure, "", "");
        w.BeginElement("note");
        w.WriteOpenTag("rest/", "\r\n");
        w.WriteNumberElement("duration", DurationOf(w, length));
        w.WriteNumberElement("voice", 1);
        w.WriteAsciiElement("type", "whole");
        w.EndElement("note");
    }
}

// Used where a part starts and after each system end. An ordinary bar line resets the other three
// flags itself but keeps contentSeen, which the end of the system passes to IsBarOpen.
void ClearWalkFlags(CMXMLWriter& w) {
    w.contentSeen = false;
    w.noteInBar = false;
    w.timeHandled = false;
    w.barOverflow = false;
}

}  // namespace

const ScoreItem* StaveBytes(const CMXMLWriter& w) {
    return ScoreStreamTable.base[w.staff];
}

int32_t StaveItemLength(const CMXMLWriter& w, int32_t offset) {
    const int32_t length =
        ScoreStream_ItemLength(ScoreStreamTable.base[w.staff], ScoreStreamTable.used[w.staff], offset);
    // The walks advance by this length, so a zero would keep them on the same item forever and a
    // negative one would lead them backwards.
    Check(length > 0);
    return length;
}

// Lengths are fractions of a whole note, hence the factor 4 * divisions: with 2 divisions a
// quarter gives 8 * 1/4 = 2. The result is cut to a whole number, but a length other than zero
// never becomes 0: a sixteenth would be 8/16 and is written as 1. Callers must pass a positive
// magnitude, because a negative length would also end up as 1.
int32_t DurationOf(const CMXMLWriter& w, const CBeatCounter& length) {
    CBeatCounter units = CBeatCounter::Product(length, CBeatCounter(4 * w.divisions, 1));
    if (units.Numerator() == 0) {
        return 0;
    }
    const int32_t whole = units.Numerator() / units.Denominator();
    return whole > 0 ? whole : 1;
}

// Does nothing unless the attributes section is current, so staff details, transposition and a
// multiple rest wait until something opens one. The blocks follow the order the MusicXML schema
// demands for the children of attributes: divisions, key, time, clef, staff-details, transpose,
// measure-style. Moving one makes the file invalid.
void FlushAttributes(CMXMLWriter& w) {
    if (w.CurrentSection() != &w.attributes) {
        return;
    }
    if (!w.divisionsWritten) {
        w.WriteNumberElement("divisions", w.divisions);
        w.divisionsWritten = true;
    }
    if (w.keyChanged) {
        w.BeginElement("key");
        w.WriteNumberElement("fifths", w.currentKey);
        w.EndElement("key");
        w.keyChanged = false;
    }
    if (w.timeChanged) {
        const char* element = "time";
        // The symbol is honoured only where it matches the numbers: 4 with code 5 is common time,
        // 2 with code 6 is cut time. Any other signature carrying the symbol flag is written as
        // plain numbers.
        if (w.timeSymbol && w.timeNumerator == 4 && w.timeDenominatorCode == 5) {
            element = "time symbol=\"common\"";
        } else if (w.timeSymbol && w.timeNumerator == 2 && w.timeDenominatorCode == 6) {
            element = "time symbol=\"cut\"";
        }
        w.BeginElement(element);
        w.WriteNumberElement("beats", w.timeNumerator);
        w.WriteNumberElement("beat-type", kBeatTypes[w.timeDenominatorCode & 7]);
        w.EndElement("time");
        w.timeChanged = false;
    }
    if (w.clefChanged) {
        w.BeginElementWithNumber("clef number", 1, "", "");
        w.WriteAsciiElement("sign", w.clefSign);
        if (w.clefLine != 0) {
            w.WriteNumberElement("line", w.clefLine);
        }
        if (w.clefOctave != 0) {
            w.WriteNumberElement("clef-octave-change", w.clefOctave);
        }
        w.EndElement("clef");
        w.clefChanged = false;
    }
    if (!w.staffDetailsDone) {
        // An ordinary five-line stave writes no details at all, yet is marked as done below, so
        // the question is settled once per part.
        if (w.staveLines != 5 || w.editorial) {
            w.BeginElement("staff-details");
            if (w.editorial) {
                w.WriteAsciiElement("staff-type", "editorial");
            }
            if (w.staveLines != 5) {
                w.WriteNumberElement("staff-lines", w.staveLines);
                if (w.tablature) {
                    for (int line = 1; line <= w.staveLines; ++line) {
                        // Six-line staves have the guitar's tuning; others the bass's strings in order.
                        const Tuning* tuning = nullptr;
                        if (w.staveLines == 6) {
                            tuning = &kSixStringTuning[line - 1];
                        } else if (line <= 4) {
                            // The bound keeps the index inside the four entries; a fifth or later
                            // line gets no tuning and is skipped.
                            tuning = &kOtherTuning[line - 1];
                        }
                        if (tuning == nullptr) {
                            continue;
                        }
                        w.BeginElementWithNumber("staff-tuning line", line, "", "");
                        w.WriteCharElement("tuning-step", static_cast<char16_t>(tuning->step));
                        w.WriteNumberElement("tuning-octave", tuning->octave);
                        w.EndElement("staff-tuning");
                    }
                }
            }
            w.EndElement("staff-details");
        }
        w.staffDetailsDone = true;
    }
    if (!w.transpositionDone) {
        if (w.transposition != 0) {
            w.BeginElement("transpose");
            w.WriteNumberElement("chromatic", w.transposition);
            w.EndElement("transpose");
        }
        w.transpositionDone = true;
    }
    // A count of 1 or less is no multiple rest and writes nothing. The count is cleared either
    // way, so it can't reappear in the next attributes.
    if (w.multipleRest > 1) {
        w.BeginElement("measure-style");
        w.WriteNumberElement("multiple-rest", w.multipleRest);
        w.EndElement("measure-style");
    }
    w.multipleRest = 0;
    w.PopSection();
    w.attributesWritten = true;
}

// Moves the file's time cursor from the end of the last written voice to where the given voice
// goes on. A positive distance means the cursor is too far ahead: after a voice ending at 4/4, one
// starting at 0 needs a backup of 8 with 2 divisions. From 1/4 to 1/2 the distance is -1/4, a
// forward of 2. Equal positions write nothing.
void MoveToVoice(CMXMLWriter& w, int voice, bool aligned) {
    CBeatCounter distance;
    if (aligned && w.bar.StartsWithLast(voice)) {
        // Read before PlaceVoice, which changes the bar context the distance comes from.
        distance = w.bar.LastVoicePending();
        w.bar.PlaceVoice(voice);
    } else {
        // A negative voice is treated as voice 0 here.
        const int v = voice < 0 ? 0 : voice;
        w.bar.CommitVoices(v, true);
        if (CBeatCounter::IsNotEqual(w.bar.VoicePosition(v), w.bar.PositionInBar())) {
            w.bar.SetPositionInBar(w.bar.VoicePosition(v));
        }
        distance = CBeatCounter::Difference(w.bar.LastVoiceEnd(), w.bar.PositionInBar());
    }
    if (!distance.IsNonZero()) {
        return;
    }
    const bool back = CBeatCounter::IsGreater(distance, CBeatCounter());
    // DurationOf needs a positive length, so a forward move is negated first.
    const CBeatCounter magnitude = back ? distance : CBeatCounter::Difference(CBeatCounter(), distance);
    const int32_t duration = DurationOf(w, magnitude);
    const char* element = back ? "backup" : "forward";
    w.BeginElement(element);
    w.WriteNumberElement("duration", duration);
    w.EndElement(element);
}

// Writes one side of a bar line and returns the code the next measure's left side must show, or 0
// for none; CloseBar passes it on. An ending is counted through barsRemaining, which starts one
// above its bars. For two bars it is 3, the left bar line with the start makes it 2, the first
// right one makes it 1, and the second finds 1 and writes the end.
int WriteBarline(CMXMLWriter& w, int code, bool left) {
    // A start repeat belongs to the left of the following measure, so it is only handed back here.
    if (code == kBarCodeStartRepeat && !left) {
        return kBarCodeStartRepeat;
    }
    const bool endingStarts = w.endingNumber > 0 && w.barsRemaining == w.endingBars + 1;
    const bool endingActive = w.endingNumber > 0;
    if (code == kBarCodeNormal) {
        const bool write = left ? endingStarts : (endingActive && w.barsRemaining == 1);
        if (!write) {
            // A plain bar line inside an ending writes nothing but must still be counted, or the
            // ending would stop too late.
            if (!left && endingActive && w.barsRemaining > 1) {
                --w.barsRemaining;
            }
            return 0;
        }
    }
    // Within barline the schema wants bar-style first, then ending, then repeat, and the steps
    // below keep that order.
    w.BeginElementWithValue("barline location", left ? "left" : "right", "", "");
    const char* style = BarLine_StyleName(code);
    if (style[0] != 0) {
        w.WriteAsciiElement("bar-style", style);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", w.endingNumber);
    if (left && endingStarts) {
        w.WriteOpenTagWithValue("ending type=\"start\" number", number, "", "/", "\r\n");
        --w.barsRemaining;
    }
    if (!left && endingActive) {
        if (w.barsRemaining == 1) {
            w.WriteOpenTagWithValue(
                w.endingNumber == 1 ? "ending type=\"stop\" number" : "ending type=\"discontinue\" number",
                number, "", "/", "\r\n");
            // Clearing the number ends the ending; later bar lines no longer see one as active.
            w.endingNumber = 0;
        }
        --w.barsRemaining;
    }
    const char* direction = BarLine_RepeatDirection(code);
    if (direction[0] != 0) {
        w.WriteOpenTagWithValue("repeat direction", direction, "", "/", "\r\n");
    }
    w.EndElement("barline");
    return code == 4 ? 13 : 0;
}

// Looks ahead from a bar's start for an ending item, because the ending must be known when the
// left bar line is written, before the walk reaches the item. Bar items directly at the start are
// skipped; the first one after other content ends the search. With write false only the state is
// set, so that the caller can put ending and repeat into one barline element.
void ScanForEnding(CMXMLWriter& w, int32_t from, bool write) {
    const ScoreItem* base = StaveBytes(w);
    const int32_t used = ScoreStreamTable.used[w.staff];
    bool otherSeen = false;
    for (int32_t pos = from; pos < used;) {
        const int32_t length = StaveItemLength(w, pos);
        const ScoreItem* item = base + pos;
        const int kind = item[0] & 7;
        if (kind == kItemBar) {
            if (otherSeen || item[0] == kEndOfStream) {
                return;
            }
        } else {
            otherSeen = true;
        }
        if (kind == kItemText && (item[0] & 0xF8) == 0x60) {
            int number = 1;
            int bars = 0;
            EndingItem_Decode(item, length, &number, &bars);
            w.endingNumber = number;
            w.endingBars = bars;
            // One more than the bars marks an ending whose start is still to be written;
            // WriteBarline tests for exactly this value.
            w.barsRemaining = bars + 1;
            if (write) {
                WriteBarline(w, 0, true);
            }
        }
        pos += length;
    }
}

// Completes the open measure and opens the next one. The last bar of the score is left open
// instead, and the end-of-stream item closes it.
void CloseBar(CMXMLWriter& w, int code) {
    // Back to voice 0 before padding, so that FillBar continues from that voice's position.
    MoveToVoice(w, 0, false);
    CBarPadderXML padder(&w, w.divisions);
    // The step is one division, the shortest length the durations can express: 1/8 of a whole note
    // with 2 divisions.
    FillBar(padder, w.bar, CBeatCounter(1, 4 * w.divisions));
    // The signature and the bar index are read before NextBar and the counters move on, so both
    // describe the bar being closed.
    const FileExporting::CTimeSig signature = w.bar.TimeSignature();
    const int32_t closing = w.IndexBar();
    w.bar.NextBar();
    // The bar's own right bar line (a repeat, an ending's end) belongs after the rest's last measure.
    WriteRestMeasures(w, w.ExtraMeasuresAfter(closing), signature);
    const int next = WriteBarline(w, code, false);
    // Done for the last bar as well, since the end-of-stream branch in WritePart writes its
    // closing tag without lowering the depth.
    w.SetDepth(w.Depth() - 1);
    const int32_t old = closing;
    ++w.measure;
    if (old < w.totalBars) {
        w.WriteCloseTag("measure", false);
        w.BeginElementWithNumber("measure number", w.measure, "", "");
        WriteBarline(w, next, true);
    }
}

// Writes one complete part. A first pass checks the chords, then the divisions are worked out,
// since every duration depends on them, and only then does the main walk turn the items into
// measures.
void WritePart(CMXMLWriter& w, int32_t stave, const CTSReaderIndexer& index) {
    w.ResetPart();
    w.BeginElementWithNumber("part id", stave, "P", "");
    int32_t channel = 1;
    const StaveMidi midi = StaveMidiSettings(stave, &channel);
    const ChordStave form = ScoreStave(stave);
    w.staff = stave;
    w.staffCount = 1;
    w.transposition = midi.transposition;
    w.drumPart = midi.drums;
    w.staveLines = form.lines;
    w.tablature = form.tablature;
    w.editorial = ScoreSettings.smallStave[stave] != 0;

    const ScoreItem* base = StaveBytes(w);
    const int32_t used = ScoreStreamTable.used[stave];
    // Every chord's decoded length must be its own note value (tablature staves excepted).
    for (int32_t pos = 0; pos < used;) {
        const int32_t length = StaveItemLength(w, pos);
        const ScoreItem* item = base + pos;
        if (item[0] == kEndOfStream) {
            break;
        }
        if ((item[0] & 7) == kItemChord && !form.tablature) {
            const int value = ChordItem_Value(item);
            // Must come before the shift below, which relies on the value being in range.
            Check(value <= kChordMaxValue);
            const int dots = ChordItem_Dots(item);
            // Counted in 1/1024 of a whole note, which keeps the dotted sums whole: value 5 is
            // 256, a quarter, and one dot makes it 384.
            const int plain = 8 << value;
            const int expected = plain + (dots >= 1 ? plain / 2 : 0) + (dots >= 2 ? plain / 4 : 0) +
                                 (dots >= 3 ? plain / 8 : 0);
            const CBeatCounter decoded = NoteValue_Length(value, dots);
            Check(CBeatCounter::IsEqual(CBeatCounter::Product(decoded, CBeatCounter(1024, 1)),
                                        CBeatCounter(expected, 1)));
        }
        pos += length;
    }

    {
        CTSReaderDivisionsCalculator divisions(&index);
        divisions.SetStream(base, stave);
        w.divisions = divisions.CalculateDivisions();
    }
    w.bar = BarContext();
    if (w.drumPart) {
        CTSReaderDrumSoundEnumerator drums(&index);
        drums.SetStream(StaveBytes(w), stave);
        bool used32[32];
        drums.EnumerateDrumSounds(used32, w.drumIds);
        for (int i = 0; i < 32; ++i) {
            w.drumUsed[i] = used32[i];
        }
    }
    // The first system may have no record for this stave, and the walk then starts without a queue
    // of signatures; for later systems a missing record fails the check.
    const SystemRecord* first = index.FindSystem(0, stave, -1);
    if (first != nullptr) {
        w.bar.TakeQueue(first->barTimeSignatures);
    }
    w.measure = 1;
    w.system = 0;
    w.firstBarOfSystem = 1;
    w.streamEnded = false;
    ClearWalkFlags(w);
    w.BeginElementWithNumber("measure number", 1, "", "");
    // Runs after the first measure tag is written, because an ending found here puts its left bar
    // line straight into that measure.
    ScanForEnding(w, 0, true);

    for (int32_t pos = 0; pos < ScoreStreamTable.used[stave];) {
        const int32_t length = StaveItemLength(w, pos);
        const ScoreItem* item = StaveBytes(w) + pos;
        const int kind = item[0] & 7;
        // Bar items don't count as content; at the end of a system this helps decide whether a bar
        // is still open.
        if (kind != kItemBar) {
            w.contentSeen = true;
        }
        switch (kind) {
            case kItemClef:
                HandleClef(w, item);
                break;
            case kItemKey:
                HandleKey(w, item);
                break;
            case kItemTimeSig:
                HandleTime(w, item);
                break;
            case kItemChord:
                WriteChord(w, pos);
                break;
            case kItemRest:
                WriteRest(w, pos);
                break;
            case kItemSpan:
                HandleSpanItem(w, pos);
                break;
            case kItemText: {
                const int sub = item[0] >> 3;
                // Only hairpins are taken from text items here. Endings have been read ahead by
                // ScanForEnding.
                if (sub == kTextCrescendo || sub == kTextDiminuendo) {
                    RecordWedge(w, pos, Kind7Item_HairpinType(sub));
                }
                break;
            }
            default: {
                // Attributes not yet written must go out before the bar line, while their own
                // measure is still open.
                FlushAttributes(w);
                const int code = BarItem_Code(item);
                // A start repeat ahead of the bar's notes belongs to the measure already open, so
                // it becomes that measure's left bar line. An ending is looked up first without
                // writing, so both share one element. Setting noteInBar keeps a second start
                // repeat out of this branch.
                if (code == kBarCodeStartRepeat && !w.noteInBar) {
                    ScanForEnding(w, pos + length, false);
                    WriteBarline(w, kBarCodeStartRepeat, true);
                    w.noteInBar = true;
                } else if (code <= 8) {
                    w.AccidentalsAtBarLine();
                    CloseBar(w, code);
                    // The ending is looked for only after CloseBar has opened the new measure,
                    // into which its start is written.
                    ScanForEnding(w, pos + length, true);
                    w.barOverflow = false;
                    w.timeHandled = false;
                    w.noteInBar = false;
                } else if (code == kBarCodeLine9) {
                    w.BeginElement("print");
                    w.BeginElement("measure-layout");
                    w.WriteNumberElement("measure-distance", static_cast<int>(100 * w.scale));
                    w.EndElement("measure-layout");
                    w.EndElement("print");
                } else if (code == kBarCodeEndOfSystem) {
                    // A system can end without a bar line of its own; its unfinished bar is closed
                    // before the padding is counted.
                    if (w.bar.IsBarOpen(w.contentSeen)) {
                        CloseBar(w, kBarCodeEndOfSystem);
                    }
                    int32_t bars = 0;
                    index.LongestSystem(w.system, &bars);
                    // Staves with fewer bars are filled up to the longest stave so that the
                    // measures of all parts stay aligned. With a system starting at bar 5, 4 bars
                    // long, and this stave at bar 7, 5 + 4 - 7 = 2 bars are added. A negative
                    // result means the stave holds more bars than the index knows.
                    int32_t k = w.firstBarOfSystem + bars - w.IndexBar();
                    Check(k >= 0);
                    // The last measure of the score is padded too: CloseBar leaves it open for the end
                    // of the stream instead of opening another.
                    while (k > 0 && w.IndexBar() <= w.totalBars) {
                        CloseBar(w, kBarCodeEndOfSystem);
                        --k;
                    }
                    ++w.system;
                    // Advances by the longest stave's count, which the padding has just made this
                    // stave's count too.
                    w.firstBarOfSystem += bars;
                    // A last system of one bar starts at measure T: it is a new system too, and its bar
                    // takes the signatures its own stream holds.
                    if (w.IndexBar() <= w.totalBars) {
                        const SystemRecord* record = index.FindSystem(w.system, stave, -1);
                        Check(record != nullptr);
                        w.WriteOpenTag("print new-system=\"yes\"/", "\r\n");
                        // The new system repeats its time signature and clef even when they equal
                        // the previous ones; without these flags HandleTime and HandleClef would
                        // drop them.
                        w.timeForced = true;
                        w.clefForced = true;
                        w.bar.TakeQueue(record->barTimeSignatures);
                    }
                    ScanForEnding(w, pos + length, true);
                    ClearWalkFlags(w);
                } else if (code == kBarCodeEndOfStream) {
                    // The flag keeps the last measure from being closed twice.
                    if (!w.streamEnded) {
                        w.WriteCloseTag("measure", false);
                        w.streamEnded = true;
                    }
                }
                w.barOverflow = false;
                break;
            }
        }
        if (item[0] == kEndOfStream) {
            break;
        }
        pos += length;
    }
    w.EndElement("part");
}
