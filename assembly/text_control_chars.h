// Texts read from a page or held in the score carry control units (style marks, note symbols, markers
// of the text passes) that no comparison of words and no reader outside the program understands; these
// tell them apart and remove them.
#pragma once

// Units below 32 and from 127 to 159.
bool IsControlChar(char16_t unit);
// Copies source into destination without its control characters; the two may be the same buffer.
// Answers destination.
char16_t* Text_StripControlChars(const char16_t* source, char16_t* destination);
