// Chord symbol texts from the two name tables; the parsers that read such texts back are their inverse,
// and the cleaning of chord texts read from the page repairs the letters that printed chord symbols are
// most often misread as.
#include "assembly/chord_symbol_texts.h"

#include <string>

#include "assembly/text_control_chars.h"
#include "foundation/text/text_conversion.h"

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

// Two-unit names first, so that "C#" is not read as "C"; the flag marks the names compared ignoring case.
struct NameEntry {
    const char16_t* name;
    int index;
    bool ignoreCase;
};
constexpr NameEntry kNameOrder[17] = {
    {u"C#", 1, true},  {u"Db", 2, false},  {u"D#", 4, false},  {u"Eb", 5, false},  {u"F#", 8, true},
    {u"Gb", 9, false}, {u"G#", 11, false}, {u"Ab", 12, false}, {u"A#", 14, false}, {u"Bb", 15, false},
    {u"C", 0, true},   {u"D", 3, false},   {u"E", 6, false},   {u"F", 7, true},    {u"G", 10, false},
    {u"A", 13, false}, {u"B", 16, false}};

// Suffixes longest first, so that "maj7" is not read as "m"; two spellings of the power chord and the
// bare "sus" are read besides the table's own.
struct SuffixEntry {
    const char16_t* text;
    int kind;
};
constexpr SuffixEntry kSuffixOrder[] = {
    {u"5(no3rd)", 4}, {u"5(omit3)", 4}, {u"m9(maj7)", 28}, {u"m(maj7)", 2}, {u"m(add9)", 3}, {u"maj7#11", 21},
    {u"13sus4", 36},  {u"aug7b9", 39},  {u"aug7#9", 40},   {u"7b5#9", 16},  {u"7sus4", 22},  {u"9sus4", 29},
    {u"maj13", 35},   {u"sus2", 5},     {u"sus4", 6},      {u"m6/9", 11},   {u"7#11", 17},   {u"m7b5", 19},
    {u"maj7", 20},    {u"maj9", 25},    {u"m9b5", 27},     {u"add9", 30},   {u"aug7", 38},   {u"aug9", 41},
    {u"+7b9", 44},    {u"+7#9", 45},    {u"dim7", 48},     {u"13b9", 49},   {u"sus", 6},     {u"6/9", 8},
    {u"mb6", 9},      {u"7b5", 13},     {u"7b9", 14},      {u"7#9", 15},    {u"9b5", 24},    {u"m11", 32},
    {u"m13", 34},     {u"aug", 37},     {u"dim", 47},      {u"m6", 10},     {u"m7", 18},     {u"m9", 26},
    {u"11", 31},      {u"13", 33},      {u"+7", 43},       {u"+9", 46},     {u"5", 4},       {u"m", 1},
    {u"6", 7},        {u"7", 12},       {u"9", 23},        {u"+", 42}};

// A text longer than this is no chord symbol.
constexpr int kChordTextMax = 15;
// A parse shorter than this must cover a text of at most kShortParseTextMax units; a longer one at least
// half of it.
constexpr int kShortParse = 5;
constexpr int kShortParseTextMax = 9;

int Units(const char16_t* text) {
    return static_cast<int>(std::char_traits<char16_t>::length(text));
}

// True when the text starts with name (n units); a shorter text never does.
bool StartsWith(const char16_t* text, const char16_t* name, int n, bool ignoreCase) {
    for (int i = 0; i < n; ++i) {
        if (text[i] == 0) {
            return false;
        }
    }
    return (ignoreCase ? Str_CompareNoCaseN(text, name, n) : Str_CompareCaseN(text, name, n)) == 0;
}

bool DroppedFromChordText(char16_t c) {
    switch (c) {
        case u'"':
        case u'\'':
        case u'(':
        case u')':
        case u'[':
        case u']':
        case u',':
        case u'-':
        case u'.':
        case u':':
        case u';':
        case u'<':
        case u'>':
        case u' ':
            return true;
        default:
            return IsControlChar(c);
    }
}

// A misread pair (before the text's last unit) that stands for one letter; 0 for none.
char16_t PairRepair(char16_t a, char16_t b) {
    if ((a == u'I' && b == u'.') || (a == u'\\' && (b == u',' || b == u'\'')) || (a == u'j' && b == u',') ||
        (a == u'l' && b == u'>')) {
        return u'b';
    }
    if (a == u't' && b == u'n') {
        return u'm';
    }
    return 0;
}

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

int ParseChordNoteName(const char16_t* text, int* length) {
    if (text == nullptr) {
        return -1;
    }
    for (const NameEntry& e : kNameOrder) {
        const int n = Units(e.name);
        if (StartsWith(text, e.name, n, e.ignoreCase)) {
            if (length != nullptr) {
                *length = n;
            }
            return e.index;
        }
    }
    return -1;
}

int ParseChordBass(char16_t* text, int* length) {
    if (text == nullptr) {
        return -1;
    }
    switch (text[0]) {
        case u'/':
        case u'1':
        case u'I':
        case u'l':
        case u't':
        case u'|':
            break;
        default:
            return -1;
    }
    int nameLength = 0;
    const int name = ParseChordNoteName(text + 1, &nameLength);
    if (name < 0) {
        return -1;
    }
    text[0] = u'/';
    if (length != nullptr) {
        *length = 1 + nameLength;
    }
    return name;
}

int ParseChordSuffix(const char16_t* text, int* length) {
    if (text == nullptr) {
        return -1;
    }
    for (const SuffixEntry& e : kSuffixOrder) {
        const int n = Units(e.text);
        if (StartsWith(text, e.text, n, true)) {
            if (length != nullptr) {
                *length = n;
            }
            return e.kind;
        }
    }
    return -1;
}

int ParseChordText(const char16_t* text, char16_t* out) {
    if (text == nullptr || out == nullptr) {
        return -1;
    }
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
    out[0] = 0;
    if (length > kChordTextMax) {
        return -1;
    }
    int repairs = 0;
    int n = 0;
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (i + 1 < length) {
            const char16_t pair = PairRepair(c, text[i + 1]);
            if (pair != 0) {
                out[n++] = pair;
                ++repairs;
                ++i;
                continue;
            }
        }
        if (DroppedFromChordText(c)) {
            continue;
        }
        char16_t to = c;
        switch (c) {
            case u'\u00FE':
            case u'\u00DE':
                to = u'b';
                break;
            case u'P':
                to = n == 0 ? u'F' : u'b';
                break;
            case u'8':
                to = u'B';
                break;
            case u'?':
                to = u'7';
                break;
            case u'O':
                to = length > 1 ? u'D' : c;
                break;
            case u'S':
                to = u'5';
                break;
            default:
                break;
        }
        repairs += to != c ? 1 : 0;
        out[n++] = to;
    }
    out[n] = 0;
    if (n == 0 || (n == 1 && length > 1 && Char_IsLower(out[0]))) {
        return -1;
    }
    int a = 0;
    if (ParseChordNoteName(out, &a) < 0) {
        return -1;
    }
    int b = 0;
    if (out[a] != 0 && ParseChordSuffix(out + a, &b) < 0 && ParseChordBass(out + a, &b) < 0) {
        return -1;
    }
    const bool covered = a + b < kShortParse ? n <= kShortParseTextMax : a + b >= n / 2;
    return covered ? repairs : -1;
}
