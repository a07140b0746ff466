// The chunk interface: chunks written and patched on ascent, found again by id, form and list type, the
// buffered and unbuffered paths agreeing, and damaged sizes ending a search instead of looping.
#include <gtest/gtest.h>

#include "output/playback/mmio_file.h"
#include "output/playback/tests/wave_test_support.h"

namespace {

using namespace wave_test;

// Checks the chunk interface by writing files through it, comparing their bytes and reading them
// back through the same calls. Each chunk is followed through a record that creating or descending
// fills and ascending uses to finish the size. A search starts from the current position, so the
// tests seek back before looking again. Handles are closed before a file's bytes are compared,
// because buffered data may still be waiting until then.
class MmioTest : public TempFolderTest {};

// Writes a RIFF 'TEST' form holding a LIST 'INFO' with an odd chunk, then a chunk 'abcd'.
void WriteForm(MmioHandle h) {
    // Chunks are ascended innermost first, because a parent's size takes in the finished child. A
    // failed ASSERT leaves only this function; the calling test goes on.
    MmioChunkInfo riff;
    riff.type = MmioFourCC('T', 'E', 'S', 'T');
    ASSERT_EQ(Mmio_CreateChunk(h, &riff, kMmioCreateRiff), 0);
    MmioChunkInfo list;
    list.type = MmioFourCC('I', 'N', 'F', 'O');
    ASSERT_EQ(Mmio_CreateChunk(h, &list, kMmioCreateList), 0);
    MmioChunkInfo odd;
    odd.id = MmioFourCC('o', 'd', 'd', ' ');
    ASSERT_EQ(Mmio_CreateChunk(h, &odd, 0), 0);
    ASSERT_EQ(Mmio_Write(h, "xyz", 3), 3);
    ASSERT_EQ(Mmio_Ascend(h, &odd), 0);
    // The size stays 3; the pad byte that makes the length even is not counted.
    EXPECT_EQ(odd.size, 3u);
    ASSERT_EQ(Mmio_Ascend(h, &list), 0);
    MmioChunkInfo last;
    last.id = MmioFourCC('a', 'b', 'c', 'd');
    ASSERT_EQ(Mmio_CreateChunk(h, &last, 0), 0);
    ASSERT_EQ(Mmio_Write(h, "1234", 4), 4);
    ASSERT_EQ(Mmio_Ascend(h, &last), 0);
    ASSERT_EQ(Mmio_Ascend(h, &riff), 0);
}

TEST_F(MmioTest, ChunksWrittenAndFoundAgainBufferedOrNot) {
    for (const uint32_t buffered : {0u, kMmioAllocBuffer}) {
        SCOPED_TRACE(buffered);
        const std::string path = Path("form.riff");
        MmioHandle h = Mmio_Open(U16(path).c_str(), nullptr, kMmioCreate | kMmioWrite | buffered);
        ASSERT_NE(h, nullptr);
        WriteForm(h);
        EXPECT_EQ(Mmio_Close(h), 0);

        // RIFF(4 + LIST(4 + odd(3 + pad)) + abcd(4)): the sizes patched, the pad byte 0.
        const Bytes b = ReadFile(path);
        // 48 bytes: the LIST starts at 12 with its size at 16, the odd chunk at 24 with its size
        // at 28 and its pad at 35, and abcd at 36.
        ASSERT_EQ(b.size(), 8u + 4 + 8 + 4 + 8 + 4 + 8 + 4);
        EXPECT_EQ(Get(b, 4, 4), b.size() - 8);
        EXPECT_EQ(Get(b, 16, 4), 4u + 8 + 4);
        EXPECT_EQ(Get(b, 28, 4), 3u);
        EXPECT_EQ(b[35], 0);

        h = Mmio_Open(U16(path).c_str(), nullptr, buffered);
        ASSERT_NE(h, nullptr);
        MmioChunkInfo riff;
        riff.type = MmioFourCC('T', 'E', 'S', 'T');
        ASSERT_EQ(Mmio_Descend(h, &riff, nullptr, kMmioFindRiff), 0);
        // An offset of 0 from origin 1 reports the position: 8 bytes of RIFF header and 4 of form
        // type have been passed.
        EXPECT_EQ(Mmio_Seek(h, 0, 1), 12);
        MmioChunkInfo wanted;
        wanted.id = MmioFourCC('a', 'b', 'c', 'd');
        // The search steps over the whole LIST, 12 + 8 + 16 = 36, instead of entering it.
        ASSERT_EQ(Mmio_Descend(h, &wanted, &riff, kMmioFindChunk), 0);
        char text[5] = {};
        EXPECT_EQ(Mmio_Read(h, text, 4), 4);
        EXPECT_STREQ(text, "1234");
        EXPECT_TRUE(Mmio_AtEnd(h));

        Mmio_Seek(h, 12, 0);
        MmioChunkInfo list;
        list.type = MmioFourCC('I', 'N', 'F', 'O');
        ASSERT_EQ(Mmio_Descend(h, &list, &riff, kMmioFindList), 0);
        MmioChunkInfo missing;
        missing.id = MmioFourCC('z', 'z', 'z', 'z');
        Mmio_Seek(h, 12, 0);
        EXPECT_EQ(Mmio_Descend(h, &missing, &riff, kMmioFindChunk), kMmioErrChunkNotFound);
        // Origin 2 counts back from the end of the file.
        EXPECT_EQ(Mmio_Seek(h, 4, 2), static_cast<int64_t>(b.size()) - 4);
        EXPECT_FALSE(Mmio_AtEnd(h));
        EXPECT_EQ(Mmio_Seek(h, 0, 1), static_cast<int64_t>(b.size()) - 4);
        EXPECT_EQ(Mmio_Seek(h, -1, 0), -1);
        Mmio_Close(h);
    }
}

TEST_F(MmioTest, BufferedWritesSurviveMovesOfTheWindow) {
    const std::string path = Path("big.bin");
    MmioInfo info;
    // With a 16-byte window, 100 bytes move it several times, so the write at 5 must bring back a
    // part already sent to the file, and moving away must save it again.
    info.bufferLength = 16;
    MmioHandle h = Mmio_Open(U16(path).c_str(), &info, kMmioCreate | kMmioReadWrite | kMmioAllocBuffer);
    ASSERT_NE(h, nullptr);
    Bytes expected;
    for (int i = 0; i < 100; ++i) {
        const uint8_t byte = static_cast<uint8_t>(i);
        ASSERT_EQ(Mmio_Write(h, &byte, 1), 1);
        expected.push_back(byte);
    }
    // Back into an earlier window, change a byte, read on across windows.
    ASSERT_EQ(Mmio_Seek(h, 5, 0), 5);
    const uint8_t changed = 0xEE;
    ASSERT_EQ(Mmio_Write(h, &changed, 1), 1);
    expected[5] = changed;
    uint8_t got[50];
    ASSERT_EQ(Mmio_Seek(h, 0, 0), 0);
    ASSERT_EQ(Mmio_Read(h, got, 50), 50);
    EXPECT_EQ(Bytes(got, got + 50), Bytes(expected.begin(), expected.begin() + 50));
    Mmio_Skip(h, 10);
    EXPECT_EQ(Mmio_Seek(h, 0, 1), 60);
    EXPECT_EQ(Mmio_Close(h), 0);
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(MmioTest, InformationRecordAndAdvance) {
    const std::string path = Path("info.bin");
    MmioHandle plain = Mmio_Open(U16(path).c_str(), nullptr, kMmioCreate | kMmioWrite);
    ASSERT_NE(plain, nullptr);
    MmioInfo info;
    EXPECT_EQ(Mmio_Advance(plain, &info, 0), kMmioErrUnbuffered);
    Mmio_Close(plain);

    MmioHandle h = Mmio_Open(U16(path).c_str(), nullptr, kMmioCreate | kMmioReadWrite | kMmioAllocBuffer);
    ASSERT_NE(h, nullptr);
    info.untouched[2] = 77;
    ASSERT_EQ(Mmio_GetInfo(h, &info), 0);
    EXPECT_EQ(info.untouched[2], 77u);
    EXPECT_EQ(info.bufferLength, kMmioDefaultBuffer);
    // Mode 2 is refused with the same code although this handle is buffered.
    EXPECT_EQ(Mmio_Advance(h, &info, 2), kMmioErrUnbuffered);
    // The caller fills the buffer directly, marks it dirty and advances it to the file.
    std::memcpy(info.next, "ABCDEFGH", 8);
    info.next += 8;
    // Only the 8 filled bytes go to the file, not the whole default buffer; the window then begins
    // at offset 8.
    info.endRead = info.next;
    info.flags |= kMmioDirty;
    ASSERT_EQ(Mmio_Advance(h, &info, 1), 0);
    EXPECT_EQ(info.bufferOffset, 8);

    MmioInfo outside = info;
    // One byte beyond the position just after the buffer.
    outside.next = info.buffer + info.bufferLength + 1;
    EXPECT_EQ(Mmio_SetInfo(h, &outside), kMmioErrInfoOutsideBuffer);
    Mmio_Close(h);
    const Bytes b = ReadFile(path);
    EXPECT_EQ(std::string(b.begin(), b.end()), "ABCDEFGH");
}

// Sizes that wrap when added in 32 bits, or reach past the end, end the search with 265 at once.
TEST_F(MmioTest, DamagedSizesEndTheSearch) {
    struct Case {
        const char* name;
        uint32_t size;
    };
    // 0xFFFFFFF8 + 8 wraps to 0, the junk chunk itself, and a search would repeat without end;
    // 0xFFFFFFFF made even wraps to 0 and would lead to 8, inside the junk data. The abcd chunk
    // that does follow at 12 must not be reported.
    const Case cases[] = {
        {"wraps back to itself", 0xFFFFFFF8u}, {"past the end", 1000}, {"odd wrap", 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = Chunk("junk", {1, 2, 3, 4}, c.size);
        const Bytes tail = Chunk("abcd", {9});
        b.insert(b.end(), tail.begin(), tail.end());
        const std::string path = Path("damaged.bin");
        WriteFile(path, b);
        MmioHandle h = Mmio_Open(U16(path).c_str(), nullptr, kMmioAllocBuffer);
        ASSERT_NE(h, nullptr);
        MmioChunkInfo wanted;
        wanted.id = MmioFourCC('a', 'b', 'c', 'd');
        EXPECT_EQ(Mmio_Descend(h, &wanted, nullptr, kMmioFindChunk), kMmioErrChunkNotFound);
        Mmio_Close(h);
    }
}

TEST_F(MmioTest, DeleteFlagRemovesTheFile) {
    const std::string path = Path("gone.bin");
    WriteFile(path, {1, 2, 3});
    // Deleting opens nothing, so null is the answer on success too; only the file's absence tells
    // that it worked.
    EXPECT_EQ(Mmio_Open(U16(path).c_str(), nullptr, kMmioDelete), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Mmio_Open(U16(path).c_str(), nullptr, 0), nullptr);
}

}  // namespace
