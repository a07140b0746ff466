// The names of chord symbols: the 17 note names, the 50 chord suffixes and the text a chord symbol is
// shown as, root name, suffix and "/" with the bass when the bass differs from the root.
#pragma once

// "C", "C#", "Db", ... "Bb", "B" by index 0 to 16; "" above.
const char16_t* NoteNameText(int index);
// The suffix of a chord kind 0 to 49 ("" for kind 0, the major triad); "" above.
const char16_t* ChordSuffixText(int kind);
// The chord symbol's text in one process-wide buffer that the next call overwrites.
const char16_t* ChordSymbolText(int root, int kind, int bass);
