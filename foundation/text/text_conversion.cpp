// Conversions between the system's 16-bit text and 8-bit text (system encoding, Windows Latin 1,
// length-prefixed strings), collation compares, word search, numbers in recognised text and character
// classes. Results without a caller's buffer live in per-task result slots or in a static buffer.
#include "foundation/text/text_conversion.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/tasks/tasks.h"
#include "foundation/text/wide_adapters.h"
#include "platform/text/text_classes.h"
#include "platform/text/text_codec.h"
#include "platform/text/text_collation.h"

namespace {

// Turns 16-bit text into system-encoding bytes and system or Windows Latin 1 bytes into 16-bit
// text, compares and searches text through the collation service, and classifies single units. The
// slot conversions run the codec into a local string and hand it to StoreInSlot, whose pointer
// lives until the same task fills that slot of that table again. The Pascal-string routines go
// through slot 0 and then into process-wide buffers held by State. The compare functions measure
// both texts first and pass pointers with lengths, and Str_Find uses them at one candidate
// position after another.
constexpr int kMaxSlotTasks = 16;
constexpr int kSlotsPerTask = 2;
constexpr int kPStringMax = 255;
// Holds the 255 units that 255 single-byte characters decode to, and the terminator.
constexpr int kFromPStringCapacity = 257;
constexpr int kFromCFStringCapacity = 512;
// Sixteen decimal digits stay below 10^16, which fits int64_t, so the sum in Str_ParseNumbers
// cannot overflow.
constexpr int kMaxNumberDigits = 16;

// Results of one conversion routine for every task that uses it. A task beyond the sixteenth gets
// results of its own in thread-local storage, which no other task can free.
template <typename Text>
struct SlotTable {
    void* lock = nullptr;
    std::once_flag lockMade;
    // Entries are only ever added, so the index a task finds once stays the same on its later
    // calls.
    int taskCount = 0;
    std::thread::id taskIds[kMaxSlotTasks];
    std::unique_ptr<Text> results[kMaxSlotTasks][kSlotsPerTask];
};

struct ConversionState {
    SlotTable<std::string> toSystem;
    SlotTable<std::u16string> fromSystem;
    // Static results, for the main task.
    std::string toSystemStatic;
    std::u16string fromSystemStatic;
    unsigned char pstring[kPStringMax + 1] = {};
    char16_t fromPString[kFromPStringCapacity] = {};
    char16_t fromCFString[kFromCFStringCapacity] = {};
    std::u16string lastCFString;
};

// Made on first use, so that a conversion during another file's start-up finds it ready.
ConversionState& State() {
    // A function-local static is initialised once even when two tasks arrive together.
    static ConversionState state;
    return state;
}

// Stores a new result in the caller's slot (the old one goes) and answers it.
template <typename Text>
const Text& StoreInSlot(SlotTable<Text>& table, int slot, Text&& result) {
    // Slot 0 is the first slot and every other number means the second, so a wrong number cannot
    // index outside the pair.
    slot = slot == 0 ? 0 : 1;
    const std::thread::id self = std::this_thread::get_id();
    int entry = -1;
    // The first caller makes the mutex, and call_once holds back the others until it exists.
    std::call_once(table.lockMade, [&table] { NewMutex(&table.lock); });
    // The lock covers only the search for an entry and the claim of a new one. If it cannot be
    // taken, entry stays -1 and the result goes to the thread-local pair below.
    if (LockMutex(&table.lock, kWaitForever) == 0) {
        for (int i = 0; i < table.taskCount; ++i) {
            if (table.taskIds[i] == self) {
                entry = i;
                break;
            }
        }
        if (entry < 0 && table.taskCount < kMaxSlotTasks) {
            entry = table.taskCount++;
            table.taskIds[entry] = self;
        }
        UnlockMutex(&table.lock);
    }
    if (entry < 0) {
        thread_local Text overflow[kSlotsPerTask];
        overflow[slot] = std::move(result);
        return overflow[slot];
    }
    // Each task touches only its own entry, so no lock is needed from here on.
    table.results[entry][slot] = std::make_unique<Text>(std::move(result));
    return *table.results[entry][slot];
}

std::string EncodeSystem(const char16_t* text, bool* ok) {
    std::string bytes;
    *ok = TextCodec_Encode(kSystemEncoding, text, u16len(text), &bytes);
    return bytes;
}

std::u16string DecodeBytes(const char* text, size_t length, bool windowsLatin1, bool* ok) {
    std::u16string units;
    *ok = TextCodec_Decode(windowsLatin1 ? TextEncoding::kWindowsLatin1 : kSystemEncoding, text, length,
                           &units);
    return units;
}

// Counts units up to the terminator but reads no more than n of them, so the text needs no
// terminator within its first n units. A null text or an n of 0 or less gives 0; the signed
// comparison is what keeps a negative n from becoming a huge limit.
size_t BoundedLength(const char16_t* text, int n) {
    size_t length = 0;
    if (text != nullptr) {
        while (static_cast<int64_t>(length) < n && text[length] != 0) {
            ++length;
        }
    }
    return length;
}

size_t Length(const char16_t* text) {
    return text == nullptr ? 0 : u16len(text);
}

int Compare(CollationKind kind, const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB) {
    return TextCollation_Compare(kind, a, lengthA, b, lengthB);
}

int CompareSystemTexts(const char* a, size_t lengthA, const char* b, size_t lengthB) {
    bool ok = false;
    // Decoded here rather than through the slots, so that a caller's slot result survives the compare.
    const std::u16string wideA = DecodeBytes(a, lengthA, false, &ok);
    const std::u16string wideB = DecodeBytes(b, lengthB, false, &ok);
    return Compare(CollationKind::kIgnoreCase, wideA.data(), wideA.size(), wideB.data(), wideB.size());
}

// Windows Latin 1 0xC0..0xFF in Mac OS Roman; the eight letters Mac OS Roman lacks become look-alikes.
constexpr unsigned char kWinToMacHigh[64] = {
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,  // C0
    'D',  0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 'x',  0xAF, 0xF4, 0xF2, 0xF3, 0x86, 'Y',  'P',  0xA7,  // D0
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,  // E0
    '8',  0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, '/',  0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 'y',  'p',  0xD8,  // F0
};

bool InRange(char16_t unit, unsigned low, unsigned high) {
    return unit >= low && unit <= high;
}

}  // namespace

