// Telling an upright page from one upside down: drawn staves with a clef at one end, and engraved pages as
// they are and turned by 180 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "documents/pictures/sprite_area.h"
#include "recognition/page_upside_down.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

class UpsideDown : public PrepTest {};

constexpr int32_t kSpace = 20;
constexpr int32_t kLeft = 100;
constexpr int32_t kRight = 1500;

// Three staves of five lines, kSpace apart and two pixels thick, from kLeft to kRight, a bar line at each
// end; a clef, a ring two spaces across, just inside the left end when clefLeft (else the right end), and
// heads, filled ovals, spread between.
bool DrawnStaves(int32_t x, int32_t y, bool clefLeft, bool clefBothEnds = false) {
    for (int32_t s = 0; s < 3; ++s) {
        const int32_t top = 150 + 300 * s;
        const int32_t bottom = top + 4 * kSpace;
        if (y >= top - 2 * kSpace && y <= bottom + 2 * kSpace) {
            const int32_t middle = top + 2 * kSpace;
            if (x >= kLeft && x < kRight && y <= bottom + 1 && y >= top && (y - top) % kSpace < 2) {
                return true;
            }
            if ((x == kLeft || x == kLeft + 1 || x == kRight - 1 || x == kRight - 2) && y >= top &&
                y <= bottom) {
                return true;
            }
            for (const bool atLeft : {true, false}) {
                if (!clefBothEnds && atLeft != clefLeft) {
                    continue;
                }
                const double cx = atLeft ? kLeft + 2 * kSpace : kRight - 2 * kSpace;
                const double r = std::hypot(x - cx, double(y - middle));
                if (r >= kSpace - 3 && r <= kSpace) {
                    return true;
                }
            }
            for (int32_t k = 0; k < 12; ++k) {
                const double cx = kLeft + 8 * kSpace + k * 90, cy = top + (k % 5) * kSpace;
                if (std::pow((x - cx) / 12.0, 2) + std::pow((y - cy) / 8.0, 2) <= 1.0) {
                    return true;
                }
            }
        }
    }
    return false;
}

TEST_F(UpsideDown, StaveEndsAreFollowedToTheLinesEnds) {
    const PixelPlane p = LoadPicture(1600, 1100, kSpriteMode1Bit);
    Fill(p, [](int32_t x, int32_t y) { return DrawnStaves(x, y, true); });
    int32_t space = 0;
    const std::vector<StaveEnds> staves = Pixels_FindStaveEnds(p, &space);
    EXPECT_EQ(space, kSpace);
    ASSERT_EQ(staves.size(), 3u);
    for (size_t s = 0; s < staves.size(); ++s) {
        EXPECT_EQ(staves[s].left, kLeft) << s;
        EXPECT_EQ(staves[s].right, kRight - 1) << s;
        EXPECT_NEAR(staves[s].topAtLeft, 150 + 300 * int32_t(s), 1) << s;
        EXPECT_NEAR(staves[s].bottomAtRight, 150 + 300 * int32_t(s) + 4 * kSpace, 1) << s;
        // The bar lines and the stave lines are left out; the clef's ring stays.
        const EndInk ink = Pixels_EndInk(p, staves[s], space);
        EXPECT_GT(ink.left, 200) << s;
        EXPECT_EQ(ink.right, 0) << s;
    }
}

