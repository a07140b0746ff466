// The page store's run-length code: the packings the format fixes, the limit that decides between a
// packed file and a BMP, and an unpacker that never writes past the room it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "documents/page_store/page_image_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pack(const Bytes& input, int32_t limit) {
    Bytes out(static_cast<size_t>(limit) + kPackSlack, 0xEE);
    int32_t length = limit;
    if (!Rle_Pack(input.data(), static_cast<int32_t>(input.size()), out.data(), &length)) {
        return {};
    }
    out.resize(static_cast<size_t>(length));
    return out;
}

Bytes Repeat(uint8_t value, size_t count) {
    return Bytes(count, value);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(RunLengthTest, PacksAsTheFormatFixes) {
    // 600 bytes with no two neighbours equal, then one more different byte.
    Bytes distinct(600);
    for (size_t i = 0; i < distinct.size(); ++i) {
        distinct[i] = static_cast<uint8_t>(i % 2 == 0 ? 10 : 20);
    }
    const Bytes distinctPlusOne = Concat({distinct, {30}});
    const Bytes distinctPacked = Concat({{255, 0},
                                         Bytes(distinct.begin(), distinct.begin() + 255),
                                         {255, 0},
                                         Bytes(distinct.begin() + 255, distinct.begin() + 510),
                                         {90, 0},
                                         Bytes(distinct.begin() + 510, distinct.end()),
                                         {30, 1}});
    struct Case {
        const char* what;
        Bytes input;
        Bytes packed;
    };
    const Case cases[] = {
        {"run, literal, last run", {7, 7, 7, 7, 7, 1, 2}, {7, 5, 1, 0, 1, 2, 1}},
        {"a run of three stays literal", {1, 2, 3, 3, 3, 4}, {5, 0, 1, 2, 3, 3, 3, 4, 1}},
        {"two runs of four", {1, 1, 1, 1, 2, 2, 2, 2}, {1, 4, 2, 4}},
        {"300 zeros", Repeat(0, 300), {0, 255, 0, 45}},
        {"256 fives", Repeat(5, 256), {5, 255, 5, 1}},
        {"the short rest of a long run is literal",
         Concat({Repeat(0, 257), {1}}),
         {0, 255, 2, 0, 0, 0, 1, 1}},
        {"the short rest of the last run is a pair", Repeat(7, 258), {7, 255, 7, 3}},
        {"one byte", {9}, {9, 1}},
        {"two bytes", {1, 2}, {1, 0, 1, 2, 1}},
        {"long literal stretch", distinctPlusOne, distinctPacked},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pack(c.input, 100000), c.packed) << c.what;
    }
    EXPECT_EQ(distinctPacked.size(), 608u);
}

TEST(RunLengthTest, PackedFormOfExactlyTheLimitIsAcceptedOneMoreFails) {
    const Bytes input = {1, 2, 3, 3, 3, 4};  // packs to 9 bytes
    EXPECT_EQ(Pack(input, 9).size(), 9u);
    EXPECT_TRUE(Pack(input, 8).empty());
    // Nothing is written past the limit, even when the packing fails.
    Bytes out(8 + kPackSlack, 0xEE);
    int32_t limit = 8;
    EXPECT_FALSE(Rle_Pack(input.data(), 6, out.data(), &limit));
    for (size_t i = 8; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0xEE);
    }
}

TEST(RunLengthTest, UnpacksPairsLiteralsAndEmptyPairs) {
    const Bytes packed = {0, 0, 5, 2, 3, 0, 7, 8, 9};
    Bytes out(10, 0);
    int64_t written = 0;
    EXPECT_TRUE(Rle_Unpack(packed.data(), static_cast<int32_t>(packed.size()), out.data(), 10, &written));
    EXPECT_EQ(written, 5);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), (Bytes{5, 5, 7, 8, 9}));
}

TEST(RunLengthTest, UnpackingStopsAtTheCapacityAndAtTheEndOfTheData) {
    struct Case {
        const char* what;
        Bytes packed;
        int64_t capacity;
        int64_t written;
    };
    const Case cases[] = {
        {"a run past the room", {1, 200}, 100, 0},
        {"a literal past the room", {4, 0, 1, 2, 3, 4}, 3, 0},
        {"a literal past the data", {4, 0, 1, 2}, 100, 0},
        {"a lone byte at the end", {6, 3, 6}, 100, 3},
        {"second run past the room", {1, 3, 2, 3}, 5, 3},
    };
    for (const Case& c : cases) {
        Bytes out(static_cast<size_t>(c.capacity));
        int64_t written = -1;
        EXPECT_FALSE(Rle_Unpack(c.packed.data(), static_cast<int32_t>(c.packed.size()), out.data(),
                                c.capacity, &written))
            << c.what;
        EXPECT_EQ(written, c.written) << c.what;
    }
}

