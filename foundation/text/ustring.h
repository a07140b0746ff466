// UString (16-bit UTF-16 units) and AString (bytes of the system encoding): value strings with shared,
// reference-counted, immutable bodies. Every operation that changes a text answers a new string. The
// resource identifier class, the error module and the shell's window titles build their texts with them.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

class ResId;

// A body: the units, their count (without the terminator), the exclusive-or of all units, the holders,
// whether the units are borrowed (never freed) and whether body and units are one allocation.
template <typename Unit>
struct CountedStringBody {
    Unit* units;
    uint32_t length;
    uint32_t hash;
    int32_t refCount;
    uint32_t borrowed;
    uint32_t isInline;
};
using UStringBody = CountedStringBody<char16_t>;
using AStringBody = CountedStringBody<char>;

template <typename Unit>
class CountedStringArray;

// Code pages of the byte conversions of UString.
constexpr int kCodePageApplication = -1;  // the system encoding
constexpr int kCodePageWindowsLatin1 = 0;
constexpr int kCodePageMacRoman = 1;
constexpr int kCodePageWindows932 = 2;
constexpr int kCodePageMacJapanese = 3;

template <typename Unit>
class CountedString {
public:
    using Body = CountedStringBody<Unit>;

    CountedString();
    // count below 0: up to the terminator; above 0: exactly count units (a 0 among them ends the text);
    // 0, or a null text: the empty string.
    CountedString(const Unit* text, int count = -1);
    explicit CountedString(const ResId& id);
    // The identifier's text with "%1" (and "%2", ... up to the array's count) replaced by the arguments.
    // Arguments are put in one pass: a "%2" inside the first argument stays as it is.
    CountedString(const ResId& id, const CountedString& first);
    CountedString(const ResId& id, const CountedString& first, const CountedString& second);
    CountedString(const ResId& id, const CountedStringArray<Unit>& arguments);
    CountedString(const CountedString& other);
    CountedString& operator=(const CountedString& other);
    ~CountedString();

    static CountedString Repeat(Unit unit, int count);
    static CountedString FromUnit(Unit unit);
    static CountedString FromFlag(bool flag);  // "1" or "0"
    // Takes over an array made with new[]; it is freed with delete[] with the body.
    static CountedString Adopt(Unit* array);

    const Unit* Text() const { return body_->units; }
    uint32_t Length() const { return body_->length; }
    uint32_t Hash() const { return body_->hash; }
    bool IsEmpty() const { return body_->length == 0; }
    const Body* GetBody() const { return body_; }
    // The unit at index, or 0 at or beyond the length.
    Unit At(int index) const;
    Unit operator[](int index) const { return At(index); }

    // Collation order: the root collation's default order for UString, the Roman script's text order
    // for AString. Equality first looks for a shared body, then at hashes and lengths.
    int Compare(const CountedString& other) const;
    bool operator==(const CountedString& other) const;
    bool operator==(const Unit* text) const { return *this == CountedString(text); }
    bool operator==(const ResId& id) const;
    bool operator<(const CountedString& other) const { return Compare(other) < 0; }
    bool operator>(const CountedString& other) const { return Compare(other) > 0; }
    bool operator<=(const CountedString& other) const { return Compare(other) <= 0; }
    bool operator>=(const CountedString& other) const { return Compare(other) >= 0; }
    // Both sides upper-cased, then compared as above.
    int CompareIgnoreCase(const CountedString& other) const;
    // The collation that ignores case, width and composition (Str_CompareNoCase, StrA_CompareNoCase).
    int CompareNoCase(const CountedString& other) const;

    friend CountedString operator+(const CountedString& a, const CountedString& b) {
        return Concatenate(a.Text(), a.Length(), b.Text(), b.Length());
    }
    friend CountedString operator+(const CountedString& a, const Unit* b) { return a + CountedString(b); }
    friend CountedString operator+(const CountedString& a, Unit b) {
        return Concatenate(a.Text(), a.Length(), &b, b == 0 ? 0 : 1);
    }
    CountedString& operator+=(const CountedString& other) { return *this = *this + other; }
    CountedString& operator+=(const Unit* text) { return *this = *this + text; }
    CountedString& operator+=(Unit unit) { return *this = *this + unit; }

    CountedString ToUpper() const;
    CountedString ToLower() const;
    // At most count units from start; a start at or beyond the length gives the empty string.
    CountedString Mid(int start, int count) const;
    CountedString Mid(int start) const;

