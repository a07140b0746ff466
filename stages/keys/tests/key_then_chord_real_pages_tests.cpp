// A key change followed close by a chord on one of the key's own notes, on real engraved pages read by the
// program into MusicXML in a home of its own: a generated flute part set by MuseScore 3 in its own font and
// in Gonville (data/make_key_then_chord_pages.sh).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kFlute = "flute-part-chord-on-the-keys-c-sharp-after-a-change-to-two-sharps";

class KeyThenChordRealPages : public ReadDumpSuite<KeyThenChordRealPages> {
public:
    static constexpr const char* kFolder = "key-then-chord-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({std::string(kFlute) + "-musescore.tif", std::string(kFlute) + "-gonville.tif"},
                            dir, "stages/keys/tests/data");
    }
};

// The flute's third line changes, after a double bar line, from three flats to two sharps; the bar's first
// chord, a G and a C sharp, stands a space after the key's C sharp, level with it. The engine gave that
// sharp to the chord's C as its own, and the key was read as one sharp: the chord kept its C sharp, and the
// next bar's A major chord was read with a C natural (243 of the 244 notes right). A chord's only
// accidental stands against its head; the key is two sharps and every note is right.
TEST_F(KeyThenChordRealPages, TheKeysLastSharpASpaceBeforeAChordIsTheKeys) {
    const std::string truth = std::string("stages/keys/tests/data/") + kFlute + ".xml";
    for (const char* font : {"musescore", "gonville"}) {
        SCOPED_TRACE(font);
        const std::string page = std::string(kFlute) + "-" + font + ".tif";
        const std::string xml = Output(page);
        const std::regex key("<fifths>([^<]*)<");
        std::string keys;
        for (auto k = std::sregex_iterator(xml.begin(), xml.end(), key); k != std::sregex_iterator(); ++k) {
            keys += (*k)[1].str() + " ";
        }
        EXPECT_EQ(keys, "1 -3 2 -4 ");
        ExpectScoredAgainst(Dir(), page, truth, 244, 244, 244);
    }
}

}  // namespace
