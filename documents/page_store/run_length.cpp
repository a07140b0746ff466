// The page store's run-length code: (v, n) pairs for runs of 4 to 255 equal bytes, (k, 0) blocks for the
// bytes of shorter runs, and the last run of the input always as a pair. A 1-bit page is mostly white, so
// this turns megabytes of page sprite into a few hundred kilobytes in one pass without allocating; the
// packed bytes go into one buffer, or out in pieces through a small one (the page store's files).
#include <bit>
#include <cstring>

#include "documents/page_store/page_image_files.h"

namespace {

constexpr int32_t kLongestRun = 255;
constexpr int32_t kShortestPackedRun = 4;

// Output into one buffer of limit bytes, which nothing passes.
struct BufferOutput {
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
    void Bytes(const uint8_t* bytes, int32_t k) {
        if (out + k > limit) {
            overflow = true;
            return;
        }
        std::memcpy(dst + out, bytes, static_cast<size_t>(k));
        out += k;
    }
};

// Output through a buffer of the caller's that goes to the sink whenever the next pair or block would
// not fit; limit caps the whole packed length. overflow: past the limit, or the sink refused a piece.
struct PieceOutput {
    uint8_t* buffer;
    int32_t capacity;
    int32_t used;
    int64_t total;
    int32_t limit;
    const RlePieceSink* sink;
    bool overflow;

