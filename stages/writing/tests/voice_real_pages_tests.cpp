// Two voices a stave on real pages, read by the program into MusicXML: chorales for four voices on two
// staves, the upper voices' stems up and the lower voices' down (the pages made by
// data/make_voice_pages.sh, set by LilyPond from the MusicXML files beside them, one at 16 points).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kBeside = "chorale-minim-beside-a-crotchet-on-its-note";
constexpr const char* kAfterABarLine = "chorale-minim-and-crotchet-on-one-note-after-a-bar-line";
constexpr const char* kDownStemFirst = "chorale-second-set-down-stem-first";
constexpr const char* kBesideASharp = "chorale-minim-beside-a-sharpened-crotchet-16pt";
constexpr const char* kRestUnderAHeldNote = "chorale-rest-of-the-bass-under-a-held-note";
constexpr const char* kData = "stages/writing/tests/data";

std::string Tif(const char* page) {
    return std::string(page) + ".tif";
}

std::string Truth(const char* page) {
    return std::string(kData) + "/" + page + ".xml";
}

class VoiceRealPages : public ReadDumpSuite<VoiceRealPages> {
public:
    static constexpr const char* kFolder = "voice-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({Tif(kBeside), Tif(kAfterABarLine), Tif(kDownStemFirst), Tif(kBesideASharp),
                             Tif(kRestUnderAHeldNote)},
                            dir, kData);
    }
};

// The tenor's crotchet and the bass's minim on one note: the minim is set beside the crotchet, against its
// stem, and was taken for a ring on that stem and removed (258 of the 269 notes right).
TEST_F(VoiceRealPages, AMinimBesideACrotchetOnItsNoteIsTheOtherVoices) {
    ExpectScoredAgainst(Dir(), Tif(kBeside), Truth(kBeside), 269, 259, 264);
}

// The same right after a bar line. With the minim kept, it was timed after the crotchet instead of with it
// (the two heads side by side do not overlap), the bar read as one voice and lost its last four notes;
// before, it lost the minim (251 of the 254 notes right).
TEST_F(VoiceRealPages, TheTwoHeadsOfOneNoteInTwoVoicesSoundTogether) {
    ExpectScoredAgainst(Dir(), Tif(kAfterABarLine), Truth(kAfterABarLine), 254, 252, 254);
}

// The alto's crotchet, stem down, with the soprano's next quaver a second above close after it: the two
// were taken for a second set side by side and timed together, and the bar was filled out with a rest
// that is not there (175 of the 183 notes right, 180 read).
TEST_F(VoiceRealPages, AnUpStemNoteASecondAfterADownStemOneComesNext) {
    ExpectScoredAgainst(Dir(), Tif(kDownStemFirst), Truth(kDownStemFirst), 183, 176, 181);
}

// At 16 points, the soprano's minim set beside the alto's crotchet a second below, whose sharp stands left of
// the minim: the engine named no ink for the sharp, which lies on the crotchet's head, and the minim touching
// that head was taken for a stem in the sharp and removed (225 of the 227 notes right).
TEST_F(VoiceRealPages, AMinimBesideASharpenedCrotchetIsNoStemInItsSharp) {
    ExpectScoredAgainst(Dir(), Tif(kBesideASharp), Truth(kBesideASharp), 227, 226, 227);
}

// The bass's dotted crotchet rest, set alone after its quaver while the tenor holds a dotted crotchet, was
// given the tenor's voice by its place across the bar: the tenor ran past the bar's end there and the bar
// lost its last four notes (243 of the 254 notes right, 248 read). The tenor still sounds when the bass's
// quaver ends, so the rest is the bass's.
TEST_F(VoiceRealPages, ARestAfterAQuaverUnderAHeldNoteIsTheMovingVoices) {
    ExpectScoredAgainst(Dir(), Tif(kRestUnderAHeldNote), Truth(kRestUnderAHeldNote), 254, 247, 251);
}

}  // namespace
