// The little of QuickDraw that picture files need: an indexed off-screen pixel map with a grey colour
// table, and the recording of a version 2 picture (PICT data) that copies it whole into a port.
#pragma once

#include <cstdint>
#include <vector>

// Indexed pixels of depth 1, 4 or 8, rows top first, leftmost pixel in the high bits of a byte. Pixel
// value 0 is white and the largest value black, as in the platform's grey colour tables.
struct QdOffscreen {
    int32_t width = 0;
    int32_t height = 0;
    int depth = 0;
    int32_t rowBytes = 0;
    std::vector<uint8_t> pixels;
};

// False when no off-screen of that size and depth can be made: QuickDraw coordinates are 16-bit and a
// pixel map's rows are shorter than 16,384 bytes, and memory may run out.
bool Qd_NewOffscreen(QdOffscreen* offscreen, int32_t width, int32_t height, int depth);

// The picture data of: open a picture of the off-screen's bounds at resolution dots per inch (version 2,
// extended header), clip to the bounds, white background and black foreground, copy the pixels into the
// port. The first word holds the size's low 16 bits, as in every picture.
std::vector<uint8_t> Qd_RecordCopyPicture(const QdOffscreen& offscreen, int32_t resolution);
