// Notes and rests: pitch from staff position and clef, the accidental state through a bar, durations,
// types, dots, tuplet ratios, stems, noteheads, beams, ties and the notations of each note.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/messages/check_or_throw.h"
#include "output/musicxml/musicxml_parts.h"
#include "output/readers/read_ahead.h"
#include "score/items/chord_item.h"
#include "score/streams/stream_tables.h"

namespace {

// Turns one rest or chord item of a stave's stream into MusicXML elements. WriteRest and
// WriteChord both pass through CommonBeginning, which gets attributes and directions out first and
// asks for a skip once the bar has overflowed; each then moves to its voice, tests that the length
// fits, writes its elements and records the event. What one item leaves for the next (tie stops,
// accidental entries, beam values, the last pitch) is kept in the CMXMLWriter, so items must
// arrive in stream order.
void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

// Shares its index with kAccidentalTexts: code 4 is a sharp, +1, and code 6, natural-flat, is -1.
// Code 0 means no printed accidental, so WriteChord does not take its 0 as an alteration.
constexpr int kAccidentalAlters[8] = {0, -2, -1, 0, 1, 2, -1, 1};
// MusicXML 2.0 names the double flat "flat-flat".
constexpr const char* kAccidentalTexts[8] = {"",      "flat-flat",    "flat",         "natural",
                                             "sharp", "double-sharp", "natural-flat", "natural-sharp"};
constexpr const char* kOrnaments[8] = {"", "mordent/", "inverted-mordent/", "",
                                       "", "turn/",    "inverted-turn/",    "trill-mark/"};

// Length in 1024ths of a note value code with its dots.
int32_t Length1024(int value, int dots) {
    // Code 0 gives 8/1024, a 128th, and code 7 a whole. A quarter, code 5, with two dots is 256 +
    // 128 + 64 = 448. Even three dots on a 128th divide exactly: 8 + 4 + 2 + 1 = 15.
    const int32_t plain = 8 << value;
    return plain + (dots >= 1 ? plain / 2 : 0) + (dots >= 2 ? plain / 4 : 0) + (dots >= 3 ? plain / 8 : 0);
}

// A pending tuplet counts for whichever voice asks, an active one for its own voice alone. A
// negative voice reads as voice 0.
bool IsTupletOn(const CMXMLWriter& w, int voice) {
    const int v = voice < 0 ? 0 : voice;
    return w.tupletPending || w.tupletActive[v];
}

void CommonBeginning(CMXMLWriter& w, int32_t offset, bool* skip) {
    // A part whose music starts with neither a clef nor a printed signature (a clef the reading missed or
    // the user deleted, a signature kept hidden) still has its notes written: the attributes open for the
    // divisions alone. Skipping the notes until a later attribute change lost whole bars.
    if (!w.attributesWritten && w.CurrentSection() != &w.attributes) {
        w.PushSection(w.attributes);
        w.OpenSections();
    }
    FlushAttributes(w);
    *skip = !w.attributesWritten;
    if (*skip) {
        return;
    }
    ReadMarksAhead(w, offset);
    WriteDirection(w);
    *skip = w.barOverflow;
}

// Tie elements of one head; bit 0 a tie starts, bit 1 a tie stops.
int WriteTies(CMXMLWriter& w, int32_t offset, int voice, int slot, int step, bool grace, bool writeElements) {
    // The stop is taken before a start is looked for because both use the same tieStops entry. The
    // middle note of three tied ones therefore stops one tie, starts the next and returns 3.
    Check(voice >= 0 && voice < kMusicXmlVoices && slot >= 0 && slot < kTieSlots);
    int flags = 0;
    if (w.tieStops[voice][slot]) {
        if (writeElements) {
            w.WriteOpenTag("tie type=\"stop\"/", "\r\n");
        }
        w.tieStops[voice][slot] = false;
        flags = 2;
    }
    // The marker covers the whole chord, so each head must also find an end for its own step in
    // this voice before it starts a tie. A grace head can stop a tie but starts none.
    if (w.tieMarker && !grace) {
        CTSReader reader;
        reader.SetStream(StaveBytes(w) + offset, w.staff);
        if (reader.FindTieEnd(StaveBytes(w) + offset, w.staff, step, voice)) {
            if (writeElements) {
                w.WriteOpenTag("tie type=\"start\"/", "\r\n");
            }
            w.tieStops[voice][slot] = true;
            flags |= 1;
        }
    }
    return flags;
}

void MarkElement(CMXMLWriter& w, const char* name) {
    w.OpenSections();
    w.WriteOpenTag(name, "\r\n");
}

// Each inner section is pushed and popped while notations stays on the stack, and MarkElement
// opens the stacked sections just before a child is written. In marks, bits 0 to 3 and 11 are
// articulations, 4 to 6 and 10 technical, 7 the fermata.
void WriteNotations(CMXMLWriter& w, int voice, int32_t length1024, int string, int fret, int32_t marks,
                    int ties, bool firstHead, bool grace) {
    CXMLOptionalSection notations("notations");
    w.PushSection(notations);
    {
        CXMLOptionalSection ornaments("ornaments");
        w.PushSection(ornaments);
        if (w.ornament > 0 && w.ornament < 8 && kOrnaments[w.ornament][0] != 0) {
            MarkElement(w, kOrnaments[w.ornament]);
        }
        w.PopSection();
    }
    {
        CXMLOptionalSection articulations("articulations");
        w.PushSection(articulations);
        for (int bit : {0, 1, 2, 3, 11}) {
            if (marks & (1 << bit)) {
                MarkElement(w, ChordMark_MusicXmlWord(bit));
            }
        }
        w.PopSection();
    }
    {
        CXMLOptionalSection technical("technical");
        w.PushSection(technical);
        for (int bit : {4, 5, 6, 10}) {
            if (marks & (1 << bit)) {
                MarkElement(w, ChordMark_MusicXmlWord(bit));
            }
        }
        // MusicXML counts strings from the highest, 1 to the line count.
        const int written = w.staveLines - string;
        // Stored strings count up from 0: on six lines string 5 becomes 1 and string 0 becomes 6.
        // Rests and heads outside tablature pass -1 and get neither element.
        if (w.tablature && string >= 0 && written >= 1 && written <= w.staveLines) {
            w.OpenSections();
            w.WriteNumberElement("string", written);
            w.WriteNumberElement("fret", fret);
        }
        w.PopSection();
    }
    if (marks & (1 << 7)) {
        MarkElement(w, (marks & kMarkFermataInverted) != 0 ? "fermata type=\"inverted\"/"
                                                           : "fermata type=\"upright\"/");
    }
    if (!grace) {
        // Slurs and tuplets span whole chords, so the first head alone handles them, while ties
        // are written for each head.
        if (firstHead) {
            WriteSlurs(w, voice, length1024);
        }
        if (ties & 2) {
            MarkElement(w, "tied type=\"stop\"/");
        }
        if (ties & 1) {
            MarkElement(w, "tied type=\"start\"/");
        }
        if (firstHead) {
            WriteTuplets(w, voice, length1024);
        }
    }
    w.PopSection();
}

}  // namespace

