// Texts read from the score carry control units (style marks, note symbols) that no reader outside the
// program understands; this removes them.
#pragma once

// Copies source into destination without its control characters (units below 32 and 127); the two may be
// the same buffer. Answers destination.
char16_t* Text_StripControlChars(const char16_t* source, char16_t* destination);
