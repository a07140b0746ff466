// A drawing port for the recognition display's tests: it keeps every rectangle it is asked to draw, and
// switches the display on for the life of the fixture (restoring it after).
#pragma once

#include <vector>

#include "stages/recognition_display.h"

// colour is the table index the port was given; an outline drawn through the pen (Draw_FrameRect) has
// colour -1 and the pen's colour in rgb.
struct DrawnRect {
    bool filled;
    int32_t x, y, width, height, penWidth;
    int colour;
    RGBColour rgb{};
};

class RecordingDisplayPort : public RecognitionDisplayPort {
public:
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, int colour) override {
        rects.push_back(DrawnRect{true, x, y, width, height, 0, colour});
    }
    void FrameRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth,
                   int colour) override {
        rects.push_back(DrawnRect{false, x, y, width, height, penWidth, colour});
    }
    void OutlineRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth,
                     RGBColour colour) override {
        rects.push_back(DrawnRect{false, x, y, width, height, penWidth, -1, colour});
    }
    std::vector<DrawnRect> rects;
};

// Turns the display on onto a recording port for one scope.
class DisplayOn {
public:
    explicit DisplayOn(RecordingDisplayPort* port, int32_t originX = 0, int32_t originY = 0,
                       int32_t scaleX = 100, int32_t scaleY = 100, int32_t penWidth = 1)
        : saved_(RecognitionDisplay) {
        RecognitionDisplay.on = true;
        RecognitionDisplay.port = port;
        RecognitionDisplay.originX = originX;
        RecognitionDisplay.originY = originY;
        RecognitionDisplay.scaleX = scaleX;
        RecognitionDisplay.scaleY = scaleY;
        RecognitionDisplay.penWidth = penWidth;
    }
    ~DisplayOn() {
        saved_.lock = RecognitionDisplay.lock;  // the lock made on first use stays
        RecognitionDisplay = saved_;
    }

private:
    RecognitionDisplayState saved_;
};
