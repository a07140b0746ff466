// The stave strips of a page read as handwritten music, end to end: the engraved 01a page with pen strokes
// laid over it (tests/data/handwritten_strokes.tif, made by make_handwritten_strokes.sh), cut stave by
// stave through the score model's strip routine with the handwritten strip hook on, the page marked
// handwritten and not. The strokes keep their pixels, each stroke stays one piece, bare line goes, and the
// byte page loses what the strip lost.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "foundation/memory_blocks.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "recognition/recog_state.h"
#include "score/staves/stave_records.h"
#include "score/staves/stave_services.h"
#include "score/staves/stave_strips.h"

namespace {

struct Picture {
    int32_t width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> bits;  // 1 = ink, leftmost pixel in bit 0, rows of whole words

    bool Ink(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               (bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (x % 8) & 1) != 0;
    }
    void Set(int32_t x, int32_t y) {
        bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] |= uint8_t(1u << (x % 8));
    }
};

Picture ReadTiff(const std::string& path) {
    Picture p;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        return p;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    p.width = int32_t(w), p.height = int32_t(h), p.rowBytes = int32_t((w + 31) / 32 * 4);
    p.bits.assign(size_t(p.rowBytes) * h, 0);
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tiff)));
    for (uint32_t y = 0; y < h; ++y) {
        TIFFReadScanline(tiff, line.data(), y);
        for (uint32_t x = 0; x < w; ++x) {
            if ((line[x / 8] >> (7 - x % 8) & 1) != 0) {
                p.Set(int32_t(x), int32_t(y));
            }
        }
    }
    TIFFClose(tiff);
    return p;
}

// One byte a pixel, 1 for ink.
std::vector<uint8_t> BytePage(const Picture& p) {
    std::vector<uint8_t> bytes(size_t(p.width) * size_t(p.height), 0);
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* row = p.bits.data() + size_t(y) * size_t(p.rowBytes);
        uint8_t* out = bytes.data() + size_t(y) * size_t(p.width);
        for (int32_t x = 0; x < p.width; ++x) {
            out[x] = row[x / 8] >> (x % 8) & 1;
        }
    }
    return bytes;
}

using Pixels = std::vector<std::pair<int32_t, int32_t>>;

// The number of 8-connected pieces of a set of pixels.
size_t PieceCount(const Pixels& pixels) {
    if (pixels.empty()) {
        return 0;
    }
    int32_t x0 = pixels[0].first, x1 = x0, y0 = pixels[0].second, y1 = y0;
    for (auto [x, y] : pixels) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const int32_t w = x1 - x0 + 3, h = y1 - y0 + 3;  // a border of one pixel all round
    std::vector<uint8_t> grid(size_t(w) * size_t(h), 0);
    for (auto [x, y] : pixels) {
        grid[size_t(y - y0 + 1) * size_t(w) + size_t(x - x0 + 1)] = 1;
    }
    size_t pieces = 0;
    for (size_t start = 0; start < grid.size(); ++start) {
        if (grid[start] != 1) {
            continue;
        }
        ++pieces;
        std::vector<size_t> stack = {start};
        grid[start] = 2;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const size_t n = size_t(int64_t(i) + int64_t(dy) * w + dx);
                    if (grid[n] == 1) {
                        grid[n] = 2;
                        stack.push_back(n);
                    }
                }
            }
        }
    }
    return pieces;
}

// The strokes of the stroke picture: its 8-connected pieces, each a list of pixels.
std::vector<Pixels> Strokes(const Picture& p) {
    std::vector<uint8_t> seen(size_t(p.width) * size_t(p.height), 0);
    std::vector<Pixels> strokes;
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            if (!p.Ink(x, y) || seen[size_t(y) * size_t(p.width) + size_t(x)] != 0) {
                continue;
            }
            Pixels stroke, stack = {{x, y}};
            seen[size_t(y) * size_t(p.width) + size_t(x)] = 1;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                stroke.push_back({px, py});
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = px + dx, ny = py + dy;
                        if (p.Ink(nx, ny) && seen[size_t(ny) * size_t(p.width) + size_t(nx)] == 0) {
                            seen[size_t(ny) * size_t(p.width) + size_t(nx)] = 1;
                            stack.push_back({nx, ny});
                        }
                    }
                }
            }
            strokes.push_back(std::move(stroke));
        }
    }
    return strokes;
}

