// The part state of the MusicXML writer: its reset, the accidental state that remembers alterations
// through a bar, and the small name tables shared by the note and padding writers.
#include "output/musicxml/musicxml_writer.h"

#include <cstdio>

#include "foundation/messages/check_or_throw.h"

namespace {

// Keeps the alteration in force for each letter and octave while a part is written. ResetPart
// empties the table and sets key 0, SetKey and AccidentalsAtBarLine refill it from the key while
// sparing tied entries, and the note writer reads and changes single entries through Accidental
// and ResetToKey. The name tables answer an empty string for a code they do not know, which
// callers take as no element to write.
void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

constexpr const char* kSharpOrder = "FCGDAEB";
constexpr const char* kFlatOrder = "BEADGCF";

int LetterIndex(char letter) {
    return letter >= 'A' && letter <= 'G' ? letter - 'A' : -1;
}

// Walks the order in which a signature adds its signs. With 2 fifths F and C answer 1; with -3, B,
// E and A answer -1. At most one of the loops runs, and neither does for 0.
int32_t KeyAlter(char letter, int32_t fifths) {
    for (int i = 0; i < fifths && i < 7; ++i) {
        if (kSharpOrder[i] == letter) {
            return 1;
        }
    }
    for (int i = 0; i < -fifths && i < 7; ++i) {
        if (kFlatOrder[i] == letter) {
            return -1;
        }
    }
    return 0;
}

}  // namespace

void CMXMLWriter::ResetPart() {
    divisionsWritten = staffDetailsDone = transpositionDone = false;
    keyChanged = timeChanged = clefChanged = false;
    keyForced = timeForced = clefForced = true;
    attributesWritten = false;
    clefSeen = false;
    ornament = pedal = segnoCoda = 0;
    segnoCodaText.clear();
    endingNumber = endingBars = barsRemaining = 0;
    slurPending = false;
    for (int i = 0; i < kMusicXmlSlurSlots; ++i) {
        slurActive[i] = false;
        slurRemaining[i] = 0;
        slurVoice[i] = 0;
    }
    tupletPending = false;
    for (int v = 0; v < kMusicXmlVoices; ++v) {
        beamValue[v] = -1;
        tupletActive[v] = false;
        tupletRemaining[v] = 0;
        tupletNotesLeft[v] = 0;
        tuplets[v] = TupletRecord();
        for (int s = 0; s < kTieSlots; ++s) {
            tieStops[v][s] = false;
        }
    }
    tieMarker = false;
    wedgePending = wedgeOpen = false;
    for (uint8_t& state : lyricSyllabic) {
        state = 0;
    }
    // A blank letter is no valid index, so if a part's first head lies outside the clef's range,
    // Accidental fails the export.
    lastLetter = ' ';
    lastOctave = 0;
    extraMeasures = 0;
    multipleRest = 0;
    // Must come before SetKey, which spares tied entries: a tie left open at the end of one part
    // would otherwise carry its alteration into the next.
    for (auto& letter : accidentals) {
        for (AccidentalEntry& entry : letter) {
            entry = AccidentalEntry{};
        }
    }
    SetKey(0);
}

// An entry of 8 bars gives 7 further measures; 0 and 1 give none. During the survey the answer is
// 0, as the spans are still being collected.
int32_t CMXMLWriter::ExtraMeasuresAfter(int32_t bar) const {
    if (surveying || bar < 1 || bar >= static_cast<int32_t>(multiRestSpans.size())) {
        return 0;
    }
    return multiRestSpans[bar] > 1 ? multiRestSpans[bar] - 1 : 0;
}

void CMXMLWriter::SetKey(int32_t fifths) {
    Check(fifths > -8 && fifths < 8);
    // A note tied over a key change keeps its pitch: its entry is carried, as over a bar line, and goes
    // to the new key where its tie ends. So does a note tied into a new system, whose key is repeated
    // there: some engravers print its accidental again (and the head's own accidental then sets it), others
    // do not.
    keyFifths = fifths;
    for (int l = 0; l < 7; ++l) {
        const int32_t alter = KeyAlter(static_cast<char>('A' + l), fifths);
        for (int o = 0; o < kAccidentalOctaves; ++o) {
            AccidentalEntry& entry = accidentals[l][o];
            if (entry.tied) {
                entry.carried = true;
            } else {
                entry = AccidentalEntry{alter, false, false};
            }
        }
    }
}

// Works like SetKey with the key unchanged. An entry tied across several bar lines stays carried
// until its tie ends.
void CMXMLWriter::AccidentalsAtBarLine() {
    for (int l = 0; l < 7; ++l) {
        const int32_t alter = KeyAlter(static_cast<char>('A' + l), keyFifths);
        for (int o = 0; o < kAccidentalOctaves; ++o) {
            AccidentalEntry& entry = accidentals[l][o];
            if (entry.tied) {
                entry.carried = true;
            } else {
                entry = AccidentalEntry{alter, false, false};
            }
        }
    }
}

// The reference points into the table itself, so a caller's write changes what later heads on this
// letter and octave read.
AccidentalEntry& CMXMLWriter::Accidental(char letter, int32_t octave) {
    const int index = LetterIndex(letter);
    Check(index >= 0 && octave >= 0 && octave < kAccidentalOctaves);
    return accidentals[index][octave];
}

void CMXMLWriter::ResetToKey(char letter, int32_t octave) {
    Accidental(letter, octave) = AccidentalEntry{KeyAlter(letter, keyFifths), false, false};
}

std::string CMXMLWriter::FormatPositionAttributes(int32_t x, int32_t y) const {
    const int X = static_cast<int>(x * scale);
    // The cast truncates towards zero after the 20 is taken off: at scale 7.5, y = 1 gives -12.5
    // and so -12.
    const int Y = static_cast<int>(y * scale - 20);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%s=\"%d\" %s=\"%d\"", "relative-y", Y, "relative-x", X);
    return buffer;
}

const char* NoteTypeOfValue(int value) {
    static const char* kTypes[9] = {"128th",   "64th", "32nd",  "16th", "eighth",
                                    "quarter", "half", "whole", "breve"};
    return value >= 0 && value <= 8 ? kTypes[value] : "";
}

// Only powers of two up to 128 have a name. WriteTimeModification leaves out normal-type for
// others, such as 12.
const char* NoteTypeOfDenominator(int32_t denominator) {
    switch (denominator) {
        case 1:
            return "whole";
        case 2:
            return "half";
        case 4:
            return "quarter";
        case 8:
            return "eighth";
        case 16:
            return "16th";
        case 32:
            return "32nd";
        case 64:
            return "64th";
        case 128:
            return "128th";
        default:
            return "";
    }
}