// Scales a notated length to the time it really takes: with a factor of 2/3, a quarter of 1/4
// becomes 1/6.
CBeatCounter TupletLength(const CMXMLWriter& w, const CBeatCounter& length, int voice) {
    if (!IsTupletOn(w, voice)) {
        return length;
    }
    const int v = voice < 0 ? 0 : voice;
    return CBeatCounter::Product(length, w.tuplets[v].Factor());
}

void WriteTimeModification(CMXMLWriter& w, int voice) {
    if (!IsTupletOn(w, voice)) {
        return;
    }
    const TupletRecord& record = w.tuplets[voice < 0 ? 0 : voice];
    if (record.notated.Numerator() <= 0 || !record.span.IsNonZero()) {
        return;
    }
    // Both lengths go to one unit, the finer of the two denominators. For 3/8 notated in a span of
    // 1/4, u is 8 and the span becomes 2/8: 3 actual notes, 2 normal notes, type eighth. The unit
    // is capped at 4 x divisions, the finest the file's durations can count.
    int32_t u = record.notated.Denominator() > record.span.Denominator() ? record.notated.Denominator()
                                                                         : record.span.Denominator();
    if (u > 4 * w.divisions) {
        u = 4 * w.divisions;
    }
    CBeatCounter s = record.span;
    s.ExpandTo(u);
    w.BeginElement("time-modification");
    w.WriteNumberElement("actual-notes", record.notated.Numerator());
    w.WriteNumberElement("normal-notes", s.Numerator());
    const char* type = NoteTypeOfDenominator(s.Denominator());
    if (type[0] != 0) {
        w.WriteAsciiElement("normal-type", type);
    }
    w.EndElement("time-modification");
}

