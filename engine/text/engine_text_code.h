// The engine's text code: the one 8-bit code in which the engine reads, spells and stores text and in which
// its language data, user dictionary and reference patterns are written. Windows Latin 1 for the printable
// ASCII bytes and 160-255, plus the engine's own bytes for musical signs, curly quotes, the dash and the
// fi and fl ligatures. Every other byte stands for no character.
#pragma once

#include <cstdint>

// The Unicode character of a byte, or 0 when the byte stands for none.
char32_t EngineText_ToUnicode(uint8_t byte);
// The byte of a Unicode character, or -1 when the engine's code cannot hold it.
int EngineText_FromUnicode(char32_t character);
