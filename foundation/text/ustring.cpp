// The counted string classes: body management (inline, adopted and the shared empty body), the text
// operations, number and code-page conversions. One template serves both widths; what differs between
// UString and AString (collation, case, classes, parsers) is chosen by the unit type below.
#include "foundation/text/ustring.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "foundation/res_id.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "platform/text/text_classes.h"
#include "platform/text/text_codec.h"
#include "platform/text/text_collation.h"

namespace {

// Implements reference-counted strings of 8-bit or 16-bit units and a growing array of them. A
// string is one pointer to a body that holds the units, their length and hash, a count and two
// flags that say how the memory is given back. Copies share a body; operations that change text
// build a new one and answer a new string. A new body is filled first and then sealed, which
// measures it, before a string takes it. Overloads chosen by unit type let the same template code
// collate, classify and parse both widths, and the instantiations at the end produce both.
constexpr int kMaxDecimals = 100;
// Room for the longest result of FromDouble: a sign, 309 digits, the point, 100 decimals and the
// terminator make 412.
constexpr int kNumberBufferSize = 512;
// Eight hexadecimal digits fill 32 bits.
constexpr int kMaxHexDigits = 8;
constexpr int kPStringMax = 255;
// Units from 0xF000 to 0xF0FF stand for single raw bytes: EncodeForCodePage writes 0xF0A5 as the
// byte 0xA5 without asking the codec.
constexpr char16_t kByteUnitsFirst = 0xF000;
constexpr char16_t kByteUnitsLast = 0xF0FF;

template <typename Unit>
using Body = CountedStringBody<Unit>;

// The shared empty body lives for the whole process. Its count is never changed: empty strings are
// made on every task, and a plain counter shared between tasks would be a race.
template <typename Unit>
Body<Unit>* EmptyBody() {
    static Unit emptyText[1] = {0};
    // The last three values are the count, the borrowed flag and the inline flag. Being borrowed
    // makes Retain and Release pass this body by, so it is never freed.
    static Body<Unit> body{emptyText, 0, 0, 1, 1, 0};
    return &body;
}

// The count of an ordinary body changes without a lock, so strings that share one have to stay on
// the same task.
template <typename Unit>
void Retain(Body<Unit>* body) {
    if (!body->borrowed) {
        ++body->refCount;
    }
}

// Frees the body with its last owner, in the way it was made. An inline body was built by
// placement new in one raw block, so its destructor is called by hand and the block, units
// included, goes back at once. An adopted body owns a separate array from new[], which has to go
// before the body that points to it.
template <typename Unit>
void Release(Body<Unit>* body) {
    if (body->borrowed || --body->refCount != 0) {
        return;
    }
    if (body->isInline) {
        body->~Body<Unit>();
        ::operator delete(static_cast<void*>(body));
        return;
    }
    delete[] body->units;
    delete body;
}

// Length and hash by scanning up to the first 0, so a 0 inside copied units shortens the text.
template <typename Unit>
void Measure(Body<Unit>* body) {
    uint32_t length = 0;
    // The hash is an XOR of the units and so ignores their order: "ab" and "ba" both give 3 with
    // length 2. It can prove two texts different but never equal.
    uint32_t hash = 0;
    for (const Unit* unit = body->units; *unit != 0; ++unit) {
        // The unsigned type keeps an 8-bit unit of 0x80 or more from being sign-extended into the
        // upper bits of the hash.
        hash ^= static_cast<std::make_unsigned_t<Unit>>(*unit);
        ++length;
    }
    body->length = length;
    body->hash = hash;
}

// An inline body with room for length units and a terminator; the caller fills the units, then Seal.
template <typename Unit>
Body<Unit>* AllocateInline(size_t length) {
    // One block holds the body and the units right behind it. For a text of 4 units it has room
    // for 5, the last being the terminator.
    void* memory = ::operator new(sizeof(Body<Unit>) + (length + 1) * sizeof(Unit));
    auto* body = new (memory) Body<Unit>{nullptr, 0, 0, 1, 0, 1};
    body->units = reinterpret_cast<Unit*>(static_cast<char*>(memory) + sizeof(Body<Unit>));
    // Measure looks for this 0, so it is set before the caller fills the units in front of it.
    body->units[length] = 0;
    return body;
}

// Has to follow the last write to the units, because length and hash are not updated afterwards
// and operator== relies on both.
template <typename Unit>
Body<Unit>* Seal(Body<Unit>* body) {
    Measure(body);
    return body;
}

// The source must have length readable units. A 0 among them is copied too, but Measure then ends
// the text there although the block keeps its full size.
template <typename Unit>
Body<Unit>* InlineCopy(const Unit* text, size_t length) {
    Body<Unit>* body = AllocateInline<Unit>(length);
    if (length > 0) {
        memcpy(body->units, text, length * sizeof(Unit));
    }
    return Seal(body);
}

// Per-width services.
int CollateDefault(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB) {
    return TextCollation_Compare(CollationKind::kDefault, a, lengthA, b, lengthB);
}

// Collation works on 16-bit text, so both sides are decoded first. The local strings leave the
// per-task conversion slots alone.
int CollateDefault(const char* a, size_t lengthA, const char* b, size_t lengthB) {
    std::u16string wideA;
    std::u16string wideB;
    TextCodec_Decode(kSystemEncoding, a, lengthA, &wideA);
    TextCodec_Decode(kSystemEncoding, b, lengthB, &wideB);
    return CollateDefault(wideA.data(), wideA.size(), wideB.data(), wideB.size());
}

int CollateNoCase(const char16_t* a, const char16_t* b) {
    return Str_CompareNoCase(a, b);
}

int CollateNoCase(const char* a, const char* b) {
    return StrA_CompareNoCase(a, b);
}

char16_t UpperUnit(char16_t unit) {
    return TextCase_Upper(unit);
}

char UpperUnit(char unit) {
    return static_cast<char>(TextCase_UpperSystemByte(static_cast<unsigned char>(unit)));
}

char16_t LowerUnit(char16_t unit) {
    return TextCase_Lower(unit);
}

char LowerUnit(char unit) {
    return static_cast<char>(TextCase_LowerSystemByte(static_cast<unsigned char>(unit)));
}

unsigned ClassesOf(char16_t unit) {
    return TextClass_OfUnit(unit);
}

unsigned ClassesOf(char unit) {
    return TextClass_OfSystemByte(static_cast<unsigned char>(unit));
}

// The wide copy only has to outlive the call to wcstol, since the result is a plain number.
long ParseLong(const char16_t* text) {
    WideIn wide(text);
    return wcstol(wide.Get(), nullptr, 10);
}

long ParseLong(const char* text) {
    return strtol(text, nullptr, 10);
}

double ParseDouble(const char16_t* text) {
    WideIn wide(text);
    return wcstod(wide.Get(), nullptr);
}

double ParseDouble(const char* text) {
    return strtod(text, nullptr);
}

// Units from the bytes of a four-character code or of a number's text.
void UnitsFromBytes(const char* bytes, size_t count, std::u16string* units) {
    // Each byte is decoded by itself to one unit, so a four-character code always becomes four
    // units.
    units->clear();
    for (size_t i = 0; i < count; ++i) {
        units->push_back(TextCodec_DecodeByte(kSystemEncoding, static_cast<unsigned char>(bytes[i])));
    }
}

void UnitsFromBytes(const char* bytes, size_t count, std::string* units) {
    units->assign(bytes, count);
}

// The bytes of a text in the system encoding (the first bytes of a four-character code).
std::string SystemBytes(const char16_t* text, size_t length) {
    std::string bytes;
    TextCodec_Encode(kSystemEncoding, text, length, &bytes);
    return bytes;
}

std::string SystemBytes(const char* text, size_t length) {
    return std::string(text, length);
}

bool PathToUtf8(const char16_t* path, size_t length, std::string* utf8) {
    return TextCodec_ToUtf8(path, length, utf8);
}

// An 8-bit path takes a detour through 16-bit units, because the UTF-8 step starts from those.
bool PathToUtf8(const char* path, size_t length, std::string* utf8) {
    std::u16string units;
    TextCodec_Decode(kSystemEncoding, path, length, &units);
    return TextCodec_ToUtf8(units.data(), units.size(), utf8);
}

// Texts of resources: UString adopts the loaded text; AString keeps it in the system encoding.
template <typename Unit>
Body<Unit>* ResourceBody(const ResId& id);

template <>
Body<char16_t>* ResourceBody(const ResId& id) {
    // The loaded array is this function's to free. An empty one is deleted in favour of the shared
    // empty body; otherwise it becomes the units of the new body, and Release deletes it later.
    char16_t* text = id.GetString();
    if (text[0] == 0) {
        delete[] text;
        return EmptyBody<char16_t>();
    }
    auto* body = new Body<char16_t>{text, 0, 0, 1, 0, 0};
    return Seal(body);
}

template <>
Body<char>* ResourceBody(const ResId& id) {
    char16_t* text = id.GetString();
    // The bytes are a separate copy, so the loaded array can be deleted right after this.
    const std::string bytes = SystemBytes(text, u16len(text));
    delete[] text;
    return bytes.empty() ? EmptyBody<char>() : InlineCopy(bytes.data(), bytes.size());
}

// A code page not listed here is treated as the system encoding and is not reported as an error.
TextEncoding EncodingOfCodePage(int codePage) {
    switch (codePage) {
        case kCodePageWindowsLatin1:
            return TextEncoding::kWindowsLatin1;
        case kCodePageMacRoman:
            return TextEncoding::kMacRoman;
        case kCodePageWindows932:
            return TextEncoding::kWindows31J;
        case kCodePageMacJapanese:
            return TextEncoding::kMacJapanese;
        default:
            return kSystemEncoding;
    }
}

// Bytes of a text in a code page, with the positions where a character starts (the last entry is the
// end), so that a bounded copy never cuts a double-byte character in two.
struct EncodedText {
    std::string bytes;
    std::vector<size_t> starts;
};

// Splits the text into raw-byte units and runs of ordinary text. Each raw-byte unit adds its low
// byte; each run is encoded as a whole. The units 'A', 0xF0A5, 'B' are therefore handled as three
// pieces and appended in order.
EncodedText EncodeForCodePage(const char16_t* text, size_t length, int codePage) {
    EncodedText encoded;
    const TextEncoding encoding = EncodingOfCodePage(codePage);
    size_t i = 0;
    while (i < length) {
        if (text[i] >= kByteUnitsFirst && text[i] <= kByteUnitsLast) {
            encoded.starts.push_back(encoded.bytes.size());
            encoded.bytes.push_back(static_cast<char>(text[i] & 0xFF));
            ++i;
            continue;
        }
        // Extends the run to the next raw-byte unit or the end of the text. The unit at i is
        // already known to be ordinary, so the run has at least one unit and the outer loop always
        // moves on.
        size_t end = i;
        while (end < length && !(text[end] >= kByteUnitsFirst && text[end] <= kByteUnitsLast)) {
            ++end;
        }
        std::string run;
        std::vector<int32_t> offsets;
        // A run that the codec refuses adds neither bytes nor starts, and the loop continues
        // behind it.
        if (TextCodec_Encode(encoding, text + i, end - i, &run, &offsets)) {
            for (size_t b = 0; b < run.size(); ++b) {
                // Bytes of one character carry the same source offset, so a new character starts
                // where the offset changes. Offsets 0, 0, 1 mean a double-byte character followed
                // by a single byte, with starts at 0 and 2.
                if (b == 0 || offsets[b] != offsets[b - 1]) {
                    encoded.starts.push_back(encoded.bytes.size() + b);
                }
            }
            encoded.bytes += run;
        }
        i = end;
    }
    // The end counts as a last start, so that FittingBytes can answer the full length when
    // everything fits.
    encoded.starts.push_back(encoded.bytes.size());
    return encoded;
}

// The longest prefix of at most limit bytes that ends between two characters.
size_t FittingBytes(const EncodedText& encoded, size_t limit) {
    // Relies on starts being in rising order. With starts 0, 2, 4 and a limit of 3 the answer is
    // 2: the character in bytes 2 and 3 would need a limit of 4. If not even the first character
    // fits, the answer is 0.
    size_t fitting = 0;
    for (size_t start : encoded.starts) {
        if (start > limit) {
            break;
        }
        fitting = start;
    }
    return fitting;
}

// Answers -1 for a unit that is no hexadecimal digit, which is how ParseHex finds the end of the
// number.
int HexValue(unsigned unit) {
    if (unit >= '0' && unit <= '9') {
        return static_cast<int>(unit - '0');
    }
    if (unit >= 'A' && unit <= 'F') {
        return static_cast<int>(unit - 'A' + 10);
    }
    if (unit >= 'a' && unit <= 'f') {
        return static_cast<int>(unit - 'a' + 10);
    }
    return -1;
}

template <typename Unit>
CountedString<Unit> FromAscii(const char* ascii) {
    std::basic_string<Unit> units;
    UnitsFromBytes(ascii, strlen(ascii), &units);
    return CountedString<Unit>(units.c_str(), static_cast<int>(units.size()));
}

// Puts the arguments for "%1", "%2", ... in one pass over the text, so that an argument's own text is
// never taken for a marker. A marker names the longest run of its digits that is an argument's number,
// so with fewer than ten arguments "%12" is the first argument followed by "2".
template <typename Unit>
CountedString<Unit> SubstituteArguments(const CountedString<Unit>& text, const CountedString<Unit>* arguments,
                                        int count) {
    std::basic_string<Unit> result;
    // Remembers whether a marker was replaced; if none was, the given string is answered and its
    // body shared instead of copied.
    bool changed = false;
    const Unit* units = text.Text();
    const size_t length = text.Length();
    for (size_t i = 0; i < length;) {
        if (units[i] == '%' && count > 0) {
            int number = 0;
            size_t markerEnd = 0;
            int value = 0;
            // Keeps the longest number seen so far that names an argument. With 12 arguments "%12"
            // first notes 1 and then 12; with 5 it notes 1, reaches 12, which is too large, and
            // stops, leaving the "2" as text. "%0" names nothing and stays as it is, while "%01"
            // means the first argument.
            for (size_t j = i + 1; j < length && units[j] >= '0' && units[j] <= '9' && value <= count; ++j) {
                value = value * 10 + (units[j] - '0');
                if (value >= 1 && value <= count) {
                    number = value;
                    markerEnd = j + 1;
                }
            }
            if (number > 0) {
                const CountedString<Unit>& argument = arguments[number - 1];
                result.append(argument.Text(), argument.Length());
                // Goes on behind the marker, and the inserted text is never scanned.
                i = markerEnd;
                changed = true;
                continue;
            }
        }
        result.push_back(units[i]);
        ++i;
    }
    if (!changed) {
        return text;
    }
    return CountedString<Unit>(result.c_str(), result.empty() ? 0 : static_cast<int>(result.size()));
}

}  // namespace