void PitchOfPosition(CMXMLWriter& w, int p, char* letter, int32_t* octave) {
    int a = 0;
    int n = 0;
    bool valid = false;
    const std::string sign = w.clefSign;
    if (w.tablature || sign == "F") {
        a = p - (w.tablature ? 0 : 2 * w.clefLine - 8);
        valid = a >= -7 && a <= 41;
        n = a + 6;
    } else if (sign == "C") {
        a = p + 6 - 2 * w.clefLine;
        valid = a >= -7 && a <= 41;
        n = a + 12;
    } else {
        const int o = w.clefLine == 0 ? 0 : 4 - 2 * w.clefLine;
        switch (w.staveLines) {
            case 3:
                a = (p + o + 2 - 12) / 2 + 12;
                break;
            case 2:
                a = (p + o - 1 - 12) / 2 + 12;
                break;
            case 1:
                a = p + o - 4;
                break;
            default:
                a = p + o;
                break;
        }
        valid = a >= -7 && a <= 42;
        n = a + 18;
    }
    if (valid) {
        // Rounds down where plain division would round towards zero. The only negative case is a =
        // -7 in the F branch: n = -1 gives octave -1 and index 6, a B.
        int oct = n >= 0 ? n / 7 : -((-n + 6) / 7);
        const int index = n - 7 * oct;
        w.lastLetter = "CDEFGAB"[index];
        w.lastOctave = oct + w.clefOctave;
    }
    *letter = w.lastLetter;
    *octave = w.lastOctave;
}

// Whether a whole-bar rest would start its bar here (the writer's position, less the last event's length
// for an aligned rest, is 0).
bool StartsBar(const CMXMLWriter& w, bool aligned) {
    const CBeatCounter start = aligned
                                   ? CBeatCounter::Difference(w.bar.LastVoiceEnd(), w.bar.LastVoicePending())
                                   : w.bar.LastVoiceEnd();
    return !start.IsNonZero();
}

