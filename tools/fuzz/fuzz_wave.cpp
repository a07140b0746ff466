// Fuzz target: WAVE files, through the chunk reader and, when it accepts one, the 16-bit converter.
#include <filesystem>

#include "output/playback/wave_converter.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Prepare();
    const std::u16string input = fuzz::WriteInput(fuzz::TempPath("input.wav"), data, size);
    const std::string output = fuzz::TempPath("output.wav");
    std::u16string output16(output.begin(), output.end());
    WaveSource state;
    if (WaveReader_Open(&state, input.c_str(), 0) == kWaveOk) {
        WriteWaveFile(&state, output16.c_str());
        WaveReader_Close(&state);
    }
    std::error_code ec;
    std::filesystem::remove(output, ec);
    return 0;
}
