// The WAVE reader walks the chunks of the 'RIFF' form one by one and refuses any chunk that reaches past
// the form; the converter copies or narrows the samples to 16 bits and writes the file under a temporary
// name, renamed only once every byte and the close went through.
#include "output/playback/wave_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/files/save_target.h"

namespace {

// Turns a WAVE file into a 16-bit PCM one in two stages that share a WaveSource. Opening records
// where the samples lie, keeps the raw format bytes, settles a frame count and leaves the handle
// open on success; writing needs that handle and so must come before the close. The converted file
// is built whole in memory before the destination is touched. Floating-point samples draw on one
// process-wide dither state, so their output depends on what was converted before unless that
// state is reset.
const uint32_t kRiff = MmioFourCC('R', 'I', 'F', 'F');
const uint32_t kWave = MmioFourCC('W', 'A', 'V', 'E');
const uint32_t kFmt = MmioFourCC('f', 'm', 't', ' ');
const uint32_t kData = MmioFourCC('d', 'a', 't', 'a');
const uint32_t kFact = MmioFourCC('f', 'a', 'c', 't');

// 1/32767: the dither's scale, a little under two units of the 16-bit range either way.
constexpr float kDitherScale = 3.0518509e-5f;

// Two generators that share a step but start from different seeds, and the last sum of both, from
// which the next value is measured. The defaults are the state that WaveDither_Reset returns to.
struct DitherState {
    uint32_t s1 = 22222;
    uint32_t s2 = 5555555;
    int32_t previous = 0;
};
DitherState g_dither;

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | b[at + static_cast<size_t>(i)];
    }
    return v;
}

void Put(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Closes the handle and empties the format before handing the code back, so a refused file leaves
// the caller nothing to close.
int Fail(WaveSource* state, int code) {
    WaveReader_Close(state);
    return code;
}

}  // namespace

// The accessors decode the kept bytes at each call and give 0 when the format is too short, as it
// is after a close.
int WaveSource::formatTag() const {
    return format.size() >= 2 ? static_cast<int>(Le(format, 0, 2)) : 0;
}
int WaveSource::channels() const {
    return format.size() >= 4 ? static_cast<int>(Le(format, 2, 2)) : 0;
}
uint32_t WaveSource::sampleRate() const {
    return format.size() >= 8 ? Le(format, 4, 4) : 0;
}
int WaveSource::blockAlign() const {
    return format.size() >= 14 ? static_cast<int>(Le(format, 12, 2)) : 0;
}
int WaveSource::bitsPerSample() const {
    return format.size() >= 16 ? static_cast<int>(Le(format, 14, 2)) : 0;
}