template <typename Unit>
CountedString<Unit>::CountedString() : body_(EmptyBody<Unit>()) {}

// A negative count means that the text ends at its terminator. A positive count must not exceed
// the units that can be read, as they are copied before anything looks for a 0.
template <typename Unit>
CountedString<Unit>::CountedString(const Unit* text, int count) {
    if (text == nullptr || count == 0) {
        body_ = EmptyBody<Unit>();
        return;
    }
    const size_t length = count < 0 ? std::char_traits<Unit>::length(text) : static_cast<size_t>(count);
    body_ = length == 0 ? EmptyBody<Unit>() : InlineCopy(text, length);
}

template <typename Unit>
CountedString<Unit>::CountedString(const ResId& id) : body_(ResourceBody<Unit>(id)) {}

// The delegated constructor loads the text first, so *this is a complete string when the
// substitution reads it, and the assignment can release the loaded body in the normal way.
template <typename Unit>
CountedString<Unit>::CountedString(const ResId& id, const CountedString& first) : CountedString(id) {
    *this = SubstituteArguments(*this, &first, 1);
}

template <typename Unit>
CountedString<Unit>::CountedString(const ResId& id, const CountedString& first, const CountedString& second)
    : CountedString(id) {
    // SubstituteArguments expects its arguments side by side in an array. These copies only share
    // the bodies of the originals.
    const CountedString arguments[2] = {first, second};
    *this = SubstituteArguments(*this, arguments, 2);
}

