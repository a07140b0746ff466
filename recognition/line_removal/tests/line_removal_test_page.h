// The page the line-removal tests draw on: one bit a pixel, 1,216 x 400 (whole 32-bit words a row),
// at 300 dpi in the recognition's page buffer, with one five-line stave from x 100 to 1,100 whose lines lie
// 3 pixels thick on rows 100 + 20j to 102 + 20j. The stave services and the recognition state are cleared
// for each test and put back after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "recognition/recog_state.h"
#include "score/staves/stave_records.h"
#include "score/staves/stave_services.h"

class LineRemovalPageTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 1216;
    static constexpr int32_t kHeight = 400;
    static constexpr int32_t kRowBytes = kWidth / 8;
    static constexpr int32_t kRowWords = kRowBytes / 4 - 1;

    void SetUp() override {
        page_.assign(size_t(kRowBytes) * kHeight, 0);
        saved_ = StaveServices;
        StaveServices = StaveServiceState{};
        RecogState = RecogStateRecord{};
        RecogPageBuffer.resolution = 300;
        RecogPageBuffer.picture = PagePicture{page_.data(), kRowBytes, kWidth, kHeight};
        RecogPageBuffer.sampled[0] = 0;
        stave_ = StaveRecord{};
        stave_.leftX = 100, stave_.rightX = 1100, stave_.topY = 101, stave_.bottomY = 181, stave_.lines = 5;
        stave_.valueB = 3, stave_.middleX = 600, stave_.middleY = 101, stave_.rightY = 101;
        stave_.linkA = stave_.linkB = -1;
    }
    void TearDown() override {
        StaveServices = saved_;
        RecogState = RecogStateRecord{};
        RecogPageBuffer.picture = PagePicture{};
    }
    void SetBit(int32_t x, int32_t y) {
        page_[size_t(y) * kRowBytes + size_t(x / 8)] |= uint8_t(1u << (x % 8));
    }
    static bool Ink(const std::vector<uint8_t>& p, int32_t x, int32_t y) {
        return (p[size_t(y) * kRowBytes + size_t(x / 8)] >> (x % 8) & 1) != 0;
    }

    std::vector<uint8_t> page_;
    StaveRecord stave_{};
    StaveServiceState saved_;
};
