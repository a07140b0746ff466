// Key changes read from pages as a scan gives them back: the committed one-bit pages made grey, turned a
// little, blurred and noisy (tools/benchmark_support/scanned_page.h), made again when a page or this test
// program changes, then read by the program as any scan it opens, whose threshold thickens every stroke. Two
// pieces for piano whose one sharp goes to none after a single bar line within their first line, in 3/4 and
// 4/4, one whose two flats become one sharp there and one whose two sharps are cancelled after its second
// line's last bar line (stages/keys/tests/data/piano-piece-in-3-4-one-sharp-cancelled-16pt.xml,
// piano-piece-in-4-4-one-sharp-cancelled-16pt.xml, piano-piece-two-flats-to-one-sharp-16pt.xml and
// piano-piece-two-sharps-cancelled-at-a-line-end-16pt.xml), and an orchestral cello part whose three flats
// become one sharp after a double bar line (cello-part-three-flats-to-one-sharp-16pt.xml), all set at 16
// points by data/make_key_pages.sh; and a guitar study in seven sharps whose key becomes five flats after a
// single bar line, set at 16 points and scanned grey by the same script
// (guitar-study-seven-sharps-to-five-flats-grey-scan-16pt.jpg), and a study whose C minims walk through the
// keys from eleven flats to three, scanned grey at 150 dpi (key-walk-through-the-flats-grey-scan-150dpi.jpg),
// read as they are. The pages are read side by side, each process in a home of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "stages/keys/tests/key_change_measures.h"
#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/scanned_page.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

std::string DataPath(const std::string& name) {
    return ReadDump_SourceDir() + "/stages/keys/tests/data/" + name;
}

// The scanned pages, each with the turn its scan was measured at.
constexpr std::pair<const char*, double> kScannedPages[] = {
    {"piano-piece-in-3-4-one-sharp-cancelled-16pt", 0.92},
    {"piano-piece-in-4-4-one-sharp-cancelled-16pt", -0.22},
    {"piano-piece-two-flats-to-one-sharp-16pt", 1.16},
    {"piano-piece-two-sharps-cancelled-at-a-line-end-16pt", 0.49},
    {"cello-part-three-flats-to-one-sharp-16pt", -0.17}};

constexpr const char* kGreyGuitarStudy = "guitar-study-seven-sharps-to-five-flats-grey-scan-16pt.jpg";
constexpr const char* kGreyKeyWalk = "key-walk-through-the-flats-grey-scan-150dpi.jpg";

// The committed page as a scan gives it back, as an 8-bit grey TIFF in dir; its path, or "" when it could
// not be made. Each test process asks for the pages of the shared runs: a scan made before is kept while
// it is newer than its page and than this test program, whose code made it, and a new one is written under
// another name and then renamed, so that no process finds half a scan.
std::string ScannedPage(const std::string& dir, const std::string& name, double turnDegrees) {
    namespace fs = std::filesystem;
    const std::string source = DataPath(name + ".tif");
    const std::string path = dir + "/" + name + "-scanned.tif";
    std::error_code made, page, program;
    const auto madeAt = fs::last_write_time(path, made);
    if (!made && madeAt > fs::last_write_time(source, page) && !page &&
        madeAt > fs::last_write_time("/proc/self/exe", program) && !program) {
        return path;
    }
    const OneBitPage one = ReadOneBitTiff(source);
    ScanLook look;
    look.turnDegrees = turnDegrees;
    const std::string part = path + ".part";
    if (one.width <= 0 || !WriteGreyTiff(ScannedGrey(one, look), one.width, one.height, part)) {
        return "";
    }
    fs::rename(part, path, made);
    return made ? "" : path;
}

class ScannedKeyChangePages : public ReadDumpSuite<ScannedKeyChangePages> {
public:
    static constexpr const char* kFolder = "scanned-key-change-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<PageRun> runs;
        for (const auto& [name, turn] : kScannedPages) {
            runs.push_back(ReadDump_MusicXmlRun(std::string(name) + " scanned", ScannedPage(dir, name, turn),
                                                dir + "/" + name + "-scanned.xml"));
        }
        for (PageRun& run : DataPageRuns({kGreyGuitarStudy, kGreyKeyWalk}, dir, "stages/keys/tests/data")) {
            runs.push_back(std::move(run));
        }
        return runs;
    }

protected:
    void ExpectKeyChangeIn(const std::string& name, size_t measure, int fifths, int parts = 1) {
        ExpectKeyChange(Output(name), name, measure, fifths, parts);
    }
};

