// The PNG writer: signature, IHDR, one IDAT of the filtered rows (filter type 0 on every row: the pictures
// are page images with a few outlines, which deflate well as they stand) and IEND. Chunk CRCs come from
// zlib's crc32, as the format's CRC is the same polynomial.
#include "platform/picture/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
// PNG sizes are 31-bit; a dump is never near that, but a bad size must not wrap the buffer sums.
constexpr int64_t kLargestSide = 1 << 20;

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v >> 24));
    out->push_back(uint8_t(v >> 16));
    out->push_back(uint8_t(v >> 8));
    out->push_back(uint8_t(v));
}

void PutChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out->data() + typeAt, static_cast<uInt>(4 + data.size()));
    Put32(out, static_cast<uint32_t>(crc));
}

bool Deflate(const std::vector<uint8_t>& raw, std::vector<uint8_t>* packed) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    packed->resize(size);
    if (compress2(packed->data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) {
        return false;
    }
    packed->resize(size);
    return true;
}

}  // namespace

std::vector<uint8_t> Png_Encode(const RgbPicture& picture) {
    const int64_t w = picture.width;
    const int64_t h = picture.height;
    if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide ||
        picture.pixels.size() != static_cast<size_t>(w * h * 3)) {
        return {};
    }
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(h));
    for (int64_t y = 0; y < h; ++y) {
        raw.push_back(0);
        const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    std::vector<uint8_t> packed;
    if (!Deflate(raw, &packed)) {
        return {};
    }
    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> header;
    Put32(&header, static_cast<uint32_t>(w));
    Put32(&header, static_cast<uint32_t>(h));
    header.insert(header.end(), {kBitDepth, kColourTypeRgb, 0, 0, 0});
    PutChunk(&out, "IHDR", header);
    PutChunk(&out, "IDAT", packed);
    PutChunk(&out, "IEND", {});
    return out;
}

std::string Png_Write(const std::string& path, const RgbPicture& picture) {
    const std::vector<uint8_t> bytes = Png_Encode(picture);
    if (bytes.empty()) {
        return "ER_insuffmem";
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return "ER_noopen";
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (written && closed) {
        return {};
    }
    // A cut picture is worse than none: a reader would take it for the whole step. Only a file is
    // removed: a path naming a device stays as it was.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        std::filesystem::remove(path, ec);
    }
    return written ? "ER_noclose" : "ER_nobytesstored";
}
