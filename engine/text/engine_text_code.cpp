// The engine's text code table. The bytes 32-126 and 160-255 are Windows Latin 1 (there the same as
// ISO 8859-1, so byte and code point agree); of the bytes 128-159 only the engine's own signs are used,
// never the Windows Latin 1 characters that share those bytes.
#include "engine/text/engine_text_code.h"

#include <iterator>

namespace {

struct OwnByte {
    uint8_t byte;
    char32_t character;
};

constexpr OwnByte kOwnBytes[] = {
    {0x87, U'\u266F'},  // sharp sign
    {0x88, U'\u266D'},  // flat sign
    {0x90, U'\u2018'},  // left single quotation mark
    {0x91, U'\u2019'},  // right single quotation mark, the apostrophe of printed text
    {0x94, U'\u201C'},  // left double quotation mark
    {0x95, U'\u201D'},  // right double quotation mark
    {0x96, U'\u2013'},  // en dash
    {0x9E, U'\uFB01'},  // ligature fi
    {0x9F, U'\uFB02'},  // ligature fl
};

}  // namespace

char32_t EngineText_ToUnicode(uint8_t byte) {
    if ((byte >= 32 && byte <= 126) || byte >= 160)
        return byte;
    for (const OwnByte& own : kOwnBytes) {
        if (own.byte == byte)
            return own.character;
    }
    return 0;
}

int EngineText_FromUnicode(char32_t character) {
    if ((character >= 32 && character <= 126) || (character >= 160 && character <= 255))
        return static_cast<int>(character);
    for (const OwnByte& own : kOwnBytes) {
        if (own.character == character)
            return own.byte;
    }
    return -1;
}
