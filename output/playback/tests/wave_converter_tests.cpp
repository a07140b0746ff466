// The WAVE reader and the 16-bit converter: sizes and samples of each source width, the reader's codes
// for the files it refuses, and damaged files (cut short, bytes changed) that must end in a code.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "output/playback/tests/wave_test_support.h"
#include "output/playback/wave_converter.h"

namespace {

using namespace wave_test;

// Feeds WAVE files built in memory to the reader, passes what it accepts to the converter and
// looks at the bytes of the 16-bit result. Convert carries most of these tests: it writes the
// input, opens it, converts, closes and returns the output, and checks on the way that a refused
// input leaves no open handle and a failed conversion no output file. The dither generator is
// shared state that runs on between calls, so tests that need a known sequence reset it first.
class WaveTest : public TempFolderTest {
protected:
    // Reads the file at `name` and converts it; answers the converter's bytes (empty when refused).
    Bytes Convert(const Bytes& source, int* readResult = nullptr, int* writeResult = nullptr) {
        // Each result is written only once its step is reached: after a refused read, writeResult
        // keeps the caller's value.
        const std::string in = Path("in.wav");
        const std::string out = Path("out.wav");
        // An output left by an earlier call would spoil the check that a failed conversion leaves
        // no file.
        std::filesystem::remove(out);
        WriteFile(in, source);
        WaveSource state;
        const int read = WaveReader_Open(&state, U16(in).c_str(), 7);
        if (readResult != nullptr) {
            *readResult = read;
        }
        if (read != kWaveOk) {
            EXPECT_EQ(state.handle, nullptr);
            return {};
        }
        EXPECT_EQ(state.value, 7);
        const int written = WriteWaveFile(&state, U16(out).c_str());
        if (writeResult != nullptr) {
            *writeResult = written;
        }
        // Closed before the conversion's result is looked at, so a failed conversion gives the
        // handle back too.
        EXPECT_EQ(WaveReader_Close(&state), 0);
        if (written != 0) {
            EXPECT_FALSE(std::filesystem::exists(out));
            return {};
        }
        return ReadFile(out);
    }
    int16_t Sample(const Bytes& wave, size_t index) {
        // Samples follow a 44-byte header, 2 bytes each; in stereo the index counts left and right
        // separately.
        return static_cast<int16_t>(Get(wave, 44 + 2 * index, 2));
    }
};

TEST_F(WaveTest, StereoFloatFramesBecomeSixteenBitFile) {
    WaveDither_Reset();
    std::vector<float> samples(2000);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.01) * 0.8);
    }
    Bytes fact;
    Put(&fact, 1000, 4);
    const Bytes wave = Convert(Riff({Chunk("fmt ", Format(kWaveFormatFloat, 2, 48000, 32)),
                                     Chunk("fact", fact), Chunk("data", Floats(samples))}));
    ASSERT_EQ(wave.size(), 44u + 4000);
    EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
    // 44 + 4000 - 8 = 4036, where 1000 frames of 2 channels of 2 bytes give the 4000.
    EXPECT_EQ(Get(wave, 4, 4), 4036u);
    EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Get(wave, 16, 4), 16u);
    EXPECT_EQ(Get(wave, 20, 2), 1u);
    EXPECT_EQ(Get(wave, 22, 2), 2u);
    EXPECT_EQ(Get(wave, 24, 4), 48000u);
    EXPECT_EQ(Get(wave, 28, 4), 48000u * 4);
    EXPECT_EQ(Get(wave, 32, 2), 4u);
    EXPECT_EQ(Get(wave, 34, 2), 16u);
    EXPECT_EQ(std::string(wave.begin() + 36, wave.begin() + 40), "data");
    EXPECT_EQ(Get(wave, 40, 4), 4000u);
    // The odd step reaches both channels in turn. The allowance covers rounding and the dither.
    for (size_t i = 0; i < samples.size(); i += 97) {
        EXPECT_NEAR(Sample(wave, i), samples[i] * 32767.0, 2.5) << i;
    }
    // SoX reads the file as we mean it.
    auto soxi = [&](const char* option) {
        // Error output is joined to the answer so that a failure shows the tool's own message. The
        // test needs soxi on the search path.
        const std::string command = std::string("soxi ") + option + " '" + Path("out.wav") + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string said;
        char line[128];
        while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
            said += line;
        }
        EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << said;
        return said;
    };
    EXPECT_EQ(soxi("-r"), "48000\n");
    EXPECT_EQ(soxi("-c"), "2\n");
    EXPECT_EQ(soxi("-b"), "16\n");
    // Frames, not samples: 2000 samples in two channels.
    EXPECT_EQ(soxi("-s"), "1000\n");
}

