// The word-at-a-time count of white rows down a column against the pixel-by-pixel reading it stands for,
// on random pages whose widths do and do not fill whole words, over stretches reaching past the page.
#include "engine/objects/white_columns.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/objects/finder_support.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

class WhiteColumnsTest : public ObjectsTest {};

int32_t SlowCount(int32_t column, int32_t first, int32_t end) {
    int32_t n = 0;
    for (int32_t r = first; r < end; ++r) {
        n += Finder_Ink(r, column - 1) == 0 && Finder_Ink(r, column) == 0 && Finder_Ink(r, column + 1) == 0;
    }
    return n;
}

TEST_F(WhiteColumnsTest, CountsAsThePixelsRead) {
    struct Size {
        int width, height, inkPercent;
    };
    for (const Size size : {Size{64, 64, 50}, Size{95, 130, 50}, Size{33, 70, 10}, Size{130, 129, 90}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        TestPicture p(size.width, size.height);
        std::mt19937 random(size.width * 1000 + size.height);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (static_cast<int>(random() % 100) < size.inkPercent) {
                    p.Set(y, x);
                }
            }
        }
        LoadPlainPage(p);
        WhiteColumns white;
        white.Build(Onebpp_Page());
        for (int32_t column = 1; column + 1 < p.width; ++column) {
            for (int32_t first = -3; first <= p.height + 2; first += 7) {
                for (int32_t end = first - 1; end <= p.height + 5; end += 11) {
                    ASSERT_EQ(white.Count(column, first, end), SlowCount(column, first, end))
                        << "column " << column << " rows " << first << ".." << end;
                }
            }
        }
        EngineFreeAll(true);
    }
}

}  // namespace
