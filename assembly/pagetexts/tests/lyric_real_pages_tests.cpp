// Lyrics on real engraved pages read by the program into MusicXML in a home of its own: generated parts
// without words, a trombone part set by MuseScore 3 in its own font and in Bravura, and a flute part and a
// second trombone part set in Bravura (data/make_lyric_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kTrombone = "trombone-part-notes-on-ledger-lines";
constexpr const char* kFlute = "flute-part-notes-high-on-ledger-lines";
constexpr const char* kTied = "trombone-part-tied-notes-under-the-stave";

class LyricRealPages : public ReadDumpSuite<LyricRealPages> {
public:
    static constexpr const char* kFolder = "lyric-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns(
            {std::string(kTrombone) + "-musescore.tif", std::string(kTrombone) + "-bravura.tif",
             std::string(kFlute) + "-bravura.tif", std::string(kTied) + "-bravura.tif"},
            dir, "assembly/pagetexts/tests/data");
    }
};

// The part has no words. Its notes climb onto ledger lines over the stave, and the OCR kit reads a head
// there with its accidental as a word: "he", "bo", "he:". Standing under the stave above, each such word
// became a syllable of a note of that stave. The words are those notes' own ink, and the page has no lyric.
TEST_F(LyricRealPages, NotesOnLedgerLinesAreNoSyllablesOfTheStaveAbove) {
    const std::string truthPath = std::string("assembly/pagetexts/tests/data/") + kTrombone + ".xml";
    for (const char* font : {"musescore", "bravura"}) {
        SCOPED_TRACE(font);
        const std::string page = std::string(kTrombone) + "-" + font + ".tif";
        ExpectScoredAgainst(Dir(), page, truthPath, 198, 198, 198);
        EXPECT_EQ(Output(page).find("<lyric"), std::string::npos);
    }
}

// The flute's notes climb up to the fourth ledger line, two or three spaces clear of its stave: the words
// read from them ("heb", "hey") stand well clear of the stave under them, but each holds a head or an
// accidental the engine put on that stave.
TEST_F(LyricRealPages, NotesHighOnLedgerLinesAreNoSyllablesOfTheStaveAbove) {
    const std::string page = std::string(kFlute) + "-bravura.tif";
    ExpectScoredAgainst(Dir(), page, std::string("assembly/pagetexts/tests/data/") + kFlute + ".xml", 218,
                        218, 218);
    EXPECT_EQ(Output(page).find("<lyric"), std::string::npos);
}

// A tie under two low notes, read as the word "ed" fourteen rows tall, became a syllable of the stave.
TEST_F(LyricRealPages, ATieUnderTheStaveIsNoSyllable) {
    const std::string page = std::string(kTied) + "-bravura.tif";
    ExpectScoredAgainst(Dir(), page, std::string("assembly/pagetexts/tests/data/") + kTied + ".xml", 185, 185,
                        185);
    EXPECT_EQ(Output(page).find("<lyric"), std::string::npos);
}

}  // namespace
