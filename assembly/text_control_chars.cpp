// Removing control units from a text in place or into another buffer: the destination never runs ahead of
// the source, so one buffer serves as both.
#include "assembly/text_control_chars.h"

char16_t* Text_StripControlChars(const char16_t* source, char16_t* destination) {
    char16_t* out = destination;
    for (const char16_t* in = source; *in != 0; ++in) {
        if (*in >= 32 && *in != 127) {
            *out++ = *in;
        }
    }
    *out = 0;
    return destination;
}
