// The text-line lists of the page. The engine does not read text lines yet, so both lists stay empty;
// the word accessors keep the tests of a real list, so a caller that asks for a word that is not there
// stops the page as it would with lines.
#include "engine/text/text_line_finding.h"

#include "engine/engine_fatal.h"

namespace {

constexpr int32_t kWordsPerLine = 1000;

struct TextLineState {
    int32_t lyricLines = 0;
    int32_t textLines = 0;
};
TextLineState g_text;

// Every word reference names a line of a list; with empty lists none does.
void CheckWord(int32_t reference, int32_t lines) {
    EngineCheckIndex(reference < 0 ? -1 : reference / kWordsPerLine, lines);
    EngineStop(kEngineTagBadIndex);  // no line holds words yet
}

}  // namespace

void Findtext_Run(bool lyricsOn, bool chordsOn) {
    (void)lyricsOn;
    (void)chordsOn;
    g_text = TextLineState{};
}

void Findtext_Reset() {
    g_text = TextLineState{};
}

int32_t Findtext_LyricCount() {
    return g_text.lyricLines;
}

int32_t Findtext_TextCount() {
    return g_text.textLines;
}

int32_t Findtext_LyricWordCount(int line) {
    EngineCheckIndex(line, g_text.lyricLines);
    return 0;
}

int32_t Findtext_TextWordCount(int line) {
    EngineCheckIndex(line, g_text.textLines);
    return 0;
}

EngineBox Findtext_LyricWordBox(int32_t reference) {
    CheckWord(reference, g_text.lyricLines);
    return EngineBox{};
}

EngineBox Findtext_TextWordBox(int32_t reference) {
    CheckWord(reference, g_text.textLines);
    return EngineBox{};
}

void Findtext_LyricWordClear(int32_t reference) {
    CheckWord(reference, g_text.lyricLines);
}

void Findtext_TextWordClear(int32_t reference) {
    CheckWord(reference, g_text.textLines);
}

int32_t Findtext_WordRef(int line, int word) {
    return line * kWordsPerLine + word;
}

int32_t Findtext_RefLine(int32_t reference) {
    return reference / kWordsPerLine;
}

void Findtext_SplitRef(int32_t reference, int* line, int* word) {
    *line = reference / kWordsPerLine;
    *word = reference % kWordsPerLine;
}