class HandwrittenStripCut : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string data = TESSARELLE_SOURCE_DIR;
        engraved_ = new Picture(ReadTiff(data + "/engine/staves/tests/data/01a.tif"));
        strokes_ =
            new Picture(ReadTiff(data + "/recognition/line_removal/tests/data/handwritten_strokes.tif"));
    }
    static void TearDownTestSuite() {
        delete engraved_;
        delete strokes_;
    }
    void SetUp() override {
        ASSERT_GT(engraved_->width, 0);
        ASSERT_EQ(strokes_->width, engraved_->width);
        ASSERT_EQ(strokes_->height, engraved_->height);
        page_ = *engraved_;
        for (size_t i = 0; i < page_.bits.size(); ++i) {
            page_.bits[i] |= strokes_->bits[i];
        }
        FindStaves();
        saved_ = StaveServices;
        StaveServices = StaveServiceState{};
        StaveServices.alternativeStripMode = 1;
        StaveServices.alternativeStripCut = Stave_CutStripHandwritten;
        RecogState = RecogStateRecord{};
        RecogPageBuffer.resolution = 300;
        RecogPageBuffer.picture = PagePicture{page_.bits.data(), page_.rowBytes, page_.width, page_.height};
    }
    void TearDown() override {
        StaveServices = saved_;
        RecogState = RecogStateRecord{};
        RecogPageBuffer.picture = PagePicture{};
    }

    // The staves of the engraved page from its rows of mostly ink, five lines a stave.
    void FindStaves() {
        std::vector<int32_t> rowInk(size_t(engraved_->height), 0);
        for (int32_t y = 0; y < engraved_->height; ++y) {
            for (int32_t x = 0; x < engraved_->width; ++x) {
                rowInk[size_t(y)] += engraved_->Ink(x, y) ? 1 : 0;
            }
        }
        lines_.clear();
        for (int32_t y = 0; y < engraved_->height; ++y) {
            if (rowInk[size_t(y)] * 2 > engraved_->width &&
                (y == 0 || rowInk[size_t(y - 1)] * 2 <= engraved_->width)) {
                int32_t end = y;
                while (end + 1 < engraved_->height && rowInk[size_t(end + 1)] * 2 > engraved_->width) {
                    ++end;
                }
                lines_.push_back({y, end});
            }
        }
        staves_.clear();
        for (size_t s = 0; s + 4 < lines_.size(); s += 5) {
            StaveRecord r{};
            const int32_t top = (lines_[s].first + lines_[s].second) / 2;
            int32_t left = 0, right = engraved_->width - 1;
            while (left < engraved_->width && !engraved_->Ink(left, top)) {
                ++left;
            }
            while (right > 0 && !engraved_->Ink(right, top)) {
                --right;
            }
            r.leftX = int16_t(left), r.rightX = int16_t(right + 1), r.topY = int16_t(top);
            r.bottomY = int16_t((lines_[s + 4].first + lines_[s + 4].second) / 2), r.lines = 5;
            r.valueB = int16_t(lines_[s].second - lines_[s].first + 1);
            r.middleX = int16_t((left + right) / 2), r.middleY = r.topY, r.rightY = r.topY;
            r.linkA = r.linkB = -1;
            staves_.push_back(r);
        }
    }

    // Cuts every stave's strip and lays the strips over a copy of the page; the byte page is cut along.
    Picture CutAll(std::vector<uint8_t>* bytePage) {
        Picture out = page_;
        *bytePage = BytePage(page_);
        for (size_t s = 0; s < staves_.size(); ++s) {
            void* strip = nullptr;
            int32_t rows = 0;
            const int32_t first =
                StaveStrip_Cut(page_.bits.data(), page_.rowBytes, page_.height, &strip, staves_.data(),
                               int32_t(staves_.size()), int32_t(s), &rows, bytePage->data(), page_.width);
            EXPECT_NE(first, kStaveStripFailed);
            EXPECT_NE(strip, nullptr);
            if (strip == nullptr) {
                continue;
            }
            for (int32_t r = 0; r < rows && first + r < page_.height; ++r) {
                std::memcpy(out.bits.data() + size_t(first + r) * size_t(page_.rowBytes),
                            static_cast<uint8_t*>(strip) + size_t(r) * size_t(page_.rowBytes),
                            size_t(page_.rowBytes));
            }
            Mem_Free(&strip);
        }
        return out;
    }

    static Picture* engraved_;
    static Picture* strokes_;
    Picture page_;
    std::vector<std::pair<int32_t, int32_t>> lines_;
    std::vector<StaveRecord> staves_;
    StaveServiceState saved_;
};

