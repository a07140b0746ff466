// The instrument table and the lookup of a stave's instrument. The table file is read whole on first use
// and kept; it is walked line by line for every lookup. A stave name that holds a standard instrument name
// is looked up by that name exactly; any other name by the longest table name that begins one of its words.
#include "score/staves/instruments.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "documents/page_store/page_buffer.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "score/staves/instrument_name_lists.h"

namespace {

constexpr const char16_t* kTableFile = u"GeneralMIDI.txt";
// A table file larger than this is not an instrument table.
constexpr long kMaxTableBytes = 1 << 20;
constexpr int kNameCapacity = 256;  // the name is kept up to 255 units
constexpr int kAlertTextCapacity = 256;
// One unit of the line buffer is kept back for the terminating 0.
constexpr int kLineUnits = kGetLineCapacity - 1;

// Answers for a lookup that finds no table entry; Instrument_DefaultProgram picks among the three
// by the stave's tablature flag and line count.
constexpr int32_t kProgramOrdinary = 1;
constexpr int32_t kProgramTablature4 = 33;
constexpr int32_t kProgramTablature = 26;
// Two digits hold the value to 99 at most, which fits the int8_t it is stored in with either sign.
constexpr int kMaxTranspositionDigits = 2;
// The length shared by all the words in kPolyphonyWords. The parser steps over a matched word by
// this constant, so a word of another length would leave it at the wrong place in the line.
constexpr int kPolyphonyWordLength = 9;

// Drum notes of position codes 1 to 31 until a percussion entry says otherwise: the white keys from the
// A below the bass stave up to the C four octaves above middle C (code 10 is middle C).
constexpr uint8_t kDefaultDrumNotes[31] = {45, 47, 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71,
                                           72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93, 95, 96};
// Percussion pairs: position codes 1 to 31 are written 49 to 79, drum notes n as n + 1.
constexpr int kPairPositionMin = 49;
constexpr int kPairPositionMax = 79;
constexpr int kPairPositionBias = 48;
constexpr int kPairNoteMin = 2;
constexpr int kPairNoteMax = 129;

// The word must be in capitals, because StartsWithNoCase raises only the text it is compared with.
// Kind 0 is left free to mean that no clef was named.
struct ClefWord {
    const char* word;
    uint8_t kind;
};
// Tested in this order, so that the pair is found before the treble clef alone.
constexpr ClefWord kClefWords[] = {
    {"TREBLE&BASS", kClefKindTrebleAndBass},
    {"TREBLE", 2},
    {"BASS", 8},
    {"FRENCHTREBLE", 1},
    {"SOPRANO", 3},
    {"MEZZOSOPRANO", 4},
    {"ALTO", 5},
    {"TENOR", 6},
    {"BARITONE", 7},
};
// The digit's place decides the variant: "8TREBLE" gives 2 and "TREBLE8" gives 1; a leading "15"
// gives 4 and a trailing one 3. Without a digit the variant stays 0.
constexpr uint8_t kVariantEightAbove = 2;
constexpr uint8_t kVariantFifteenAbove = 4;
constexpr uint8_t kVariantEightBelow = 1;
constexpr uint8_t kVariantFifteenBelow = 3;

struct PolyphonyWord {
    const char* word;
    uint8_t value;
};
constexpr PolyphonyWord kPolyphonyWords[] = {{"POLY_NONE", 0}, {"POLY_SOME", 1}, {"POLY_MANY", 2}};

// The lock guards both the flag and the text. Instrument_Lookup holds it for its whole walk, since
// it reads the text in place.
struct TableState {
    std::mutex lock;
    bool loaded = false;
    std::string text;
};
TableState g_table;

// The caller must hold the table's lock. A failed load leaves the flag unset, so the next lookup
// tries the file again.
bool LoadTable(TableState* table) {
    if (table->loaded) {
        return true;
    }
    char16_t path[kPathCapacity];
    ResourcesPath(path, kTableFile);
    FILE* stream = File_Open(path, kFileRead, false, 0);
    if (stream == nullptr) {
        return false;
    }
    const long extent = File_ReadExtent(stream);
    // Read into a local string first, so that a failed read leaves nothing half filled in the
    // table.
    std::string text;
    bool read = false;
    if (extent >= 0 && extent <= kMaxTableBytes) {
        text.resize(static_cast<size_t>(extent));
        // An empty file counts as read: it gives a table without lines, and lookups then fall to
        // the default program.
        read = extent == 0 || File_ReadBytes(stream, text.data(), static_cast<int>(extent)) == 0;
    }
    File_Close(stream);
    if (read) {
        table->text = std::move(text);
        table->loaded = true;
    }
    return read;
}

void ShowLineAlert() {
    char16_t text[kAlertTextCapacity];
    Msgs_Lookup(kGetLineAlert, text, kAlertTextCapacity);
    Error_ReportText(nullptr, text);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number at *p (digits only), held below a million so that no run of digits overflows.
int32_t ReadNumber(const char* line, int32_t* p) {
    int32_t value = 0;
    // Without a digit at *p the result is 0 and *p stays put; callers rely on that to pass over
    // lines that do not start with a number.
    while (IsDigit(line[*p])) {
        // Digits are taken while the value is below 1,000,000, so it can grow to 9,999,999 at
        // most; later digits are stepped over without being counted.
        if (value < 1000000) {
            value = value * 10 + (line[*p] - '0');
        }
        ++*p;
    }
    return value;
}

// Tests a prefix only, with nothing asked of what follows it: "Bassoon" starts with "BASS". The
// word must be in capitals.
bool StartsWithNoCase(const char* text, const char* word) {
    const size_t length = std::strlen(word);
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == 0) {
            return false;
        }
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != word[i]) {
            return false;
        }
    }
    return true;
}