template <typename Unit>
CountedString<Unit>::CountedString(const ResId& id, const CountedStringArray<Unit>& arguments)
    : CountedString(id) {
    // Collects the items in order, so that "%1" means item 0. An empty array gives a count of 0,
    // and every marker then stays in the text.
    std::vector<CountedString> list;
    for (int i = 0; i < arguments.Count(); ++i) {
        list.push_back(arguments.At(i));
    }
    *this = SubstituteArguments(*this, list.data(), static_cast<int>(list.size()));
}

// Copying never duplicates the units; the new string becomes one more owner of the same body.
template <typename Unit>
CountedString<Unit>::CountedString(const CountedString& other) : body_(other.body_) {
    Retain(body_);
}

template <typename Unit>
CountedString<Unit>& CountedString<Unit>::operator=(const CountedString& other) {
    // Two strings on the same body, self-assignment included, need no work. Otherwise the new body
    // is retained before the old one is released, so it cannot vanish in between if releasing the
    // old text destroys other.
    if (body_ != other.body_) {
        Retain(other.body_);
        Release(body_);
        body_ = other.body_;
    }
    return *this;
}

template <typename Unit>
CountedString<Unit>::~CountedString() {
    Release(body_);
}

template <typename Unit>
CountedString<Unit> CountedString<Unit>::Repeat(Unit unit, int count) {
    // A unit of 0 would end the text at its first place, so it gives the empty string just as a
    // count of 0 or less does.
    if (count <= 0 || unit == 0) {
        return CountedString();
    }
    Body* body = AllocateInline<Unit>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        body->units[i] = unit;
    }
    return CountedString(Seal(body), TakeBody());
}

