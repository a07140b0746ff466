// The notehead finder on real engraved pages (300 dpi renders, tools/head_test_pages/), read from the engine
// probe's head lines as outside checks read them and aligned with the noteheads the pages' MusicXML
// shows (head_page_figures.h). Each page prints its figures.
#include <gtest/gtest.h>

#include <string>

#include "engine/heads/tests/head_page_figures.h"

namespace {

using head_pages::Figures;
using head_pages::Measure;

using head_pages::Page;

class RealHeadPages : public ::testing::TestWithParam<Page> {};

TEST_P(RealHeadPages, FindsAndTypesTheHeadsTheMusicShows) {
    std::string misses;
    const Figures f = Measure(GetParam().image, GetParam().notes, &misses);
    EXPECT_GE(f.recall, 0.97) << misses;
    EXPECT_GE(f.rightType, 0.97) << misses;
    EXPECT_GE(f.underLimit, 0.99);
    EXPECT_GE(f.blackOverMinim, 0.95);
}

INSTANTIATE_TEST_SUITE_P(Pages, RealHeadPages, ::testing::ValuesIn(head_pages::kPages), head_pages::PageName);

}  // namespace
