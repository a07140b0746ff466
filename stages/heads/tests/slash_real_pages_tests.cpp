// Slash heads on real pages, read by the program into MusicXML (pages made by
// tools/head_test_pages/make_head_test_pages.sh from the MusicXML files beside them): a lead sheet whose
// accompaniment bars are slashes on the middle line (crotchets, quavers beamed in pairs, dotted crotchets,
// minims and semibreves in outline) beside bars of melody, set by LilyPond at its own staff size and by
// MuseScore, and made to look scanned; the same in the bass clef at 16 points, and made to look scanned;
// and slashes at the notes' own places at 16 points, set by MuseScore, and made to look scanned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kLeadSheet = "lead-sheet-with-slashes.tif";
constexpr const char* kBassLine = "bass-line-with-slashes-16pt.tif";
constexpr const char* kPlaces = "slashes-at-their-places-16pt.tif";
constexpr const char* kLeadSheetMuseScore = "lead-sheet-with-slashes-musescore.tif";
constexpr const char* kPlacesMuseScore = "slashes-at-their-places-musescore.tif";
constexpr const char* kLeadSheetScanned = "lead-sheet-with-slashes-scanned.tif";
constexpr const char* kPlacesScanned = "slashes-at-their-places-scanned.tif";
constexpr const char* kBassLineScanned = "bass-line-with-slashes-16pt-scanned.tif";

constexpr const char* kLeadSheetTruth = "stages/heads/tests/data/lead-sheet-with-slashes.xml";
constexpr const char* kBassLineTruth = "stages/heads/tests/data/bass-line-with-slashes.xml";
constexpr const char* kPlacesTruth = "stages/heads/tests/data/slashes-at-their-places.xml";

class SlashRealPages : public ReadDumpSuite<SlashRealPages> {
public:
    static constexpr const char* kFolder = "slash-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kLeadSheet, kBassLine, kPlaces, kLeadSheetMuseScore, kPlacesMuseScore,
                             kLeadSheetScanned, kPlacesScanned, kBassLineScanned},
                            dir, "stages/heads/tests/data");
    }
};

// Nothing read a slash: a bar of them came out as a bar's rest, or as heads found at the slash's middle a
// step off (the lead sheet 22 of its 58 notes right among 37 read; the bass line 24 among 43; the slashes
// at their places 6 of 47 among 31). Each step of the reading is needed: without the box of a normal head's
// rows the value stage reads the slash's own lower half as a flag or a beam on its stem (53 of the lead
// sheet's notes among 60, 40 of the bass line's among 71); without the heads rated inside a slash taken, the
// search's duplicate pass and the engine keep heads a step off it (the bass line 46 among 46, the places 36
// among 48); without the stem measured from the slash's ends, most come out stemless and go (26 among 36,
// 26 among 35); without the clean-up leaving a slash whose stem it has not measured yet beside a stemmed
// head, the first of a bar goes before its neighbour (the lead sheet 56 among 57). A slash whose box the
// steep beam of a pair far apart in pitch crosses is no piece of that beam (the places 46 of 47 by either
// engraver when it was taken for one).
TEST_F(SlashRealPages, SlashesAreRead) {
    ExpectScoredAgainst(Dir(), kLeadSheet, kLeadSheetTruth, 58, 58, 58);
    ExpectScoredAgainst(Dir(), kBassLine, kBassLineTruth, 58, 58, 58);
    ExpectScoredAgainst(Dir(), kPlaces, kPlacesTruth, 47, 47, 47);
}

// MuseScore draws its slashes a little wider and its outlines thinner, its stems from the same ends (the
// lead sheet 22 of its 58 notes right among 42 read, the places 6 of 47 among 24, before slashes were
// read). A quaver's slash with its stem down, set close before the next slash, was taken for the lower head
// of a displaced second, whose partner starts in its right third, and went (the lead sheet 57 of 58 by
// either engraver, the places 45 of 47 by MuseScore, the scanned lead sheet 54 among 57).
TEST_F(SlashRealPages, SlashesSetByMuseScoreAreRead) {
    ExpectScoredAgainst(Dir(), kLeadSheetMuseScore, kLeadSheetTruth, 58, 58, 58);
    ExpectScoredAgainst(Dir(), kPlacesMuseScore, kPlacesTruth, 47, 47, 47);
}

// On a scan the page is turned and its lines wander by a row or two: a line's ragged edge joins a slash's
// stroke as a run starting left of where the stroke can, which is passed over as the line's (without it,
// the lead sheet 52 of its 58 notes right among 56, the places 38 of 47 among 45, the bass line 50 among
// 57); and the walk down a stem can lose it inside the slash's lower end, so a down stem is measured from
// under the slash too (the bass line 53 among 58 with the stem measured from under the box alone). Before
// slashes were read, 22 among 39, 6 among 32 and 24 among 41.
TEST_F(SlashRealPages, SlashesOnAScanAreRead) {
    ExpectScoredAgainst(Dir(), kLeadSheetScanned, kLeadSheetTruth, 58, 55, 57);
    ExpectScoredAgainst(Dir(), kPlacesScanned, kPlacesTruth, 47, 45, 47);
    ExpectScoredAgainst(Dir(), kBassLineScanned, kBassLineTruth, 58, 55, 58);
}

}  // namespace