// A unit of 0 gives a string of length 0, because Measure stops at once.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::FromUnit(Unit unit) {
    return CountedString(&unit, 1);
}

template <typename Unit>
CountedString<Unit> CountedString<Unit>::FromFlag(bool flag) {
    return FromUnit(flag ? Unit('1') : Unit('0'));
}

// Takes over an array made with new[] and frees it with the last string that shares it. The caller
// must neither delete nor change it afterwards, as length and hash are measured only here. The
// array has to end with a 0.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::Adopt(Unit* array) {
    if (array == nullptr) {
        return CountedString();
    }
    return CountedString(Seal(new Body{array, 0, 0, 1, 0, 0}), TakeBody());
}

// An index outside the text, negative or at the length and beyond, answers 0 instead of reading
// there.
template <typename Unit>
Unit CountedString<Unit>::At(int index) const {
    return index >= 0 && static_cast<uint32_t>(index) < body_->length ? body_->units[index] : Unit(0);
}

// Sharing a body proves equality without collating. Everything else is ordered by the default
// collation, not by unit values.
template <typename Unit>
int CountedString<Unit>::Compare(const CountedString& other) const {
    if (body_ == other.body_) {
        return 0;
    }
    return CollateDefault(Text(), Length(), other.Text(), other.Length());
}

template <typename Unit>
bool CountedString<Unit>::operator==(const CountedString& other) const {
    if (body_ == other.body_) {
        return true;
    }
    // A different hash or length settles the answer without the cost of collation. Equal values
    // prove nothing yet, as with "ab" and "ba", so Compare has the last word.
    if (body_->hash != other.body_->hash || body_->length != other.body_->length) {
        return false;
    }
    return Compare(other) == 0;
}

// Loads the resource's text anew on each call; a caller that compares in a loop does better to
// keep the string.
template <typename Unit>
bool CountedString<Unit>::operator==(const ResId& id) const {
    return *this == CountedString(id);
}

// Converts both texts to upper case and then applies the default collation, whereas CompareNoCase
// leaves case to the collation service.
template <typename Unit>
int CountedString<Unit>::CompareIgnoreCase(const CountedString& other) const {
    return ToUpper().Compare(other.ToUpper());
}

template <typename Unit>
int CountedString<Unit>::CompareNoCase(const CountedString& other) const {
    return CollateNoCase(Text(), other.Text());
}