TEST_F(UpsideDown, StavesWithTheirClefsAtTheRightAreUpsideDown) {
    struct Case {
        const char* name;
        bool clefLeft, clefBothEnds, upsideDown;
    } cases[] = {{"clefs at the left", true, false, false},
                 {"clefs at the right", false, false, true},
                 {"clefs at both ends", true, true, false}};
    for (const Case& c : cases) {
        const PixelPlane p = LoadPicture(1600, 1100, kSpriteMode1Bit);
        Fill(p, [&](int32_t x, int32_t y) { return DrawnStaves(x, y, c.clefLeft, c.clefBothEnds); });
        EXPECT_EQ(Pixels_LooksUpsideDown(p), c.upsideDown) << c.name;
    }
    // A page without staves, and ink that shows none: nothing to go by.
    const PixelPlane blank = LoadPicture(800, 600, kSpriteMode1Bit);
    EXPECT_FALSE(Pixels_LooksUpsideDown(blank));
    Fill(blank, [](int32_t x, int32_t y) { return (x / 7 + y / 5) % 9 == 0; });
    EXPECT_FALSE(Pixels_LooksUpsideDown(blank));
    EXPECT_FALSE(Pixels_LooksUpsideDown(PixelPlane{}));
}

TEST_F(UpsideDown, OnlyAPageThatLooksUpsideDownIsTurned) {
    for (const bool clefLeft : {true, false}) {
        const PixelPlane page = MakePage(1600, 1100);
        Fill(page, [&](int32_t x, int32_t y) { return DrawnStaves(x, y, clefLeft); });
        EXPECT_EQ(Image_TurnIfUpsideDown(), !clefLeft);
        EXPECT_FALSE(Pixels_LooksUpsideDown(PagePlane()));
        // Turned or not, the clef of the first stave now stands at its left end, in the bottom stave when
        // the page was turned.
        const int32_t middle = clefLeft ? 150 + 2 * kSpace : 1100 - 1 - (150 + 2 * kSpace);
        const int32_t x = clefLeft ? kLeft + kSpace + 1 : 1600 - 1 - (kRight - kSpace - 2);
        EXPECT_TRUE(PagePlane().Bit(x, middle)) << clefLeft;
    }
}

// The committed pages of both engravers, the ones whose staves lean least among them: a single short
// bar, tablature, many small staves, courtesy signatures at the ends of the systems. Each reads upright
// as it is, and upside down turned by 180 degrees.
TEST_F(UpsideDown, EngravedPagesAreToldFromTheirTurns) {
    const std::string pages = std::string(TESSARELLE_SOURCE_DIR) + "/tools/score_notes/pages/";
    const char* const files[] = {"lilypond/03a-Rhythm-Durations.tif",
                                 "lilypond/13a-KeySignatures.tif",
                                 "lilypond/41c-StaffGroups.tif",
                                 "lilypond/71e-TabStaves.tif",
                                 "musescore/01c-Pitches-NoVoiceElement.tif",
                                 "musescore/33a-Spanners.tif",
                                 "musescore/51a-Header-Credits.tif",
                                 "musescore/71e-TabStaves.tif"};
    for (const char* file : files) {
        const std::u16string path = U16(pages + file);
        int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
        ASSERT_EQ(Sprite_PreLoad(path.c_str(), &size, &width, &height, &mode, &resolution, 0), nullptr)
            << file;
        Mem_Free(&LoadedImage);
        ASSERT_TRUE(Mem_Alloc(&LoadedImage, size + 8));
        static_cast<sprite_areainfo*>(LoadedImage)->size = size + 8;
        ASSERT_EQ(Sprite_Load(static_cast<sprite_areainfo*>(LoadedImage), path.c_str(), 0), nullptr) << file;
        PixelPlane p;
        ASSERT_TRUE(Plane_OfArea(&LoadedImage, 300, &p));
        EXPECT_FALSE(Pixels_LooksUpsideDown(p)) << file;
        std::vector<uint8_t> rows(size_t(p.stride) * size_t(p.height), 0);
        PixelPlane turned = p;
        turned.rows = rows.data();
        for (int32_t y = 0; y < p.height; ++y) {
            for (int32_t x = 0; x < p.width; ++x) {
                if (p.Bit(x, y)) {
                    turned.SetBit(p.width - 1 - x, p.height - 1 - y);
                }
            }
        }
        EXPECT_TRUE(Pixels_LooksUpsideDown(turned)) << file << ", turned";
    }
}

}  // namespace
