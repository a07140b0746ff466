// Piano studies for learners on real engraved pages, read by the program into MusicXML in a home of its
// own, each page set by LilyPond from its MusicXML file in data/ (made by data/make_study_pages.sh),
// one-bit: fingering over the right hand and under the left, slurs, staccato, accents, tenuto, dynamics,
// hairpins and pedal marks. The left hand's chords of crotchets are stemmed down, and the fingering under
// each is set beside the end of its stem: at 20 points a column of paper from it
// (piano-study-with-fingering.xml), at 16 points meeting it (piano-study-with-fingering-16pt.xml).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kFingering = "piano-study-with-fingering.tif";
constexpr const char* kFingering16 = "piano-study-with-fingering-16pt.tif";

class StudyRealPages : public ReadDumpSuite<StudyRealPages> {
public:
    static constexpr const char* kFolder = "study-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kFingering, kFingering16}, dir, "stages/tests/data");
    }
};

// A fingering's 4 beside the end of a down stem rises from it to the right as a flag does: the chords
// were read as eighths, and each bar's rhythm was then mended at the cost of its other notes (152 of the
// 159 notes right at 20 points, 143 of the 148 at 16). The chords are crotchets.
TEST_F(StudyRealPages, AFingeringBesideAStemsEndIsNoFlag) {
    ExpectScoredAgainst(Dir(), kFingering, "stages/tests/data/piano-study-with-fingering.xml", 159, 159, 160);
    ExpectScoredAgainst(Dir(), kFingering16, "stages/tests/data/piano-study-with-fingering-16pt.xml", 148,
                        148, 148);
}

}  // namespace