// Each output may be null and is then left out. A percussion map needs room for 32 bytes: place 0,
// which is zeroed, and position codes 1 to 31.
void ClearOutputs(int8_t* transposition, uint8_t* percussionMap, InstrumentClefList* clefs,
                  uint8_t* polyphony) {
    if (transposition != nullptr) {
        *transposition = 0;
    }
    if (clefs != nullptr) {
        *clefs = InstrumentClefList{};
    }
    if (polyphony != nullptr) {
        *polyphony = 0;
    }
    if (percussionMap != nullptr) {
        percussionMap[0] = 0;
        std::copy(std::begin(kDefaultDrumNotes), std::end(kDefaultDrumNotes), percussionMap + 1);
    }
}

bool IsWordUnit(char16_t unit) {
    return Char_IsAlnum(unit) || Char_IsCJK(unit);
}

// Whether the pattern begins the text at position 0 or at the start of one of its later words (compared
// ignoring case); positions beyond text length - pattern length are not tried.
bool MatchesAtWordStart(const std::u16string& text, const std::u16string& pattern) {
    // An empty pattern would match any text, so it is refused; the size test also keeps the
    // subtraction below from wrapping around.
    if (pattern.empty() || text.size() < pattern.size()) {
        return false;
    }
    const size_t last = text.size() - pattern.size();
    const int n = static_cast<int>(pattern.size());
    size_t pos = 0;
    // After a miss, the rest of the word and the separators behind it are skipped. For "Bass
    // Clarinet" and "clarinet", last is 13 - 8 = 5: position 0 fails, the next word starts at 5,
    // and it matches there. The pattern's end need not be a word's end, so "bass" also matches
    // "Bassoon".
    while (pos <= last) {
        if (Str_CompareNoCaseN(text.c_str() + pos, pattern.c_str(), n) == 0) {
            return true;
        }
        while (pos < text.size() && IsWordUnit(text[pos])) {
            ++pos;
        }
        while (pos < text.size() && !IsWordUnit(text[pos])) {
            ++pos;
        }
    }
    return false;
}

std::u16string FromSystemText(const char* text) {
    return std::u16string(Str_FromSystemText(text, false, 1));
}

std::u16string Lowered(std::u16string text) {
    WStr_ToLowerInPlace(text.data());
    return text;
}

int32_t StaveLineCount(int32_t stave) {
    // The -1 can never equal a percussion entry's line count, which is 0 or more, so such entries
    // are passed over for a stave beyond the table.
    if (stave < 0 || stave >= kStreamTableEntries) {
        return -1;
    }
    return MainPageBuffer.staveLineCounts[stave];
}

}  // namespace