TEST_F(WaveTest, SampleWidthsTo16Bits) {
    struct Case {
        const char* name;
        int tag;
        int bits;
        Bytes data;
        std::vector<int16_t> expected;
    };
    // Sources are little-endian. 8-bit samples are centred on 0x80, so 0xFF gives 0x7F * 256 =
    // 0x7F00 and 0x00 gives -128 * 256 = -32768. In 24 bits, 11 22 33 is 0x332211, whose upper 16
    // bits are 0x3322; the lowest byte is dropped without rounding.
    const Case cases[] = {
        {"8-bit unsigned", 1, 8, {0x80, 0xFF, 0x00}, {0, 0x7F00, -32768}},
        {"16-bit copied", 1, 16, {0x34, 0x12, 0xFF, 0xFF}, {0x1234, -1}},
        {"24-bit upper bytes", 1, 24, {0x11, 0x22, 0x33, 0xFF, 0x00, 0x80}, {0x3322, -32768}},
        {"32-bit integer upper half", 1, 32, {0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0xFF, 0xFF}, {0x4433, -1}},
        {"float clamped", 3, 32, Floats({2.0f, -3.0f}), {32767, -32768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes fact;
        Put(&fact, static_cast<uint32_t>(c.expected.size()), 4);
        std::vector<Bytes> chunks = {Chunk("fmt ", Format(c.tag, 1, 44100, c.bits)), Chunk("data", c.data)};
        // A format other than PCM is refused without a fact chunk. Here it comes after the data,
        // so the reader must not depend on its place.
        if (c.tag != 1) {
            chunks.push_back(Chunk("fact", fact));
        }
        const Bytes wave = Convert(Riff(chunks));
        ASSERT_EQ(wave.size(), 44u + 2 * c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(Sample(wave, i), c.expected[i]) << i;
        }
    }
}

TEST_F(WaveTest, FloatHalfLandsWithinTheDither) {
    WaveDither_Reset();
    for (int i = 0; i < 2000; ++i) {
        const int16_t y = WaveFloatTo16(0.5f);
        // 0.5 * 32767 = 16383.5, and the dither may carry the result at most 2 away from it.
        ASSERT_LE(std::abs(y - 16383.5), 2.0) << i;
    }
    // The generator carries on from one call to the next and differs between calls.
    WaveDither_Reset();
    const int32_t first = WaveDither_Next();
    EXPECT_NE(first, WaveDither_Next());
    // Resetting restarts the same sequence, which makes runs repeatable.
    WaveDither_Reset();
    EXPECT_EQ(WaveDither_Next(), first);
}

TEST_F(WaveTest, ReaderCodes) {
    const Bytes pcm = Format(1, 1, 8000, 16);
    const Bytes data = Chunk("data", {1, 2, 3, 4});
    struct Case {
        const char* name;
        Bytes file;
        int code;
    };
    const Case cases[] = {
        {"plain PCM", Riff({Chunk("fmt ", pcm), data}), kWaveOk},
        {"data past the end of the RIFF chunk",
         Riff({Chunk("fmt ", pcm), Chunk("data", {1, 2, 3, 4}, 400)}, 32), kWaveChunkPastRiff},
        {"no format chunk", Riff({data}), kWaveNoFormat},
        {"float without fact", Riff({Chunk("fmt ", Format(3, 1, 8000, 32)), data}), kWaveNotPcmNoFact},
        {"block align 0", Riff({Chunk("fmt ", Format(1, 1, 8000, 16, 0)), data}), kWaveCannotOpen},
        {"not a RIFF file", Chunk("JUNK", {1, 2, 3, 4}), kWaveCannotOpen},
        {"RIFF of another form", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, kWaveCannotOpen},
        {"format chunk cut short", Riff({Chunk("fmt ", Bytes(16, 0), 16)}, 100), kWaveCannotOpen},
        {"empty file", Bytes{}, kWaveCannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.file;
        // Takes away 10 of the 16 format bytes, leaving 6. The cut is chosen by the case's name,
        // so the two texts must stay the same.
        if (std::string(c.name) == "format chunk cut short") {
            file.resize(file.size() - 10);
        }
        int read = -1;
        Convert(file, &read);
        EXPECT_EQ(read, c.code);
    }
    // A null state has its own code, even when the path does not exist either.
    EXPECT_EQ(WaveReader_Open(nullptr, u"/nowhere", 0), kWaveNoState);
    EXPECT_EQ(WaveReader_Close(nullptr), kWaveNoState);
    WaveSource state;
    EXPECT_EQ(WaveReader_Open(&state, U16(Path("missing.wav")).c_str(), 0), kWaveCannotOpen);
}

TEST_F(WaveTest, DataSizeBeyondTheFileIsCutToWhatItHolds) {
    // The RIFF and data sizes both claim more than the file holds: the frames that are there convert.
    Bytes file = Riff({Chunk("fmt ", Format(1, 1, 8000, 16)), Chunk("data", {1, 0, 2, 0, 3, 0}, 6000)}, 7000);
    WriteFile(Path("cut.wav"), file);
    WaveSource state;
    // Unlike the refused case whose data passes the end of the RIFF chunk, 6000 fits in the
    // claimed 7000, so the reader accepts the file and cuts the size to the 6 bytes present, 3
    // frames of 2.
    ASSERT_EQ(WaveReader_Open(&state, U16(Path("cut.wav")).c_str(), 0), kWaveOk);
    EXPECT_EQ(state.dataSize, 6);
    EXPECT_EQ(state.frameCount, 3);
    ASSERT_EQ(WriteWaveFile(&state, U16(Path("cut-out.wav")).c_str()), 0);
    WaveReader_Close(&state);
    EXPECT_EQ(ReadFile(Path("cut-out.wav")).size(), 44u + 6);
}

TEST_F(WaveTest, FactClaimingMoreThanTheDataIsBoundedByTheData) {
    Bytes fact;
    Put(&fact, 100000, 4);
    const Bytes wave = Convert(Riff(
        {Chunk("fmt ", Format(3, 1, 8000, 32)), Chunk("fact", fact), Chunk("data", Floats({0.0f, 0.25f}))}));
    // Two floats are two frames of 2 bytes each, whatever the 100000 in the fact chunk.
    EXPECT_EQ(wave.size(), 44u + 4);
}

// A format of no channels whose fact chunk claims 4,025,479,151 frames (a file the fuzzer made): no
// sample, so the converted file is its header alone, written without walking the frames.
TEST_F(WaveTest, NoChannelsMakeAHeaderAloneWhateverTheFramesClaimed) {
    const Bytes noChannels = {
        'R',  'I',  'F',  'F',  0x72, 0x01, 0x3d, 0x00, 'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',  0x12,
        0x00, 0x00, 0x00, 0x45, 0x7f, 0x00, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x00, 0xfa, 0x00, 0x00, 0x00, 0x00,
        0x20, 0x00, 0x00, 0x00, 'f',  'a',  'c',  't',  0x00, 0x00, 0x28, 0x00, 0x50, 0xef, 0xef, 0xef, 0xef,
        0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
        0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0x50, 0x50, 0x50, 0xd4};
    int read = -1;
    int written = -1;
    const Bytes wave = Convert(noChannels, &read, &written);
    ASSERT_EQ(read, kWaveOk);
    EXPECT_EQ(written, 0);
    ASSERT_EQ(wave.size(), 44u);
    EXPECT_EQ(Get(wave, 22, 2), 0u);  // channels
    EXPECT_EQ(Get(wave, 40, 4), 0u);  // data bytes
}

TEST_F(WaveTest, WidthsTheConverterDoesNotKnowAreRefusedWithoutAFile) {
    for (const auto& [tag, bits] : {std::pair{1, 12}, std::pair{3, 64}, std::pair{1, 0}}) {
        SCOPED_TRACE(bits);
        Bytes fact;
        Put(&fact, 1, 4);
        int read = -1;
        // Starts at 1 so that the -1 expected below can only come from the converter.
        int written = 1;
        // Block align 8 gets past the reader, which refuses 0, so the width is left for the
        // converter to refuse.
        Convert(Riff({Chunk("fmt ", Format(tag, 1, 8000, bits, 8)), Chunk("fact", fact),
                      Chunk("data", Bytes(8, 0))}),
                &read, &written);
        EXPECT_EQ(read, kWaveOk);
        EXPECT_EQ(written, -1);
    }
    // A destination in a folder that does not exist.
    WriteFile(Path("ok.wav"), Riff({Chunk("fmt ", Format(1, 1, 8000, 16)), Chunk("data", {1, 2})}));
    WaveSource state;
    ASSERT_EQ(WaveReader_Open(&state, U16(Path("ok.wav")).c_str(), 0), kWaveOk);
    EXPECT_EQ(WriteWaveFile(&state, U16(Path("no/such/folder.wav")).c_str()), -1);
    WaveReader_Close(&state);
}

// Every cut of a valid file, and files with bytes changed at random, give a code; any file read converts
// or is refused without a crash (the sanitizers watch the reads).
TEST_F(WaveTest, DamagedFilesEndInACode) {
    Bytes fact;
    Put(&fact, 4, 4);
    // The LIST ahead of the format makes the reader step over a chunk it does not need; 8 floats
    // in 2 channels match the 4 frames in fact.
    const Bytes valid =
        Riff({Chunk("LIST", {'I', 'N', 'F', 'O'}), Chunk("fmt ", Format(3, 2, 8000, 32)), Chunk("fact", fact),
              Chunk("data", Floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}))});
    // Starts with the empty file and ends one byte short of the whole.
    for (size_t length = 0; length < valid.size(); ++length) {
        int read = -1;
        int written = 0;
        Convert(Bytes(valid.begin(), valid.begin() + static_cast<long>(length)), &read, &written);
        EXPECT_TRUE(read == kWaveOk || read == kWaveCannotOpen || read == kWaveNoFormat ||
                    read == kWaveChunkPastRiff || read == kWaveNotPcmNoFact)
            << length << ": " << read;
    }
    // The fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(31);
    for (int round = 0; round < 100; ++round) {
        Bytes damaged = valid;
        for (int k = 0; k < 3; ++k) {
            damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
        }
        int read = -1;
        Convert(damaged, &read);
        // Fails if Convert leaves the -1 set above or the reader answers a negative code.
        EXPECT_GE(read, 0);
    }
}

}  // namespace
