// A small PNG writer for the pictures the program saves of what it drew (the recognition's step dumps):
// 8-bit RGB, not interlaced, the rows deflated by zlib. Nothing here reads PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture, rows top first, three bytes a pixel.
struct RgbPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The whole PNG file of the picture; empty when the picture is empty, its pixels do not match its size,
// or zlib fails.
std::vector<uint8_t> Png_Encode(const RgbPicture& picture);

// Writes the picture as a PNG file at path, replacing what is there. On failure nothing is left at path
// and the answer is the message key of the fault ("ER_noopen", "ER_nobytesstored", "ER_noclose", or
// "ER_insuffmem" for a picture that cannot be encoded); on success the empty string.
std::string Png_Write(const std::string& path, const RgbPicture& picture);
