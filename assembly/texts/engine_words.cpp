// Copying the engine's own words. A page the engine described nothing of (a handwritten page, or no
// engine run) gives no words; the description's counts bound every index asked for.
#include "assembly/texts/engine_words.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "assembly/texts/text_records.h"
#include "engine/description/score_description.h"
#include "foundation/text/text_conversion.h"
#include "shell/reading_settings.h"

namespace {

// Turns what the engine recognised on page 0 into text records marked as coming from the engine.
// InterpretTextWords walks the systems and their staves, and for each stave adds lyrics, dynamics,
// flow words and pedal words in that order. Every adder reads its elements from the description,
// builds a box with Box, and appends through Add to the same item and line arrays, whose counts
// advance as they go. An adder answers false at the first text that cannot be added, and that ends
// the whole walk.
constexpr const char16_t* kDynamicWords[] = {u"pppp", u"ppp", u"pp",   u"p",    u"mp",  u"mf",
                                             u"f",    u"ff",  u"fff",  u"ffff", u"fp",  u"sf",
                                             u"fz",   u"sfz", u"sffz", u"sfp",  u"sfpp"};
// Type 2 is the first entry, "pppp", and type 18 the last, "sfpp". The order of kDynamicWords is
// therefore part of the mapping and cannot be rearranged.
constexpr int kFirstDynamicType = 2;
constexpr int kDynamicWordCount = static_cast<int>(std::size(kDynamicWords));
constexpr const char16_t* kFlowWords[] = {u"CODA", u"SEGNO", u"ENDING1", u"ENDING2", u"ENDING3", u"ENDING4"};
constexpr int kFlowWordCount = static_cast<int>(std::size(kFlowWords));
// Indexes kFlowWords directly: types 0 and 1 are CODA and SEGNO, and 2 to 5 are the endings.
constexpr int kFirstEndingType = 2;
constexpr int16_t kEngineDynamicStyle = 19;
constexpr int16_t kEngineEndingStyle = 1;
constexpr int kDescriptionPage = 0;
// "Instrument language" values whose lyrics the engine reads well enough to take.
constexpr int32_t kLyricLanguages[] = {0, 1, 2, 3, 4, 5, 7, 9, 103};

// Takes 64 bits so that callers can widen a box without overflow first. Out-of-range values stick
// at the limit: 40000 becomes 32767 instead of wrapping to a negative coordinate.
int16_t Clamp16(int64_t value) {
    return static_cast<int16_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Baseline and style are left for the caller, since each kind of word sets them differently.
TextRecordFields Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    TextRecordFields f;
    f.left = Clamp16(left);
    f.top = Clamp16(top);
    f.right = Clamp16(right);
    f.bottom = Clamp16(bottom);
    f.flags = kTextFromEngine;
    f.classByte = kTextClassRead;
    return f;
}

// A negative answer from TextRecords_Add becomes false, which the adders pass straight up.
bool Add(const std::u16string& text, const TextRecordFields& f, TextItem* items, int32_t* itemCount,
         TextLine* lines, int32_t* lineCount) {
    return TextRecords_Add(text.c_str(), static_cast<int32_t>(text.size()), f, items, itemCount, lines,
                           lineCount) >= 0;
}

bool HasDescription() {
    const ScoreDescription& d = Mscript_Description();
    return d.pages != nullptr && d.npages > kDescriptionPage;
}

}  // namespace

// Every syllable becomes a text of its own, while baseline and style come from the line it belongs
// to. Texts added before a failure stay in the arrays.
bool AddEngineLyrics(int32_t system, int32_t stave, TextItem* items, int32_t* itemCount, TextLine* lines,
                     int32_t* lineCount) {
    const int32_t lineTotal = Mscript_NumLyricLines(kDescriptionPage, system, stave);
    for (int32_t l = 0; l < lineTotal; ++l) {
        const ScoreLyricLine line = Mscript_GetLyricLine(kDescriptionPage, system, stave, l);
        // The mean of the two end rows serves the whole line, even a sloping one: rows 100 and 110
        // give 105. The sum is made in 64 bits so that large rows cannot overflow.
        const int32_t baseline = static_cast<int32_t>((int64_t{line.p0.row} + line.p1.row) / 2);
        const int32_t count = Mscript_NumLyricElements(kDescriptionPage, system, stave, l);
        for (int32_t e = 0; e < count; ++e) {
            const ScoreLyricElement syllable = Mscript_GetLyricElement(kDescriptionPage, system, stave, l, e);
            // The extra zero byte terminates the text even when a syllable fills its field
            // completely.
            char bytes[kSyllableTextBytes + 1] = {};
            std::memcpy(bytes, syllable.text, kSyllableTextBytes);
            const std::u16string text = Str_FromSystemText(bytes, true, 0);
            const int64_t left = syllable.box[0], top = syllable.box[1], right = syllable.box[2];
            const int64_t bottom = syllable.box[3];
            TextRecordFields f = Box(0, 0, 0, 0);
            f.left = Clamp16(left);
            f.right = Clamp16(right);
            // The box grows by a quarter of its height above and a third below: 100 to 124 becomes
            // 94 to 132. Both lines use the original edges, not the already widened ones.
            f.top = Clamp16(top - (bottom - top) / 4);
            f.bottom = Clamp16(bottom + (bottom - top) / 3);
            f.baseline = Clamp16(baseline);
            f.style = TextStyleCode((line.style & 1) != 0, (line.style & 2) != 0);
            f.classByte = kTextClassLyric;
            if (!Add(text, f, items, itemCount, lines, lineCount)) {
                return false;
            }
        }
    }
    return true;
}

