// The reading side of the storage library on damaged files: an exported file, cut short at every length
// and with bytes changed at random, is read whole; every read ends with a result and never reads outside
// what it was given (the sanitizers watch).
#include "output/niff/tests/niff_read_walk.h"
#include "output/niff/tests/niff_test_support.h"

namespace niff_test {
namespace {

// Swallows the library's error messages. The tests below make the reader fail again and again on
// purpose and judge it by its result or by its coming to an end.
void Silent(const char*, const char*, va_list) {}

// Keeps the silent handler installed for the length of one test and hands the earlier one back
// afterwards.
class NiffDamagedInputTest : public NiffTest {
protected:
    void SetUp() override {
        NiffTest::SetUp();
        previous_ = RIFFIOInstallErrorHandler(Silent);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, so the base class tears down under the handler it
        // was set up with.
        RIFFIOInstallErrorHandler(previous_);
        NiffTest::TearDown();
    }
    RIFFIOErrorHandler previous_ = nullptr;
};

TEST_F(NiffDamagedInputTest, CutAndChangedFilesAreReadToAnEnd) {
    MakeStave(
        Join({Clef(1), Key(2), Time(3, 5), TieMark(), Note(16), Note(16), Tuplet(3, 15, 32), Note(14, 4),
              Note(14, 4), Note(14, 4), Bar(0), Slur(64), Note(18, 6), RelativeText(kTextLyric, u"la"),
              ChordSymbol(3, 18, 3), RestItem(5), Bar(3), kSystemEnd, kStreamEnd}));
    Export("good");
    const Bytes good = ReadBytes(lastPath_);
    // The uncut file is read first: without a complete walk over many chunks and tags, the damaged
    // copies would prove little.
    const niff_read::WalkResult whole = niff_read::ReadAll(good.data(), good.size());
    EXPECT_TRUE(whole.complete);
    EXPECT_GT(whole.chunks, 30);
    EXPECT_GT(whole.tags, 10);

    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Each prefix gets a buffer of its own length. A pointer into the whole file would hide a
        // read past the cut, since the bytes behind it would still be there.
        const Bytes part(good.begin(), good.begin() + long(cut));
        niff_read::ReadAll(part.data(), part.size());
    }
    const std::string text(good.begin(), good.end());
    for (const std::string& copy : page_store_test::MutatedCopies(text, 99, 400)) {
        niff_read::ReadAll(reinterpret_cast<const uint8_t*>(copy.data()), copy.size());
    }
}

TEST_F(NiffDamagedInputTest, SizesThatLieEndTheRead) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // RIFX sizes are big-endian, so 0, 0, 0, 12 means twelve bytes. No case may count as
    // completely read.
    const std::vector<Case> cases = {
        {"a form larger than the file", {'R', 'I', 'F', 'X', 0x7F, 0xFF, 0xFF, 0xFF, 'N', 'I', 'F', 'F'}},
        {"a chunk size near 4 GB",
         {'R', 'I', 'F', 'X', 0, 0, 0, 16, 'N', 'I', 'F', 'F', 'n', 'o', 't', 'e', 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a list of size 0",
         {'R', 'I', 'F', 'X', 0, 0, 0, 12, 'N', 'I', 'F', 'F', 'L', 'I', 'S', 'T', 0, 0, 0, 0}},
        {"a chunk length table of 7 bytes", {'R', 'I', 'F', 'X', 0, 0, 0,   20,  'N', 'I', 'F', 'F', 'c', 'l',
                                             't', ' ', 0,   0,   0, 7, 'n', 'o', 't', 'e', 0,   0,   0}},
        {"a tag running past its chunk",
         {'R', 'I', 'F', 'X', 0, 0, 0, 40, 'N', 'I', 'F', 'F', 'c', 'l', 't', ' ', 0,    0,    0, 8,
          's', 't', 'e', 'm', 0, 0, 0, 0,  's', 't', 'e', 'm', 0,   0,   0,   4,   0x2F, 0xF0, 0, 1}},
        {"lists nested deeper than anything written",
         [] {
             // The form claims 0x1000 = 4096 bytes but 12 + 300 * 12 = 3612 are built, and each
             // list claims 0x0F00 = 3840, so no list ever reaches its stated end.
             Bytes b = {'R', 'I', 'F', 'X', 0x00, 0x00, 0x10, 0x00, 'N', 'I', 'F', 'F'};
             for (int i = 0; i < 300; ++i) {
                 const Bytes list = {'L', 'I', 'S', 'T', 0, 0, 0x0F, 0x00, 's', 't', 'a', 'f'};
                 b.insert(b.end(), list.begin(), list.end());
             }
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const niff_read::WalkResult result = niff_read::ReadAll(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(result.complete);
    }
}

}  // namespace
}  // namespace niff_test