// Each part may be null if its length is 0, because memcpy is then not called for it.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::Concatenate(const Unit* a, size_t lengthA, const Unit* b,
                                                     size_t lengthB) {
    if (lengthA + lengthB == 0) {
        return CountedString();
    }
    Body* body = AllocateInline<Unit>(lengthA + lengthB);
    if (lengthA > 0) {
        memcpy(body->units, a, lengthA * sizeof(Unit));
    }
    if (lengthB > 0) {
        memcpy(body->units + lengthA, b, lengthB * sizeof(Unit));
    }
    return CountedString(Seal(body), TakeBody());
}

// Maps one unit to one unit, so the new body needs exactly the old length. An empty string just
// shares its body again.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::ToUpper() const {
    if (IsEmpty()) {
        return *this;
    }
    Body* body = AllocateInline<Unit>(Length());
    for (uint32_t i = 0; i < Length(); ++i) {
        body->units[i] = UpperUnit(Text()[i]);
    }
    return CountedString(Seal(body), TakeBody());
}

template <typename Unit>
CountedString<Unit> CountedString<Unit>::ToLower() const {
    if (IsEmpty()) {
        return *this;
    }
    Body* body = AllocateInline<Unit>(Length());
    for (uint32_t i = 0; i < Length(); ++i) {
        body->units[i] = LowerUnit(Text()[i]);
    }
    return CountedString(Seal(body), TakeBody());
}

// Clamps instead of failing: a negative start becomes 0 without shortening count, so Mid(-2, 3) of
// "abcdef" is "abc". A start at or past the end, or a count of 0 or less, gives the empty string.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::Mid(int start, int count) const {
    if (start < 0) {
        start = 0;
    }
    if (static_cast<uint32_t>(start) >= Length() || count <= 0) {
        return CountedString();
    }
    // Comparing count with what is left, rather than adding it to start, avoids an overflow when
    // count is INT_MAX, as the one-argument form passes it.
    const uint32_t available = Length() - static_cast<uint32_t>(start);
    const uint32_t taken =
        static_cast<uint32_t>(count) < available ? static_cast<uint32_t>(count) : available;
    // The whole text was asked for, so the body can be shared.
    if (start == 0 && taken == Length()) {
        return *this;
    }
    return CountedString(Text() + start, static_cast<int>(taken));
}

template <typename Unit>
CountedString<Unit> CountedString<Unit>::Mid(int start) const {
    return Mid(start, INT_MAX);
}