bool AddEngineDynamics(int32_t system, int32_t stave, TextItem* items, int32_t* itemCount, TextLine* lines,
                       int32_t* lineCount) {
    const int32_t count = Mscript_NumDynamics(kDescriptionPage, system, stave);
    for (int32_t i = 0; i < count; ++i) {
        const ScoreDynamic d = Mscript_GetDynamic(kDescriptionPage, system, stave, i);
        const int word = d.type - kFirstDynamicType;
        // An unknown type is skipped and the loop goes on; only a text that cannot be added counts
        // as failure.
        if (word < 0 || word >= kDynamicWordCount) {
            continue;
        }
        TextRecordFields f = Box(d.left, 0, d.right, d.bottom);
        // Raises the top by a third of the height, so 90 to 120 starts at 80. The 0 given to Box
        // is only a placeholder for this value.
        f.top = Clamp16(int64_t{d.top} - (int64_t{d.bottom} - d.top) / 3);
        f.baseline = f.bottom;
        f.style = kEngineDynamicStyle;
        if (!Add(kDynamicWords[word], f, items, itemCount, lines, lineCount)) {
            return false;
        }
    }
    return true;
}

bool AddEngineFlowWords(int32_t system, int32_t stave, TextItem* items, int32_t* itemCount, TextLine* lines,
                        int32_t* lineCount) {
    const int32_t count = Mscript_NumFlowControls(kDescriptionPage, system, stave);
    for (int32_t i = 0; i < count; ++i) {
        const ScoreFlowControl flow = Mscript_GetFlowControl(kDescriptionPage, system, stave, i);
        if (flow.type >= kFlowWordCount) {
            continue;
        }
        TextRecordFields f = Box(flow.left, flow.top, flow.right, flow.bottom);
        f.baseline = f.top;
        f.style = flow.type < kFirstEndingType ? TextStyleCode(false, false) : kEngineEndingStyle;
        // The marker unit comes before the word, so type 2 is stored as the marker followed by
        // "ENDING1".
        if (!Add(std::u16string(1, kFlowWordMarker) + kFlowWords[flow.type], f, items, itemCount, lines,
                 lineCount)) {
            return false;
        }
    }
    return true;
}

bool AddEnginePedalWords(int32_t system, int32_t stave, TextItem* items, int32_t* itemCount, TextLine* lines,
                         int32_t* lineCount, int32_t runningStave) {
    const int32_t count = Mscript_NumFloatingSymbols(kDescriptionPage, system, stave);
    for (int32_t i = 0; i < count; ++i) {
        const ScoreFloatingSymbol symbol = Mscript_GetFloatingSymbol(kDescriptionPage, system, stave, i);
        if (symbol.type >= kOrnamentWordCount) {
            continue;
        }
        TextRecordFields f = Box(symbol.left, symbol.top, symbol.right, symbol.bottom);
        f.baseline = f.top;
        // For these texts the style field carries the running stave number, not a style code, so
        // code that reads it must look at the kind of word first.
        f.style = Clamp16(runningStave);
        if (!Add(std::u16string(1, kPedalWordMarker) + kOrnamentWords[symbol.type], f, items, itemCount,
                 lines, lineCount)) {
            return false;
        }
    }
    return true;
}

// Answers true on every path, also when the walk stops early, so the result does not tell whether
// all words were taken.
bool InterpretTextWords(TextItem* items, int32_t* itemCount, TextLine* lines, int32_t* lineCount) {
    if (!HasDescription()) {
        return true;
    }
    const int32_t language = ReadingSettings.instrumentLanguage;
    // A language outside the list loses only its lyrics; the other three kinds of word are still
    // taken.
    const bool lyrics = std::find(std::begin(kLyricLanguages), std::end(kLyricLanguages), language) !=
                        std::end(kLyricLanguages);
    int32_t running = 0;
    const int32_t systems = Mscript_NumSystems(kDescriptionPage);
    for (int32_t system = 0; system < systems; ++system) {
        const int32_t staves = Mscript_NumStaves(kDescriptionPage, system);
        // The running number goes on across systems, while stave restarts at 0. After a first
        // system of two staves, the second system begins at running 2.
        for (int32_t stave = 0; stave < staves; ++stave, ++running) {
            // Evaluation stops at the first false, so once a text cannot be added, the later kinds
            // for this stave are not tried.
            const bool room =
                (!lyrics || AddEngineLyrics(system, stave, items, itemCount, lines, lineCount)) &&
                AddEngineDynamics(system, stave, items, itemCount, lines, lineCount) &&
                AddEngineFlowWords(system, stave, items, itemCount, lines, lineCount) &&
                AddEnginePedalWords(system, stave, items, itemCount, lines, lineCount, running);
            if (!room) {
                return true;
            }
        }
    }
    return true;
}

// Answers false without reading the pointer, so any value, null included, gives the same result.
bool OcrHookNoop(const void*) {
    return false;
}

bool OcrHookNoop2() {
    return false;
}
