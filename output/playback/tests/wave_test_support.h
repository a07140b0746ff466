// Helpers of the WAVE and audio tests: WAVE files built chunk by chunk in memory, a temporary folder, and
// reading files back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wave_test {

using Bytes = std::vector<uint8_t>;

// Builds WAVE files as byte vectors, with numbers stored lowest byte first, and moves them to and
// from disk. A test makes the chunk bodies, wraps them in an identifier and size, and puts the
// form around the list before writing it into the fixture's folder. The claimed sizes let a header
// disagree with the bytes that follow it, so that a reader's refusals can be tried.
inline void Put(Bytes* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline uint32_t Get(const Bytes& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | b.at(at + static_cast<size_t>(i));
    }
    return v;
}

// The size field counts the body without its pad byte: with a four-letter id, a body of 3 bytes
// gives size 3 and 12 bytes in all. The pad follows the real body length, even when claimedSize
// says otherwise.
inline Bytes Chunk(const std::string& id, const Bytes& body, int64_t claimedSize = -1) {
    Bytes out(id.begin(), id.end());
    Put(&out, claimedSize >= 0 ? static_cast<uint32_t>(claimedSize) : static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 == 1) {
        out.push_back(0);
    }
    return out;
}

// Returns the 16 bytes of a chunk body, without the chunk header. Two channels of 16 bits at 44100
// give an align of 4 and a byte rate of 176400; a blockAlign passed in changes both.
inline Bytes Format(int tag, int channels, uint32_t rate, int bits, int blockAlign = -1) {
    const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
    Bytes f;
    Put(&f, static_cast<uint32_t>(tag), 2);
    Put(&f, static_cast<uint32_t>(channels), 2);
    Put(&f, rate, 4);
    Put(&f, rate * static_cast<uint32_t>(align), 4);
    Put(&f, static_cast<uint32_t>(align), 2);
    Put(&f, static_cast<uint32_t>(bits), 2);
    return f;
}

// A 'RIFF' 'WAVE' form around the chunks; claimedSize replaces the form's true size.
inline Bytes Riff(const std::vector<Bytes>& chunks, int64_t claimedSize = -1) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) {
        body.insert(body.end(), c.begin(), c.end());
    }
    Bytes out = {'R', 'I', 'F', 'F'};
    Put(&out, claimedSize >= 0 ? static_cast<uint32_t>(claimedSize) : static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes Floats(const std::vector<float>& values) {
    Bytes out;
    for (float v : values) {
        uint32_t raw;
        std::memcpy(&raw, &v, 4);
        Put(&out, raw, 4);
    }
    return out;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::u16string U16(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// A fresh folder under the system's temporary folder, removed by the fixture.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessarelle-wave-XXXXXX").string();
        // mkdtemp writes the unique name into the string in place, so folder_ takes the pattern
        // only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder_;
};

}  // namespace wave_test