// Copies the next line, without its line end, and moves *position past it. An empty line still
// returns true; false means that the text is used up. A last line without a line end is delivered
// like the others.
bool getLine(int32_t length, const char* text, int32_t* position, char line[kGetLineCapacity]) {
    int32_t pos = *position;
    if (text == nullptr || pos < 0 || pos >= length) {
        return false;
    }
    int n = 0;
    while (pos < length) {
        const char c = text[pos];
        if (c == '\n') {
            ++pos;
            break;
        }
        if (c == '\r') {
            // A lone CR ends a line as well; only the LF of a CR LF pair is taken with it.
            ++pos;
            if (pos < length && text[pos] == '\n') {
                ++pos;
            }
            break;
        }
        // Tested after the line ends, so a line that exactly fills the buffer raises no alert. The
        // character that did not fit is not consumed: the next call starts with it.
        if (n == kLineUnits) {
            ShowLineAlert();
            break;
        }
        line[n++] = c;
        ++pos;
    }
    line[n] = 0;
    *position = pos;
    return true;
}

// Reads the fields behind a quoted name, with *position just past the closing quote. Clefs are
// added to those already in the list and absent fields leave their outputs as they were, so the
// caller must run ClearOutputs first. *position ends where reading stopped, from where the caller
// looks for the line's next name.
void Instrument_ParseLine(int32_t number, const char* line, int32_t* position, int8_t* transposition,
                          uint8_t* percussionMap, InstrumentClefList* clefs, uint8_t* polyphony) {
    int32_t p = *position;
    if (number >= kPercussionEntryBase) {
        // Fields come as ":code:note" pairs: ":51:39" stores drum note 38 at place 51 - 48 = 3. A
        // pair out of range is read but not stored, and a code without a note ends the list.
        while (line[p] == ':') {
            ++p;
            const int32_t code = ReadNumber(line, &p);
            if (line[p] != ':') {
                break;
            }
            ++p;
            const int32_t note = ReadNumber(line, &p);
            if (percussionMap != nullptr && code >= kPairPositionMin && code <= kPairPositionMax &&
                note >= kPairNoteMin && note <= kPairNoteMax) {
                percussionMap[code - kPairPositionBias] = static_cast<uint8_t>(note - 1);
            }
        }
        if (clefs != nullptr && clefs->count < kInstrumentMaxClefs) {
            clefs->kinds[clefs->count] = kClefKindPercussion;
            clefs->variants[clefs->count] = 0;
            ++clefs->count;
        }
        *position = p;
        return;
    }
    // One field per pass, each opened by a colon. A comma or the end of the line closes the name's
    // fields.
    for (;;) {
        // Also steps over what the previous field left unread, such as a third transposition digit
        // or the octave digits behind a clef word.
        while (line[p] != 0 && line[p] != ':' && line[p] != ',') {
            ++p;
        }
        if (line[p] != ':') {
            break;
        }
        ++p;
        if (line[p] == '+' || line[p] == '-') {
            const int sign = line[p] == '-' ? -1 : 1;
            ++p;
            int value = 0;
            for (int digits = 0; digits < kMaxTranspositionDigits && IsDigit(line[p]); ++digits, ++p) {
                value = value * 10 + (line[p] - '0');
            }
            if (transposition != nullptr) {
                *transposition = static_cast<int8_t>(sign * value);
            }
            continue;
        }
        bool polyphonyWord = false;
        for (const PolyphonyWord& word : kPolyphonyWords) {
            if (StartsWithNoCase(line + p, word.word)) {
                if (polyphony != nullptr) {
                    *polyphony = word.value;
                }
                p += kPolyphonyWordLength;
                polyphonyWord = true;
                break;
            }
        }
        if (polyphonyWord) {
            continue;
        }
        // Any other field takes the next clef slot, with its kind left unset when it names no clef.
        uint8_t variant = 0;
        if (line[p] == '8') {
            variant = kVariantEightAbove;
            ++p;
        } else if (line[p] == '1' && line[p + 1] != 0) {
            variant = kVariantFifteenAbove;
            p += 2;
        }
        uint8_t kind = 0;
        for (const ClefWord& word : kClefWords) {
            if (StartsWithNoCase(line + p, word.word)) {
                kind = word.kind;
                p += static_cast<int32_t>(std::strlen(word.word));
                break;
            }
        }
        if (line[p] == '8') {
            variant = kVariantEightBelow;
        } else if (line[p] == '1' && line[p + 1] != 0) {
            variant = kVariantFifteenBelow;
        }
        if (clefs != nullptr && clefs->count < kInstrumentMaxClefs) {
            clefs->kinds[clefs->count] = kind;
            clefs->variants[clefs->count] = variant;
            ++clefs->count;
        }
    }
    *position = p;
}

