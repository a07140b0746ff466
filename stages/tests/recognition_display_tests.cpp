// The recognition display: off it draws nothing, on it maps page boxes into the image window's port
// (origin, scale, y counting upwards) with the colours of each kind of finding.
#include <gtest/gtest.h>

#include "stages/recognition_display.h"
#include "stages/tests/recording_display_port.h"

namespace {

StaveRecord Stave() {
    StaveRecord s{};
    s.leftX = 0;
    s.rightX = 600;
    s.topY = 100;
    s.bottomY = 180;  // gap 20: positions (half gaps) 10 pixels apart, the top line at position 4
    s.rightY = 100;
    s.lines = 5;
    s.kind = kStaveOrdinary;
    s.linkA = s.linkB = -1;
    return s;
}

SymbolRecord Symbol(uint16_t kind, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    SymbolRecord s;
    s.kind = kind;
    s.left = left;
    s.right = right;
    s.topCode = top;
    s.bottomCode = bottom;
    return s;
}

TEST(RecognitionDisplayTest, OffOrWithoutAPortNothingIsDrawn) {
    const StaveRecord stave = Stave();
    const SymbolRecord symbols[] = {Symbol(2, 10, 40, 2, 14)};
    RecordingDisplayPort port;
    {
        DisplayOn on(&port);
        RecognitionDisplay.on = false;
        RecognitionDisplay_DrawSymbols(&stave, 1, 0, symbols, 0, 1);
        RecognitionDisplay_PageRect(0, 0, 10, 10, 11, true);
        RecognitionDisplay.on = true;
        RecognitionDisplay.port = nullptr;
        RecognitionDisplay_DrawSymbols(&stave, 1, 0, symbols, 0, 1);
        EXPECT_FALSE(RecognitionDisplay_Active());
    }
    EXPECT_TRUE(port.rects.empty());
    EXPECT_FALSE(RecognitionDisplay.on) << "the display is off unless something sets it";
}

TEST(RecognitionDisplayTest, SymbolsAreFilledByCodeAndFramedFromTheirTopPositionDown) {
    const StaveRecord stave = Stave();
    // A clef from position 2 to 14 and a quaver rest from 6 to 10; then a stave index that does not exist.
    const SymbolRecord symbols[] = {Symbol(2, 10, 40, 2, 14), Symbol(68, 100, 120, 6, 10)};
    RecordingDisplayPort port;
    {
        DisplayOn on(&port, 5, 900, 50, 200, 3);
        RecognitionDisplay_DrawSymbols(&stave, 1, 0, symbols, 0, 2);
        RecognitionDisplay_DrawSymbols(&stave, 1, 1, symbols, 0, 2);
    }
    ASSERT_EQ(port.rects.size(), 4u);
    // Position 2 lies a gap above the top line (y 80): at scale 200 % it lands 160 below the origin.
    const DrawnRect fill = port.rects[0];
    EXPECT_TRUE(fill.filled);
    EXPECT_EQ(fill.colour, 7 + 2 % 9);
    EXPECT_EQ(fill.x, 5 + 5);
    EXPECT_EQ(fill.y, 900 - 160);
    EXPECT_EQ(fill.width, 15);
    EXPECT_EQ(fill.height, -(12 * 10 * 2));
    const DrawnRect frame = port.rects[1];
    EXPECT_FALSE(frame.filled);
    EXPECT_EQ(frame.colour, 7);
    EXPECT_EQ(frame.penWidth, 3);
    EXPECT_EQ(frame.y, fill.y);
    EXPECT_EQ(frame.height, fill.height);
    EXPECT_EQ(port.rects[2].colour, 7 + 68 % 9);
    EXPECT_EQ(port.rects[2].y, 900 - 2 * 120);
}

TEST(RecognitionDisplayTest, PaintingTakesOneCodeWithoutFrames) {
    const StaveRecord stave = Stave();
    const SymbolRecord symbols[] = {Symbol(67, 10, 30, 6, 12), Symbol(68, 50, 70, 6, 10),
                                    Symbol(67, 90, 110, 4, 8)};
    RecordingDisplayPort port;
    {
        DisplayOn on(&port);
        RecognitionDisplay_PaintSymbols(&stave, 1, 0, symbols, 0, 3, 67, kDisplayHighlightColour);
    }
    ASSERT_EQ(port.rects.size(), 2u);
    for (const DrawnRect& r : port.rects) {
        EXPECT_TRUE(r.filled);
        EXPECT_EQ(r.colour, 11);
    }
    EXPECT_EQ(port.rects[1].x, 90);
    EXPECT_EQ(port.rects[1].y, -100);
    EXPECT_EQ(port.rects[1].height, -40);
}

}  // namespace