int WaveReader_Open(WaveSource* state, const char16_t* path, intptr_t value) {
    if (state == nullptr) {
        return kWaveNoState;
    }
    *state = WaveSource();
    state->value = value;
    state->handle = Mmio_Open(path, nullptr, kMmioAllocBuffer);
    if (state->handle == nullptr) {
        return kWaveCannotOpen;
    }
    MmioChunkInfo riff;
    riff.type = kWave;
    if (Mmio_Descend(state->handle, &riff, nullptr, kMmioFindRiff) != 0) {
        return Fail(state, kWaveCannotOpen);
    }
    // The 64-bit sums keep a size near 4 GiB from wrapping round and slipping under the bounds
    // test below.
    const int64_t riffEnd = riff.dataOffset + int64_t(riff.size);
    const int64_t fileSize = Mmio_FileSize(state->handle);
    bool haveData = false;
    for (;;) {
        MmioChunkInfo chunk;
        if (Mmio_Descend(state->handle, &chunk, &riff, 0) != 0) {
            break;
        }
        const int64_t chunkEnd = chunk.dataOffset + int64_t(chunk.size);
        if (chunkEnd > riffEnd) {
            return Fail(state, kWaveChunkPastRiff);
        }
        // Only the first data chunk counts. It may come before or after the format chunk, as the
        // frame count is worked out once the walk is over.
        if (chunk.id == kData && !haveData) {
            haveData = true;
            state->dataOffset = chunk.dataOffset;
            // A size beyond the end of the file is cut to what the file holds.
            state->dataSize = std::max<int64_t>(0, std::min(chunkEnd, fileSize) - chunk.dataOffset);
            state->dataOffsetMinus4 = chunk.dataOffset - 4;
        } else if (chunk.id == kFmt && state->format.empty()) {
            if (chunkEnd > fileSize || chunk.size > uint32_t(INT32_MAX)) {
                return Fail(state, kWaveCannotOpen);
            }
            try {
                // Zero-filled to at least 20 bytes, so a shorter chunk leaves its absent fields
                // reading as 0. The vector is then never empty, which keeps a second format chunk
                // from replacing the first.
                state->format.assign(std::max<size_t>(kWaveMinimumFormatBytes, chunk.size), 0);
            } catch (const std::bad_alloc&) {
                return Fail(state, kWaveNoMemory);
            }
            const int32_t size = static_cast<int32_t>(chunk.size);
            if (Mmio_Read(state->handle, state->format.data(), size) != size) {
                return Fail(state, kWaveCannotOpen);
            }
        } else if (chunk.id == kFact && state->frameCount == -1 && chunk.size >= 4) {
            uint8_t b[4];
            if (Mmio_Read(state->handle, b, 4) == 4) {
                state->factOffset = chunk.dataOffset;
                // Widened to 64 bits before the shifts: a claimed 0xFFFFFFFF stays 4294967295 and
                // is not mistaken for -1, the mark of no count.
                state->frameCount =
                    int64_t(b[0]) | int64_t(b[1]) << 8 | int64_t(b[2]) << 16 | int64_t(b[3]) << 24;
            }
        }
        if (Mmio_Ascend(state->handle, &chunk) != 0) {
            break;
        }
    }
    if (state->format.empty()) {
        return Fail(state, kWaveNoFormat);
    }
    // A fact chunk settles the count for any format tag. Its number is not compared with the data
    // size here; WriteWaveFile does that.
    if (state->frameCount != -1) {
        return kWaveOk;
    }
    if (state->formatTag() != kWaveFormatPcm) {
        return Fail(state, kWaveNotPcmNoFact);
    }
    // A block align of 0 would leave the frame count undefined.
    if (state->blockAlign() == 0) {
        return Fail(state, kWaveCannotOpen);
    }
    // A trailing part of a frame is dropped: 10 bytes at an align of 4 are 2 frames.
    state->frameCount = state->dataSize / state->blockAlign();
    return kWaveOk;
}

int WaveReader_Close(WaveSource* state) {
    if (state == nullptr) {
        return kWaveNoState;
    }
    if (state->handle != nullptr) {
        Mmio_Close(state->handle);
        state->handle = nullptr;
    }
    state->format.clear();
    state->format.shrink_to_fit();
    return 0;
}

int32_t WaveDither_Next() {
    g_dither.s1 = g_dither.s1 * 196314165u + 907633515u;
    g_dither.s2 = g_dither.s2 * 196314165u + 907633515u;
    // Each shift keeps the top 15 bits with their sign, -16384 to 16383, so the sum lies between
    // -32768 and 32766. Returning its difference from the last sum makes a run of values
    // telescope: their total is the final sum less the one before the run, so the dither cannot
    // build up an offset.
    const int32_t t = (static_cast<int32_t>(g_dither.s1) >> 17) + (static_cast<int32_t>(g_dither.s2) >> 17);
    const int32_t d = t - g_dither.previous;
    g_dither.previous = t;
    return d;
}

void WaveDither_Reset() {
    g_dither = DitherState();
}

int16_t WaveFloatTo16(float sample) {
    // Drawn before the NaN test, so that every sample uses up one dither value and a NaN does not
    // shift the values of those after it.
    const int32_t d = WaveDither_Next();
    if (std::isnan(sample)) {
        return 0;
    }
    const float y = sample * 32767.0f + static_cast<float>(d) * kDitherScale;
    // The limits are tested before lround, so infinities and loud samples never reach the
    // conversion to an integer. With a dither value of 0, a sample of 1.0 gives 32767 and -1.0
    // gives -32767.
    if (y >= 32767.0f) {
        return 32767;
    }
    if (y <= -32768.0f) {
        return -32768;
    }
    return static_cast<int16_t>(std::lround(y));
}