int32_t Instrument_DefaultProgram(int32_t stave) {
    if (stave < 0 || stave >= kStreamTableEntries || MainPageBuffer.tablatureFlags[stave] == 0) {
        return kProgramOrdinary;
    }
    return MainPageBuffer.staveLineCounts[stave] == 4 ? kProgramTablature4 : kProgramTablature;
}

bool Instrument_StandardName(char16_t* name, int capacity) {
    if (name == nullptr || capacity < 1) {
        return false;
    }
    const std::u16string lower = Lowered(std::u16string(name));
    int32_t bestIndex = -1;
    size_t bestLength = 0;
    for (int list = 0; list < kInstrumentNameListCount; ++list) {
        const int32_t count = InstrumentNameList_Count(list);
        for (int32_t i = 0; i < count; ++i) {
            InstrumentNameEntry entry;
            InstrumentNameList_Entry(list, i, &entry);
            const std::u16string candidate = Lowered(FromSystemText(entry.name));
            if (candidate.size() > bestLength && MatchesAtWordStart(lower, candidate)) {
                bestIndex = i;
                bestLength = candidate.size();
            }
        }
    }
    InstrumentNameEntry standard;
    if (bestIndex < 0 || !InstrumentNameList_Entry(0, bestIndex, &standard)) {
        return false;
    }
    u16copy_bounded(name, static_cast<size_t>(capacity), FromSystemText(standard.name).c_str());
    return true;
}

int32_t Instrument_Lookup(const char16_t* name, int8_t* transposition, int32_t stave, uint8_t* percussionMap,
                          InstrumentClefList* clefs, uint8_t* polyphony) {
    ClearOutputs(transposition, percussionMap, clefs, polyphony);
    char16_t given[kNameCapacity] = {};
    if (name != nullptr) {
        u16copy_bounded(given, kNameCapacity, name);
    }
    char16_t standard[kNameCapacity];
    u16copy_bounded(standard, kNameCapacity, given);
    const bool exact = Instrument_StandardName(standard, kNameCapacity);
    const std::u16string target = exact ? std::u16string(standard) : std::u16string(given);

    std::lock_guard<std::mutex> hold(g_table.lock);
    if (!LoadTable(&g_table)) {
        return Instrument_DefaultProgram(stave);
    }
    const std::string& text = g_table.text;
    const auto length = static_cast<int32_t>(text.size());
    const int32_t staveLines = StaveLineCount(stave);
    int32_t best = 0;
    size_t bestLength = 0;
    char line[kGetLineCapacity];
    int32_t position = 0;
    while (getLine(length, text.data(), &position, line)) {
        if (line[0] == '/' && line[1] == '/') {
            continue;
        }
        int32_t p = 0;
        const int32_t number = ReadNumber(line, &p);
        if (number <= 0) {
            continue;
        }
        if (stave >= 0 && number >= kPercussionEntryBase && number - kPercussionEntryBase != staveLines) {
            continue;
        }
        for (;;) {
            const char* open = std::strchr(line + p, '"');
            const char* close = open != nullptr ? std::strchr(open + 1, '"') : nullptr;
            if (close == nullptr) {
                break;
            }
            const std::string quoted(open + 1, close);
            const std::u16string candidate = FromSystemText(quoted.c_str());
            int32_t after = static_cast<int32_t>(close - line) + 1;
            // A quoted name equal to the whole name is the best match there can be: the first one in the
            // file answers at once, in either mode.
            if (candidate.size() == target.size() &&
                Str_CompareNoCase(candidate.c_str(), target.c_str()) == 0) {
                ClearOutputs(transposition, percussionMap, clefs, polyphony);
                Instrument_ParseLine(number, line, &after, transposition, percussionMap, clefs, polyphony);
                return number;
            }
            if (!exact && candidate.size() > bestLength && MatchesAtWordStart(target, candidate)) {
                ClearOutputs(transposition, percussionMap, clefs, polyphony);
                Instrument_ParseLine(number, line, &after, transposition, percussionMap, clefs, polyphony);
                best = number;
                bestLength = candidate.size();
            }
            p = after;
        }
    }
    if (!exact && best > 0) {
        return best;
    }
    return Instrument_DefaultProgram(stave);
}

void Instrument_ResetTable() {
    std::lock_guard<std::mutex> hold(g_table.lock);
    g_table.loaded = false;
    g_table.text.clear();
}
