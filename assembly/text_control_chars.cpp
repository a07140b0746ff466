// Removing control units from a text in place or into another buffer: the destination never runs ahead of
// the source, so one buffer serves as both.
#include "assembly/text_control_chars.h"

bool IsControlChar(char16_t unit) {
    return unit < 32 || (unit >= 127 && unit <= 159);
}

char16_t* Text_StripControlChars(const char16_t* source, char16_t* destination) {
    char16_t* out = destination;
    for (const char16_t* in = source; *in != 0; ++in) {
        if (!IsControlChar(*in)) {
            *out++ = *in;
        }
    }
    *out = 0;
    return destination;
}
