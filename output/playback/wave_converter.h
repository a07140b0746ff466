// The WAVE reader, which finds the format and data chunks of a RIFF 'WAVE' file through the chunk
// interface, and the converter that writes what it read as a 16-bit PCM WAVE file (floating-point input
// with dither).
#pragma once

#include <cstdint>
#include <vector>

#include "output/playback/mmio_file.h"

// Results of the reader.
constexpr int kWaveOk = 0;
constexpr int kWaveNoFormat = 1;
constexpr int kWaveNoState = 4;
constexpr int kWaveCannotOpen = 6;
constexpr int kWaveNoMemory = 7;
constexpr int kWaveChunkPastRiff = 8;
constexpr int kWaveNotPcmNoFact = 12;

constexpr int kWaveFormatPcm = 1;
constexpr int kWaveFormatFloat = 3;
constexpr int kWaveHeaderBytes = 44;
constexpr int kWaveMinimumFormatBytes = 20;

struct WaveSource {
    intptr_t value = 0;
    MmioHandle handle = nullptr;
    int64_t dataOffset = 0;
    int64_t dataSize = 0;  // bytes, never more than the file holds
    int64_t frameCount = -1;
    int64_t dataOffsetMinus4 = -1;
    int64_t factOffset = -1;
    std::vector<uint8_t> format;  // the 'fmt ' chunk's bytes, at least 20

    int formatTag() const;
    int channels() const;
    uint32_t sampleRate() const;
    int blockAlign() const;
    int bitsPerSample() const;
};

int WaveReader_Open(WaveSource* state, const char16_t* path, intptr_t value);
int WaveReader_Close(WaveSource* state);
// 0, or -1 when nothing was written: the destination cannot be made, the sample width is not 8, 16, 24
// or 32 bits (32 bits is floating-point only for format 3), or a write failed.
int WriteWaveFile(WaveSource* state, const char16_t* destination);

// The dither source of the floating-point conversion: process-wide, carried on from one file to the next.
int32_t WaveDither_Next();
void WaveDither_Reset();
// One floating-point sample as 16 bits, dither added, rounded half away from zero and kept in range.
int16_t WaveFloatTo16(float sample);
