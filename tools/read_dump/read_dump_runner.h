// The runner of the tests that start programs: the program or read_dump in a home of the test's own.
// For the real-page tests it starts read_dump (and the program, where a test wants what a page becomes)
// on several pages side by side, each process in a home of its own, and parses read_dump's lines (the
// layout is described at the top of read_dump.cpp). Linked into every test program; those of the
// subsystems named in TESSARELLE_READ_DUMP_TESTS (CMakeLists.txt) are built after read_dump.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The source tree and the folder of the built programs.
const std::string& ReadDump_SourceDir();
const std::string& ReadDump_BinDir();
// The whole text of a file of the source tree, by its path from the tree's top; "" when it cannot be read.
std::string ReadDump_SourceText(const std::string& path);
// The path of the read_dump tool, and whether it (and every other named program of the bin folder) is
// built: a test suite skips when it is not.
std::string ReadDump_Tool();
bool ReadDump_Built(const std::vector<std::string>& programs = {"read_dump"});

// ---- Checking a written MusicXML file -------------------------------------------------------------------
// Whether the outside checker (tools/check_musicxml) takes the file.
bool ReadDump_CheckMusicXml(const std::string& path);
// The note scorer's lines (tools/score_notes/score_notes.py) for the file against the test-suite file of
// the name (tools/musicxml_corpus/testsuite/NAME.xml); "" when the scorer could not run or failed.
std::string ReadDump_ScoreAgainstSuite(const std::string& path, const std::string& suiteName);
// The same against the MusicXML file at truth.
std::string ReadDump_ScoreAgainst(const std::string& path, const std::string& truth);
// The number after `word ` (notes, read, matched) in the scorer's overall line, -1 when there is none.
int ReadDump_OverallFigure(const std::string& figures, const std::string& word);
// How many times the text holds what, each place it starts counted (so overlapping ones too).
int ReadDump_Count(const std::string& text, const std::string& what);
// The first measure of the number in the file's text, from its opening tag up to its close (to the end of
// the text when it is not closed); "" when there is none.
std::string ReadDump_Measure(const std::string& xml, int number);
// Every measure of the file's text in order, each from its opening tag to its close.
std::vector<std::string> ReadDump_Measures(const std::string& xml);

// ---- Starting a process --------------------------------------------------------------------------------
// The path of the program.
std::string Program_Path();
// The environment of a run in a home of its own: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME below it and
// LANG=C.UTF-8, then the further variables.
std::vector<std::string> Process_HomeEnvironment(const std::string& home,
                                                 const std::vector<std::string>& more = {});
// Starts argv[0] with the arguments and the environment given (nothing else); standard output and error go
// to the files named, made or emptied (appended to, with append; "" leaves that stream the test's).
// Answers the process id, or -1 when it could not start.
pid_t Process_Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& outputTo = "", const std::string& errorsTo = "", bool append = false);
// Waits for a started process: its exit status, or -1 when it did not start or did not exit.
int Process_Wait(pid_t pid);

// ---- Pages side by side ----------------------------------------------------------------------------------
// One process to start: its arguments (argv[0] the program's path) and, where the output is a file the
// process writes rather than its standard output, that file's path.
struct PageRun {
    std::string key;
    std::vector<std::string> argv;
    std::string outputFile;
};
// The program's --read of the picture written out as MusicXML to out, under the key: the run's output is
// the written file.
PageRun ReadDump_MusicXmlRun(const std::string& key, const std::string& picture, const std::string& out);

// A temporary folder for the runs, removed with the runner.
class ReadDumpRunner {
public:
    // The folder is made from the pattern's stem, e.g. "barline-pages".
    explicit ReadDumpRunner(const std::string& stem);
    ~ReadDumpRunner();
    ReadDumpRunner(const ReadDumpRunner&) = delete;
    ReadDumpRunner& operator=(const ReadDumpRunner&) = delete;

    // False when the folder could not be made.
    bool Ready() const { return !dir_.empty(); }
    const std::string& Dir() const { return dir_; }

    // Starts the runs, a few at a time (atOnce, 4 when 0), and waits for them all; answers the output of
    // each run that started, by key (standard error is dropped).
    std::map<std::string, std::string> Run(std::vector<PageRun> runs, size_t atOnce = 0) const;
    // read_dump on each page (name to image path); answers the dump of each by name.
    std::map<std::string, std::string> DumpPages(const std::map<std::string, std::string>& pages) const;

private:
    std::string dir_;
};

// ---- Runs shared by the processes of one suite -----------------------------------------------------------
// ctest starts every test of a suite in a process of its own, and each would read all the suite's pages.
// A suite that shares its runs keeps them in a folder of the build tree named for it, made here ("" when it
// cannot be).
std::string ReadDump_SharedDir(const std::string& suite);
// Under an exclusive lock on the folder, runs made by makeRuns (given the folder) are reused when the last
// process that ran them left them whole and nothing they read has changed since (the programs and pictures
// they name, those made in the folder by their contents); else they are run with the runner and kept (the
// output of a run that prints it in a file of the folder).
// Answers the output of each run, by key, as ReadDumpRunner::Run does.
std::map<std::string, std::string> ReadDump_RunShared(
    const ReadDumpRunner& runner, const std::string& dir,
    const std::function<std::vector<PageRun>(const std::string&)>& makeRuns);

// ---- The parsed dump -------------------------------------------------------------------------------------
struct DumpSymbol {
    int stave = 0, kind = 0, value = 0, left = 0, right = 0, doubt = 0;
    int topCode = 0, bottomCode = 0;  // position codes, 4 the top line of a five-line stave
};
// A mark of a note as the note line gives it: code and the span left to right.
struct DumpNoteMark {
    int code = 0, left = 0, right = 0;
};
// A mark that names a text (from the mark lines).
struct DumpTextMark {
    int code = 0, text = -1;
};
struct DumpNote {
    int stave = 0, left = 0, right = 0, position = 0, value = 0, dots = 0, doubt = 0, confidence = 0;
    std::vector<DumpNoteMark> marks;
    std::vector<DumpTextMark> textMarks;
    bool Has(int code) const;
};
struct DumpText {
    int kind = 0, textClass = 0, left = 0, top = 0, right = 0, bottom = 0, baseline = 0, style = 0;
    std::string words;
};
// One stave group as it stood before it was written.
struct DumpGroup {
    int firstStave = 0, staves = 0;
    std::vector<DumpSymbol> symbols;  // stave by stave, in array order
    std::vector<DumpNote> notes;      // stave by stave, in array order
    std::map<int, DumpText> texts;    // by text id
};
using DumpPage = std::vector<DumpGroup>;

// The groups of a dump; records before the first group line, short lines and fields that are not
// numbers are passed over.
DumpPage ReadDump_Parse(const std::string& dump);

// Bar lines are the symbol kinds 48 to 57.
bool ReadDump_IsBarLine(const DumpSymbol& s);

// Notes of this doubt or below are live: the group writer writes them.
constexpr int kDumpLiveDoubt = 5;
// The live notes of one stave of a group, left to right.
std::vector<DumpNote> ReadDump_LiveNotes(const DumpGroup& group, int stave);
// The words of the group's texts of the kind that the note's marks of the code name.
std::set<std::string> ReadDump_MarkedWords(const DumpGroup& group, const DumpNote& note, int code, int kind);
