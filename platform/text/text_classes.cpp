// Character classes of the Roman script and simple case mapping, from ICU's character properties.
// The class table of the 256 system-encoding bytes is made once from the characters they stand for.
#include "platform/text/text_classes.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <array>
#include <mutex>

#include "platform/text/text_codec.h"

namespace {

constexpr char16_t kSpace = 0x20;
constexpr char16_t kNoBreakSpace = 0xA0;

// Builds the class bits from the character alone: "A" gives kClassLetter and kClassUpper (0x8100),
// "a" gives 0x1100 and "7" gives 0x400. A letter that is neither lower nor upper case keeps just
// kClassLetter.
unsigned ClassesOfCharacter(char16_t unit) {
    unsigned classes = 0;
    if (unit >= u'0' && unit <= u'9') {
        classes |= kClassDigit;
    }
    if (unit == kSpace || unit == kNoBreakSpace) {
        classes |= kClassBlank;
    }
    UErrorCode error = U_ZERO_ERROR;
    // The Roman script's letters are the Latin ones: pi, Omega and the micro sign count as symbols.
    if (u_isalpha(unit) && uscript_getScript(unit, &error) == USCRIPT_LATIN && U_SUCCESS(error)) {
        classes |= kClassLetter;
        if (u_islower(unit)) {
            classes |= kClassLower;
        }
        if (u_isupper(unit)) {
            classes |= kClassUpper;
        }
    }
    return classes;
}

const std::array<unsigned, 256>& ByteClasses() {
    static std::once_flag once;
    static std::array<unsigned, 256> classes;
    // Concurrent first callers wait here until the table is full; after that it is only read, so
    // it needs no lock.
    std::call_once(once, [] {
        for (int byte = 0; byte < 256; ++byte) {
            const char16_t unit = TextCodec_DecodeByte(kSystemEncoding, static_cast<unsigned char>(byte));
            classes[byte] = ClassesOfCharacter(unit);
        }
    });
    return classes;
}

char16_t MapSimple(UChar32 mapped, char16_t unit) {
    // A result that does not fit one 16-bit unit would be cut to a different character, so the
    // unit is kept.
    return mapped >= 0 && mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

unsigned char MapSystemByte(unsigned char byte, bool upper) {
    // The mapping goes through the character: byte 0x61 decodes to "a", maps to "A" and encodes as
    // 0x41.
    const char16_t unit = TextCodec_DecodeByte(kSystemEncoding, byte);
    const char16_t mapped = upper ? TextCase_Upper(unit) : TextCase_Lower(unit);
    // A character without a partner returns its own byte, with no second trip through the
    // encoding.
    if (mapped == unit) {
        return byte;
    }
    const int encoded = TextCodec_EncodeUnit(kSystemEncoding, mapped);
    return encoded < 0 ? byte : static_cast<unsigned char>(encoded);
}

}  // namespace

unsigned TextClass_OfSystemByte(unsigned char byte) {
    return ByteClasses()[byte];
}

unsigned TextClass_OfUnit(char16_t unit) {
    // The test for -1 must come before the lookup, since the result is used as an index. A Latin
    // letter that the encoding lacks therefore answers 0 too.
    const int byte = TextCodec_EncodeUnit(kSystemEncoding, unit);
    return byte < 0 ? 0 : ByteClasses()[byte];
}

char16_t TextCase_Upper(char16_t unit) {
    return MapSimple(u_toupper(unit), unit);
}

char16_t TextCase_Lower(char16_t unit) {
    return MapSimple(u_tolower(unit), unit);
}

unsigned char TextCase_UpperSystemByte(unsigned char byte) {
    return MapSystemByte(byte, true);
}

unsigned char TextCase_LowerSystemByte(unsigned char byte) {
    return MapSystemByte(byte, false);
}
