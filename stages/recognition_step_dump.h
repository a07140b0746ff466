// The recognition display without a window: a port that draws what the stages show over a copy of the
// page image, and writes it as one PNG file a step into a folder, so that a read can be looked at after it
// ran. Test tools switch it on; the program never does.
#pragma once

#include <cstdint>
#include <string>

#include "platform/picture/png_writer.h"
#include "stages/recognition_display.h"

class RecognitionStepDump : public RecognitionDisplayPort {
public:
    explicit RecognitionStepDump(std::string folder) : folder_(std::move(folder)) {}

    // Makes the folder when it does not exist; "" when pictures can be written there, else the message key
    // of the fault ("ER_stepfolder", which names the folder).
    std::string Open();
    // The page the next drawing lands on: one bit a pixel, ink set, the leftmost pixel in a byte's lowest
    // bit, rows of whole 32-bit words. What was drawn before is dropped.
    void SetPage(const uint8_t* bits, int32_t width, int32_t height);
    // Writes the page with what was drawn since the last step as "<number>-<name>.png" when anything was
    // drawn, and starts the next step on a clean page. "" on success or with nothing to write, else the
    // message key of the fault ("ER_steppicture", which names the file; nothing is left behind then).
    std::string WriteStep(const std::string& name);
    int32_t StepsWritten() const { return written_; }
    const std::string& Folder() const { return folder_; }
    // The file the last step was written to, or failed to be.
    const std::string& LastPath() const { return lastPath_; }

    // Switches the recognition display on onto this dump (origin 0, scale 100 %, pen 1: port x is page x
    // and port y the negated page row), and off again; the colour table must hold its palette.
    void SwitchOn();
    static void SwitchOff();

    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, int colour) override;
    void FrameRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth,
                   int colour) override;
    void OutlineRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth,
                     RGBColour colour) override;

private:
    void PaintPage();
    void Fill(int32_t x0, int32_t r0, int32_t x1, int32_t r1, RGBColour colour);
    void Outline(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth, RGBColour colour);

    std::string folder_;
    std::string lastPath_;
    const uint8_t* bits_ = nullptr;
    int32_t rowBytes_ = 0;
    RgbPicture canvas_;
    bool drawn_ = false;
    int32_t written_ = 0;
};
