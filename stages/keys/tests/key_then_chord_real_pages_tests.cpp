// Chords close after a key or a bar line, on real engraved pages read by the program into MusicXML in a home
// of its own: a generated flute part set by MuseScore 3 in its own font and in Gonville, and a generated
// bassoon part set small in MuseScore's font (data/make_key_then_chord_pages.sh).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kFlute = "flute-part-chord-on-the-keys-c-sharp-after-a-change-to-two-sharps";
constexpr const char* kBassoon = "bassoon-part-dotted-chord-after-a-bar-line-at-a-small-size-musescore.tif";

class KeyThenChordRealPages : public ReadDumpSuite<KeyThenChordRealPages> {
public:
    static constexpr const char* kFolder = "key-then-chord-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns(
            {std::string(kFlute) + "-musescore.tif", std::string(kFlute) + "-gonville.tif", kBassoon}, dir,
            "stages/keys/tests/data");
    }
};

// The keys a MusicXML file gives, in order, each followed by a space.
std::string Keys(const std::string& xml) {
    const std::regex key("<fifths>([^<]*)<");
    std::string keys;
    for (auto k = std::sregex_iterator(xml.begin(), xml.end(), key); k != std::sregex_iterator(); ++k) {
        keys += (*k)[1].str() + " ";
    }
    return keys;
}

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
        EXPECT_EQ(Keys(Output(page)), "1 -3 2 -4 ");
        ExpectScoredAgainst(Dir(), page, truth, 244, 244, 244);
    }
}

// The bassoon's fourth line, in the tenor clef and two sharps, opens its 40th bar close after the bar line
// with a dotted chord of a third, E and G. At a stave space of 1.4 mm the two heads and their stem matched a
// sharp, and as the heads stood on its middle, where a blurred sharp's thickened middle reads as a head,
// they were taken for its ink: a key of one sharp was read there, the chord lost and the line's C sharps
// read as Cs (218 of the 226 notes right). Heads with their dots are notes: only the bar's F natural,
// whose sign stands against the bar line, is still read as the key's F sharp.
TEST_F(KeyThenChordRealPages, ADottedChordCloseAfterABarLineIsNoKey) {
    EXPECT_EQ(Keys(Output(kBassoon)), "1 0 2 ");
    ExpectScoredAgainst(
        Dir(), kBassoon,
        "stages/keys/tests/data/bassoon-part-dotted-chord-after-a-bar-line-at-a-small-size.xml", 226, 225,
        226);
}

}  // namespace
