// The program's --read on real engraved pages (the MusicXML test suite's 01a, 41a and 41d, rendered at 300
// dpi by LilyPond and kept beside the stave finder's tests), on a page of text alone, and without the
// engine's language data, run as a user would with a fresh home.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_store.h"
#include "foundation/files/paths.h"
#include "output/tests/musicxml_reading.h"
#include "output/tests/output_test_support.h"
#include "platform/roots/roots.h"
#include "tools/read_dump/read_dump_runner.h"

namespace {

namespace fs = std::filesystem;

class ReadProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarelle-read-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
    }
    void TearDown() override {
        Roots_SetDataHome("");
        File_InitFolders();
        fs::remove_all(home_);
    }
    // Runs the program's --read; its standard output and error are added to out.txt and err.txt.
    int Run(const std::vector<std::string>& args, const std::string& resources = "") {
        std::vector<std::string> env = Process_HomeEnvironment(home_, {"PATH=/usr/bin:/bin"});
        if (!resources.empty())
            env.push_back("TESSARELLE_RESOURCES=" + resources);
        std::vector<std::string> argv = {Program_Path(), "--read"};
        argv.insert(argv.end(), args.begin(), args.end());
        return Process_Wait(Process_Start(argv, env, home_ + "/out.txt", home_ + "/err.txt", true));
    }
    // The staves of every page the run stored, from their page data files, in store order.
    std::vector<int32_t> StoredStaves() {
        Roots_SetDataHome(home_ + "/data");
        File_InitFolders();
        ReadPagesIndex();
        std::vector<int32_t> staves;
        for (int32_t i = 0; i < PageTable.count; ++i) {
            MainPageBuffer.staveCount = 0;
            int32_t index = i;
            ReadPageDataFile(&MainPageBuffer, &index);
            staves.push_back(MainPageBuffer.staveCount);
        }
        return staves;
    }
    std::string Output() const {
        std::ifstream in(home_ + "/out.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Errors() const {
        std::ifstream in(home_ + "/err.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string home_;
};

TEST_F(ReadProgram, RealPagesAreReadWithEveryStave) {
    const fs::path pages = fs::path(TESSARELLE_SOURCE_DIR) / "engine/staves/tests/data";
    struct Case {
        const char* page;
        int32_t staves;  // parts x staves x systems
    };
    const Case cases[] = {{"01a.tif", 4}, {"41a.tif", 4}, {"41d.tif", 5}};
    std::vector<std::string> files;
    for (const Case& c : cases)
        files.push_back((pages / c.page).string());
    ASSERT_EQ(Run(files), 0) << Output();
    const std::vector<int32_t> stored = StoredStaves();
    ASSERT_EQ(stored.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i], cases[i].staves) << cases[i].page;
        EXPECT_EQ(PageTable.records[i].state, kPageRead) << cases[i].page;
    }
}

TEST_F(ReadProgram, APageOfTextAloneIsNotReadAndSaysWhy) {
    const std::string text = home_ + "/text.pbm";
    {
        // Lines of small blocks like words, and no stave.
        std::ofstream out(text, std::ios::binary);
        const int w = 800, h = 600;
        out << "P4\n" << w << " " << h << "\n";
        for (int y = 0; y < h; ++y)
            for (int b = 0; b < w / 8; ++b) {
                const bool ink =
                    (y / 20) % 3 == 1 && (y % 20) > 4 && (y % 20) < 16 && (b % 6) < 4 && b > 8 && b < 90;
                out.put(static_cast<char>(ink ? 0xFF : 0));
            }
    }
    const std::string tif = home_ + "/text.tif";
    ASSERT_EQ(std::system(("convert " + text + " -compress Group4 " + tif).c_str()), 0);
    EXPECT_EQ(Run({tif}), 1);
    EXPECT_NE(Output().find("problem code 0 (ER_nostaves)"), std::string::npos) << Output();

    // With no page read there is no score to export: nothing is written, not even an empty file.
    const std::string xml = home_ + "/score.xml";
    EXPECT_EQ(Run({"--export-musicxml", xml, tif}), 1);
    EXPECT_FALSE(fs::exists(xml));
    for (const auto& entry : fs::directory_iterator(home_))
        EXPECT_EQ(entry.path().filename().string().find("score.xml"), std::string::npos) << entry.path();
}

