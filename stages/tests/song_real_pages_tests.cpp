// Songs for voice and piano on real engraved pages, read by the program into MusicXML in a home of its own,
// each page set by LilyPond from its MusicXML file in data/ (made by data/make_song_pages.sh), one-bit: the
// voice on its own stave with words under it, the piano on a grand staff. At 16 points, the staves of a
// system close together: a song in 6/8 whose piano breaks its chords into beamed eighths in both hands
// (song-with-broken-chords-in-six-eight-16pt.xml), and one in 4/4 whose right hand's broken chords are
// beamed in pairs, the first pair of each beat stemmed up from the bottom line to a short beam on the top
// line (song-with-paired-quavers-16pt.xml). At 20 points, a song in 4/4 closing on a chord of three
// semibreves stacked in thirds (song-closing-on-stacked-semibreves.xml).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kBrokenChords = "song-with-broken-chords-in-six-eight-16pt.tif";
constexpr const char* kPairedQuavers = "song-with-paired-quavers-16pt.tif";
constexpr const char* kStackedSemibreves = "song-closing-on-stacked-semibreves.tif";

class SongRealPages : public ReadDumpSuite<SongRealPages> {
public:
    static constexpr const char* kFolder = "song-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kBrokenChords, kPairedQuavers, kStackedSemibreves}, dir, "stages/tests/data");
    }
};

// The staves of a system stand about five spaces apart. The right hand's lines, seen from the bass stave,
// lay where that stave's far ledger lines would, and the chain of ledger lines the bass stave's own began
// ran on into them: the right hand's notes were read a second time as the bass stave's, high over it, and
// the next system's voice as notes far under the bass stave (179 notes read for 167). Each note is read
// once.
TEST_F(SongRealPages, TheNextStavesNotesAreNotReadTwice) {
    ExpectScoredAgainst(Dir(), kBrokenChords,
                        "stages/tests/data/song-with-broken-chords-in-six-eight-16pt.xml", 167, 167, 167);
}

// The short beam of a pair of eighths on the top line, nearly straight, was found as a slur as well; the
// stem's beam was taken for that slur's ink and dropped, the pair read as crotchets under a slur, and the
// bar's rhythm then mended at the cost of its other notes (166 of the 172 notes right). The pair is
// beamed.
TEST_F(SongRealPages, AShortBeamIsNoSlur) {
    ExpectScoredAgainst(Dir(), kPairedQuavers, "stages/tests/data/song-with-paired-quavers-16pt.xml", 172,
                        172, 172);
}

// The outlines of the closing chord's semibreves, stacked in thirds, make a stroke down the left side of
// the top head and one up the right side of the bottom head, each as long as the stack: both heads were
// taken for minims on stems and then dropped, and the bar was read as a bar's rest (214 of the 217 notes
// right). The chord is three semibreves.
TEST_F(SongRealPages, StackedSemibrevesAreNoMinims) {
    ExpectScoredAgainst(Dir(), kStackedSemibreves, "stages/tests/data/song-closing-on-stacked-semibreves.xml",
                        217, 217, 217);
}

}  // namespace