Picture* HandwrittenStripCut::engraved_ = nullptr;
Picture* HandwrittenStripCut::strokes_ = nullptr;

TEST_F(HandwrittenStripCut, StrokesStayWholeAndBareLineGoes) {
    ASSERT_EQ(staves_.size(), 4u);
    const std::vector<Pixels> strokes = Strokes(*strokes_);
    ASSERT_EQ(strokes.size(), 11u);
    const int32_t gap = (staves_[0].bottomY - staves_[0].topY) / 4;

    for (uint8_t marked : {0, 1}) {
        SCOPED_TRACE(marked ? "marked handwritten" : "read in handwritten-music mode");
        RecogState.pageIsHandwritten = marked;
        std::vector<uint8_t> bytePage;
        const Picture out = CutAll(&bytePage);

        int64_t total = 0, kept = 0;
        for (const Pixels& stroke : strokes) {
            Pixels left;
            for (auto [x, y] : stroke) {
                if (out.Ink(x, y)) {
                    left.push_back({x, y});
                }
            }
            const int32_t k = int32_t(left.size());
            const size_t pieces = PieceCount(left);
            std::printf("%s stroke at (%d, %d): %d of %zu pixels kept, %zu piece(s)\n",
                        marked ? "marked" : "unmarked", stroke.front().first, stroke.front().second, k,
                        stroke.size(), pieces);
            EXPECT_EQ(pieces, 1u) << "stroke at " << stroke.front().first << ", " << stroke.front().second;
            total += int64_t(stroke.size());
            kept += k;
        }
        EXPECT_GE(kept * 100, total * 98) << kept << " of " << total;

        // Bare line: line pixels whose column holds nothing else within half a gap, and no stroke.
        int64_t bare = 0, gone = 0;
        for (size_t l = 0; l < lines_.size(); ++l) {
            const StaveRecord& r = staves_[l / 5];
            for (int32_t x = r.leftX + 2 * gap; x < r.rightX - 2 * gap; ++x) {
                bool alone = true;
                for (int32_t y = lines_[l].first - gap / 2; y <= lines_[l].second + gap / 2 && alone; ++y) {
                    alone = (y >= lines_[l].first && y <= lines_[l].second) || !page_.Ink(x, y);
                    alone = alone && !strokes_->Ink(x, y);
                }
                for (int32_t y = lines_[l].first; alone && y <= lines_[l].second; ++y) {
                    ++bare;
                    gone += out.Ink(x, y) ? 0 : 1;
                }
            }
        }
        std::printf("%s: %lld of %lld stroke pixels kept, %lld of %lld bare line pixels gone\n",
                    marked ? "marked" : "unmarked", (long long)kept, (long long)total, (long long)gone,
                    (long long)bare);
        ASSERT_GT(bare, 1000);
        if (marked == 0) {
            EXPECT_GE(gone * 100, bare * 95) << gone << " of " << bare;
        }
        // A page marked handwritten keeps clean line that never broke off: its stretches are recorded
        // only after a gap in the line, and a long one is erased only where it narrows, and neither
        // happens on an engraved page's even lines. The strokes above are what it must not lose.

        // The byte page lost exactly what the strips lost.
        EXPECT_TRUE(bytePage == BytePage(out));
    }
}

