// Flags on a real page scanned grey, read by the program into MusicXML in a home of its own: a study for
// bassoon at 16 points, runs of flagged demisemiquavers on stems down through the stave
// (data/bassoon-study-flagged-demisemiquavers-grey-scan-16pt.xml, the page made by
// data/make_flag_scan_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kStudy = "bassoon-study-flagged-demisemiquavers-grey-scan-16pt.jpg";

class FlagScanRealPages : public ReadDumpSuite<FlagScanRealPages> {
public:
    static constexpr const char* kFolder = "flag-scan-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kStudy}, dir, "stages/tests/data");
    }
};

// Each demisemiquaver's three flags meet its stem on lines of the stave, and the grey scan runs line and
// flag together there: at the flag angle that measured the thickest strokes a flag's root was a run too
// thin to count, and two demisemiquavers were read as semiquavers, their bars overfull and mended by
// rests (48 of the 52 notes right). A flag that angle saw as a thin run counts where a neighbouring angle
// finds it about as thick as the others.
TEST_F(FlagScanRealPages, AFlagMeetingTheStemOnAStaveLineCounts) {
    ExpectScoredAgainst(Dir(), kStudy,
                        "stages/tests/data/bassoon-study-flagged-demisemiquavers-grey-scan-16pt.xml", 52, 52,
                        52);
}

}  // namespace
