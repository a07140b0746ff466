// Real pages scanned at 150 dots per inch (committed LilyPond pages taken down to that resolution, see
// data/make_low_resolution_pages.sh), each read by the program into MusicXML in a home of its own.
// One-bit, read at their own size, their tuplet numbers, the flags of their stems and the stave under a
// row of beams were lost: 23a's tuplets (its bar then ran over its 14/4 and dropped half its notes), 61h's
// quaver flags beside the next head, every note of 99a. Read at twice their size, every note of the three
// is read. Grey JPEG files, whose thin stave lines (cut across two rows of pixels) once set a threshold
// so light that every symbol's soft edges turned black, lost 11a's time signatures and took 24d's grace
// note for two notes; held nearer the middle between ink and paper, every note of both is read. A page of
// tablature, whose lines stand half a space further apart than a stave's, was read at its own size: its
// fret digits, some ten pixels tall, were read as other digits. On MuseScore's 43e as a grey JPEG, the
// treble clef set close after the lower stave's new key signature is joined to its last sharp; the one
// shape read as nothing, and the stave's last eight notes were spelt in the bass clef. On MuseScore's 11h
// at quality 75, the stave's lowest line came out grey enough that the threshold, taken near those of
// the darker lines around it, left a quarter of it paper: the page had no stave.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

struct Page {
    const char* file;   // in recognition/tests/data
    const char* suite;  // the page's MusicXML in the test suite
};
constexpr Page kTablature = {"71e-150dpi.jpg", "71e-TabStaves"};
const Page kPages[] = {{"23a-150dpi.tif", "23a-Tuplets"},
                       {"61h-150dpi.tif", "61h-Lyrics-BeamsMelismata"},
                       {"99a-150dpi.tif", "99a-Sibelius5-IgnoreBeaming"},
                       {"11a-150dpi.jpg", "11a-TimeSignatures"},
                       {"24d-150dpi.jpg", "24d-AfterGrace"},
                       {"43e-ms-150dpi.jpg", "43e-Multistaff-ClefDynamics"},
                       {"11h-ms-150dpi.jpg", "11h-TimeSignatures-SenzaMisura"}};

class LowResolutionRealPages : public ReadDumpSuite<LowResolutionRealPages> {
public:
    static constexpr const char* kFolder = "low-resolution-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<PageRun> runs;
        std::vector<Page> pages(std::begin(kPages), std::end(kPages));
        pages.push_back(kTablature);
        for (const Page& page : pages) {
            runs.push_back(ReadDump_MusicXmlRun(page.file,
                                                ReadDump_SourceDir() + "/recognition/tests/data/" + page.file,
                                                dir + "/" + page.file + ".xml"));
        }
        return runs;
    }
};

TEST_F(LowResolutionRealPages, EveryNoteIsRead) {
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.file);
        const std::string path = Dir() + "/" + page.file + ".xml";
        EXPECT_TRUE(ReadDump_CheckMusicXml(path));
        const std::string figures = ReadDump_ScoreAgainstSuite(path, page.suite);
        EXPECT_NE(figures.find("overall: "), std::string::npos) << figures;
        EXPECT_NE(figures.find("F1 1.000 pitch F1 1.000"), std::string::npos) << figures;
    }
}

// The tunings of its instruments are not printed: read straight at 300 dots per inch, the page has 32 of
// its 70 notes right. Read at its own size, 24 among 60.
TEST_F(LowResolutionRealPages, ATablaturePageIsReadAsAt300DotsPerInch) {
    const std::string path = Dir() + "/" + kTablature.file + ".xml";
    EXPECT_TRUE(ReadDump_CheckMusicXml(path));
    const std::string figures = ReadDump_ScoreAgainstSuite(path, kTablature.suite);
    EXPECT_EQ(ReadDump_OverallFigure(figures, "notes"), 70) << figures;
    EXPECT_GE(ReadDump_OverallFigure(figures, "matched"), 31) << figures;
}

}  // namespace