    bool Room(int32_t k) {
        if (total + k > limit) {
            overflow = true;
            return false;
        }
        if (used + k > capacity) {
            if (!(*sink)(buffer, used)) {
                overflow = true;
                return false;
            }
            used = 0;
        }
        total += k;
        return true;
    }
    void Pair(uint8_t first, uint8_t second) {
        if (Room(2)) {
            buffer[used] = first;
            buffer[used + 1] = second;
            used += 2;
        }
    }
    void Bytes(const uint8_t* bytes, int32_t k) {
        if (Room(k)) {
            std::memcpy(buffer + used, bytes, static_cast<size_t>(k));
            used += k;
        }
    }
};

// Blocks of at most 255 literal bytes, each behind its (k, 0) pair.
template <typename Output>
void Literals(Output* output, const uint8_t* src, int32_t begin, int32_t end) {
    while (begin < end && !output->overflow) {
        const int32_t k = end - begin > kLongestRun ? kLongestRun : end - begin;
        output->Pair(static_cast<uint8_t>(k), 0);
        if (output->overflow) {
            return;
        }
        output->Bytes(src + begin, k);
        begin += k;
    }
}

uint64_t LoadWord(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Two words side by side, which the compiler keeps in one vector register.
using Words2 = uint64_t __attribute__((vector_size(16)));

Words2 LoadWords2(const uint8_t* bytes) {
    Words2 words;
    std::memcpy(&words, bytes, sizeof words);
    return words;
}

// The place of the first byte that is not zero in a word that is not zero.
int32_t FirstByteSet(uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        return std::countr_zero(word) / 8;
    } else {
        return std::countl_zero(word) / 8;
    }
}

// 0x80 in each byte of the word that is zero, and nothing in the others.
uint64_t ZeroBytes(uint64_t word) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// Where the run of bytes equal to v that goes on at src[i] ends (i itself when src[i] differs). A page
// is mostly long runs of white: 64 bytes a step while they all match, then the first that does not.
int32_t RunEnd(const uint8_t* src, int32_t i, int32_t length, uint8_t v) {
    const uint64_t pattern = 0x0101010101010101ull * v;
    const Words2 patterns = {pattern, pattern};
    while (i + 64 <= length) {
        const Words2 differs =
            ((LoadWords2(src + i) ^ patterns) | (LoadWords2(src + i + 16) ^ patterns)) |
            ((LoadWords2(src + i + 32) ^ patterns) | (LoadWords2(src + i + 48) ^ patterns));
        if ((differs[0] | differs[1]) != 0) {
            break;
        }
        i += 64;
    }
    while (i + 8 <= length) {
        const uint64_t differs = LoadWord(src + i) ^ pattern;
        if (differs != 0) {
            return i + FirstByteSet(differs);
        }
        i += 8;
    }
    while (i < length && src[i] == v) {
        ++i;
    }
    return i;
}

// The first place from i on where four equal bytes begin, length when there is none; i must be where a
// run begins. That place begins a run too (an earlier start would have been found first), and the
// first run long enough to go out as a pair: the shorter runs before it are all literal bytes, and are
// stepped over eight places at a time instead of run by run.
int32_t NextPairedRun(const uint8_t* src, int32_t i, int32_t length) {
    while (i + 11 <= length) {
        const uint64_t word = LoadWord(src + i);
        const uint64_t four = ZeroBytes(word ^ LoadWord(src + i + 1)) &
                              ZeroBytes(word ^ LoadWord(src + i + 2)) &
                              ZeroBytes(word ^ LoadWord(src + i + 3));
        if (four != 0) {
            return i + FirstByteSet(four);
        }
        i += 8;
    }
    for (; i + kShortestPackedRun <= length; ++i) {
        if (src[i] == src[i + 1] && src[i] == src[i + 2] && src[i] == src[i + 3]) {
            return i;
        }
    }
    return length;
}

// The packing itself, into either output; false when it overflowed. [b, ...) are the literal bytes not
// yet out. A run of n bytes goes out as (n - 1) / 255 full pairs and a last part of the rest; that part
// is a pair when it is 4 bytes or more, or ends the input, and otherwise joins the literal bytes.
template <typename Output>
bool PackRuns(const uint8_t* src, int32_t length, Output& output) {
    int32_t b = 0;
    int32_t i = 0;
    while (!output.overflow) {
        const int32_t p = NextPairedRun(src, i, length);
        if (p == length) {
            // Only short runs are left: the last of them goes out as a pair all the same.
            int32_t last = length - 1;
            while (last > i && src[last - 1] == src[length - 1]) {
                --last;
            }
            Literals(&output, src, b, last);
            output.Pair(src[last], static_cast<uint8_t>(length - last));
            break;
        }
        const uint8_t v = src[p];
        const int32_t end = RunEnd(src, p + kShortestPackedRun, length, v);
        const int32_t full = (end - p - 1) / kLongestRun;
        const int32_t rest = p + full * kLongestRun;
        if (full > 0) {
            Literals(&output, src, b, p);
            for (int32_t k = 0; k < full; ++k) {
                output.Pair(v, static_cast<uint8_t>(kLongestRun));
            }
            b = rest;
        }
        if (end == length || end - rest >= kShortestPackedRun) {
            Literals(&output, src, b, rest);
            output.Pair(v, static_cast<uint8_t>(end - rest));
            b = end;
        }
        if (end == length) {
            break;
        }
        i = end;
    }
    return !output.overflow;
}

}  // namespace

bool Rle_Pack(const uint8_t* src, int32_t length, uint8_t* dst, int32_t* limit) {
    if (length < 1) {
        return false;
    }
    BufferOutput output{dst, 0, *limit, false};
    if (!PackRuns(src, length, output)) {
        return false;
    }
    *limit = output.out;
    return true;
}

bool Rle_PackPieces(const uint8_t* src, int32_t length, int32_t limit, uint8_t* buffer, int32_t bufferBytes,
                    const RlePieceSink& sink, int32_t* packedLength) {
    // A piece must hold the longest literal block with its pair.
    if (length < 1 || bufferBytes < kLongestRun + 2) {
        return false;
    }
    PieceOutput output{buffer, bufferBytes, 0, 0, limit, &sink, false};
    if (!PackRuns(src, length, output) || (output.used > 0 && !sink(buffer, output.used))) {
        return false;
    }
    *packedLength = static_cast<int32_t>(output.total);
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