// A multi-bar rest keeps its bar count in the bits where a plain rest has value, dots, alignment
// and visibility, so those are overridden below when multi is set. The voice bits serve both
// forms.
void WriteRest(CMXMLWriter& w, int32_t offset) {
    const ScoreItem* item = StaveBytes(w) + offset;
    const bool multi = (item[0] & 0x08) != 0;
    // Six high bits come from item[1] and four low ones from item[0]: 1 and 2 make 16 + 2 = 18
    // bars.
    const int32_t count = multi ? ((item[1] & 0x3F) << 4) | (item[0] >> 4) : 0;
    if (multi && !w.surveying) {
        // The measure-style goes into the attributes: decided before they are written, by the same tests
        // that decide below whether the rest is written at all.
        const int32_t span = 1 + w.ExtraMeasuresAfter(w.IndexBar());
        const bool attributesDue = w.attributesWritten || w.CurrentSection() == &w.attributes;
        // The span is the survey's longest for this bar over the parts, so it can exceed this
        // rest's own count.
        if (span > 1 && attributesDue && !w.barOverflow && StartsBar(w, count == 1)) {
            w.multipleRest = span;
            w.PushSection(w.attributes);
            w.OpenSections();
        }
    }
    bool skip = false;
    CommonBeginning(w, offset, &skip);
    if (skip) {
        return;
    }
    const int value = (item[0] >> 4) & 7;
    int dots = item[1] & 3;
    bool aligned = (item[0] & 0x80) != 0;
    bool invisible = (item[1] & 0x20) != 0;
    const int voice = item[1] >> 6;
    int32_t length1024 = Length1024(value, dots);
    const char* type = NoteTypeOfValue(value);
    const FileExporting::CTimeSig signature = w.bar.TimeSignature();
    CBeatCounter barLength;
    barLength.Set(signature.Numerator(), signature.Denominator() > 0 ? signature.Denominator() : 1);
    const int32_t bar1024 =
        signature.Denominator() > 0 ? signature.Numerator() * 1024 / signature.Denominator() : 1024;
    bool wholeBar = false;
    if (multi) {
        aligned = count == 1;
        invisible = false;
        dots = 0;
        wholeBar = true;
    } else if (value == 7 && CBeatCounter::IsLessOrEqual(barLength, CBeatCounter(1, 1))) {
        // A plain whole rest stands for the bar when the bar is no longer than a whole note: in
        // 3/4 it lasts 768/1024, not 1024. In 3/2 it keeps its own value.
        wholeBar = true;
    }
    if (wholeBar) {
        length1024 = bar1024;
        type = "whole";
        // A rest as long as the bar has room only at its start; elsewhere it is dropped without
        // marking an overflow.
        if (!StartsBar(w, aligned)) {
            return;
        }
        if (multi) {
            aligned = false;
        }
    }
    MoveToVoice(w, voice, aligned);
    const CBeatCounter length = TupletLength(w, CBeatCounter(length1024, 1024), voice);
    // An event that does not fit is neither written nor recorded, and while the flag stays set
    // CommonBeginning makes later chords and rests skip as well.
    if (!w.bar.FitsInBar(length)) {
        w.barOverflow = true;
        return;
    }
    if (multi && w.surveying) {
        const int32_t bar = w.IndexBar();
        if (bar >= 1 && bar < static_cast<int32_t>(w.multiRestSpans.size())) {
            w.multiRestSpans[bar] = std::max(w.multiRestSpans[bar], count);
        }
    }
    const int32_t duration = DurationOf(w, length);
    // The forward element moves time on without showing anything, so later notes keep their place.
    // The event is recorded below in both cases.
    if (invisible) {
        w.BeginElement("forward");
        w.WriteNumberElement("duration", duration);
        w.EndElement("forward");
    } else {
        WriteTexts(w, offset);
        w.BeginElement("note");
        w.WriteOpenTag("rest/", "\r\n");
        w.WriteNumberElement("duration", duration);
        w.WriteNumberElement("voice", voice + 1);
        if (type[0] != 0) {
            w.WriteAsciiElement("type", type);
        }
        for (int d = 0; d < dots; ++d) {
            w.WriteOpenTag("dot/", "\r\n");
        }
        WriteTimeModification(w, voice);
        WriteNotations(w, voice, length1024, -1, 0, 0, 0, true, false);
        WriteLyrics(w, offset);
        w.EndElement("note");
    }
    w.noteInBar = true;
    w.bar.RecordEvent(voice, length);
}

namespace {

// The state of each beam of a beamed chord, the eighths' beam first. That beam begins on the group's first
// chord and then continues or ends as the next chord of the voice does. A shorter value's beam begins or
// ends where the chord before or after it has fewer beams, and one that neither shares is a hook: forward
// on the group's first chord, backward elsewhere.
std::vector<const char*> BeamStates(const CMXMLWriter& w, int32_t offset, int voice, int value, bool begins) {
    // A value has 5 - value beams: an eighth 1, a 16th 2. When a dotted eighth is beamed to a
    // final 16th, the eighth gets begin; the 16th sees one beam before it and none after, so it
    // gets end and backward hook.
    CTSReaderNextBeam next;
    next.SetStream(StaveBytes(w) + offset, w.staff);
    const bool continues = next.ContinuesBeam(voice);
    const int nextBeams = continues ? std::max(0, 5 - next.NextValue()) : 0;
    const bool known = voice >= 0 && voice < kMusicXmlVoices && w.beamValue[voice] >= 0;
    // A chord that begins a group ignores the value left by the group before it.
    const int previousBeams = !begins && known ? std::max(0, 5 - w.beamValue[voice]) : 0;
    std::vector<const char*> states;
    for (int n = 1; n <= 5 - value; ++n) {
        if (n == 1) {
            states.push_back(begins ? "begin" : continues ? "continue" : "end");
            continue;
        }
        const bool before = previousBeams >= n;
        const bool after = nextBeams >= n;
        states.push_back(before && after ? "continue"
                         : after         ? "begin"
                         : before        ? "end"
                         : begins        ? "forward hook"
                                         : "backward hook");
    }
    return states;
}

}  // namespace

