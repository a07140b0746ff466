// The names of chord symbols: the 17 note names, the 50 chord suffixes and the text a chord symbol is
// shown as, root name, suffix and "/" with the bass when the bass differs from the root.
#pragma once

// "C", "C#", "Db", ... "Bb", "B" by index 0 to 16; "" above.
const char16_t* NoteNameText(int index);
// The suffix of a chord kind 0 to 49 ("" for kind 0, the major triad); "" above.
const char16_t* ChordSuffixText(int kind);
// The chord symbol's text in one process-wide buffer that the next call overwrites.
const char16_t* ChordSymbolText(int root, int kind, int bass);

// Parsers of chord-symbol texts, the inverse of ChordSymbolText for the texts of the tables.
// The note name that starts the text (0 to 16) with its length 1 or 2; -1 for none. "C", "F" and their
// sharps are matched in either case, the other names with case significant.
int ParseChordNoteName(const char16_t* text, int* length);
// A bass: "/" or a look-alike of it read from the page ("1", "I", "l", "t", "|") and a note name. The
// look-alike is rewritten as "/" in the text; length is 2 or 3. -1 for none.
int ParseChordBass(char16_t* text, int* length);
// The suffix kind 1 to 49 that starts the text, case ignored, with the number of units matched; -1 none.
int ParseChordSuffix(const char16_t* text, int* length);
// Cleans a text read from the page into out (16 units) and judges it: the number of repairs made, or -1
// when it is no chord symbol.
constexpr int kChordTextUnits = 16;
int ParseChordText(const char16_t* text, char16_t* out);