// Never answers null: a null text and a failed encoding both give an empty string. The pointer
// belongs to the slot, so a caller that needs two results at once must ask for them in slots 0 and
// 1.
const char* Str_ToSystemText(const char16_t* text, int slot) {
    bool ok = false;
    std::string bytes = text == nullptr ? std::string() : EncodeSystem(text, &ok);
    if (!ok) {
        bytes.clear();
    }
    return StoreInSlot(State().toSystem, slot, std::move(bytes)).c_str();
}

// Works as Str_ToSystemText does, but on the other table, so the two directions never replace each
// other's results.
const char16_t* Str_FromSystemText(const char* text, bool windowsLatin1, int slot) {
    bool ok = false;
    std::u16string units =
        text == nullptr ? std::u16string() : DecodeBytes(text, strlen(text), windowsLatin1, &ok);
    if (!ok) {
        units.clear();
    }
    return StoreInSlot(State().fromSystem, slot, std::move(units)).c_str();
}

// Unlike the slot form, this answers null for a null text and for a failed encoding, so callers
// must check. Each call with a text replaces the static result, including a call that fails.
const char* Str_ToSystemTextStatic(const char16_t* text) {
    if (text == nullptr) {
        return nullptr;
    }
    bool ok = false;
    State().toSystemStatic = EncodeSystem(text, &ok);
    return ok ? State().toSystemStatic.c_str() : nullptr;
}