void WriteChord(CMXMLWriter& w, int32_t offset) {
    bool skip = false;
    CommonBeginning(w, offset, &skip);
    if (skip) {
        return;
    }
    const ScoreItem* item = StaveBytes(w) + offset;
    const int32_t available = ScoreStreamTable.used[w.staff] - offset;
    const ChordStave stave = ScoreStave(w.staff);
    int voice = 0;
    int shape = 0;
    int value = 0;
    int dots = 0;
    int count = 0;
    bool aligned = false;
    bool stemDown = false;
    bool small = false;
    bool grace = false;
    CBeatCounter decoded;
    // The decode is bounded by the used bytes left in the stream, and an item it refuses fails the
    // export before a note element is begun.
    Check(ChordItem_Decode(item, available, stave, &voice, &decoded, &shape, &value, &dots, &count, &aligned,
                           &stemDown, &small, &grace));
    const int headStyle = item[4] & 3;
    const bool beamed = (item[4] & 0x40) != 0;
    const bool beamBegins = (item[4] & 0x80) != 0;
    int32_t marks = 0;
    ChordItem_MarkFlags(item, available, &marks);
    if (ChordItem_FermataBelow(item)) {
        marks |= kMarkFermataInverted;
    }

    struct Head {
        int position;
        int accidental;
        int fret;
        int string;
    };
    std::vector<Head> heads(size_t(count), Head{0, 0, 0, -1});
    for (int i = 0; i < count; ++i) {
        Head& head = heads[size_t(i)];
        if (stave.tablature) {
            ChordItem_HeadTab(item, available, stave, i, voice, nullptr, &head.position, &head.accidental,
                              &head.fret, &head.string, nullptr, false);
        } else {
            // The head byte stores the accidental in the score's own order (natural, sharp, flat...);
            // the alteration table reads the order ChordItem_HeadPitch answers in.
            int second = 0;
            ChordItem_HeadPitch(item, available, stave, i, voice, nullptr, &head.position, &head.accidental,
                                &second, nullptr);
            const uint8_t byte = item[kChordHeadSize + i];
            // The stored position has five bits, so this also proves that position + 12 lies in 0
            // to 31 and can index tieStops.
            Check(head.position + 12 == (byte & 0x1F));
        }
    }

    MoveToVoice(w, voice, aligned);
    CBeatCounter length;
    // A grace chord takes no bar time: its length keeps the default, the fit test is skipped and
    // no duration element is written.
    if (!grace) {
        length = TupletLength(w, decoded, voice);
        if (!w.bar.FitsInBar(length)) {
            w.barOverflow = true;
            return;
        }
    }
    const int32_t duration = DurationOf(w, length);
    // The std::string makes this compare characters, not addresses. Unpitched heads get
    // display-step and display-octave and no alter.
    const bool pitched = headStyle == 0 && std::string(w.clefSign) != "percussion";
    const char* pitchElement = pitched ? "pitch" : "unpitched";
    const char* stepElement = pitched ? "step" : "display-step";
    const char* octaveElement = pitched ? "octave" : "display-octave";
    const int32_t length1024 = Length1024(value, dots);
    // A cue note carries no tie elements in MusicXML; its ties are left out.
    const bool cue = small && !grace;
    // Has to run before beamValue is overwritten below, since it reads the previous chord's value
    // there. Grace chords leave beamValue alone, so one inside a beamed group does not disturb it.
    const std::vector<const char*> beams =
        beamed && !grace ? BeamStates(w, offset, voice, value, beamBegins) : std::vector<const char*>();
    if (!grace && voice >= 0 && voice < kMusicXmlVoices) {
        w.beamValue[voice] = beamed ? value : -1;
    }

    // Heads after the first carry the chord element, which makes them sound with it. Each repeats
    // the duration, but the event is recorded once, after the loop.
    for (int i = 0; i < count; ++i) {
        const Head& head = heads[size_t(i)];
        char letter = ' ';
        int32_t octave = 0;
        PitchOfPosition(w, head.position + 12, &letter, &octave);
        if (i == 0) {
            WriteTexts(w, offset);
        }
        w.BeginElement("note");
        if (grace) {
            w.WriteOpenTag("grace/", "\r\n");
        } else if (small) {
            w.WriteOpenTag("cue/", "\r\n");
        }
        if (i > 0) {
            w.WriteOpenTag("chord/", "\r\n");
        }
        w.BeginElement(pitchElement);
        w.WriteCharElement(stepElement, static_cast<char16_t>(letter));
        AccidentalEntry& entry = w.Accidental(letter, octave);
        int alter = entry.alter;
        // A printed accidental holds for later heads on this letter and octave. Clearing carried
        // keeps a tie that ends here from taking the entry back to the key.
        if (head.accidental >= 1 && head.accidental <= 7) {
            alter = kAccidentalAlters[head.accidental];
            entry.alter = alter;
            entry.carried = false;
        }
        if (pitched && alter != 0) {
            w.WriteNumberElement("alter", alter);
        }
        w.WriteNumberElement(octaveElement, octave);
        w.EndElement(pitchElement);
        if (!grace) {
            w.WriteNumberElement("duration", duration);
        }
        const int slot = stave.tablature ? head.string : head.position + 12;
        const int step = stave.tablature ? head.string : head.position;
        int ties = 0;
        if (!cue) {
            ties = WriteTies(w, offset, voice, slot, step, grace, true);
        }
        if (!stave.tablature) {
            if (ties & 1) {
                entry.tied = true;
            } else if (ties & 2) {
                entry.tied = false;
                // An F sharp tied over a bar line in C major is carried: its last note has already
                // been written with alter 1, and the entry now returns to 0 for the next F. A tie
                // ending within its bar is not carried, so the sharp stays.
                if (entry.carried) {
                    w.ResetToKey(letter, octave);
                }
            }
        }
        const int drumSlot = head.position + 12;
        // The part list declares drum instruments for the slots 0 to 30 that have a MIDI key.
        if (w.drumPart && drumSlot >= 0 && drumSlot < 31 && w.drumUsed[drumSlot]) {
            char id[32];
            std::snprintf(id, sizeof id, "P%d-I%d", w.staff, w.drumIds[drumSlot]);
            w.WriteOpenTagWithValue("instrument id", id, "", "/", "\r\n");
        }
        w.WriteNumberElement("voice", voice + 1);
        const char* type = NoteTypeOfValue(value);
        if (type[0] != 0) {
            w.WriteAsciiElement("type", type);
        }
        for (int d = 0; d < dots; ++d) {
            w.WriteOpenTag("dot/", "\r\n");
        }
        if (headStyle == 0 && head.accidental >= 1 && head.accidental <= 7) {
            w.WriteAsciiElement("accidental", kAccidentalTexts[head.accidental]);
        }
        if (!grace) {
            WriteTimeModification(w, voice);
        }
        w.WriteAsciiElement("stem", stemDown ? "down" : "up");
        if (headStyle == 1) {
            w.WriteAsciiElement("notehead", "x");
        }
        for (size_t n = 0; n < beams.size(); ++n) {
            w.WriteOpenTagWithNumber("beam number", static_cast<int32_t>(n + 1), "", "", "");
            w.WriteRaw(beams[n], "");
            w.WriteCloseTag("beam", true);
        }
        WriteNotations(w, voice, length1024, stave.tablature ? head.string : -1, head.fret,
                       i == 0 ? marks : 0, ties, i == 0, grace);
        if (i == 0) {
            WriteLyrics(w, offset);
        }
        w.EndElement("note");
    }
    // Cleared only after the loop because each head reads them; left set, they would apply to the
    // next chord too.
    w.tieMarker = false;
    w.ornament = 0;
    w.noteInBar = true;
    w.bar.RecordEvent(voice, length);
}
