// Byte encodings of 16-bit text: the system encoding (Mac OS Roman), Windows Latin 1, Windows code page
// 932 and Mac Japanese (served as Shift_JIS), plus UTF-8 for paths and resource files. A character the
// target cannot hold, and a damaged byte sequence, becomes "?": a conversion never fails half-way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TextEncoding { kMacRoman, kWindowsLatin1, kWindows31J, kMacJapanese };

// The encoding of the system's 8-bit text.
constexpr TextEncoding kSystemEncoding = TextEncoding::kMacRoman;

// Encodes count units. offsets, when given, receives for each byte written the index of the unit it came
// from (so a caller can cut the bytes between characters). False when the converter cannot be made.
bool TextCodec_Encode(TextEncoding encoding, const char16_t* units, size_t count, std::string* bytes,
                      std::vector<int32_t>* offsets = nullptr);
// Decodes count bytes; bytes that are damaged or unassigned become "?".
bool TextCodec_Decode(TextEncoding encoding, const char* bytes, size_t count, std::u16string* units);

// The byte of a single-byte encoding that holds unit, or -1 when the encoding cannot hold it.
int TextCodec_EncodeUnit(TextEncoding encoding, char16_t unit);
// The unit that a byte of a single-byte encoding stands for.
char16_t TextCodec_DecodeByte(TextEncoding encoding, unsigned char byte);

// UTF-8: false when the 16-bit text is ill-formed (a lone surrogate); nothing is guessed for a path.
bool TextCodec_ToUtf8(const char16_t* units, size_t count, std::string* utf8);
// Damaged UTF-8 sequences become "?".
void TextCodec_FromUtf8(const char* utf8, size_t count, std::u16string* units);