// Has the same null answers and the same lifetime as Str_ToSystemTextStatic, with a static result
// of its own.
const char16_t* Str_FromSystemTextStatic(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    bool ok = false;
    State().fromSystemStatic = DecodeBytes(text, strlen(text), false, &ok);
    return ok ? State().fromSystemStatic.c_str() : nullptr;
}

// Converts through slot 0, so the calling task's earlier slot 0 result is gone afterwards. The
// answer is a static buffer with the length byte first: "Rondo" gives 5 and then its five bytes.
// Text beyond 255 bytes is cut, because the length byte cannot count further.
const unsigned char* c2pstrnew(const char16_t* text) {
    const char* bytes = Str_ToSystemText(text, 0);
    size_t length = strlen(bytes);
    if (length > kPStringMax) {
        length = kPStringMax;
    }
    State().pstring[0] = static_cast<unsigned char>(length);
    memcpy(State().pstring + 1, bytes, length);
    return State().pstring;
}

const char16_t* Str_FromPString(const unsigned char* pstring) {
    // One byte larger than the longest Pascal string and cleared first, so a terminator follows
    // the copied bytes even when the length byte is 255.
    char bytes[kPStringMax + 1] = {};
    if (pstring != nullptr) {
        memcpy(bytes, pstring + 1, pstring[0]);
    }
    // Slot 0 is only a stop on the way here too; the copy in the static buffer is what the caller
    // gets, and it lasts until the next call of this routine.
    u16copy_bounded(State().fromPString, kFromPStringCapacity, Str_FromSystemText(bytes, false, 0));
    return State().fromPString;
}

// The caller receives its own copy, which stays as it is when the next call replaces lastCFString.
std::u16string Str_ToCFString(const char16_t* text) {
    State().lastCFString = text == nullptr ? std::u16string() : std::u16string(text);
    return State().lastCFString;
}

// At most 511 units are copied, which leaves the last of the 512 places for the terminator; longer
// strings are cut there.
const char16_t* Str_FromCFString(const std::u16string& string) {
    const size_t count =
        string.size() < kFromCFStringCapacity - 1 ? string.size() : kFromCFStringCapacity - 1;
    memcpy(State().fromCFString, string.data(), count * sizeof(char16_t));
    State().fromCFString[count] = 0;
    return State().fromCFString;
}

// Converts in place and byte for byte, so the length does not change. It must run only once over a
// buffer, because results can lie in the converted range again: 0xC0 becomes 0xCB, and a second
// run would turn that into 0xE8.
void Str_WinToMac(unsigned char* buffer, int length) {
    if (buffer == nullptr) {
        return;
    }
    for (int i = 0; i < length; ++i) {
        if (buffer[i] == 0x91) {
            buffer[i] = '\'';
        } else if (buffer[i] >= 0xC0) {
            // The subtraction maps 0xC0..0xFF to 0..63, exactly the size of the table.
            buffer[i] = kWinToMacHigh[buffer[i] - 0xC0];
        }
    }
}

int Str_CompareNoCase(const char16_t* a, const char16_t* b) {
    return Compare(CollationKind::kIgnoreCase, a, Length(a), b, Length(b));
}

// Each side is cut to n units on its own, so a text shorter than n takes part with its full
// length.
int Str_CompareNoCaseN(const char16_t* a, const char16_t* b, int n) {
    return Compare(CollationKind::kIgnoreCase, a, BoundedLength(a, n), b, BoundedLength(b, n));
}

int Str_CompareCase(const char16_t* a, const char16_t* b) {
    return Compare(CollationKind::kCase, a, Length(a), b, Length(b));
}

int Str_CompareCaseN(const char16_t* a, const char16_t* b, int n) {
    return Compare(CollationKind::kCase, a, BoundedLength(a, n), b, BoundedLength(b, n));
}

int StrA_CompareNoCase(const char* a, const char* b) {
    return CompareSystemTexts(a, a == nullptr ? 0 : strlen(a), b, b == nullptr ? 0 : strlen(b));
}

