// Articulations on real engraved pages read by the program into MusicXML in a home of its own: generated
// violin parts set by MuseScore 3 in its own font and in Gonville (data/make_articulation_pages.sh).
#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kViolin = "violin-part-strong-accents-and-staccatos-under-ledger-lines";
constexpr const char* kTies = "violin-part-short-ties-between-semiquavers";
constexpr const char* kViola = "viola-part-tenutos-beside-the-next-stem";
constexpr const char* kTrumpet = "trumpet-part-thin-tenutos-in-stave-spaces";
constexpr const char* kTrombone = "trombone-part-accent-over-a-dynamic";
constexpr const char* kHorn = "horn-part-strong-accents-over-beams";
constexpr const char* kScanned = "trumpet-part-tenutos-scanned-grey";

class ArticulationRealPages : public ReadDumpSuite<ArticulationRealPages> {
public:
    static constexpr const char* kFolder = "articulation-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({std::string(kViolin) + "-musescore.tif", std::string(kViolin) + "-gonville.tif",
                             std::string(kTies) + "-musescore.tif", std::string(kViola) + "-bravura.tif",
                             std::string(kTrumpet) + "-gonville.tif", std::string(kTrombone) + "-bravura.tif",
                             std::string(kHorn) + "-bravura.tif", std::string(kScanned) + "-musescore.jpg"},
                            dir, "stages/notes/tests/data");
    }

protected:
    // Reads the page NAME-SUFFIX, whose file NAME.xml holds `notes` notes, every one of which it reads
    // right, and gives the signs of the kind in each measure of the read, those of the file in `written`.
    std::vector<int> ReadSigns(const std::string& name, const std::string& suffix, int notes,
                               const std::string& kind, std::vector<int>* written);
};

// How many signs of the kind each measure of a MusicXML file holds, measure by measure.
std::vector<int> SignsByMeasure(const std::string& xml, const std::string& kind) {
    std::vector<int> counts;
    const std::regex sign("<" + kind + "[ />]");
    for (const std::string& text : ReadDump_Measures(xml)) {
        counts.push_back(
            int(std::distance(std::sregex_iterator(text.begin(), text.end(), sign), std::sregex_iterator())));
    }
    return counts;
}

// Every measure holds at most the signs of the kind that the file gives it.
void ExpectNoSignBeyondTheFile(const std::vector<int>& read, const std::vector<int>& written) {
    ASSERT_EQ(read.size(), written.size());
    for (size_t m = 0; m < read.size(); ++m) {
        EXPECT_LE(read[m], written[m]) << "measure " << m + 1;
    }
}

int Total(const std::vector<int>& counts) {
    int total = 0;
    for (int c : counts) {
        total += c;
    }
    return total;
}

std::vector<int> ArticulationRealPages::ReadSigns(const std::string& name, const std::string& suffix,
                                                  int notes, const std::string& kind,
                                                  std::vector<int>* written) {
    const std::string truthPath = "stages/notes/tests/data/" + name + ".xml";
    const std::string page = name + suffix;
    ExpectScoredAgainst(Dir(), page, truthPath, notes, notes, notes);
    *written = SignsByMeasure(ReadDump_SourceText(truthPath), kind);
    return SignsByMeasure(Output(page), kind);
}

// Every note of the violin reads right, in both fonts, and so do its signs:
// - its seven strong accents, set two gaps and more over the stave, outside the four gaps the search for
//   signs held, and not drawn as the music data's template draws them. None was read; the text reading took
//   each for a chord symbol "A" (and Gonville's two side by side for the word "AA", which then took them
//   from their notes). Now each is its note's, and no chord symbol is read;
// - its thirty staccatos, six of which were lost: under the notes hung on ledger lines under the stave the
//   text reading made letters of a head, its accidental and its dot ("h."), which took the dot; one over a
//   note whose tie starts beside it went as if the tie's own end.
// Of the eleven accents, five were lost in MuseScore's font and three in Gonville: one that the music data's
// template matched too weakly is now told by its shape; two went with a text whose box took them in and
// now stay, as they stand clear of its other ink: one over the "mp" under it, whose top its point meets, and
// one read with the end of a tie over it as "=>"; one is still not read.
// The rehearsal letter B, whose frame the text reading gives as brackets ("(B]"), was read as a chord
// symbol B: it is none.
TEST_F(ArticulationRealPages, StrongAccentsAndStaccatosAreTheirNotes) {
    const std::string truthPath = std::string("stages/notes/tests/data/") + kViolin + ".xml";
    const std::string truth = ReadDump_SourceText(truthPath);
    ASSERT_FALSE(truth.empty());
    for (const char* font : {"musescore", "gonville"}) {
        SCOPED_TRACE(font);
        const std::string page = std::string(kViolin) + "-" + font + ".tif";
        ExpectScoredAgainst(Dir(), page, truthPath, 223, 223, 223);
        const std::string xml = Output(page);
        EXPECT_EQ(SignsByMeasure(xml, "strong-accent"), SignsByMeasure(truth, "strong-accent"));
        EXPECT_EQ(Total(SignsByMeasure(xml, "strong-accent")), 7);
        EXPECT_EQ(SignsByMeasure(xml, "staccato"), SignsByMeasure(truth, "staccato"));
        EXPECT_EQ(Total(SignsByMeasure(xml, "staccato")), 30);
        const std::vector<int> accents = SignsByMeasure(xml, "accent");
        ASSERT_NO_FATAL_FAILURE(ExpectNoSignBeyondTheFile(accents, SignsByMeasure(truth, "accent")));
        EXPECT_EQ(Total(accents), 10);
        EXPECT_EQ(SignsByMeasure(xml, "tenuto"), SignsByMeasure(truth, "tenuto"));
        EXPECT_EQ(Total(SignsByMeasure(xml, "harmony")), 0);
    }
}