int WriteWaveFile(WaveSource* state, const char16_t* destination) {
    if (state == nullptr || state->handle == nullptr || destination == nullptr) {
        return -1;
    }
    const int bits = state->bitsPerSample();
    const bool isFloat = state->formatTag() == kWaveFormatFloat;
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || (isFloat && bits != 32)) {
        return -1;
    }
    const int bytes = bits / 8;
    const int64_t channels = state->channels();
    const int64_t align = state->blockAlign();
    // A frame narrower than its samples cannot be read as the format says.
    if (align < channels * bytes || (channels > 0 && align == 0)) {
        return -1;
    }
    int64_t frames = state->frameCount < 0 ? 0 : state->frameCount;
    if (align > 0) {
        // The claimed count is held to what the data chunk can supply: 1000 claimed frames over
        // 400 bytes at an align of 4 become 100.
        frames = std::min(frames, state->dataSize / align);
    }
    // A format of no channels has no samples, whatever number of frames its fact chunk claims: the file
    // is its header alone, and no frame is walked (four thousand million empty ones took a quarter of a
    // minute).
    if (channels == 0) {
        frames = 0;
    }
    const int64_t outBytes = channels * frames * 2;
    if (outBytes + 36 > int64_t(UINT32_MAX)) {
        return -1;
    }

    std::vector<uint8_t> data;
    const int64_t inBytes = align * frames;
    try {
        data.resize(static_cast<size_t>(inBytes));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    Mmio_Flush(state->handle, 0);
    if (Mmio_Seek(state->handle, state->dataOffset, 0) != state->dataOffset) {
        return -1;
    }
    for (int64_t done = 0; done < inBytes;) {
        // The read count is 32 bits wide, so large data goes in pieces of at most 1 GiB. A short
        // read gives up while the destination is still untouched.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(inBytes - done, 1 << 30));
        if (Mmio_Read(state->handle, data.data() + done, n) != n) {
            return -1;
        }
        done += n;
    }

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(kWaveHeaderBytes + outBytes));
    const uint32_t rate = state->sampleRate();
    const uint32_t L = static_cast<uint32_t>(outBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // 36 is the 44-byte header less the 8 bytes of the RIFF id and size. 100 stereo frames make
    // 400 data bytes, 436 here and a file of 444.
    Put(&out, L + 36, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(&out, 16, 4);
    Put(&out, kWaveFormatPcm, 2);
    Put(&out, static_cast<uint32_t>(channels), 2);
    Put(&out, rate, 4);
    Put(&out, static_cast<uint32_t>(rate * channels * 2), 4);
    Put(&out, static_cast<uint32_t>(channels * 2), 2);
    Put(&out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(&out, L, 4);
    for (int64_t f = 0; f < frames; ++f) {
        for (int64_t c = 0; c < channels; ++c) {
            // Frames are stepped by align, not by the width of their samples, so padding at the
            // end of a frame is skipped. With two 24-bit channels and an align of 8, frame 1 has
            // its second sample at 8 + 3 = 11.
            const size_t at = static_cast<size_t>(f * align + c * bytes);
            uint16_t sample;
            switch (bits) {
                case 8:
                    // 8-bit samples are unsigned around 128, and flipping the top bit makes them
                    // signed: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
                    sample = static_cast<uint16_t>((data[at] * 256) ^ 0x8000);
                    break;
                case 16:
                    sample = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
                    break;
                case 24:
                    // The lowest byte is dropped without rounding or dither; integer input of 32
                    // bits loses its two lowest the same way.
                    sample = static_cast<uint16_t>(data[at + 1] | data[at + 2] << 8);
                    break;
                default:
                    if (isFloat) {
                        float x;
                        const uint32_t raw = Le(data, at, 4);
                        std::memcpy(&x, &raw, 4);
                        sample = static_cast<uint16_t>(WaveFloatTo16(x));
                    } else {
                        sample = static_cast<uint16_t>(data[at + 2] | data[at + 3] << 8);
                    }
                    break;
            }
            Put(&out, sample, 2);
        }
    }

    const SaveTarget save = SaveTarget_For(destination, u".tmp-wave");
    FILE* file = File_Open(save.WritePath().c_str(), kFileWrite, false, 0);
    if (file == nullptr) {
        return -1;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < out.size();) {
        const int n = static_cast<int>(std::min<size_t>(out.size() - done, 1 << 30));
        ok = File_WriteBytes(file, out.data() + done, n) == nullptr;
        done += static_cast<size_t>(n);
    }
    // The calls stand to the left of ok so that flush and close both run even after a failed
    // write; the other way round, the file would stay open.
    ok = std::fflush(file) == 0 && ok;
    ok = File_Close(file) == nullptr && ok;
    ok = ok && SaveTarget_Finish(save);
    if (!ok) {
        SaveTarget_Abandon(save);
        return -1;
    }
    return 0;
}
