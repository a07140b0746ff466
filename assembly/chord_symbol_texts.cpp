// Chord symbol texts from the two name tables; the parsers that read such texts back are their inverse.
#include "assembly/chord_symbol_texts.h"

#include <string>

namespace {

constexpr const char16_t* kNoteNames[17] = {u"C",  u"C#", u"Db", u"D",  u"D#", u"Eb", u"E",  u"F", u"F#",
                                            u"Gb", u"G",  u"G#", u"Ab", u"A",  u"A#", u"Bb", u"B"};

constexpr const char16_t* kSuffixes[50] = {
    u"",       u"m",        u"m(maj7)", u"m(add9)", u"5",      u"sus2", u"sus4", u"6",     u"6/9",
    u"mb6",    u"m6",       u"m6/9",    u"7",       u"7b5",    u"7b9",  u"7#9",  u"7b5#9", u"7#11",
    u"m7",     u"m7b5",     u"maj7",    u"maj7#11", u"7sus4",  u"9",    u"9b5",  u"maj9",  u"m9",
    u"m9b5",   u"m9(maj7)", u"9sus4",   u"add9",    u"11",     u"m11",  u"13",   u"m13",   u"maj13",
    u"13sus4", u"aug",      u"aug7",    u"aug7b9",  u"aug7#9", u"aug9", u"+",    u"+7",    u"+7b9",
    u"+7#9",   u"+9",       u"dim",     u"dim7",    u"13b9"};

struct ChordTextState {
    std::u16string buffer;
};
ChordTextState g_chordText;

}  // namespace

const char16_t* NoteNameText(int index) {
    return index >= 0 && index <= 16 ? kNoteNames[index] : u"";
}

const char16_t* ChordSuffixText(int kind) {
    return kind >= 0 && kind < 50 ? kSuffixes[kind] : u"";
}

const char16_t* ChordSymbolText(int root, int kind, int bass) {
    std::u16string& text = g_chordText.buffer;
    text = NoteNameText(root);
    text += ChordSuffixText(kind);
    if (bass != root) {
        text += u"/";
        text += NoteNameText(bass);
    }
    return text.c_str();
}
