// Real pages at resolutions other than 300 dots per inch.
//
// Pages scanned at 150 dots per inch (committed LilyPond pages taken down to that resolution, see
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
// the darker lines around it, left a quarter of it paper: the page had no stave. On MuseScore's 12a at
// quality 75, two whole notes set over a bass clef change, one on the first ledger line above the stave,
// were read as weak heads half a space clear of the clef and dropped as strokes of it. MuseScore's 43d at
// 200 dots per inch grey (see the same script) has three chords beamed from the upper stave to the lower;
// the two upper heads of the middle one, whose short stems down to the lowest head reach no beam, outvoted
// the head the beam settled, and the bar was lost.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

struct Page {
    const char* file;   // in recognition/tests/data
    const char* suite;  // the page's MusicXML in the test suite
};
// The runs of the pages, each into its own MusicXML file in dir.
std::vector<PageRun> PageRuns(const std::vector<Page>& pages, const std::string& dir) {
    std::vector<std::string> files;
    for (const Page& page : pages) {
        files.push_back(page.file);
    }
    return DataPageRuns(files, dir);
}

// Every note of every page read right, pitch and value.
template <size_t N>
void ExpectEveryNoteRead(const Page (&pages)[N], const std::string& dir) {
    for (const Page& page : pages) {
        SCOPED_TRACE(page.file);
        const std::string path = dir + "/" + page.file + ".xml";
        EXPECT_TRUE(ReadDump_CheckMusicXml(path));
        const std::string figures = ReadDump_ScoreAgainstSuite(path, page.suite);
        EXPECT_NE(figures.find("overall: "), std::string::npos) << figures;
        EXPECT_NE(figures.find("F1 1.000 pitch F1 1.000"), std::string::npos) << figures;
    }
}

constexpr Page kTablature = {"71e-150dpi.jpg", "71e-TabStaves"};
constexpr Page kClefChanges = {"12a-ms-150dpi.jpg", "12a-Clefs"};
constexpr Page kCrossStaffChords = {"43d-ms-200dpi.tif", "43d-MultiStaff-StaffChange"};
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
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<Page> pages(std::begin(kPages), std::end(kPages));
        pages.push_back(kTablature);
        pages.push_back(kClefChanges);
        pages.push_back(kCrossStaffChords);
        return PageRuns(pages, dir);
    }
};

TEST_F(LowResolutionRealPages, EveryNoteIsRead) {
    ExpectEveryNoteRead(kPages, Dir());
}

// The tunings of its instruments are not printed: read straight at 300 dots per inch, the page has 32 of
// its 70 notes right. Read at its own size, 24 among 60.
TEST_F(LowResolutionRealPages, ATablaturePageIsReadAsAt300DotsPerInch) {
    ExpectScored(Dir(), kTablature.file, kTablature.suite, 70, 31);
}

// Seventeen bars, each a clef and one note, the fifteenth a rest. The notes over the bass clef changes of
// the fourth and eighth bars were lost (their bars written as rests): 11 of the 17 were read right. The
// octave marks of two clefs are still misread.
TEST_F(LowResolutionRealPages, NotesOverAClefChangeStay) {
    ExpectScored(Dir(), kClefChanges.file, kClefChanges.suite, 17, 13);
    EXPECT_EQ(ReadDump_Count(Output(kClefChanges.file), "<rest/>"), 1);
}

// The second bar: a whole-bar rest on the upper stave over ten quavers between the staves. The bar was
// written as its rest alone: 14 of the 25 notes were read right, as at 300 dots per inch 20 are.
TEST_F(LowResolutionRealPages, ChordsBeamedAcrossTheStavesKeepTheirBar) {
    ExpectScored(Dir(), kCrossStaffChords.file, kCrossStaffChords.suite, 25, 20);
}

// Real pages enlarged to 600 dots per inch (committed LilyPond pages with every row and column doubled, see
// data/make_enlarged_pages.sh), each read by the program into MusicXML in a home of its own. The skew
// measurement samples the lines of its score some rows apart: on these pages the edges of the level
// staves all fell between the sampled rows, level scored next to nothing, and the coarse search turned the
// page by six degrees, so that the staves were read slanting and most notes were lost (31c: 4 of 12
// right, 21d: 4 of 9). The angles about level score above the turn found, and the page is left level:
// every note of both is read. On 22a, the three naturals after a single bar line that take the last
// line's key of three sharps back to none stand so close that each one's stems reach beside the next; at
// this resolution the second was taken for a sharp, the key change was not read, and the last bar kept
// its G and C sharp.
const Page kEnlargedPages[] = {{"31c-600dpi.tif", "31c-MetronomeMarks"},
                               {"21d-600dpi.tif", "21d-Chords-SchubertStabatMater"}};
constexpr Page kCancelledKey = {"22a-600dpi.tif", "22a-Noteheads"};
// 31c enlarged to 1,200 dots per inch the same way: its stave lines stand 84 pixels apart, further than
// the stave search looks for the lines of one stave, and every line was found as a stave of its own; 36
// notes were read, none of them right. Read at half its size, at 600 dots per inch, every note is.
constexpr Page kVeryLarge = {"31c-1200dpi.tif", "31c-MetronomeMarks"};

class EnlargedRealPages : public ReadDumpSuite<EnlargedRealPages> {
public:
    static constexpr const char* kFolder = "enlarged-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<Page> pages(std::begin(kEnlargedPages), std::end(kEnlargedPages));
        pages.push_back(kCancelledKey);
        pages.push_back(kVeryLarge);
        return PageRuns(pages, dir);
    }
};

TEST_F(EnlargedRealPages, EveryNoteIsRead) {
    ExpectEveryNoteRead(kEnlargedPages, Dir());
}

TEST_F(EnlargedRealPages, APageAbove600DotsPerInchIsReadAtHalfItsSize) {
    ExpectScored(Dir(), kVeryLarge.file, kVeryLarge.suite, 12, 12, 12);
}

// The page's shaped heads are read as at 300 dots per inch or not at all (92 of its 114 notes right
// there); with the key change lost, 82 were right here.
TEST_F(EnlargedRealPages, NaturalsSetCloseTogetherCancelTheKey) {
    ExpectScored(Dir(), kCancelledKey.file, kCancelledKey.suite, 114, 84);
    const std::string xml = Output(kCancelledKey.file);
    EXPECT_EQ(ReadDump_Count(xml, "<fifths>3</fifths>"), 1);
    EXPECT_EQ(ReadDump_Count(xml, "<fifths>0</fifths>"), 1);
}

}  // namespace