int StrA_CompareNoCaseN(const char* a, const char* b, int n) {
    // A negative n must become 0 before the cast, or it would turn into a huge unsigned limit.
    const size_t limit = n < 0 ? 0 : static_cast<size_t>(n);
    return CompareSystemTexts(a, a == nullptr ? 0 : strnlen(a, limit), b,
                              b == nullptr ? 0 : strnlen(b, limit));
}

// Here position is both input and output: the search starts at its value, or at 0 if it is null or
// negative, and a hit stores its index there. Without a hit it keeps its old value. To look for
// the next occurrence the caller must move it past the hit first, since the same start finds the
// same place again.
bool Str_Find(const char16_t* text, const char16_t* pattern, bool caseSensitive, bool wholeWord,
              int* position) {
    if (text == nullptr || pattern == nullptr) {
        return false;
    }
    const int64_t textLength = static_cast<int64_t>(u16len(text));
    const int64_t patternLength = static_cast<int64_t>(u16len(pattern));
    if (textLength < patternLength) {
        return false;
    }
    // The last start at which the whole pattern still fits, so the comparison window never runs
    // past the terminator.
    const int64_t last = textLength - patternLength;
    int64_t i = position != nullptr && *position > 0 ? *position : 0;
    for (; i <= last; ++i) {
        const int n = static_cast<int>(patternLength);
        const int order =
            caseSensitive ? Str_CompareCaseN(pattern, text + i, n) : Str_CompareNoCaseN(pattern, text + i, n);
        if (order != 0) {
            continue;
        }
        // Only letters on either side spoil a whole word; digits do not. Searching "in" in "sing
        // in" passes over index 1, as 's' stands before it, and answers 5. At the last position
        // the unit after the match is the terminator, so the read stays inside the text.
        if (wholeWord && ((i > 0 && Char_IsAlpha(text[i - 1])) || Char_IsAlpha(text[i + patternLength]))) {
            continue;
        }
        if (position != nullptr) {
            *position = static_cast<int>(i);
        }
        return true;
    }
    return false;
}

// The answer points into the caller's path and lives only as long as it does. A path without a
// slash is its own leaf, and one that ends in a slash gives the empty text after it.
const char16_t* Path_LeafName(const char16_t* path) {
    if (path == nullptr) {
        return nullptr;
    }
    const char16_t* slash = u16rchr(path, u'/');
    return slash == nullptr ? path : slash + 1;
}

// Every unit that is not an ASCII digit only separates numbers: "4/4 120" gives 4, 4 and 120,
// while "-5" gives 5 and "1.5" gives 1 and 5. Elements from the returned count onwards are not
// written.
int Str_ParseNumbers(const char16_t* text, int* numbers, int count) {
    if (text == nullptr || numbers == nullptr || count <= 0) {
        return 0;
    }
    int stored = 0;
    for (size_t i = 0; text[i] != 0;) {
        if (text[i] < u'0' || text[i] > u'9') {
            ++i;
            continue;
        }
        int64_t value = 0;
        for (int digits = 0; text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
            // Digits after the sixteenth are read but not added, so the rest of a long run is not
            // taken for a new number.
            if (digits < kMaxNumberDigits) {
                value = value * 10 + (text[i] - u'0');
            }
        }
        // Sixteen digits can exceed 32 bits: the stored number keeps the low 32 bits, as a cast would.
        numbers[stored++] = static_cast<int>(static_cast<uint32_t>(value));
        if (stored == count) {
            break;
        }
    }
    return stored;
}

