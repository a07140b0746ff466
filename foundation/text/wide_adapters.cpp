// The wide adapters widen a 16-bit text into a wchar_t buffer for one library call and narrow the
// result back when they end; the u16 routines are the same everyday operations done on 16-bit text
// directly, with the results the adapters would give.
#include "foundation/text/wide_adapters.h"

#include <cstring>

namespace {

wchar_t* NewWideBuffer(int capacity) {
    return new wchar_t[static_cast<size_t>(capacity)];
}

// Zero extension: every unit keeps its value; surrogates are copied one by one.
void Widen(wchar_t* dest, const char16_t* src, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        dest[i] = static_cast<wchar_t>(src[i]);
    }
}

// The low 16 bits of each value up to and including the first whole-32-bit 0, never beyond capacity.
void WriteBack(const wchar_t* buffer, char16_t* target, int capacity) {
    for (int i = 0; i < capacity; ++i) {
        target[i] = static_cast<char16_t>(static_cast<unsigned>(buffer[i]) & 0xFFFFu);
        if (buffer[i] == 0) {
            break;
        }
    }
}

}  // namespace

WideIn::WideIn(const char16_t* text, int count) {
    if (count > 0) {
        buffer_ = NewWideBuffer(count);
        Widen(buffer_, text, static_cast<size_t>(count));
        return;
    }
    // A null text is a caller's mistake; it reads as the empty text rather than faulting.
    const size_t length = text == nullptr ? 0 : u16len(text);
    buffer_ = new wchar_t[length + 1];
    if (text == nullptr) {
        buffer_[0] = 0;
        return;
    }
    Widen(buffer_, text, length + 1);
}

WideIn::~WideIn() {
    delete[] buffer_;
}

WideInOut::WideInOut(char16_t* text, int capacity) {
    if (text == nullptr) {
        return;
    }
    if (capacity <= 0) {
        capacity_ = kWideDefaultCapacity;
        target_ = text;
        buffer_ = NewWideBuffer(capacity_);
        // A text too long for the default buffer is cut rather than written past it.
        const size_t length = u16len(text);
        const size_t kept = length < static_cast<size_t>(capacity_) ? length : capacity_ - 1;
        Widen(buffer_, text, kept);
        buffer_[kept] = 0;
        return;
    }
    capacity_ = capacity;
    target_ = text;
    buffer_ = NewWideBuffer(capacity_);
    Widen(buffer_, text, static_cast<size_t>(capacity_));
}

WideInOut::~WideInOut() {
    if (buffer_ != nullptr && target_ != nullptr) {
        WriteBack(buffer_, target_, capacity_);
    }
    delete[] buffer_;
}

WideOut::WideOut(char16_t* dest, int capacity) {
    if (dest == nullptr) {
        return;
    }
    capacity_ = capacity <= 0 ? kWideDefaultCapacity : capacity;
    target_ = dest;
    buffer_ = NewWideBuffer(capacity_);
    buffer_[0] = 0;
}

WideOut::~WideOut() {
    if (buffer_ != nullptr && target_ != nullptr) {
        WriteBack(buffer_, target_, capacity_);
    }
    delete[] buffer_;
}

size_t u16len(const char16_t* s) {
    size_t length = 0;
    while (s[length] != 0) {
        ++length;
    }
    return length;
}

char16_t* u16cpy(char16_t* dest, const char16_t* src) {
    size_t i = 0;
    do {
        dest[i] = src[i];
    } while (src[i++] != 0);
    return dest;
}

char16_t* u16ncpy(char16_t* dest, const char16_t* src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i] != 0; ++i) {
        dest[i] = src[i];
    }
    for (; i < n; ++i) {
        dest[i] = 0;
    }
    return dest;
}

char16_t* u16cat(char16_t* dest, const char16_t* src) {
    u16cpy(dest + u16len(dest), src);
    return dest;
}

const char16_t* u16chr(const char16_t* s, char16_t c) {
    for (;; ++s) {
        if (*s == c) {
            return s;
        }
        if (*s == 0) {
            return nullptr;
        }
    }
}

const char16_t* u16rchr(const char16_t* s, char16_t c) {
    const char16_t* found = nullptr;
    for (;; ++s) {
        if (*s == c) {
            found = s;
        }
        if (*s == 0) {
            return found;
        }
    }
}

const char16_t* u16str(const char16_t* s, const char16_t* pattern) {
    const size_t patternLength = u16len(pattern);
    if (patternLength == 0) {
        return s;
    }
    for (; *s != 0; ++s) {
        if (*s == pattern[0] && u16ncmp(s, pattern, patternLength) == 0) {
            return s;
        }
    }
    return nullptr;
}

int u16cmp(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
        if (*a == 0) {
            return 0;
        }
    }
}

int u16ncmp(const char16_t* a, const char16_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
        if (a[i] == 0) {
            return 0;
        }
    }
    return 0;
}

size_t u16copy_bounded(char16_t* dest, size_t capacity, const char16_t* src) {
    if (capacity == 0) {
        return 0;
    }
    size_t i = 0;
    if (src != nullptr) {
        for (; i + 1 < capacity && src[i] != 0; ++i) {
            dest[i] = src[i];
        }
    }
    dest[i] = 0;
    return i;
}

size_t u16cat_bounded(char16_t* dest, size_t capacity, const char16_t* src) {
    if (capacity == 0) {
        return 0;
    }
    size_t length = 0;
    while (length < capacity && dest[length] != 0) {
        ++length;
    }
    if (length == capacity) {
        // Already full without a terminator: terminate what fits and append nothing.
        dest[capacity - 1] = 0;
        return capacity - 1;
    }
    return length + u16copy_bounded(dest + length, capacity - length, src);
}

size_t u16from_ascii(char16_t* dest, size_t capacity, const char* ascii) {
    if (capacity == 0) {
        return 0;
    }
    size_t i = 0;
    if (ascii != nullptr) {
        for (; i + 1 < capacity && ascii[i] != 0; ++i) {
            dest[i] = static_cast<unsigned char>(ascii[i]);
        }
    }
    dest[i] = 0;
    return i;
}
