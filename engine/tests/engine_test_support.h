// Helpers shared by the engine's tests: the check for a fatal stop with its tag, small page images drawn
// from text ('#' ink, anything else white), and a flat stave handed to the engine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/staves/staff_finder.h"
#include "score/staves/stave_records.h"

#define EXPECT_ENGINE_STOP(statement, tag)                        \
    do {                                                          \
        try {                                                     \
            statement;                                            \
            ADD_FAILURE() << "no fatal stop from: " #statement;   \
        } catch (const EngineFatalStop& stop) {                   \
            EXPECT_STREQ(stop.Tag(), tag) << "from: " #statement; \
        }                                                         \
    } while (0)

// Rows of 4 x ((width + 31) / 32) bytes, pixel x in bit x mod 8 of byte x / 8, as the recognition task
// hands its prepared page to the engine.
struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    TestPicture(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(h) * RowBytes(w), 0) {}
    static int RowBytes(int w) { return (w + 31) / 32 * 4; }
    void Set(int y, int x) {
        bytes[static_cast<size_t>(y) * RowBytes(width) + x / 8] |= uint8_t(1u << (x % 8));
    }
    bool Get(int y, int x) const {
        return (bytes[static_cast<size_t>(y) * RowBytes(width) + x / 8] >> (x % 8)) & 1;
    }
    static TestPicture FromText(const std::vector<std::string>& rows) {
        TestPicture p(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (rows[y][x] == '#') {
                    p.Set(y, x);
                }
            }
        }
        return p;
    }
};

// Hands the engine one flat five-line stave, as the recognition task hands over the staves it found
// itself: from column left to column right, its top line at row top, its lines gap rows apart and
// thickness pixels thick. Gives the engine's answer (0 when the stave was taken).
inline int ImportFlatStave(int left, int right, int top, int gap, int thickness) {
    StaveRecord record{};
    record.leftX = int16_t(left);
    record.rightX = int16_t(right);
    record.topY = int16_t(top);
    record.bottomY = int16_t(top + 4 * gap);
    record.lines = 5;
    record.valueB = int16_t(thickness);
    std::vector<int16_t> samples(6 * 1024, 0);
    for (int k = 0; k < 5; ++k) {
        std::fill(samples.begin() + k * 1024, samples.begin() + (k + 1) * 1024, int16_t(gap * k));
    }
    return EngineImportStaves(&record, samples.data(), 1, nullptr, nullptr);
}
