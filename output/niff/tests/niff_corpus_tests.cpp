// Real scores: the transcriptions of MusicXML test-suite pieces (made by
// tools/musicxml_corpus/make_corpus_scores.py for the MusicXML export) are opened and exported as NIFF;
// the Python walker and `file` read every file, and the headless command does the same from the command
// line.
#include <filesystem>
#include <fstream>

#include "documents/score_document/score_document.h"
#include "output/niff/tests/niff_test_support.h"

namespace niff_test {
namespace {

std::string CorpusDir() {
    return SourceDir() + "/output/musicxml/tests/data/corpus";
}

class NiffCorpusTest : public NiffTest {
protected:
    NiffListing ExportPiece(const std::string& piece) {
        const std::string document = TempPath(piece + ".opt");
        std::filesystem::copy_file(CorpusDir() + "/" + piece + ".opt", document,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(OpenScoreDocument(U16(document).c_str(), true, false), 1) << piece;
        return Export(piece);
    }
};

TEST_F(NiffCorpusTest, EveryPieceExportsAndReadsBack) {
    std::vector<std::string> pieces;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir())) {
        if (entry.path().extension() == ".opt") {
            pieces.push_back(entry.path().stem().string());
        }
    }
    std::sort(pieces.begin(), pieces.end());
    ASSERT_GE(pieces.size(), 10u);
    for (const std::string& piece : pieces) {
        SCOPED_TRACE(piece);
        const NiffListing f = ExportPiece(piece);
        EXPECT_EQ(f.Count("nnfo"), 1);
        EXPECT_GE(f.Count("part"), 1);
        if (piece == "01a-Pitches-Pitches") {
            EXPECT_EQ(f.Count("note"), 108);
        }
        if (piece == "72a-TransposingInstruments") {
            // The trumpet in B flat sounds a tone below its notes.
            std::vector<int> transpositions;
            for (const NiffItem* part : f.All("part")) {
                transpositions.push_back(static_cast<int8_t>(part->fixed.at(13)));
            }
            EXPECT_NE(std::find(transpositions.begin(), transpositions.end(), -2), transpositions.end());
        }
    }
    ExpectOutsideReadersAgree(written_);
}

TEST_F(NiffCorpusTest, TheHeadlessCommandExports) {
    const std::string program = std::string(TESSARELLE_BIN_DIR) + "/tessarelle";
    if (!std::filesystem::exists(program)) {
        GTEST_SKIP() << "no program";
    }
    const std::string document = CorpusDir() + "/33b-Spanners-Tie.opt";
    const std::string out = TempPath("command.nif");
    const std::string env = "XDG_DATA_HOME='" + Home() + "' XDG_CONFIG_HOME='" + Home() + "' ";
    int status = 0;
    std::string output =
        RunCommand(env + "'" + program + "' --export-niff '" + out + "' '" + document + "'", &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(NiffListing(ReadBytes(out)).Count("tie "), 2);
    // A damaged document: the message key on standard error, exit 1, nothing written.
    const std::string damaged = TempPath("damaged.opt");
    std::ifstream in(document, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteFile(damaged, bytes.substr(0, 40));
    const std::string none = TempPath("none.nif");
    output = RunCommand(env + "'" + program + "' --export-niff '" + none + "' '" + damaged + "'", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("ER_"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(none));
    // A file that cannot grow past 2 KB (the signal ignored, so writes fail instead): every write is
    // checked, the export ends with its key and nothing stays behind.
    const std::string cut = TempPath("cut.nif");
    output = RunCommand(env + "trap '' XFSZ; ulimit -f 4; exec '" + program + "' --export-niff '" + cut +
                            "' '" + CorpusDir() + "/01a-Pitches-Pitches.opt'",
                        &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("ER_exportniff"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(cut));
    EXPECT_FALSE(std::filesystem::exists(cut + ".tmp-export"));
}

}  // namespace
}  // namespace niff_test