TEST_F(ReadProgram, WithoutTheLanguageDataNothingIsReadAndTheRunEnds) {
    const fs::path resources = fs::path(home_) / "resources";
    fs::copy(fs::path(TESSARELLE_BIN_DIR) / "Resources", resources, fs::copy_options::recursive);
    fs::remove_all(resources / "Velnor" / "Langs");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({(fs::path(TESSARELLE_SOURCE_DIR) / "engine/staves/tests/data/01a.tif").string()},
                  resources.string()),
              1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// The sample command: the sample page read and exported, the file accepted by the outside checker, one part
// of 27 measures, and its notes scored against the page's MusicXML.
TEST_F(ReadProgram, TheSamplePageBecomesAMusicXmlFileOfItsBars) {
    const std::string xml = home_ + "/sample.musicxml";
    ASSERT_EQ(Run({"--export-musicxml", xml, std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif"}), 0)
        << Output() << Errors();
    ASSERT_TRUE(fs::exists(xml));
    EXPECT_TRUE(output_test::PassesCheckMusicXml(xml));
    std::ifstream in(xml);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(output_test::Count(text, "<part id="), 1);
    EXPECT_EQ(output_test::Count(text, "<measure "), 27);
    const std::string truth =
        std::string(TESSARELLE_SOURCE_DIR) + "/tools/musicxml_corpus/testsuite/01a-Pitches-Pitches.xml";
    const std::string scorer = std::string(TESSARELLE_SOURCE_DIR) + "/tools/score_notes/score_notes.py";
    const std::string command =
        "python3 '" + scorer + "' '" + truth + "' '" + xml + "' > '" + home_ + "/score.txt'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream scored(home_ + "/score.txt");
    const std::string figures{std::istreambuf_iterator<char>(scored), {}};
    std::printf("%s", figures.c_str());
    EXPECT_NE(figures.find("overall: notes 108 "), std::string::npos) << figures;
}

// The test suite's nested tuplets, as both engravers set them: the first bar prints 2/4, and its nine
// notes (two quavers, five semiquavers and two quavers under a triplet bracket whose inner quintuplet has
// no number) read past it at their plain values, as the next bar's do. All nine are written, under a
// hidden signature of their length after the printed one; under the printed 2/4 alone the score's readers
// dropped the last three.
TEST_F(ReadProgram, AFirstBarOfTupletsWhoseNumbersAreNotReadKeepsAllItsNotes) {
    const fs::path pages = fs::path(TESSARELLE_SOURCE_DIR) / "tools/score_notes/pages";
    for (const char* engraver : {"lilypond", "musescore"}) {
        SCOPED_TRACE(engraver);
        const std::string xml = home_ + "/" + engraver + ".musicxml";
        ASSERT_EQ(Run({"--export-musicxml", xml, (pages / engraver / "23d-Tuplets-Nested.tif").string()}), 0)
            << Output() << Errors();
        EXPECT_TRUE(output_test::PassesCheckMusicXml(xml));
        std::ifstream in(xml);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const std::vector<std::string> measures = output_test::Blocks(text, "measure");
        ASSERT_FALSE(measures.empty());
        EXPECT_EQ(output_test::Blocks(measures[0], "note").size(), 9u);
        EXPECT_EQ(output_test::ElementText(measures[0], "beats"), "2");
    }
}

// Pages become the score in the order they came, whether as files one after another or as the pages of one
// file: each page's notes follow the notes of the page before it. (Each page was once put in at the score's
// start, so that a score of several pages came out with its last page first.)
TEST_F(ReadProgram, PagesMakeTheScoreInTheOrderTheyCame) {
    const fs::path pages = fs::path(TESSARELLE_SOURCE_DIR) / "tools/score_notes/pages/lilypond";
    const std::string first = (pages / "01a-Pitches-Pitches.tif").string();
    const std::string second = (pages / "01b-Pitches-Intervals.tif").string();
    const std::string both = home_ + "/both.tif";
    ASSERT_EQ(std::system(("tiffcp '" + first + "' '" + second + "' '" + both + "'").c_str()), 0);
    // Every note of a file in order: its pitch, or "rest".
    const auto notes = [](const std::string& path) {
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> found;
        const std::regex note(R"(<note>([\s\S]*?)</note>)");
        const std::regex pitch(R"(<step>(\w)</step>(?:\s*<alter>(-?\d)</alter>)?\s*<octave>(\d)</octave>)");
        for (std::sregex_iterator it(text.begin(), text.end(), note), end; it != end; ++it) {
            const std::string body = (*it)[1];
            std::smatch m;
            found.push_back(std::regex_search(body, m, pitch) ? m[1].str() + m[3].str() + " " + m[2].str()
                                                              : "rest");
        }
        return found;
    };
    std::vector<std::string> alone;
    for (const std::string& page : {first, second}) {
        const std::string xml = home_ + "/alone.musicxml";
        ASSERT_EQ(Run({"--export-musicxml", xml, page}), 0) << Output() << Errors();
        const std::vector<std::string> read = notes(xml);
        ASSERT_FALSE(read.empty());
        alone.insert(alone.end(), read.begin(), read.end());
        fs::remove_all(home_ + "/data");
    }
    // A page between them that is not read leaves no gap.
    const std::string blank = home_ + "/blank.tif";
    ASSERT_EQ(std::system(
                  ("convert -size 800x1000 xc:white -type bilevel -compress Group4 '" + blank + "'").c_str()),
              0);
    const std::vector<std::vector<std::string>> runs = {{first, second}, {both}, {first, blank, second}};
    for (const std::vector<std::string>& files : runs) {
        const std::string xml = home_ + "/score.musicxml";
        std::vector<std::string> args = {"--export-musicxml", xml};
        args.insert(args.end(), files.begin(), files.end());
        ASSERT_EQ(Run(args), files.size() == 3 ? 1 : 0) << Output() << Errors();
        EXPECT_TRUE(output_test::PassesCheckMusicXml(xml));
        EXPECT_EQ(notes(xml), alone) << files.size() << " file(s)";
        fs::remove_all(home_ + "/data");
    }
}

// Grey scans of the sample page read as the one-bit page does: with soft edges, as scanners make them
// (the threshold once sat near the paper's level there, so that every stroke came out thick, and a
// quarter of the notes were misread), and as a negative, white on black, as film gives (which was never
// turned back, so that nothing was read).
TEST_F(ReadProgram, GreyScansOfTheSamplePageReadAsTheOneBitPageDoes) {
    const std::string sample = std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif";
    const std::string truth =
        std::string(TESSARELLE_SOURCE_DIR) + "/tools/musicxml_corpus/testsuite/01a-Pitches-Pitches.xml";
    const std::string scorer = std::string(TESSARELLE_SOURCE_DIR) + "/tools/score_notes/score_notes.py";
    struct Case {
        const char* file;
        const char* making;  // the ImageMagick options that make it from the sample page
    };
    const Case cases[] = {
        {"soft.tif", "-colorspace Gray -depth 8 -blur 0x0.7 -compress lzw"},
        {"negative.jpg", "-colorspace Gray -depth 8 -negate -blur 0x0.6 -quality 90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string grey = home_ + "/" + c.file;
        ASSERT_EQ(std::system(("convert '" + sample + "' " + c.making + " '" + grey + "'").c_str()), 0);
        const std::string xml = grey + ".musicxml";
        ASSERT_EQ(Run({"--export-musicxml", xml, grey}), 0) << Output() << Errors();
        ASSERT_EQ(
            std::system(("python3 '" + scorer + "' '" + truth + "' '" + xml + "' > '" + home_ + "/score.txt'")
                            .c_str()),
            0);
        std::ifstream scored(home_ + "/score.txt");
        const std::string figures{std::istreambuf_iterator<char>(scored), {}};
        std::smatch found;
        ASSERT_TRUE(
            std::regex_search(figures, found, std::regex(R"(overall: notes 108 read (\d+) matched (\d+))")))
            << figures;
        EXPECT_GE(std::stoi(found[2]), 104) << figures;
        EXPECT_LE(std::stoi(found[1]), 112) << figures;
    }
}

// Sharp grey scans of upright pages of one or two staves, as JPEG files: each is read upright (the grey
// side test once took them to lie on their side, so that no stave was found on them).
TEST_F(ReadProgram, CrispGreyPagesOfFewStavesAreReadUpright) {
    const fs::path pages = fs::path(TESSARELLE_SOURCE_DIR) / "tools/score_notes/pages/lilypond";
    std::vector<std::string> files;
    for (const char* page : {"45g-Repeats-NotEnded", "11f-TimeSignatures-SymbolMeaning"}) {
        files.push_back(home_ + "/" + page + ".jpg");
        ASSERT_EQ(std::system(("convert '" + (pages / (std::string(page) + ".tif")).string() +
                               "' -colorspace Gray -depth 8 -quality 90 '" + files.back() + "'")
                                  .c_str()),
                  0);
    }
    EXPECT_EQ(Run(files), 0) << Output() << Errors();
    EXPECT_NE(Output().find("45g-Repeats-NotEnded.jpg: read"), std::string::npos) << Output();
    EXPECT_NE(Output().find("11f-TimeSignatures-SymbolMeaning.jpg: read"), std::string::npos) << Output();
}

// The file named by --export-musicxml is put in place once whole: through a link, the file the link leads
// to is replaced and the link kept; a device (standard output here) is written straight to, never replaced
// by a file of its own name.
TEST_F(ReadProgram, AnExportThroughALinkOrIntoStandardOutputKeepsTheLinkAndTheDevice) {
    const std::string sample = std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif";
    fs::create_directories(home_ + "/scores");
    const std::string real = home_ + "/scores/real.musicxml";
    const std::string link = home_ + "/link.musicxml";
    fs::create_symlink("scores/real.musicxml", link);
    ASSERT_EQ(Run({"--export-musicxml", link, sample}), 0) << Errors();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    ASSERT_TRUE(fs::is_regular_file(real));
    EXPECT_TRUE(output_test::PassesCheckMusicXml(real));
    EXPECT_FALSE(fs::exists(real + ".tmp-export"));

    ASSERT_EQ(Run({"--export-musicxml", "/dev/stdout", sample}), 0) << Errors();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("/dev/stdout"))) << "standard output was replaced";
    EXPECT_EQ(output_test::Count(Output(), "<measure "), 27);
    EXPECT_FALSE(fs::exists("/dev/stdout.tmp-export"));
}

// Ctrl-C in the middle of a read gives up the page being read and starts no other: the run ends, each page
// after the interruption named as not read for it, and the status is not 0. (It once started the given-up
// page again and again, and never ended.)
TEST_F(ReadProgram, CtrlCGivesUpThePageAndEndsTheRun) {
    const std::string sample = std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif";
    // Twelve pages: their reading takes seconds however fast the machine.
    constexpr int kPages = 12;
    std::vector<std::string> argv = {Program_Path(), "--read"};
    argv.insert(argv.end(), kPages, sample);
    const pid_t pid = Process_Start(argv, Process_HomeEnvironment(home_, {"PATH=/usr/bin:/bin"}),
                                    home_ + "/out.txt", home_ + "/err.txt");
    ASSERT_GT(pid, 0);
    // Every page is stored before the reading, and the taking of Ctrl-C, begin: once the last page's
    // picture is there, the reading starts at once.
    const std::string folder = home_ + "/data/Quorvalen/MusicPages_v5/Dir0000";
    const auto stored = [&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.path().filename().string().rfind("Scan000b", 0) == 0) {
                return true;
            }
        }
        return false;
    };
    for (int wait = 0; wait < 1200 && !stored(); ++wait) {
        usleep(100 * 1000);
    }
    ASSERT_TRUE(stored()) << Errors();
    sleep(2);
    ASSERT_EQ(kill(pid, SIGINT), 0);
    // The run must end by itself: after two minutes it is stopped and the test fails.
    int status = 0;
    pid_t ended = 0;
    for (int wait = 0; wait < 1200 && ended == 0; ++wait) {
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0) {
            usleep(100 * 1000);
        }
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the run did not end after Ctrl-C";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string out = Output();
    EXPECT_EQ(output_test::Count(out, "page.tif: "), kPages) << out;
    EXPECT_GE(output_test::Count(out, "not read: the read was interrupted"), 1) << out;
}

// Damaged files and a blank page in one run: each is reported by its key, and the page that can be read is
// still read and exported.
TEST_F(ReadProgram, BadFilesAmongGoodOnesAreReportedAndTheRestIsRead) {
    const std::string sample = std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif";
    auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    std::string pageBytes;
    {
        std::ifstream in(sample, std::ios::binary);
        pageBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string truncated = home_ + "/truncated.tif";
    write(truncated, pageBytes.substr(0, pageBytes.size() / 3));
    const std::string empty = home_ + "/empty.tif";
    write(empty, "");
    const std::string blank = home_ + "/blank.tif";
    ASSERT_EQ(std::system(
                  ("convert -size 800x1000 xc:white -type bilevel -compress Group4 '" + blank + "'").c_str()),
              0);
    // A JPEG cut short after its header, a PDF cut short, a text file under a picture's name and a file
    // of a kind that is no picture at all.
    const std::string jpeg = home_ + "/cut.jpg";
    ASSERT_EQ(std::system(("convert -size 300x300 xc:white -draw 'line 10,10 290,290' -type grayscale '" +
                           home_ + "/whole.jpg'")
                              .c_str()),
              0);
    {
        std::ifstream in(home_ + "/whole.jpg", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        write(jpeg, bytes.substr(0, 400));
    }
    const std::string pdf = home_ + "/cut.pdf";
    write(pdf, "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pa");
    const std::string text = home_ + "/words.tif";
    write(text, "these are words, not a picture\n");
    const std::string notes = home_ + "/notes.txt";
    write(notes, "notes\n");

    const std::string xml = home_ + "/out.musicxml";
    EXPECT_EQ(Run({"--export-musicxml", xml, truncated, empty, blank, jpeg, pdf, text, notes, sample}), 1);
    const std::string said = Output() + Errors();
    EXPECT_NE(Output().find("blank.tif: not read: no staves were found (ER_nostaves)"), std::string::npos)
        << said;
    EXPECT_NE(Output().find("page.tif: read"), std::string::npos) << said;
    // Each damaged file gets its line on standard error, the text followed by its message key.
    EXPECT_EQ(output_test::Count(Errors(), "The TIFF file could not be opened. (TIFF didn't Open)"), 3)
        << Errors();
    EXPECT_EQ(output_test::Count(Errors(), "(ER_badbitmapfile2) (answered OK)"), 1) << Errors();
    EXPECT_EQ(output_test::Count(Errors(), "(ER_pdfdamaged) (answered OK)"), 1) << Errors();
    EXPECT_EQ(output_test::Count(Errors(),
                                 "notes.txt” is not a picture, PDF file or score that Tessarelle can "
                                 "open. (ER_cannotopenkind) (answered OK)"),
              1)
        << Errors();
    // Every alert line names its key, but for the question of the PDF's resolution, which has none.
    const std::regex keyed(R"( \((ER_\w+|MGS_\w+|TIFF didn't Open)\)( \[[^\]]*\])? \(answered \w+\)$)");
    std::istringstream lines(Errors());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(answered") == std::string::npos ||
            line.find("Resolution at which") != std::string::npos)
            continue;
        EXPECT_TRUE(std::regex_search(line, keyed)) << line;
    }
    EXPECT_TRUE(fs::exists(xml));
}

}  // namespace