TEST_F(HandwrittenStripCut, OutsideTheModeTheStripIsTheEngravedCut) {
    StaveServices.alternativeStripMode = 0;
    RecogState.pageIsHandwritten = 1;
    void* strip = nullptr;
    int32_t rows = 0;
    const int32_t first = StaveStrip_Cut(page_.bits.data(), page_.rowBytes, page_.height, &strip,
                                         staves_.data(), int32_t(staves_.size()), 0, &rows, nullptr, 0);
    ASSERT_NE(strip, nullptr);
    // The plain cut copies the rows as they are: the lines are still there.
    const int32_t line = lines_[0].first;
    EXPECT_TRUE((static_cast<uint8_t*>(strip)[size_t(line - first) * size_t(page_.rowBytes) + 1000 / 8] >>
                     (1000 % 8) &
                 1) != 0);
    Mem_Free(&strip);
}

}  // namespace

namespace {

// Rows of the request that are not whole words are cut as the same page in whole words would be.
TEST_F(HandwrittenStripCut, RowsOfAnyByteCountGiveTheSameStrip) {
    const int32_t narrow = (page_.width + 7) / 8;
    ASSERT_NE(narrow % 4, 0);
    std::vector<uint8_t> packed(size_t(narrow) * size_t(page_.height));
    for (int32_t y = 0; y < page_.height; ++y) {
        std::memcpy(packed.data() + size_t(y) * size_t(narrow),
                    page_.bits.data() + size_t(y) * size_t(page_.rowBytes), size_t(narrow));
    }
    void* wide = nullptr;
    void* cut = nullptr;
    int32_t wideRows = 0, rows = 0;
    const int32_t first = StaveStrip_Cut(page_.bits.data(), page_.rowBytes, page_.height, &wide,
                                         staves_.data(), int32_t(staves_.size()), 1, &wideRows, nullptr, 0);
    EXPECT_EQ(StaveStrip_Cut(packed.data(), narrow, page_.height, &cut, staves_.data(),
                             int32_t(staves_.size()), 1, &rows, nullptr, 0),
              first);
    ASSERT_TRUE(wide != nullptr && cut != nullptr);
    ASSERT_EQ(rows, wideRows);
    int32_t differ = 0;
    for (int32_t r = 0; r < rows; ++r) {
        differ += std::memcmp(static_cast<uint8_t*>(wide) + size_t(r) * size_t(page_.rowBytes),
                              static_cast<uint8_t*>(cut) + size_t(r) * size_t(narrow), size_t(narrow)) != 0;
    }
    EXPECT_EQ(differ, 0);
    Mem_Free(&wide);
    Mem_Free(&cut);
}

// A request without a page, or for a stave the table does not hold, cuts nothing and changes nothing.
TEST_F(HandwrittenStripCut, ImpossibleRequestsCutNothing) {
    void* strip = nullptr;
    int32_t rows = -1;
    EXPECT_EQ(StaveStrip_Cut(nullptr, page_.rowBytes, page_.height, &strip, staves_.data(),
                             int32_t(staves_.size()), 0, &rows, nullptr, 0),
              0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(StaveStrip_Cut(page_.bits.data(), page_.rowBytes, page_.height, &strip, staves_.data(),
                             int32_t(staves_.size()), int32_t(staves_.size()), &rows, nullptr, 0),
              0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(strip, nullptr);
}

}  // namespace