// A violin part without a sign over or under any note, whose ties between semiquavers set close together
// arch lower than a tenuto is thick. The bottom rows of one tie's arch, under the bottom line, read as a
// tenuto line in the space there, beneath the ends of the tie: the tenuto was written to the tied note. A
// stroke whose first row lies on other ink is no tenuto.
TEST_F(ArticulationRealPages, AShortTiesArchIsNoTenuto) {
    const std::string page = std::string(kTies) + "-musescore.tif";
    ExpectScoredAgainst(Dir(), page, std::string("stages/notes/tests/data/") + kTies + ".xml", 190, 190, 190);
    EXPECT_EQ(Total(SignsByMeasure(Output(page), "tenuto")), 0);
    EXPECT_EQ(Total(SignsByMeasure(Output(page), "staccato")), 0);
}

// A viola part whose first bar holds two tenutos in the top space of the stave, each beside the stem of
// the next note, which the line test's box, half a gap wider than the head either side, took in: no row
// over or under the line was blank, and neither was read. Without the margins the second one is; the first
// is still taken by the text that the reading made of the time signature's 3 and the line, "ry" and a
// dash. Every tenuto read is one of the file's.
TEST_F(ArticulationRealPages, ATenutoBesideTheNextNotesStemIsRead) {
    std::vector<int> written;
    const std::vector<int> read = ReadSigns(kViola, "-bravura.tif", 238, "tenuto", &written);
    ASSERT_NO_FATAL_FAILURE(ExpectNoSignBeyondTheFile(read, written));
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(Total(read), 8);
}

// A trumpet part in Gonville, whose tenutos are two rows thick: three of its nine, each in a space of the
// stave, were thinner than the line test asks, and were not read. Now every tenuto is read, each on its
// note.
TEST_F(ArticulationRealPages, AThinTenutoInAStaveSpaceIsRead) {
    std::vector<int> written;
    const std::vector<int> read = ReadSigns(kTrumpet, "-gonville.tif", 231, "tenuto", &written);
    EXPECT_EQ(read, written);
    EXPECT_EQ(Total(read), 9);
}

// A trombone part whose first note, hung under the stave, has its accent under it and a "pp" under the
// accent, clear of the letters: a text takes the signs within a quarter of its height over or under it,
// and the "pp" took the accent. Now the accent stays with its note, and every accent read is the file's.
TEST_F(ArticulationRealPages, AnAccentOverADynamicIsItsNotes) {
    std::vector<int> written;
    const std::vector<int> read = ReadSigns(kTrombone, "-bravura.tif", 215, "accent", &written);
    ASSERT_NO_FATAL_FAILURE(ExpectNoSignBeyondTheFile(read, written));
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(Total(read), 8);
}

// A horn part whose strong accents stand clear of everything under them: two, over the second and third of
// four semiquavers, are set over the group's beams, more than three gaps over their stems' ends, where
// the search for a strong accent stopped; neither was read. Now each is its note's, and every strong
// accent is read, measure by measure.
TEST_F(ArticulationRealPages, StrongAccentsOverBeamsAreTheirNotes) {
    std::vector<int> written;
    const std::vector<int> read = ReadSigns(kHorn, "-bravura.tif", 231, "strong-accent", &written);
    EXPECT_EQ(read, written);
    EXPECT_EQ(Total(read), 5);
    EXPECT_EQ(Total(SignsByMeasure(Output(std::string(kHorn) + "-bravura.tif"), "harmony")), 0);
}

// A trumpet part made to look scanned: a grain of the scan on the top edge of the tenuto of the fifth bar
// made its blob a row taller than the line, and the template of a tenuto no longer matched it. Now it is
// read; of the six tenutos one is still lost, and every one read is the file's.
TEST_F(ArticulationRealPages, ATenutoWithAGrainOnItsEdgeIsRead) {
    std::vector<int> written;
    const std::vector<int> read = ReadSigns(kScanned, "-musescore.jpg", 237, "tenuto", &written);
    ASSERT_NO_FATAL_FAILURE(ExpectNoSignBeyondTheFile(read, written));
    EXPECT_EQ(read[4], 1);
    EXPECT_EQ(Total(read), 5);
}

}  // namespace
