// The step dump's canvas: the page in black and white, the display's rectangles painted over it in the
// colour table's colours, clipped to the page.
#include "stages/recognition_step_dump.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr uint8_t kPaper = 255;
constexpr uint8_t kInk = 0;
// Page sizes of a scan at 600 dpi stay far below this; anything larger is no page.
constexpr int32_t kLargestSide = 32767;

uint8_t Eight(uint16_t sixteen) {
    return static_cast<uint8_t>(sixteen >> 8);
}

// The pixels a port rectangle covers: columns [x0, x1) and page rows [r0, r1), kept within a little more
// than the largest page so that no sum overflows.
struct PageSpan {
    int32_t x0, r0, x1, r1;
};

// Port rectangles run from x to x + width and from y to y + height, y counting upwards: page rows are the
// negated port ys, so a rectangle covers the rows from -max(y, y + height) up to, not including,
// -min(y, y + height).
PageSpan SpanOf(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int64_t xa = x, xb = int64_t(x) + width, ya = -int64_t(y), yb = -(int64_t(y) + height);
    const auto side = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -1, kLargestSide + 1));
    };
    return PageSpan{side(std::min(xa, xb)), side(std::min(ya, yb)), side(std::max(xa, xb)),
                    side(std::max(ya, yb))};
}

RGBColour TableColour(int index) {
    return index >= 0 && index < kColourTableSize ? ColourTable[index] : RGBColour{};
}

}  // namespace

std::string RecognitionStepDump::Open() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec || !std::filesystem::is_directory(folder_, ec)) {
        return "ER_stepfolder";
    }
    return {};
}

void RecognitionStepDump::SetPage(const uint8_t* bits, int32_t width, int32_t height) {
    const bool usable =
        bits != nullptr && width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
    bits_ = usable ? bits : nullptr;
    canvas_.width = usable ? width : 0;
    canvas_.height = usable ? height : 0;
    rowBytes_ = usable ? 4 * ((width + 31) / 32) : 0;
    PaintPage();
}

void RecognitionStepDump::PaintPage() {
    canvas_.pixels.assign(static_cast<size_t>(canvas_.width) * canvas_.height * 3, kPaper);
    drawn_ = false;
    if (bits_ == nullptr) {
        return;
    }
    for (int32_t y = 0; y < canvas_.height; ++y) {
        const uint8_t* row = bits_ + static_cast<size_t>(y) * rowBytes_;
        uint8_t* out = canvas_.pixels.data() + static_cast<size_t>(y) * canvas_.width * 3;
        for (int32_t x = 0; x < canvas_.width; ++x) {
            if ((row[x / 8] >> (x % 8)) & 1) {
                std::fill_n(out + 3 * x, 3, kInk);
            }
        }
    }
}

std::string RecognitionStepDump::WriteStep(const std::string& name) {
    if (!drawn_ || canvas_.width == 0) {
        return {};
    }
    char number[16];
    std::snprintf(number, sizeof number, "%03d-", written_ + 1);
    lastPath_ = (std::filesystem::path(folder_) / (number + name + ".png")).string();
    const bool written = Png_Write(lastPath_, canvas_).empty();
    PaintPage();
    if (!written) {
        return "ER_steppicture";
    }
    ++written_;
    return {};
}

void RecognitionStepDump::SwitchOn() {
    RecognitionDisplayLock lock;
    RecognitionDisplay.originX = 0;
    RecognitionDisplay.originY = 0;
    RecognitionDisplay.scaleX = 100;
    RecognitionDisplay.scaleY = 100;
    RecognitionDisplay.penWidth = 1;
    RecognitionDisplay.port = this;
    RecognitionDisplay.on = true;
}

void RecognitionStepDump::SwitchOff() {
    RecognitionDisplayLock lock;
    RecognitionDisplay.on = false;
    RecognitionDisplay.port = nullptr;
}

void RecognitionStepDump::Fill(int32_t x0, int32_t r0, int32_t x1, int32_t r1, RGBColour colour) {
    x0 = std::max(x0, 0);
    r0 = std::max(r0, 0);
    x1 = std::min(x1, canvas_.width);
    r1 = std::min(r1, canvas_.height);
    const uint8_t rgb[3] = {Eight(colour.red), Eight(colour.green), Eight(colour.blue)};
    for (int32_t r = r0; r < r1; ++r) {
        uint8_t* out = canvas_.pixels.data() + (static_cast<size_t>(r) * canvas_.width + x0) * 3;
        for (int32_t x = x0; x < x1; ++x, out += 3) {
            std::copy(rgb, rgb + 3, out);
        }
    }
    drawn_ = true;
}

void RecognitionStepDump::Outline(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth,
                                  RGBColour colour) {
    const PageSpan s = SpanOf(x, y, width, height);
    const int32_t x0 = s.x0, x1 = s.x1, r0 = s.r0, r1 = s.r1;
    const int32_t pen = std::max(penWidth, 1);
    Fill(x0, r0, x1, std::min(r0 + pen, r1), colour);
    Fill(x0, std::max(r1 - pen, r0), x1, r1, colour);
    Fill(x0, r0, std::min(x0 + pen, x1), r1, colour);
    Fill(std::max(x1 - pen, x0), r0, x1, r1, colour);
}

void RecognitionStepDump::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, int colour) {
    const PageSpan s = SpanOf(x, y, width, height);
    Fill(s.x0, s.r0, s.x1, s.r1, TableColour(colour));
}

void RecognitionStepDump::FrameRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth,
                                    int colour) {
    Outline(x, y, width, height, penWidth, TableColour(colour));
}

void RecognitionStepDump::OutlineRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth,
                                      RGBColour colour) {
    Outline(x, y, width, height, penWidth, colour);
}
