// Chords stemmed down whose stem crosses every space of the stave, on real engraved pages read by the
// program into MusicXML in a home of its own: octaves after a beamed group in generated oboe, flute and
// trombone parts, and a chord from above the stave in a viola part, set by MuseScore 3
// (data/make_chord_stem_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kOboe = "oboe-part-octave-chord-stemmed-down-after-a-beamed-group";
constexpr const char* kFlute = "flute-part-octave-minims-stemmed-down-after-a-beamed-triplet";
constexpr const char* kTrombone = "trombone-part-octave-crotchets-stemmed-down-after-beamed-semiquavers";
constexpr const char* kViola = "viola-part-dotted-minim-chord-stemmed-down-from-above-the-stave";

std::string Page(const char* name, const char* font) {
    return std::string(name) + "-" + font + ".tif";
}

std::string Truth(const char* name) {
    return std::string("engine/objects/tests/data/") + name + ".xml";
}

class ChordStemRealPages : public ReadDumpSuite<ChordStemRealPages> {
public:
    static constexpr const char* kFolder = "chord-stem-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({Page(kOboe, "musescore"), Page(kOboe, "gonville"), Page(kFlute, "bravura"),
                             Page(kTrombone, "gonville"), Page(kViola, "bravura")},
                            dir, "engine/objects/tests/data");
    }
};

// The oboe's 44th bar, in 2/2: four beamed semiquavers, then an octave chord of crotchets on F sharp, its
// stem down from the top space to two spaces below the stave, the semiquavers' beams inked against it. The
// stem crosses every space of the stave as a bar line does, and was taken for one; a stem found there was
// cut back to the beams' end, level with its upper head. The chord was read as one quaver (215 of the 217
// notes right).
TEST_F(ChordStemRealPages, AnOctaveChordsStemIsNoBarLine) {
    ExpectScoredAgainst(Dir(), Page(kOboe, "musescore"), Truth(kOboe), 217, 217, 217);
    ExpectScoredAgainst(Dir(), Page(kOboe, "gonville"), Truth(kOboe), 217, 217, 217);
}

// The beam ends against the chord's stem below its upper head, above the lower one. The flute's 40th bar
// ends with three beamed quavers and an octave of minims on B flat, from above the stave to its middle line
// (257 of the 258 notes right: the lower head was lost with the stem, cut back to the beam). The
// trombone's 39th holds three beamed semiquavers and an octave of crotchets on A, in the bass clef's outer
// spaces, whose stem was taken for a bar line (216 of 218 right: the bar was split, the chord lost).
TEST_F(ChordStemRealPages, AStemIsNotCutAtABeamEndingBetweenItsHeads) {
    ExpectScoredAgainst(Dir(), Page(kFlute, "bravura"), Truth(kFlute), 258, 258, 258);
    ExpectScoredAgainst(Dir(), Page(kTrombone, "gonville"), Truth(kTrombone), 218, 218, 218);
}

// The viola's 48th bar, in the alto clef: a chord of dotted minims on F sharp, in the top space, and D,
// on the second ledger line above, its stem down from the D to the bottom line. The stem runs on past the
// top line, not past the bottom one, the F sharp's ring against its right: it was taken for a bar line,
// and the F sharp was lost (226 of the 227 notes right).
TEST_F(ChordStemRealPages, AChordsStemRunningOnAboveTheStaveIsNoBarLine) {
    ExpectScoredAgainst(Dir(), Page(kViola, "bravura"), Truth(kViola), 227, 227, 227);
}

}  // namespace
