// The MusicXML writer: the output primitives (xml_writer.h) and the musical state that the part, measure,
// note and direction writers keep while one stave is written as one part. Everything here is reset at the
// start of each part; the export (musicxml_export.h) owns the writer for the whole file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/beat_counter.h"
#include "output/musicxml/xml_writer.h"
#include "output/niff/symbol_states.h"
#include "score/streams/score_items.h"

class CTSReaderIndexer;

// MusicXML numbers slurs 1 to 6: more at once would be refused by its DTD, so a seventh is ignored.
constexpr int kMusicXmlSlurSlots = 6;
constexpr int kMusicXmlVoices = 4;
constexpr int kTieSlots = 32;
constexpr int kDrumSlots = 32;
// Octaves 0 to 9, MusicXML's own range, so that a high note on an octave clef still has its place.
constexpr int kAccidentalOctaves = 10;

struct AccidentalEntry {
    int32_t alter = 0;
    bool tied = false;
    bool carried = false;
};

class CMXMLWriter : public CXmlOutput {
public:
    CMXMLWriter() = default;

    // Scale factor g: tenths per position unit (40 / S).
    double scale = 10.0;

    // ---- Part attributes ----
    bool divisionsWritten = false;
    bool staffDetailsDone = false;
    bool transpositionDone = false;
    bool keyChanged = false;
    bool timeChanged = false;
    bool clefChanged = false;
    bool keyForced = true;
    bool timeForced = true;
    bool clefForced = true;
    bool attributesWritten = false;
    bool clefSeen = false;
    int32_t currentKey = 0;
    const char* clefSign = "G";
    int32_t clefLine = 2;
    int32_t clefOctave = 0;
    int32_t clefCode = 1;
    int32_t timeNumerator = 4;
    int32_t timeDenominatorCode = 5;
    bool timeSymbol = false;
    int32_t divisions = 1;
    int32_t staff = 1;
    int32_t staffCount = 1;
    int32_t transposition = 0;
    CXMLOptionalSection attributes{"attributes"};

    // ---- Endings ----
    int32_t endingNumber = 0;
    int32_t endingBars = 0;
    int32_t barsRemaining = 0;

    // ---- Notes ----
    AccidentalEntry accidentals[7][kAccidentalOctaves];
    int32_t keyFifths = 0;
    bool tieMarker = false;
    bool tieStops[kMusicXmlVoices][kTieSlots] = {};
    // The letter ('A' to 'G', ' ' before the first) and octave of the last head whose pitch was found.
    char lastLetter = ' ';
    int32_t lastOctave = 0;
    bool drumPart = false;
    bool drumUsed[kDrumSlots] = {};
    int32_t drumIds[kDrumSlots] = {};
    int32_t staveLines = 5;
    bool tablature = false;
    bool editorial = false;

    // ---- Directions and spans ----
    int32_t ornament = 0;
    int32_t pedal = 0;
    int32_t segnoCoda = 0;
    std::u16string segnoCodaText;
    // The note value of the last chord written in each voice when it was beamed, -1 when it was not.
    int32_t beamValue[kMusicXmlVoices] = {-1, -1, -1, -1};
    bool tupletPending = false;
    bool tupletActive[kMusicXmlVoices] = {};
    int32_t tupletRemaining[kMusicXmlVoices] = {};
    int32_t tupletNotesLeft[kMusicXmlVoices] = {};
    TupletRecord tuplets[kMusicXmlVoices];
    bool slurPending = false;
    bool slurActive[kMusicXmlSlurSlots] = {};
    int32_t slurRemaining[kMusicXmlSlurSlots] = {};
    int32_t slurVoice[kMusicXmlSlurSlots] = {};
    bool wedgePending = false;
    bool wedgeOpen = false;
    CNiffDescriptionHairpin wedge;
    CNiffDescriptionHairpin wedgeToStop;
    uint8_t lyricSyllabic[4] = {0, 0, 0, 0};

    // ---- Walk ----
    BarContext bar;
    int32_t measure = 1;
    int32_t totalBars = 0;
    int32_t system = 0;
    int32_t firstBarOfSystem = 1;
    bool contentSeen = false;
    bool noteInBar = false;
    bool timeHandled = false;
    bool barOverflow = false;
    bool streamEnded = false;

    // ---- Multi-bar rests ----
    // A multi-bar rest of n bars is one bar of the stave but n measures of the file: the n - 1 further
    // measures come after the bar it stands in, in every part, so that parts keep the same measures.
    // For each bar of the index (from 1) the most bars a multi-bar rest that starts there spans in any
    // part; empty when the score has none. The survey fills it before the parts are written.
    std::vector<int32_t> multiRestSpans;
    bool surveying = false;
    // Measures this part has written beyond the index's bars.
    int32_t extraMeasures = 0;
    // The span of a multi-bar rest whose measure-style goes with the attributes being collected.
    int32_t multipleRest = 0;
    // The bar of the index being written: measures less the multi-bar rests' further measures.
    int32_t IndexBar() const { return measure - extraMeasures; }
    // The further measures after an index bar (0 for bars without a multi-bar rest).
    int32_t ExtraMeasuresAfter(int32_t bar) const;

    // Resets everything a part keeps, the accidental state to key 0.
    void ResetPart();
    // Every accidental-state entry set to the key of the given fifths (|fifths| below 8, else the export
    // check fails); where the key changes, tied entries are carried instead.
    void SetKey(int32_t fifths);
    // A bar line: tied entries are carried, the others go back to the key.
    void AccidentalsAtBarLine();
    // The entry of a letter and octave; a letter that is not A to G or an octave outside 0 to 9 fails
    // the export check.
    AccidentalEntry& Accidental(char letter, int32_t octave);
    // One entry back to the key signature's alteration, not tied, not carried.
    void ResetToKey(char letter, int32_t octave);
    // relative-y="Y" relative-x="X" for a position (tenths, 20 taken off y before truncation).
    std::string FormatPositionAttributes(int32_t x, int32_t y) const;
};

// The MusicXML type name of a note-value code (0 "128th" .. 8 "breve"), "" above.
const char* NoteTypeOfValue(int value);
// The type name of a denominator (1 "whole" .. 128 "128th"), "" for any other.
const char* NoteTypeOfDenominator(int32_t denominator);
