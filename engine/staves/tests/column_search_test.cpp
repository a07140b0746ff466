// The family search of one column tries only the spacings that a run lies near, for the second line and
// for the last: on columns of drawn staves among noise it must find exactly the cross-sections, in the
// same order, that trying every spacing in turn finds.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/staves/staff_finder_steps.h"

namespace {

// A column's runs in order down it: staves of 1 to 6 lines at spacings up to the largest searched, their
// lines off by up to 3 pixels, among runs of noise at random gaps.
std::vector<StaveRun> RandomColumn(std::mt19937& random, int largestSpacing) {
    std::vector<StaveRun> runs;
    int32_t y = int32_t(random() % 40);
    const auto add = [&runs, &y](int32_t first, int32_t thickness) {
        first = std::max(first, y + 1);
        runs.push_back({first, first + thickness});
        y = first + thickness;
    };
    while (y < 2000) {
        if (random() % 3 == 0) {
            const int lines = 1 + int(random() % 6);
            const int spacing = 4 + int(random() % unsigned(largestSpacing - 3));
            const int32_t top = y + 1 + int32_t(random() % 30);
            for (int k = 0; k < lines; ++k) {
                add(top + k * spacing + int32_t(random() % 7) - 3, 1 + int32_t(random() % 4));
            }
        } else {
            add(y + 1 + int32_t(random() % 60), 1 + int32_t(random() % 6));
        }
    }
    return runs;
}

TEST(ColumnSearch, SpacingsNearARunFindWhatEverySpacingFinds) {
    StaffFinderPage& page = Findstav_PageValues();
    const StaffFinderPage saved = page;
    // Staves of two to four lines are kept only below twice the five-line spacing: let every one pass.
    page.fiveLineEstimate = 1000 << 10;

    std::vector<int> every, band, wide, sparse;
    for (int s = 4; s <= 69; ++s) {
        every.push_back(s);
    }
    for (int s = 18; s <= 26; ++s) {
        band.push_back(s);
    }
    for (int s = 60; s <= 127; ++s) {
        wide.push_back(s);
    }
    for (int s = 5; s <= 120; s += 7) {
        sparse.push_back(s);
    }
    struct Case {
        const char* name;
        const std::vector<int>* spacings;
    };
    const Case kCases[] = {{"every", &every}, {"band", &band}, {"wide", &wide}, {"sparse", &sparse}};

    std::mt19937 random(20261217);
    size_t found = 0;
    for (const Case& c : kCases) {
        for (int column = 0; column < 8; ++column) {
            const std::vector<StaveRun> runs = RandomColumn(random, c.spacings->back());
            for (int n = 1; n <= kStaveMaxLines; ++n) {
                SCOPED_TRACE(testing::Message() << c.name << ", column " << column << ", " << n << " lines");
                const auto nearOnly = Findstav_ColumnSections(column, n, *c.spacings, runs, false);
                const auto everyOne = Findstav_ColumnSections(column, n, *c.spacings, runs, true);
                ASSERT_EQ(nearOnly.size(), everyOne.size());
                for (size_t i = 0; i < nearOnly.size(); ++i) {
                    ASSERT_EQ(nearOnly[i].size(), size_t(n));
                    for (int k = 0; k < n; ++k) {
                        EXPECT_EQ(nearOnly[i][k].first, everyOne[i][k].first) << "section " << i;
                        EXPECT_EQ(nearOnly[i][k].end, everyOne[i][k].end) << "section " << i;
                    }
                }
                found += nearOnly.size();
            }
        }
    }
    // The columns hold staves enough for the comparison to mean something.
    EXPECT_GT(found, 10000u) << found;
    page = saved;
}

}  // namespace