// Works by exact case: 'B' and 'q' are replaced, while 'b' and 'Q' stay. It changes the caller's
// buffer, one unit for one, so "12O" becomes "120" and can then go to Str_ParseNumbers.
void Str_LettersToDigits(char16_t* text) {
    if (text == nullptr) {
        return;
    }
    for (size_t i = 0; text[i] != 0; ++i) {
        switch (text[i]) {
            case u'B':
                text[i] = u'8';
                break;
            case u'O':
            case u'o':
                text[i] = u'0';
                break;
            case u'S':
            case u's':
                text[i] = u'5';
                break;
            case u'Z':
            case u'z':
                text[i] = u'2';
                break;
            case u'q':
                text[i] = u'9';
                break;
            default:
                break;
        }
    }
}

// Maps unit by unit, so the text keeps its length and needs no more room.
void WStr_ToLowerInPlace(char16_t* text) {
    if (text == nullptr) {
        return;
    }
    for (size_t i = 0; text[i] != 0; ++i) {
        text[i] = TextCase_Lower(text[i]);
    }
}

bool Char_IsLower(char16_t unit) {
    return (TextClass_OfUnit(unit) & kClassLower) != 0;
}

bool Char_IsUpper(char16_t unit) {
    return (TextClass_OfUnit(unit) & kClassUpper) != 0;
}

bool Char_IsAlpha(char16_t unit) {
    return (TextClass_OfUnit(unit) & kClassLetter) != 0;
}

bool Char_IsAlnum(char16_t unit) {
    return (TextClass_OfUnit(unit) & (kClassLetter | kClassDigit)) != 0;
}

// Tests one 16-bit unit. Surrogates, 0xD800 to 0xDFFF, fall between the ranges that end at 0xD7A3
// and start at 0xF900, so a character stored as a surrogate pair answers false.
bool Char_InCJKBlock(char16_t unit) {
    return InRange(unit, 0x1100, 0x11FF) || InRange(unit, 0x2E80, 0x2FD5) || InRange(unit, 0x3040, 0x309F) ||
           InRange(unit, 0x30A0, 0x30FF) || InRange(unit, 0x3100, 0x312F) || InRange(unit, 0x3130, 0x318F) ||
           InRange(unit, 0x31A0, 0x31B7) || InRange(unit, 0x3200, 0x32FF) || InRange(unit, 0x3400, 0x9FFF) ||
           InRange(unit, 0xA000, 0xA4CF) || InRange(unit, 0xAC00, 0xD7A3) || InRange(unit, 0xF900, 0xFAFF) ||
           InRange(unit, 0xFF00, 0xFFEF);
}

// Adds two short ranges from the gap between 0x2FD5 and 0x3040. The rest of that gap, 0x3002 for
// example, still answers false.
bool Char_IsCJK(char16_t unit) {
    return Char_InCJKBlock(unit) || InRange(unit, 0x3021, 0x3029) || InRange(unit, 0x3038, 0x303A);
}

bool Str_HasCJK(const char16_t* text) {
    if (text == nullptr) {
        return false;
    }
    for (; *text != 0; ++text) {
        if (Char_IsCJK(*text)) {
            return true;
        }
    }
    return false;
}

bool Char_IsVowel(char16_t unit) {
    switch (unit) {
        case u'A':
        case u'E':
        case u'I':
        case u'O':
        case u'U':
        case u'a':
        case u'e':
        case u'i':
        case u'o':
        case u'u':
            return true;
        default:
            break;
    }
    // Both ends of a range belong to it. For example 233 lies in 232 to 239 and answers true,
    // while 215 falls between 214 and 216 and answers false.
    static constexpr struct {
        unsigned low, high;
    } kVowelRanges[] = {{192, 198}, {200, 207}, {210, 214}, {216, 220}, {224, 230}, {232, 239}, {242, 246},
                        {248, 252}, {256, 261}, {274, 283}, {296, 304}, {332, 339}, {360, 371}, {416, 511}};
    for (const auto& range : kVowelRanges) {
        if (InRange(unit, range.low, range.high)) {
            return true;
        }
    }
    return false;
}

// Does nothing with its arguments, so any values may be passed.
void Str_NullHook(const char16_t* text, int length) {}