template <typename Unit>
int CountedString<Unit>::Find(Unit unit, int start) const {
    for (uint32_t i = start < 0 ? 0 : static_cast<uint32_t>(start); i < Length(); ++i) {
        if (Text()[i] == unit) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <typename Unit>
int CountedString<Unit>::FindLast(Unit unit) const {
    // Runs one above the index it looks at, because an unsigned counter could not go below 0 to
    // end the loop.
    for (uint32_t i = Length(); i > 0; --i) {
        if (Text()[i - 1] == unit) {
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

// Compares raw units, so case and accents must match exactly, unlike Str_Find, which asks the
// collation. An empty pattern is found at the start position itself, as long as that is not beyond
// the end.
template <typename Unit>
int CountedString<Unit>::Find(const CountedString& pattern, int start) const {
    const uint32_t from = start < 0 ? 0 : static_cast<uint32_t>(start);
    // Testing from first keeps the subtraction on the right from wrapping around.
    if (from > Length() || pattern.Length() > Length() - from) {
        return -1;
    }
    for (uint32_t i = from; i + pattern.Length() <= Length(); ++i) {
        if (memcmp(Text() + i, pattern.Text(), pattern.Length() * sizeof(Unit)) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <typename Unit>
int CountedString<Unit>::FindBlank(int start) const {
    for (uint32_t i = start < 0 ? 0 : static_cast<uint32_t>(start); i < Length(); ++i) {
        if (IsBlank(Text()[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <typename Unit>
int CountedString<Unit>::FindNonBlank(int start) const {
    for (uint32_t i = start < 0 ? 0 : static_cast<uint32_t>(start); i < Length(); ++i) {
        if (!IsBlank(Text()[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Works in two passes, one to count the hits and one to copy, so that the new body is allocated
// once at its final size. Without a hit the original body is shared.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::ReplaceAll(const CountedString& pattern,
                                                    const CountedString& replacement) const {
    // An empty pattern occurs nowhere (it would otherwise occur everywhere at once).
    if (pattern.IsEmpty()) {
        return *this;
    }
    uint64_t occurrences = 0;
    // The next search starts behind the hit, so hits never overlap: "aaa" holds "aa" once. The
    // copying loop below must step in the same way, or the size would not match.
    for (int at = Find(pattern, 0); at >= 0; at = Find(pattern, at + static_cast<int>(pattern.Length()))) {
        ++occurrences;
    }
    if (occurrences == 0) {
        return *this;
    }
    // Signed 64-bit arithmetic allows for a replacement shorter than the pattern. Replacing "-" by
    // "+++" in "a-b-c" gives 5 + 2 * (3 - 1) = 9.
    const int64_t newLength =
        static_cast<int64_t>(Length()) +
        static_cast<int64_t>(occurrences) *
            (static_cast<int64_t>(replacement.Length()) - static_cast<int64_t>(pattern.Length()));
    // A result with nothing left and one too long for an int length both become the empty string.
    if (newLength <= 0 || newLength > INT32_MAX) {
        return CountedString();
    }
    Body* body = AllocateInline<Unit>(static_cast<size_t>(newLength));
    Unit* out = body->units;
    // The first source unit not yet copied. In "a-b-c" it moves from 0 to 2 and then to 4, which
    // leaves "c" for the copy after the loop.
    uint32_t copied = 0;
    for (int at = Find(pattern, 0); at >= 0; at = Find(pattern, at + static_cast<int>(pattern.Length()))) {
        const uint32_t position = static_cast<uint32_t>(at);
        memcpy(out, Text() + copied, (position - copied) * sizeof(Unit));
        out += position - copied;
        memcpy(out, replacement.Text(), replacement.Length() * sizeof(Unit));
        out += replacement.Length();
        copied = position + pattern.Length();
    }
    memcpy(out, Text() + copied, (Length() - copied) * sizeof(Unit));
    out += Length() - copied;
    *out = 0;
    return CountedString(Seal(body), TakeBody());
}

// Drops every unit 13 and keeps line feeds. A text without one is answered as it is.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::RemoveReturns() const {
    if (Find(Unit(13)) < 0) {
        return *this;
    }
    std::basic_string<Unit> kept;
    for (uint32_t i = 0; i < Length(); ++i) {
        if (Text()[i] != 13) {
            kept.push_back(Text()[i]);
        }
    }
    return CountedString(kept.c_str(), kept.empty() ? 0 : static_cast<int>(kept.size()));
}

// When the unit does not occur, the body is shared and nothing is copied.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::ReplaceUnit(Unit from, Unit to) const {
    if (Find(from) < 0) {
        return *this;
    }
    Body* body = AllocateInline<Unit>(Length());
    for (uint32_t i = 0; i < Length(); ++i) {
        body->units[i] = Text()[i] == from ? to : Text()[i];
    }
    // Replacing by 0 ends the text there, as for any text copied with a 0 inside.
    return CountedString(Seal(body), TakeBody());
}

template <typename Unit>
CountedString<Unit> CountedString<Unit>::RemoveBlanks() const {
    std::basic_string<Unit> kept;
    for (uint32_t i = 0; i < Length(); ++i) {
        if (!IsBlank(Text()[i])) {
            kept.push_back(Text()[i]);
        }
    }
    return CountedString(kept.c_str(), kept.empty() ? 0 : static_cast<int>(kept.size()));
}

// A text of blanks only moves first up to end, so Mid gets a count of 0 and answers the empty
// string. A text without blanks at its ends comes back with the same body.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::Trim() const {
    uint32_t first = 0;
    uint32_t end = Length();
    while (first < end && IsBlank(Text()[first])) {
        ++first;
    }
    while (end > first && IsBlank(Text()[end - 1])) {
        --end;
    }
    return Mid(static_cast<int>(first), static_cast<int>(end - first));
}

// Reads up to the first unit that is no hexadecimal digit: "1F" gives 31, "12G" gives 18, and a
// text without a leading digit gives 0. A sign or a "0x" is not understood; "0x10" stops at the x
// and gives 0.
template <typename Unit>
int32_t CountedString<Unit>::ParseHex() const {
    uint32_t value = 0;
    for (uint32_t i = 0; i < Length(); ++i) {
        const int digit = HexValue(static_cast<std::make_unsigned_t<Unit>>(Text()[i]));
        if (digit < 0) {
            break;
        }
        // A ninth digit makes the answer -1, leading zeros included. The full value FFFFFFFF
        // answers -1 as well, so the two cannot be told apart.
        if (i == kMaxHexDigits) {
            return -1;
        }
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(value);
}

// Reads leading zeros and ones, so "101" gives 5 and "12" gives 1. Past 32 digits the earliest
// ones are shifted out.
template <typename Unit>
uint32_t CountedString<Unit>::ParseBinary() const {
    uint32_t value = 0;
    for (uint32_t i = 0; i < Length() && (Text()[i] == '0' || Text()[i] == '1'); ++i) {
        value = (value << 1) | static_cast<uint32_t>(Text()[i] - '0');
    }
    return value;
}

template <typename Unit>
int32_t CountedString<Unit>::ToInt() const {
    // The parser skips leading white space, accepts a sign and stops at the first unit that does
    // not belong to the number; without any digits the value is 0.
    const long value = ParseLong(Text());
    // A number beyond 32 bits is held at the nearest end rather than cut to its low bits.
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

template <typename Unit>
double CountedString<Unit>::ToFloat() const {
    return ParseDouble(Text());
}

// An empty string answers true, as no unit speaks against it.
template <typename Unit>
bool CountedString<Unit>::IsAllDigits() const {
    for (uint32_t i = 0; i < Length(); ++i) {
        if (!IsDigit(Text()[i])) {
            return false;
        }
    }
    return true;
}

template <typename Unit>
CountedString<Unit> CountedString<Unit>::FromInt(int32_t value) {
    // The longest text here, "-2147483648", takes 11 characters and a terminator.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return FromAscii<Unit>(text);
}

template <typename Unit>
CountedString<Unit> CountedString<Unit>::FromUnsigned(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%u", value);
    return FromAscii<Unit>(text);
}

// Prints with a fixed number of decimals, held between 0 and 100 so that the longest result still
// fits the buffer.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::FromDouble(double value, int decimals, bool stripZeros) {
    decimals = decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
    char format[16];
    // Builds the format in a first step: with 2 decimals it reads "%.2f".
    snprintf(format, sizeof format, "%%.%if", decimals);
    char text[kNumberBufferSize];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(text, sizeof text, format, value);
#pragma GCC diagnostic pop
    // Zeros may go only behind a point, or "100" would shrink to "1". So "2.500" becomes "2.5",
    // and "3.00" loses its zeros first and then the bare point.
    if (stripZeros && strchr(text, '.') != nullptr) {
        size_t length = strlen(text);
        while (length > 0 && text[length - 1] == '0') {
            text[--length] = 0;
        }
        if (length > 0 && text[length - 1] == '.') {
            text[--length] = 0;
        }
    }
    return FromAscii<Unit>(text);
}

// Replaces the text by the decoded bytes. A null pointer or a count of 0 or less leaves the string
// with its old text instead of emptying it.
template <typename Unit>
void CountedString<Unit>::AssignBytes(const char* bytes, int count,
                                      int codePage) requires std::is_same_v<Unit, char16_t> {
    // Only the 16-bit strings have this; clang before 15 still instantiates it for the 8-bit ones.
    if constexpr (!std::is_same_v<Unit, char16_t>) {
        return;
    } else {
        if (bytes == nullptr || count <= 0) {
            return;
        }
        std::u16string units;
        TextCodec_Decode(EncodingOfCodePage(codePage), bytes, static_cast<size_t>(count), &units);
        *this = CountedString(units.c_str(), units.empty() ? 0 : static_cast<int>(units.size()));
    }
}

// The first byte is the length and the text follows it. A length of 0 reaches AssignBytes as a
// count of 0, so the old text stays.
template <typename Unit>
void CountedString<Unit>::AssignPString(const unsigned char* pstring,
                                        int codePage) requires std::is_same_v<Unit, char16_t> {
    // Only the 16-bit strings have this; clang before 15 still instantiates it for the 8-bit ones.
    if constexpr (!std::is_same_v<Unit, char16_t>) {
        return;
    } else {
        if (pstring == nullptr) {
            return;
        }
        AssignBytes(reinterpret_cast<const char*>(pstring + 1), pstring[0], codePage);
    }
}

// Writes the length byte and as many whole characters as fit, and answers the number of text
// bytes. No terminator is added.
template <typename Unit>
int CountedString<Unit>::ToPString(unsigned char* dest, int size,
                                   int codePage) const requires std::is_same_v<Unit, char16_t> {
    // Only the 16-bit strings have this; clang before 15 still instantiates it for the 8-bit ones.
    if constexpr (!std::is_same_v<Unit, char16_t>) {
        return 0;
    } else {
        if (dest == nullptr || size <= 0) {
            return 0;
        }
        const EncodedText encoded = EncodeForCodePage(Text(), Length(), codePage);
        // One byte of size goes to the length byte, and that byte cannot count beyond 255: a size
        // of 10 leaves 9 bytes for text, a size of 300 leaves 255.
        const size_t limit = static_cast<size_t>(size - 1 < kPStringMax ? size - 1 : kPStringMax);
        const size_t count = FittingBytes(encoded, limit);
        dest[0] = static_cast<unsigned char>(count);
        memcpy(dest + 1, encoded.bytes.data(), count);
        return static_cast<int>(count);
    }
}

// Reserves one byte of size for the terminator, so a size of 1 gives just an empty text. The
// answer leaves the terminator out.
template <typename Unit>
int CountedString<Unit>::ToCString(char* dest, int size,
                                   int codePage) const requires std::is_same_v<Unit, char16_t> {
    // Only the 16-bit strings have this; clang before 15 still instantiates it for the 8-bit ones.
    if constexpr (!std::is_same_v<Unit, char16_t>) {
        return 0;
    } else {
        if (dest == nullptr || size <= 0) {
            return 0;
        }
        const EncodedText encoded = EncodeForCodePage(Text(), Length(), codePage);
        const size_t count = FittingBytes(encoded, static_cast<size_t>(size - 1));
        memcpy(dest, encoded.bytes.data(), count);
        dest[count] = 0;
        return static_cast<int>(count);
    }
}

// Nothing is cut here, because the array is sized after encoding. It comes from new[] and belongs
// to the caller, who must delete[] it; length may be null and does not count the terminator.
template <typename Unit>
char* CountedString<Unit>::ToNewBytes(int codePage,
                                      int* length) const requires std::is_same_v<Unit, char16_t> {
    // Only the 16-bit strings have this; clang before 15 still instantiates it for the 8-bit ones.
    if constexpr (!std::is_same_v<Unit, char16_t>) {
        return nullptr;
    } else {
        const EncodedText encoded = EncodeForCodePage(Text(), Length(), codePage);
        char* bytes = new char[encoded.bytes.size() + 1];
        memcpy(bytes, encoded.bytes.data(), encoded.bytes.size());
        bytes[encoded.bytes.size()] = 0;
        if (length != nullptr) {
            *length = static_cast<int>(encoded.bytes.size());
        }
        return bytes;
    }
}

// Takes the code's bytes from the highest down and puts fill in place of zero bytes, which would
// otherwise end the text early: 0x41420000 with a space as fill gives "AB" and two spaces.
template <typename Unit>
CountedString<Unit> CountedString<Unit>::FromFourCC(uint32_t code, char fill) {
    char bytes[4];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
        if (bytes[i] == 0) {
            bytes[i] = fill;
        }
    }
    std::basic_string<Unit> units;
    UnitsFromBytes(bytes, 4, &units);
    return CountedString(units.c_str(), static_cast<int>(units.size()));
}

// Packs the first four system bytes with the first one highest. Missing and zero bytes become
// fill, so "AB" with a space gives 0x41422020.
template <typename Unit>
uint32_t CountedString<Unit>::ToFourCC(char fill) const {
    // Four units are enough input; if they encode to more than four bytes, the loop below uses
    // only the first four.
    const std::string bytes = SystemBytes(Text(), Length() < 4 ? Length() : 4);
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
        unsigned char byte = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
        if (byte == 0) {
            byte = static_cast<unsigned char>(fill);
        }
        code = (code << 8) | byte;
    }
    return code;
}

template <typename Unit>
bool CountedString<Unit>::IsDigit(Unit unit) {
    return (ClassesOf(unit) & kClassDigit) != 0;
}

template <typename Unit>
bool CountedString<Unit>::IsLetter(Unit unit) {
    return (ClassesOf(unit) & kClassLetter) != 0;
}

template <typename Unit>
bool CountedString<Unit>::IsLetterOrDigit(Unit unit) {
    return (ClassesOf(unit) & (kClassLetter | kClassDigit)) != 0;
}

template <typename Unit>
bool CountedString<Unit>::IsBlank(Unit unit) {
    return (ClassesOf(unit) & kClassBlank) != 0;
}

// Follows the convention of stat: 0 on success, -1 with errno set on failure. A path that cannot
// be turned into UTF-8 is reported like a missing file, so callers have one kind of failure to
// handle.
template <typename Unit>
int CountedString<Unit>::FileStatus(const CountedString& path, struct stat* status) {
    std::string utf8;
    // The whole path goes to the system: a shortened path would name another file.
    if (!PathToUtf8(path.Text(), path.Length(), &utf8)) {
        errno = ENOENT;
        return -1;
    }
    return stat(utf8.c_str(), status);
}

// A step of 0 means doubling, and negative steps are treated the same way.
template <typename Unit>
CountedStringArray<Unit>::CountedStringArray(int growthStep) : growthStep_(growthStep < 0 ? 0 : growthStep) {}

template <typename Unit>
CountedStringArray<Unit>::~CountedStringArray() {
    delete[] items_;
}

template <typename Unit>
void CountedStringArray<Unit>::Grow() {
    // With step 0 the capacity runs 0, 1, 2, 4, 8; with step 5 it runs 0, 5, 10. Either way it
    // rises by at least 1.
    const int capacity = growthStep_ != 0 ? capacity_ + growthStep_ : (capacity_ == 0 ? 1 : capacity_ * 2);
    auto* items = new CountedString<Unit>[static_cast<size_t>(capacity)];
    // Assigning shares the bodies, so the units are not copied; deleting the old items afterwards
    // only drops their share in them.
    for (int i = 0; i < count_; ++i) {
        items[i] = items_[i];
    }
    delete[] items_;
    items_ = items;
    capacity_ = capacity;
}

template <typename Unit>
void CountedStringArray<Unit>::Add(const CountedString<Unit>& text) {
    if (count_ == capacity_) {
        Grow();
    }
    items_[count_++] = text;
}

// Always answers an item that can be written to. An index outside the array gives the last item.
// In an array without items it is the first spare place, but count_ stays 0, so what is stored
// there does not count as an item and the next Add overwrites it.
template <typename Unit>
CountedString<Unit>& CountedStringArray<Unit>::operator[](int index) {
    if (count_ == 0) {
        if (capacity_ == 0) {
            Grow();
        }
        return items_[0];
    }
    return index >= 0 && index < count_ ? items_[index] : items_[count_ - 1];
}

// Follows the same rule for a wrong index, but an empty array answers a shared empty string and
// does not allocate.
template <typename Unit>
const CountedString<Unit>& CountedStringArray<Unit>::At(int index) const {
    static const CountedString<Unit> empty;
    if (count_ == 0) {
        return empty;
    }
    return index >= 0 && index < count_ ? items_[index] : items_[count_ - 1];
}

// The member functions are defined in this file only, so both widths are instantiated here for the
// code that uses them.
template class CountedString<char16_t>;
template class CountedString<char>;
template class CountedStringArray<char16_t>;
template class CountedStringArray<char>;