// On a scan the naturals after the bar line matched the template of the key in force: each piece had its
// one sharp read again there, the natural taken for a sharp whose template it matched worse than the
// natural's, and kept it to its next key change (283 of 318 notes right in 3/4, 389 of 411 in 4/4). With
// that mended, the natural on the lower stave of the piece in 4/4 was refused: its thickened right stem
// lay on the middle of its window, ink on both sides of it above and below, as a sharp's (403 of 411).
// Both staves of each go to no key at bar 5. (In 3/4 the chord of bar 34, C, E flat and G stemmed up from
// the ledger line, once lost with its stem and read as a bar's rest, is read: 315 right of 327 read.)
TEST_F(ScannedKeyChangePages, AScansNaturalsAreNoKeyOfSharps) {
    ExpectKeyChangeIn("piano-piece-in-3-4-one-sharp-cancelled-16pt scanned", 5, 0, 2);
    ExpectScoredAgainst(Dir(), "piano-piece-in-3-4-one-sharp-cancelled-16pt-scanned",
                        "stages/keys/tests/data/piano-piece-in-3-4-one-sharp-cancelled-16pt.xml", 318, 315,
                        327);
    ExpectKeyChangeIn("piano-piece-in-4-4-one-sharp-cancelled-16pt scanned", 5, 0, 2);
    ExpectScoredAgainst(Dir(), "piano-piece-in-4-4-one-sharp-cancelled-16pt-scanned",
                        "stages/keys/tests/data/piano-piece-in-4-4-one-sharp-cancelled-16pt.xml", 411, 410,
                        412);
}

// On a scan the new key's lone sharp after two naturals had its thickened middle read as a head, which made
// the sharp that head's own: the piece's two flats went to none at bar 5 and not to one sharp (219 of 232
// notes right). A head on a lone sharp's middle rows, close after a bar line or the naturals after one, is
// its ink: both staves take one sharp at bar 5.
TEST_F(ScannedKeyChangePages, AScansSharpAfterTheNaturalsIsTheNewKey) {
    ExpectKeyChangeIn("piano-piece-two-flats-to-one-sharp-16pt scanned", 5, 1, 2);
    ExpectScoredAgainst(Dir(), "piano-piece-two-flats-to-one-sharp-16pt-scanned",
                        "stages/keys/tests/data/piano-piece-two-flats-to-one-sharp-16pt.xml", 232, 229, 236);
}

// On a scan the two naturals after the second line's last bar line matched the sharps' template, and the
// look for a key announced there found the key in force again: the naturals were not looked for, and the
// third line went on in two sharps (394 of 442 notes right). Naturals that match their own template better
// announce no key: both staves go to no key at bar 13.
TEST_F(ScannedKeyChangePages, AScansNaturalsAtALinesEndAnnounceNoKey) {
    ExpectKeyChangeIn("piano-piece-two-sharps-cancelled-at-a-line-end-16pt scanned", 13, 0, 2);
    ExpectScoredAgainst(Dir(), "piano-piece-two-sharps-cancelled-at-a-line-end-16pt-scanned",
                        "stages/keys/tests/data/piano-piece-two-sharps-cancelled-at-a-line-end-16pt.xml", 442,
                        437, 446);
}

// On a scan the cello part's sharp after the three naturals cancelling its flats had its thickened middle
// read as a head a little over half a space off the middle of the window the sharp matched in, which
// made the sharp that head's own: the key went to none at bar 44 and not to one sharp (151 of 167 notes
// right). A head within 0.6 of a space of a lone sharp's middle is its ink: the key is one sharp at bar 44.
TEST_F(ScannedKeyChangePages, AScansSharpReadAsAHeadOffItsMiddleIsStillTheKey) {
    ExpectKeyChangeIn("cello-part-three-flats-to-one-sharp-16pt scanned", 44, 1);
    ExpectScoredAgainst(Dir(), "cello-part-three-flats-to-one-sharp-16pt-scanned",
                        "stages/keys/tests/data/cello-part-three-flats-to-one-sharp-16pt.xml", 167, 166, 169);
}

// On the grey scan of the guitar study the first of the seven naturals after the bar line of bar 12, its
// strokes thickened, matched the sharps' template as well as the naturals', and the naturals were read as a
// key of five sharps: the five flats after them went unread and bar 12, the line's last, was read in five
// sharps (115 of 127 notes right). The naturals after the first match their own template better than the
// sharps' did, so the row is the naturals: the key goes to five flats at bar 12.
TEST_F(ScannedKeyChangePages, AGreyScansNaturalsMatchingASharpAsWellStillCancelTheKey) {
    ExpectKeyChangeIn(kGreyGuitarStudy, 12, -5);
    ExpectScoredAgainst(Dir(), kGreyGuitarStudy,
                        "stages/keys/tests/data/guitar-study-seven-sharps-to-five-flats-grey-scan-16pt.xml",
                        127, 124, 129);
}

// On the grey scan at 150 dpi of the key walk the first sweep of the second line finds the flats' bowls and,
// a head wide, the C's: its width cluster spreads over both, and measured without its widest sample it gave
// the heads too narrow a width. The C of bar 9 was then found short of its left side, and its natural, boxed
// up to the head, read as a sharp (17 of the 18 notes right, that C read C sharp). A cluster loses its
// widest only when that one alone stands past the tolerance from its narrowest; here several do.
TEST_F(ScannedKeyChangePages, AGreyScansWidthClusterOfBowlsAndHeadsKeepsItsWidest) {
    ExpectScoredAgainst(Dir(), kGreyKeyWalk,
                        "stages/keys/tests/data/key-walk-through-the-flats-grey-scan-150dpi.xml", 18, 18, 18);
}

}  // namespace
