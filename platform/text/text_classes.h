// Character classes and simple case mapping. A unit is classified through the system encoding: one the
// encoding cannot hold is in no class, and the classes of a byte are those of the character it stands for
// in the Roman script (letters are the Latin letters, digits 0 to 9, blanks the two spaces).
#pragma once

constexpr unsigned kClassLower = 0x1000;
constexpr unsigned kClassUpper = 0x8000;
constexpr unsigned kClassLetter = 0x100;
constexpr unsigned kClassDigit = 0x400;
constexpr unsigned kClassBlank = 0x4000;

// Classes of one byte of the system encoding.
unsigned TextClass_OfSystemByte(unsigned char byte);
// Classes of one 16-bit unit, through the system encoding.
unsigned TextClass_OfUnit(char16_t unit);

// Simple (one unit to one unit) case mappings; a unit without a mapping stays as it is.
char16_t TextCase_Upper(char16_t unit);
char16_t TextCase_Lower(char16_t unit);
// The same for a byte of the system encoding; a byte whose case partner the encoding lacks stays.
unsigned char TextCase_UpperSystemByte(unsigned char byte);
unsigned char TextCase_LowerSystemByte(unsigned char byte);
