// Accidentals beside beams and flags on real engraved pages, read by the program into MusicXML in a home of
// its own, each page set by LilyPond from its MusicXML file in data/ by data/make_accidental_pages.sh as a
// one-bit page at 300 dpi: a tune in three flats and 3/4 whose natural stands over the end of a falling
// beam (natural-beside-a-beam.xml), and a tune in the bass clef and 6/8 with a sharp between a sixteenth's
// flags and an eighth's (sharp-after-flags.xml, at 24 points).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kNatural = "natural-beside-a-beam.tif";
constexpr const char* kSharp = "sharp-after-flags.tif";

class AccidentalsBesideBeamsRealPages : public ReadDumpSuite<AccidentalsBesideBeamsRealPages> {
public:
    static constexpr const char* kFolder = "accidentals-beside-beams-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kNatural, kSharp}, dir, "stages/appendages/tests/data");
    }
};

// The stave's templates matched the natural, with the beam's end below it, and the sharp, with the flags
// beside it, for a hundred-and-twenty-eighth rest's hooks; the rest was put in the bar, and the bar's
// rhythm was mended at the cost of its last note (105 of the 106 notes right on the first page with four
// more read, 95 of 96 on the second with four more). The accidental is no rest, and every note is right.
TEST_F(AccidentalsBesideBeamsRealPages, AnAccidentalIsNoShortRest) {
    ExpectScoredAgainst(Dir(), kNatural, "stages/appendages/tests/data/natural-beside-a-beam.xml", 106, 106,
                        106);
    ExpectScoredAgainst(Dir(), kSharp, "stages/appendages/tests/data/sharp-after-flags.xml", 96, 96, 96);
}

}  // namespace
