// Bridges between the system's 16-bit UTF-16 texts and the platform's 32-bit wchar_t routines.
// An adapter widens a text for one library call and, for the writing adapters, narrows the result back
// into the 16-bit buffer when it ends. The u16 helpers below do the common cases without a round trip.
#pragma once

#include <cstddef>
#include <cwchar>

// Capacity used when an adapter is given 0 or less.
constexpr int kWideDefaultCapacity = 2048;

class WideIn {
public:
    explicit WideIn(const char16_t* text, int count = 0);
    ~WideIn();
    WideIn(const WideIn&) = delete;
    WideIn& operator=(const WideIn&) = delete;
    wchar_t* Get() const { return buffer_; }

private:
    wchar_t* buffer_ = nullptr;
};

class WideInOut {
public:
    explicit WideInOut(char16_t* text, int capacity = 0);
    ~WideInOut();
    WideInOut(const WideInOut&) = delete;
    WideInOut& operator=(const WideInOut&) = delete;
    wchar_t* Get() const { return buffer_; }

private:
    wchar_t* buffer_ = nullptr;
    char16_t* target_ = nullptr;
    int capacity_ = 0;
};

class WideOut {
public:
    explicit WideOut(char16_t* dest, int capacity = 0);
    ~WideOut();
    WideOut(const WideOut&) = delete;
    WideOut& operator=(const WideOut&) = delete;
    wchar_t* Get() const { return buffer_; }

private:
    wchar_t* buffer_ = nullptr;
    char16_t* target_ = nullptr;
    int capacity_ = 0;
};

// 16-bit forms of the everyday wide routines, with the same results as going through the adapters.
// The bounded forms never write more than capacity units and always terminate when capacity > 0.
size_t u16len(const char16_t* s);
char16_t* u16cpy(char16_t* dest, const char16_t* src);
char16_t* u16ncpy(char16_t* dest, const char16_t* src, size_t n);  // as wcsncpy: pads with 0, may not terminate
char16_t* u16cat(char16_t* dest, const char16_t* src);
const char16_t* u16chr(const char16_t* s, char16_t c);
const char16_t* u16rchr(const char16_t* s, char16_t c);
const char16_t* u16str(const char16_t* s, const char16_t* pattern);
int u16cmp(const char16_t* a, const char16_t* b);
int u16ncmp(const char16_t* a, const char16_t* b, size_t n);
// Copies at most capacity - 1 units and a terminator; answers the units copied.
size_t u16copy_bounded(char16_t* dest, size_t capacity, const char16_t* src);
// Appends into dest (capacity in units, counting what dest holds already), always terminated;
// answers the length of dest afterwards.
size_t u16cat_bounded(char16_t* dest, size_t capacity, const char16_t* src);
// 7-bit ASCII text to 16-bit (each byte one unit), bounded and terminated.
size_t u16from_ascii(char16_t* dest, size_t capacity, const char* ascii);
