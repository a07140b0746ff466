// Recording a version 2 picture of one copy of an indexed off-screen into a port: the opcodes a picture
// holds after such a recording, written big-endian, with the pixel rows packed by PackBits.
#include "platform/quickdraw/offscreen_picture.h"

#include <cstddef>
#include <new>

namespace {

constexpr int32_t kLargestCoordinate = 32767;
constexpr int32_t kLargestRowBytes = 0x3FFF;
// Rows shorter than this are stored unpacked (BitsRect), longer ones packed (PackBitsRect).
constexpr int32_t kPackedRowBytes = 8;
// Packed rows longer than this have a 16-bit byte count.
constexpr int32_t kShortCountRowBytes = 250;
constexpr int kPackRun = 128;

constexpr uint16_t kOpClip = 0x0001;
constexpr uint16_t kOpVersion = 0x0011;
constexpr uint16_t kVersion2 = 0x02FF;
constexpr uint16_t kOpRgbForeground = 0x001A;
constexpr uint16_t kOpRgbBackground = 0x001B;
constexpr uint16_t kOpDefaultHilite = 0x001E;
constexpr uint16_t kOpBitsRect = 0x0090;
constexpr uint16_t kOpPackBitsRect = 0x0098;
constexpr uint16_t kOpHeader = 0x0C00;
constexpr uint16_t kOpEndPicture = 0x00FF;
constexpr int16_t kExtendedHeaderVersion = -2;
constexpr uint16_t kPixMapFlag = 0x8000;
constexpr uint32_t kScreenResolution = 72u << 16;  // Fixed 72.0
constexpr uint16_t kRegionRectBytes = 10;
constexpr uint16_t kSourceCopy = 0;

class Writer {
public:
    void U8(unsigned v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void U16(unsigned v) {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v) {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    void Rect(int32_t width, int32_t height) {
        U16(0);
        U16(0);
        U16(static_cast<unsigned>(height));
        U16(static_cast<unsigned>(width));
    }
    void Bytes(const uint8_t* p, size_t n) { bytes_.insert(bytes_.end(), p, p + n); }
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Data() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// PackBits: a header byte n, then n + 1 literal bytes (n 0 to 127), or one byte repeated 1 - n times
// (n -1 to -127).
std::vector<uint8_t> PackRow(const uint8_t* row, size_t n) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < kPackRun && row[i + run] == row[i]) {
            ++run;
        }
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t start = i;
        size_t literal = 0;
        while (i < n && literal < kPackRun && !(i + 1 < n && row[i + 1] == row[i])) {
            ++i;
            ++literal;
        }
        if (literal == 0) {
            continue;
        }
        out.push_back(static_cast<uint8_t>(literal - 1));
        out.insert(out.end(), row + start, row + start + literal);
    }
    return out;
}

void WriteColourTable(Writer& w, int depth) {
    int entries = 1 << depth;
    w.U32(0);  // seed
    w.U16(0);  // flags
    w.U16(static_cast<unsigned>(entries - 1));
    unsigned step = 0xFFFF / static_cast<unsigned>(entries - 1);
    for (int i = 0; i < entries; ++i) {
        unsigned level = 0xFFFF - static_cast<unsigned>(i) * step;
        w.U16(static_cast<unsigned>(i));
        w.U16(level);
        w.U16(level);
        w.U16(level);
    }
}

}  // namespace

bool Qd_NewOffscreen(QdOffscreen* offscreen, int32_t width, int32_t height, int depth) {
    if (offscreen == nullptr || (depth != 1 && depth != 4 && depth != 8) || width < 1 || height < 1 ||
        width > kLargestCoordinate || height > kLargestCoordinate) {
        return false;
    }
    // Rows of whole 16-bit words, as a picture's pixel map wants them.
    int32_t rowBytes = (width * depth + 15) / 16 * 2;
    if (rowBytes > kLargestRowBytes) {
        return false;
    }
    try {
        offscreen->pixels.assign(size_t(rowBytes) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    offscreen->width = width;
    offscreen->height = height;
    offscreen->depth = depth;
    offscreen->rowBytes = rowBytes;
    return true;
}

std::vector<uint8_t> Qd_RecordCopyPicture(const QdOffscreen& offscreen, int32_t resolution) {
    Writer w;
    int32_t width = offscreen.width;
    int32_t height = offscreen.height;
    w.U16(0);  // size, filled in at the end
    w.Rect(width, height);
    w.U16(kOpVersion);
    w.U16(kVersion2);
    w.U16(kOpHeader);
    w.U16(static_cast<uint16_t>(kExtendedHeaderVersion));
    w.U16(0);
    w.U32(static_cast<uint32_t>(resolution) << 16);
    w.U32(static_cast<uint32_t>(resolution) << 16);
    w.Rect(width, height);
    w.U32(0);
    w.U16(kOpDefaultHilite);
    w.U16(kOpClip);
    w.U16(kRegionRectBytes);
    w.Rect(width, height);
    w.U16(kOpRgbBackground);
    w.U16(0xFFFF);
    w.U16(0xFFFF);
    w.U16(0xFFFF);
    w.U16(kOpRgbForeground);
    w.U16(0);
    w.U16(0);
    w.U16(0);

    bool packed = offscreen.rowBytes >= kPackedRowBytes;
    w.U16(packed ? kOpPackBitsRect : kOpBitsRect);
    w.U16(static_cast<unsigned>(offscreen.rowBytes) | kPixMapFlag);
    w.Rect(width, height);
    w.U16(0);  // pixel map version
    w.U16(0);  // pack type: the default, PackBits by rows
    w.U32(0);  // pack size
    w.U32(kScreenResolution);
    w.U32(kScreenResolution);
    w.U16(0);  // indexed pixels
    w.U16(static_cast<unsigned>(offscreen.depth));
    w.U16(1);  // components
    w.U16(static_cast<unsigned>(offscreen.depth));
    w.U32(0);  // plane bytes
    w.U32(0);  // colour table handle
    w.U32(0);
    WriteColourTable(w, offscreen.depth);
    w.Rect(width, height);  // source
    w.Rect(width, height);  // destination
    w.U16(kSourceCopy);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = offscreen.pixels.data() + size_t(y) * size_t(offscreen.rowBytes);
        if (!packed) {
            w.Bytes(row, size_t(offscreen.rowBytes));
            continue;
        }
        std::vector<uint8_t> packedRow = PackRow(row, size_t(offscreen.rowBytes));
        if (offscreen.rowBytes > kShortCountRowBytes) {
            w.U16(static_cast<unsigned>(packedRow.size()));
        } else {
            w.U8(static_cast<unsigned>(packedRow.size()));
        }
        w.Bytes(packedRow.data(), packedRow.size());
    }
    // Opcodes of a version 2 picture start on even offsets.
    if (w.Size() % 2 != 0) {
        w.U8(0);
    }
    w.U16(kOpEndPicture);
    std::vector<uint8_t>& data = w.Data();
    data[0] = static_cast<uint8_t>(data.size() >> 8);
    data[1] = static_cast<uint8_t>(data.size());
    return std::move(data);
}
