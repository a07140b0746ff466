// The runner of the real-page tests: starts read_dump (and the program, where a test wants what a page
// becomes) on several pages side by side, each process in a home of its own, and parses read_dump's
// lines (the layout is described at the top of read_dump.cpp). Linked into the test programs of the
// subsystems named in TESSARELLE_READ_DUMP_TESTS (CMakeLists.txt).
#pragma once

#include <map>
#include <string>
#include <vector>

// The source tree and the folder of the built programs.
const std::string& ReadDump_SourceDir();
const std::string& ReadDump_BinDir();
// The path of the read_dump tool, and whether it (and every other named program of the bin folder) is
// built: a test suite skips when it is not.
std::string ReadDump_Tool();
bool ReadDump_Built(const std::vector<std::string>& programs = {"read_dump"});

// One process to start: its arguments (argv[0] the program's path) and, where the output is a file the
// process writes rather than its standard output, that file's path.
struct PageRun {
    std::string key;
    std::vector<std::string> argv;
    std::string outputFile;
};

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

    // Starts every run at once and waits for them all; answers the output of each run that started,
    // by key (standard error is dropped).
    std::map<std::string, std::string> Run(std::vector<PageRun> runs) const;
    // read_dump on each page (name to image path); answers the dump of each by name.
    std::map<std::string, std::string> DumpPages(const std::map<std::string, std::string>& pages) const;

private:
    std::string dir_;
};

// ---- The parsed dump -------------------------------------------------------------------------------------
struct DumpSymbol {
    int stave = 0, kind = 0, value = 0, left = 0, right = 0, doubt = 0;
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
