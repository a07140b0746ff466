// The page store's run-length code: (v, n) pairs for runs of 4 to 255 equal bytes, (k, 0) blocks for the
// bytes of shorter runs, and the last run of the input always as a pair. A 1-bit page is mostly white, so
// this turns megabytes of page sprite into a few hundred kilobytes in one pass without allocating.
#include <cstring>

#include "documents/page_image_files.h"

namespace {

constexpr int32_t kLongestRun = 255;
constexpr int32_t kShortestPackedRun = 4;

struct PackOutput {
    uint8_t* dst;
    int32_t out;
    int32_t limit;
    bool overflow;

    void Pair(uint8_t first, uint8_t second) {
        if (out + 2 > limit) {
            overflow = true;
            return;
        }
        dst[out] = first;
        dst[out + 1] = second;
        out += 2;
    }
    void Literals(const uint8_t* src, int32_t begin, int32_t end) {
        while (begin < end && !overflow) {
            const int32_t k = end - begin > kLongestRun ? kLongestRun : end - begin;
            Pair(static_cast<uint8_t>(k), 0);
            if (out + k > limit) {
                overflow = true;
                return;
            }
            std::memcpy(dst + out, src + begin, static_cast<size_t>(k));
            out += k;
            begin += k;
        }
    }
};

// The number of bytes from src[i] on (at most length - i) that equal w, eight at a time while it can:
// a page is mostly long runs of white, and this is where the packer spends its time.
int32_t RunFrom(const uint8_t* src, int32_t i, int32_t length, uint8_t w) {
    const uint64_t pattern = 0x0101010101010101ull * w;
    int32_t n = i;
    while (n + 8 <= length) {
        uint64_t word;
        std::memcpy(&word, src + n, sizeof word);
        if (word != pattern) {
            break;
        }
        n += 8;
    }
    while (n < length && src[n] == w) {
        ++n;
    }
    return n - i;
}

}  // namespace

bool Rle_Pack(const uint8_t* src, int32_t length, uint8_t* dst, int32_t* limit) {
    if (length < 1) {
        return false;
    }
    PackOutput output{dst, 0, *limit, false};
    uint8_t w = src[0];
    int32_t r = 1;
    // [b, e): bytes of short runs waiting to go out as literal blocks.
    int32_t b = 0;
    int32_t e = 0;
    bool pending = false;
    int32_t i = 1;
    while (i < length && !output.overflow) {
        const uint8_t x = src[i];
        if (x == w) {
            // The bytes equal to w from here on extend the run; every 255th one closes a full run and
            // starts the next one at itself.
            int32_t same = RunFrom(src, i, length, w);
            const int32_t grow = same < kLongestRun - r ? same : kLongestRun - r;
            r += grow;
            i += grow;
            same -= grow;
            while (same > 0 && !output.overflow) {
                if (pending) {
                    output.Literals(src, b, e);
                }
                output.Pair(w, kLongestRun);
                b = e = i;
                pending = false;
                const int32_t next = same - 1 < kLongestRun - 1 ? same - 1 : kLongestRun - 1;
                r = 1 + next;
                i += 1 + next;
                same -= 1 + next;
            }
            continue;
        }
        if (r >= kShortestPackedRun) {
            if (pending) {
                output.Literals(src, b, e);
            }
            output.Pair(w, static_cast<uint8_t>(r));
            b = i;
            pending = false;
        } else {
            pending = true;
        }
        w = x;
        r = 1;
        e = i;
        ++i;
    }
    if (output.overflow) {
        return false;
    }
    if (pending) {
        output.Literals(src, b, e);
    }
    output.Pair(w, static_cast<uint8_t>(r));
    if (output.overflow) {
        return false;
    }
    *limit = output.out;
    return true;
}

bool Rle_Unpack(const uint8_t* src, int32_t length, uint8_t* dst, int64_t capacity, int64_t* written) {
    int64_t p = 0;
    int64_t q = 0;
    bool complete = true;
    while (p < length) {
        if (p + 2 > length) {
            complete = false;  // a lone byte at the end is no pair
            break;
        }
        const uint8_t v = src[p];
        const uint8_t n = src[p + 1];
        p += 2;
        if (n > 0) {
            if (q + n > capacity) {
                complete = false;
                break;
            }
            std::memset(dst + q, v, n);
            q += n;
        } else if (v > 0) {
            if (p + v > length || q + v > capacity) {
                complete = false;
                break;
            }
            std::memcpy(dst + q, src + p, v);
            p += v;
            q += v;
        }
    }
    if (written != nullptr) {
        *written = q;
    }
    return complete;
}