    // Indices, or -1 when absent.
    int Find(Unit unit, int start = 0) const;
    int FindLast(Unit unit) const;
    int Find(const CountedString& pattern, int start = 0) const;
    int FindBlank(int start = 0) const;
    int FindNonBlank(int start = 0) const;

    CountedString ReplaceAll(const CountedString& pattern, const CountedString& replacement) const;
    CountedString RemoveReturns() const;                  // the same body when there is no carriage return
    CountedString ReplaceUnit(Unit from, Unit to) const;  // the same body when from does not occur
    CountedString RemoveBlanks() const;
    CountedString Trim() const;

    // Leading hexadecimal digits; -1 when a ninth digit follows eight.
    int32_t ParseHex() const;
    // Leading run of 0 and 1 digits.
    uint32_t ParseBinary() const;
    // Base-10 number at the start (after blanks, with a sign), as the C library parsers read it.
    int32_t ToInt() const;
    double ToFloat() const;
    bool IsAllDigits() const;

    static CountedString FromInt(int32_t value);
    static CountedString FromUnsigned(uint32_t value);
    // decimals digits after the point; stripping removes trailing zeros and then a point left last.
    static CountedString FromDouble(double value, int decimals, bool stripZeros);

    // Byte conversions through a code page (kCodePage...); UString only. Units 0xF000 to 0xF0FF stand
    // for the byte of their low half. Assigning from a null or empty input leaves the string unchanged.
    void AssignBytes(const char* bytes, int count, int codePage) requires std::is_same_v<Unit, char16_t>;
    void AssignPString(const unsigned char* pstring, int codePage) requires std::is_same_v<Unit, char16_t>;
    // Into a caller's buffer of size bytes: a length-prefixed string or a 0-terminated text of at most
    // size - 1 bytes, never cut inside a character; answer the bytes written (without prefix or 0).
    int ToPString(unsigned char* dest, int size, int codePage) const requires std::is_same_v<Unit, char16_t>;
    int ToCString(char* dest, int size, int codePage) const requires std::is_same_v<Unit, char16_t>;
    // A new 0-terminated array (delete[] it); length, when given, receives its byte count.
    char* ToNewBytes(int codePage, int* length = nullptr) const requires std::is_same_v<Unit, char16_t>;

    // Four-character codes: the code's characters, most significant first, 0 bytes shown as fill; and
    // the first four characters (in Mac OS Roman) as a code, missing or 0 bytes given as fill.
    static CountedString FromFourCC(uint32_t code, char fill = ' ');
    uint32_t ToFourCC(char fill = ' ') const;

    // Classes of one unit of the system encoding's Roman script.
    static bool IsDigit(Unit unit);
    static bool IsLetter(Unit unit);
    static bool IsLetterOrDigit(Unit unit);
    static bool IsBlank(Unit unit);

    // stat() of a path; -1 with errno set when it fails (ENOENT for a path that no file can have).
    static int FileStatus(const CountedString& path, struct stat* status);

private:
    struct TakeBody {};
    CountedString(Body* body, TakeBody) : body_(body) {}
    static CountedString Concatenate(const Unit* a, size_t lengthA, const Unit* b, size_t lengthB);
    Body* body_;
};

using UString = CountedString<char16_t>;
using AString = CountedString<char>;

// A growable array of strings. Reading at an index at or beyond the count gives the last element; an
// empty array grows once and gives its first (empty) element.
template <typename Unit>
class CountedStringArray {
public:
    explicit CountedStringArray(int growthStep = 0);
    ~CountedStringArray();
    CountedStringArray(const CountedStringArray&) = delete;
    CountedStringArray& operator=(const CountedStringArray&) = delete;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    void Add(const CountedString<Unit>& text);
    CountedString<Unit>& operator[](int index);
    // The same rule without growing: an empty array gives an empty string.
    const CountedString<Unit>& At(int index) const;
    // capacity + step, or double (1 from 0) when the step is 0.
    void Grow();

private:
    CountedString<Unit>* items_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
    int growthStep_ = 0;
};

using UStringArray = CountedStringArray<char16_t>;

extern template class CountedString<char16_t>;
extern template class CountedString<char>;
extern template class CountedStringArray<char16_t>;
extern template class CountedStringArray<char>;