// The packer as the format describes it, one byte at a time: the packer under test steps over runs and
// over literal bytes many at a time and must give exactly these bytes.
Bytes ReferencePack(const Bytes& src) {
    Bytes out;
    auto literals = [&](size_t b, size_t e) {
        while (b < e) {
            const size_t k = std::min<size_t>(e - b, 255);
            out.push_back(static_cast<uint8_t>(k));
            out.push_back(0);
            out.insert(out.end(), src.begin() + b, src.begin() + b + k);
            b += k;
        }
    };
    uint8_t w = src[0];
    int r = 1;
    size_t b = 0, e = 0;
    bool pending = false;
    for (size_t i = 1; i < src.size(); ++i) {
        const uint8_t x = src[i];
        if (x == w && r < 255) {
            ++r;
        } else if (x == w) {
            if (pending)
                literals(b, e);
            out.insert(out.end(), {w, 255});
            r = 1;
            b = e = i;
            pending = false;
        } else {
            if (r >= 4) {
                if (pending)
                    literals(b, e);
                out.insert(out.end(), {w, static_cast<uint8_t>(r)});
                b = i;
                pending = false;
            } else {
                pending = true;
            }
            w = x;
            r = 1;
            e = i;
        }
    }
    if (pending)
        literals(b, e);
    out.insert(out.end(), {w, static_cast<uint8_t>(r)});
    return out;
}

// Mostly white with runs and scattered ink, as a 1-bit page is; the round picks the run lengths (the
// last kind lies around one and two full runs of 255).
Bytes PageLike(std::mt19937& random, int round) {
    static const size_t kShortest[] = {1, 1, 1, 250};
    static const size_t kSpread[] = {1200, 6, 300, 270};
    Bytes input(1 + random() % 5000);
    size_t i = 0;
    while (i < input.size()) {
        const size_t run = kShortest[round % 4] + random() % kSpread[round % 4];
        const uint8_t value = random() % 3 == 0 ? static_cast<uint8_t>(random()) : 0;
        for (size_t k = 0; k < run && i < input.size(); ++k, ++i) {
            input[i] = value;
        }
    }
    return input;
}

TEST(RunLengthTest, PagesOfManyShapesComeBackUnchanged) {
    std::mt19937 random(7);
    for (int round = 0; round < 120; ++round) {
        const Bytes input = PageLike(random, round);
        const int32_t limit = static_cast<int32_t>(input.size()) * 3;
        const Bytes packed = Pack(input, limit);
        ASSERT_EQ(packed, ReferencePack(input)) << "round " << round;
        Bytes out(input.size());
        int64_t written = 0;
        ASSERT_TRUE(Rle_Unpack(packed.data(), static_cast<int32_t>(packed.size()), out.data(),
                               static_cast<int64_t>(out.size()), &written));
        EXPECT_EQ(out, input);
    }
}

// The page store packs straight into its file through a small buffer: the pieces must join into exactly
// the one-buffer packing whatever the buffer's size, and a packing that would pass its limit hands on
// nothing beyond it.
TEST(RunLengthTest, PiecesJoinIntoTheOneBufferPacking) {
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
        const Bytes input = PageLike(random, round);
        const int32_t length = static_cast<int32_t>(input.size());
        for (int32_t pieceBytes : {257, 1000, 64 * 1024}) {
            for (int32_t limit : {length * 3, length / 4 + 2}) {
                SCOPED_TRACE(testing::Message()
                             << "round " << round << ", pieces of " << pieceBytes << ", limit " << limit);
                const Bytes whole = Pack(input, limit);  // empty when it does not fit
                Bytes buffer(static_cast<size_t>(pieceBytes));
                Bytes joined;
                int32_t packedLength = -1;
                const bool packed = Rle_PackPieces(
                    input.data(), length, limit, buffer.data(), pieceBytes,
                    [&joined](const uint8_t* bytes, int32_t n) {
                        joined.insert(joined.end(), bytes, bytes + n);
                        return true;
                    },
                    &packedLength);
                ASSERT_EQ(packed, !whole.empty());
                EXPECT_LE(joined.size(), static_cast<size_t>(limit));
                if (packed) {
                    EXPECT_EQ(joined, whole);
                    EXPECT_EQ(packedLength, static_cast<int32_t>(whole.size()));
                }
            }
        }
    }
}

TEST(RunLengthTest, PackingInPiecesStopsWhereTheSinkRefuses) {
    Bytes input(5000);
    for (size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<uint8_t>(i * 7 % 13);  // no runs: every byte goes out as a literal
    }
    Bytes buffer(300);
    int pieces = 0;
    int32_t packedLength = -1;
    const RlePieceSink refuse = [&pieces](const uint8_t*, int32_t) {
        ++pieces;
        return false;
    };
    EXPECT_FALSE(Rle_PackPieces(input.data(), 5000, 10000, buffer.data(), 300, refuse, &packedLength));
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(packedLength, -1);
    // A buffer that cannot hold the longest literal block with its pair is refused before any packing.
    EXPECT_FALSE(Rle_PackPieces(input.data(), 5000, 10000, buffer.data(), 256, refuse, &packedLength));
    EXPECT_EQ(pieces, 1);
}

}  // namespace
