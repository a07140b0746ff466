// Runs the program on PDF files and score documents named on its command line, with a fresh home of its
// own, and looks at the page store it leaves: the rendered pages stored, the document's page data and its
// backup written, and the PDF folder left empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/tests/score_document_test_support.h"
#include "platform/tests/pdf_test_support.h"
#include "tools/read_dump/read_dump_runner.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(TESSARELLE_SOURCE_DIR) + "/documents/tests/data/pdf/";

// The in-process part (making a score document) uses the fixture's temporary home; the program runs with
// a second fresh home below it.
class ProgramOpenRun : public score_document_test::ScoreDocumentTest {
protected:
    std::string RunHome() const { return Home() + "/run"; }
    std::string RunStore() const { return RunHome() + "/data/Quorvalen/MusicPages_v5/"; }

    // extraEnv joins the run's environment; with errorsTo, standard error goes to that file.
    int Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
            const std::string& errorsTo = "") {
        std::vector<std::string> env = Process_HomeEnvironment(RunHome(), {"PATH=/usr/bin:/bin"});
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<std::string> argv = {Program_Path()};
        argv.insert(argv.end(), args.begin(), args.end());
        return Process_Wait(Process_Start(argv, env, "", errorsTo));
    }

    uint32_t IndexedPages() const {
        const std::string bytes = page_store_test::ReadBytes(RunStore() + "!Index");
        return bytes.size() < 13 ? 0xFFFFFFFF : page_store_test::Get32(bytes, 5);
    }
};

TEST_F(ProgramOpenRun, OpensAPdfAndAScoreDocumentNamedTogether) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    const std::string pdf = Home() + "/three_pages.pdf";
    fs::copy_file(kFixtures + "three_pages.pdf", pdf);

    ASSERT_EQ(Run({DocPath("score.opt"), pdf}), 0);
    // Two files named: every page of the PDF without asking, at 300 dots per inch.
    EXPECT_EQ(IndexedPages(), 3u);
    int images = 0;
    for (const auto& entry : fs::directory_iterator(RunStore() + "Dir0000")) {
        images += entry.path().filename().string().rfind("Scan", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(images, 3);
    EXPECT_TRUE(fs::is_empty(RunStore() + "PDF"));
    // The score document was opened, and backed up at once: the backup holds its staves.
    const std::string backup = page_store_test::ReadBytes(RunStore() + "_BackupFile_");
    EXPECT_EQ(backup.substr(0, 7), std::string("Backup\0", 7));
    EXPECT_NE(backup.find(std::string("V\0i\0o\0l\0i\0n\0", 12)), std::string::npos);
}

TEST_F(ProgramOpenRun, ALonePdfOfSeveralPagesTakesThePagesItsRangeProposes) {
    // A lone PDF of several pages asks which pages to read: with nobody to answer, the range the question
    // proposes is taken, every page, as Return would take it.
    const std::string three = Home() + "/three_pages.pdf";
    fs::copy_file(kFixtures + "three_pages.pdf", three);
    const std::string errors = Home() + "/errors.txt";
    ASSERT_EQ(Run({three}, {}, errors), 0);
    EXPECT_EQ(IndexedPages(), 3u);
    EXPECT_NE(page_store_test::ReadBytes(errors).find("[1-3] (answered OK)"), std::string::npos);
    // A locked one asks for its password: none is given.
    const std::string locked = Home() + "/locked.pdf";
    fs::copy_file(kFixtures + "three_pages_encrypted.pdf", locked);
    ASSERT_EQ(Run({locked}), 1);
    EXPECT_EQ(IndexedPages(), 3u);
    EXPECT_TRUE(fs::is_empty(RunStore() + "PDF"));
    // A one-page PDF asks nothing of the kind.
    const std::string one = Home() + "/one page.pdf";
    page_store_test::WriteBytes(one, pdf_test::MinimalPdf({{595, 842, 0, pdf_test::Staves(3)}}));
    ASSERT_EQ(Run({one}), 0);
    EXPECT_EQ(IndexedPages(), 4u);
}

TEST_F(ProgramOpenRun, WithoutThePdfModuleAPdfIsRefusedByKeyAndNothingIsStored) {
    // The PDF module is loaded only when a PDF is opened: without it the program still starts, says why
    // the file cannot be read, stores nothing and leaves the PDF folder empty.
    const std::string one = Home() + "/one page.pdf";
    page_store_test::WriteBytes(one, pdf_test::MinimalPdf({{595, 842, 0, pdf_test::Staves(3)}}));
    const std::string errors = Home() + "/errors.txt";
    ASSERT_EQ(Run({one}, {"TESSARELLE_PDF_LIBRARY=" + Home() + "/no-such-module.so"}, errors), 1);
    EXPECT_EQ(IndexedPages(), 0u);
    EXPECT_TRUE(fs::is_empty(RunStore() + "PDF"));
    EXPECT_NE(
        page_store_test::ReadBytes(errors).find("the PDF library that comes with Tessarelle is missing"),
        std::string::npos);
}

}  // namespace
