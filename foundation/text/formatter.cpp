// The system's own printf for 16-bit text. Literal runs, texts, single units and "%%" are copied here;
// every numeric conversion is one call of the platform's wide swprintf on the widened conversion,
// narrowed back into the output. No write ever passes the cut capacity, and the result is always ended.
#include "foundation/text/formatter.h"

#include <locale.h>

#include <cwchar>
#include <string>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/text/wide_adapters.h"

namespace {

constexpr int kFormatWorkUnits = 512;
// A conversion that needs more than this (an absurd width or precision) produces nothing.
constexpr size_t kLargestConversion = 65536;

enum class Conversion { kSigned, kUnsigned, kDouble, kPointer, kUnit, kText, kPercent, kUnsupported };

bool IsLatinLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

Conversion ConversionOf(char16_t letter) {
    switch (letter) {
        case u'd':
        case u'i':
        case u'o':
            return Conversion::kSigned;
        case u'u':
        case u'x':
        case u'X':
            return Conversion::kUnsigned;
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
            return Conversion::kDouble;
        case u'p':
            return Conversion::kPointer;
        case u'c':
            return Conversion::kUnit;
        case u's':
            return Conversion::kText;
        case u'%':
            return Conversion::kPercent;
        default:
            return Conversion::kUnsupported;
    }
}

// The output so far. It keeps one unit free for the terminator, so the text is at most limit - 1 units.
class Output {
public:
    Output(char16_t* dest, unsigned limit) : dest_(dest), limit_(limit) {}

    void Append(const char16_t* text, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (!Fits(1)) {
                return;
            }
            // A pair of surrogates is written whole or not at all.
            bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
                        text[i + 1] <= 0xDFFF;
            if (pair) {
                if (!Fits(2)) {
                    return;
                }
                dest_[length_++] = text[i++];
            }
            dest_[length_++] = text[i];
        }
    }

    void AppendWide(const wchar_t* text, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            char32_t c = static_cast<char32_t>(text[i]);
            if (c >= 0x10000 && c <= 0x10FFFF) {
                char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                    static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
                Append(pair, 2);
            } else {
                char16_t unit = c > 0xFFFF ? u'?' : static_cast<char16_t>(c);
                Append(&unit, 1);
            }
        }
    }

    void Terminate() {
        if (length_ < limit_) {
            dest_[length_] = 0;
        }
    }

private:
    bool Fits(unsigned units) const { return limit_ > 0 && length_ + units <= limit_ - 1; }

    char16_t* dest_;
    unsigned limit_;
    unsigned length_ = 0;
};

// Numbers are written the same whatever locale a desktop library sets for the process: the texts they go
// into end up in files as well as on screen.
class NumericLocale {
public:
    NumericLocale() {
        static const locale_t kPlainLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (kPlainLocale != static_cast<locale_t>(0)) {
            previous_ = uselocale(kPlainLocale);
        }
    }
    ~NumericLocale() {
        if (previous_ != static_cast<locale_t>(0)) {
            uselocale(previous_);
        }
    }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
};

template <typename Value>
void AppendNumber(Output& out, const std::u16string& spec, Value value) {
    NumericLocale plain;
    WideIn wideSpec(spec.c_str());
    wchar_t buffer[kFormatWorkUnits];
    int written = std::swprintf(buffer, kFormatWorkUnits, wideSpec.Get(), value);
    if (written >= 0) {
        out.AppendWide(buffer, static_cast<size_t>(written));
        return;
    }
    std::vector<wchar_t> large(kLargestConversion);
    written = std::swprintf(large.data(), large.size(), wideSpec.Get(), value);
    if (written >= 0) {
        out.AppendWide(large.data(), static_cast<size_t>(written));
    }
}

size_t TextLength(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

}  // namespace

int fb_swprintf(char16_t* dest, int capacity, const char16_t* format, va_list args) {
    if (dest == nullptr) {
        return 0;
    }
    unsigned limit = static_cast<unsigned>(capacity);
    if (limit > static_cast<unsigned>(kFormatMaxCapacity)) {
        limit = kFormatMaxCapacity;
    }
    Output out(dest, limit);
    if (format == nullptr) {
        out.Terminate();
        return 0;
    }

    va_list ap;
    va_copy(ap, args);
    size_t pending = 0;  // start of the literal run not yet copied
    size_t read = 0;
    for (;;) {
        while (format[read] != 0 && format[read] != u'%') {
            ++read;
        }
        if (format[read] == 0) {
            out.Append(format + pending, read - pending);
            break;
        }
        size_t percent = read;
        size_t end = percent + 1;
        while (format[end] != 0 && format[end] != u'%' && !IsLatinLetter(format[end])) {
            ++end;
        }
        if (format[end] == 0) {
            // The format ends inside a conversion: the literal text before it is kept.
            out.Append(format + pending, percent - pending);
            break;
        }
        std::u16string spec(format + percent, end - percent + 1);
        Conversion conversion = ConversionOf(format[end]);
        // A width or precision taken from the arguments, or a numbered argument, would make swprintf
        // read arguments it was never given.
        if (conversion != Conversion::kPercent && conversion != Conversion::kUnit &&
            conversion != Conversion::kText &&
            (spec.find(u'*') != std::u16string::npos || spec.find(u'$') != std::u16string::npos)) {
            conversion = Conversion::kUnsupported;
        }
        if (conversion == Conversion::kUnsupported) {
            Error_ReportText(nullptr, u"Unsupported Format passed in to fb_swprintf");
            (void)va_arg(ap, int);
            read = end + 1;
            continue;
        }
        out.Append(format + pending, percent - pending);
        switch (conversion) {
            case Conversion::kSigned:
                AppendNumber(out, spec, va_arg(ap, int));
                break;
            case Conversion::kUnsigned:
                AppendNumber(out, spec, va_arg(ap, unsigned));
                break;
            case Conversion::kDouble:
                AppendNumber(out, spec, va_arg(ap, double));
                break;
            case Conversion::kPointer:
                AppendNumber(out, spec, va_arg(ap, void*));
                break;
            case Conversion::kUnit: {
                char16_t unit = static_cast<char16_t>(va_arg(ap, int) & 0xFFFF);
                out.Append(&unit, 1);
                break;
            }
            case Conversion::kText: {
                const char16_t* text = va_arg(ap, const char16_t*);
                if (text != nullptr) {
                    out.Append(text, TextLength(text));
                }
                break;
            }
            case Conversion::kPercent: {
                char16_t sign = u'%';
                out.Append(&sign, 1);
                break;
            }
            case Conversion::kUnsupported:
                break;
        }
        read = end + 1;
        pending = read;
    }
    va_end(ap);
    out.Terminate();
    return 0;
}

int Str_FormatV(char16_t* dest, int capacity, const char16_t* format, va_list args) {
    char16_t work[kFormatWorkUnits];
    work[0] = 0;
    if (format != nullptr) {
        u16copy_bounded(work, kFormatWorkUnits, format);
    }
    return fb_swprintf(dest, capacity, work, args);
}

int Str_Format(char16_t* dest, int capacity, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    fb_swprintf(dest, capacity, format, args);
    va_end(args);
    return 0;
}
