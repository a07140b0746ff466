#include "tools/read_dump/read_dump_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        out.push_back(field);
    }
    return out;
}

// A whole field as a number; false for anything else (an empty field, trailing text, out of range).
bool Number(const std::string& field, int* value) {
    if (field.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(field.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
        return false;
    }
    *value = int(v);
    return true;
}

// Fields first..first + count - 1 as numbers into the given places.
bool Numbers(const std::vector<std::string>& f, size_t first, std::initializer_list<int*> places) {
    if (f.size() < first + places.size()) {
        return false;
    }
    size_t i = first;
    for (int* p : places) {
        if (!Number(f[i++], p)) {
            return false;
        }
    }
    return true;
}

// "code:left-right" joined by commas, "-" for none; a mark that does not read so is passed over.
std::vector<DumpNoteMark> NoteMarks(const std::string& field) {
    std::vector<DumpNoteMark> out;
    std::istringstream list(field);
    for (std::string mark; std::getline(list, mark, ',');) {
        const size_t colon = mark.find(':');
        const size_t dash = colon == std::string::npos ? colon : mark.find('-', colon + 2);
        DumpNoteMark m;
        if (dash != std::string::npos && Number(mark.substr(0, colon), &m.code) &&
            Number(mark.substr(colon + 1, dash - colon - 1), &m.left) &&
            Number(mark.substr(dash + 1), &m.right)) {
            out.push_back(m);
        }
    }
    return out;
}

void ParseLine(const std::vector<std::string>& f, DumpPage* page) {
    if (f[0] == "group") {
        DumpGroup g;
        Numbers(f, 1, {&g.firstStave, &g.staves});
        page->push_back(g);
        return;
    }
    if (page->empty()) {
        return;
    }
    DumpGroup& group = page->back();
    if (f[0] == "symbol") {
        DumpSymbol s;
        if (Numbers(f, 1, {&s.stave, &s.kind, &s.value, &s.left, &s.right, &s.doubt})) {
            Numbers(f, 7, {&s.topCode, &s.bottomCode});
            group.symbols.push_back(s);
        }
    } else if (f[0] == "note") {
        DumpNote n;
        if (Numbers(f, 1,
                    {&n.stave, &n.left, &n.right, &n.position, &n.value, &n.dots, &n.doubt, &n.confidence}) &&
            f.size() >= 10) {
            n.marks = NoteMarks(f[9]);
            group.notes.push_back(n);
        }
    } else if (f[0] == "mark") {
        // The n-th note of the stave in the dump's order; 0 names a rest, whose marks are not kept.
        int stave = 0, number = 0;
        DumpTextMark m;
        if (!Numbers(f, 1, {&stave, &number, &m.code, &m.text})) {
            return;
        }
        int seen = 0;
        for (DumpNote& n : group.notes) {
            if (n.stave == stave && ++seen == number) {
                n.textMarks.push_back(m);
                break;
            }
        }
    } else if (f[0] == "text") {
        int id = 0;
        DumpText t;
        if (Numbers(
                f, 1,
                {&id, &t.kind, &t.textClass, &t.left, &t.top, &t.right, &t.bottom, &t.baseline, &t.style})) {
            t.words = f.size() > 10 ? f[10] : std::string();
            group.texts[id] = t;
        }
    }
}

}  // namespace

const std::string& ReadDump_SourceDir() {
    static const std::string dir = TESSARELLE_SOURCE_DIR;
    return dir;
}

const std::string& ReadDump_BinDir() {
    static const std::string dir = TESSARELLE_BIN_DIR;
    return dir;
}

bool ReadDump_CheckMusicXml(const std::string& path) {
    const std::string checker = ReadDump_SourceDir() + "/tools/check_musicxml/bin/check-musicxml";
    return std::system(("'" + checker + "' '" + path + "' > /dev/null 2>&1").c_str()) == 0;
}

std::string ReadDump_ScoreAgainstSuite(const std::string& path, const std::string& suiteName) {
    return ReadDump_ScoreAgainst(
        path, ReadDump_SourceDir() + "/tools/musicxml_corpus/testsuite/" + suiteName + ".xml");
}

std::string ReadDump_ScoreAgainst(const std::string& path, const std::string& truth) {
    const std::string scorer = ReadDump_SourceDir() + "/tools/score_notes/score_notes.py";
    FILE* pipe = popen(("python3 '" + scorer + "' '" + truth + "' '" + path + "'").c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    std::string figures;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        figures += buffer;
    }
    return pclose(pipe) == 0 ? figures : "";
}

int ReadDump_OverallFigure(const std::string& figures, const std::string& word) {
    const size_t line = figures.find("overall: ");
    const size_t at = line == std::string::npos ? line : figures.find(word + " ", line);
    return at == std::string::npos ? -1 : std::atoi(figures.c_str() + at + word.size() + 1);
}

int ReadDump_Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

std::string ReadDump_Measure(const std::string& xml, int number) {
    const size_t at = xml.find("<measure number=\"" + std::to_string(number) + "\"");
    if (at == std::string::npos) {
        return "";
    }
    const size_t end = xml.find("</measure>", at);
    return xml.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::vector<std::string> ReadDump_Measures(const std::string& xml) {
    std::vector<std::string> out;
    const std::string close = "</measure>";
    for (size_t at = xml.find("<measure"); at != std::string::npos; at = xml.find("<measure", at + 1)) {
        const char after = at + 8 < xml.size() ? xml[at + 8] : '\0';
        if (after != ' ' && after != '>') {
            continue;  // another element whose name starts so (measure-style)
        }
        const size_t end = xml.find(close, at);
        if (end == std::string::npos) {
            break;
        }
        out.push_back(xml.substr(at, end + close.size() - at));
        at = end;
    }
    return out;
}

std::string ReadDump_Tool() {
    return ReadDump_BinDir() + "/read_dump";
}

bool ReadDump_Built(const std::vector<std::string>& programs) {
    return std::all_of(programs.begin(), programs.end(),
                       [](const std::string& p) { return fs::exists(ReadDump_BinDir() + "/" + p); });
}

ReadDumpRunner::ReadDumpRunner(const std::string& stem) {
    std::string pattern = "/tmp/" + stem + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        dir_ = pattern;
    }
}

ReadDumpRunner::~ReadDumpRunner() {
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

std::string Program_Path() {
    return ReadDump_BinDir() + "/tessarelle";
}

std::vector<std::string> Process_HomeEnvironment(const std::string& home,
                                                 const std::vector<std::string>& more) {
    std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                    "XDG_CONFIG_HOME=" + home + "/config", "LANG=C.UTF-8"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

pid_t Process_Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& outputTo, const std::string& errorsTo, bool append) {
    if (argv.empty()) {
        return -1;
    }
    std::vector<std::string> args = argv, vars = env;
    std::vector<char*> cargv, cenv;
    for (std::string& a : args) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);
    for (std::string& v : vars) {
        cenv.push_back(v.data());
    }
    cenv.push_back(nullptr);
    const int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputTo.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputTo.c_str(), flags, 0600);
    }
    if (!errorsTo.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errorsTo.c_str(), flags, 0600);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Process_Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

namespace {

// One of the machine's slots for a program run, held while the program runs: every test program of every
// suite takes its runs' slots from one set of lock files, so that under ctest's parallel jobs no more
// programs run at once than the machine has processors (under the sanitizers, each holds over half a
// gigabyte, and more at once ran the machine short of memory and the suites past their time). A slot is
// its lock file's open descriptor; the lock goes with the descriptor, or with the test if it dies.
// Answers kNoRunSlot when every slot is taken, -1 when there are no lock files (the run goes ahead).
constexpr int kNoRunSlot = -2;
int TryRunSlot() {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path(ec) / "tessarelle-page-run-slots";
    fs::create_directories(dir, ec);
    for (unsigned k = 0; k < processors; ++k) {
        const std::string path = (dir / ("slot" + std::to_string(k))).string();
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            return -1;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return fd;
        }
        close(fd);
    }
    return kNoRunSlot;
}

void ReleaseRunSlot(int fd) {
    if (fd >= 0) {
        close(fd);
    }
}

}  // namespace

PageRun ReadDump_MusicXmlRun(const std::string& key, const std::string& picture, const std::string& out) {
    return {key, {Program_Path(), "--read", "--export-musicxml", out, picture}, out};
}

std::map<std::string, std::string> ReadDumpRunner::Run(std::vector<PageRun> runs, size_t atOnce) const {
    std::map<std::string, std::string> outputs;
    if (dir_.empty()) {
        return outputs;
    }
    // The environment of each run: the test's, with a home of the run's own.
    std::vector<std::string> inherited;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        if (v.rfind("HOME=", 0) != 0 && v.rfind("XDG_", 0) != 0 && v.rfind("LANG=", 0) != 0) {
            inherited.push_back(v);
        }
    }
    // A few runs at a time (atOnce, 4 when 0): the test programs run side by side under ctest, each suite's
    // programs with them, and under the sanitizers each program holds over half a gigabyte. The machine's
    // slots bound them all.
    const size_t most = atOnce > 0 ? atOnce : 4;
    struct Running {
        pid_t pid;
        size_t run;
        int slot;
    };
    std::vector<Running> running;
    std::vector<std::string> outputPaths(runs.size());
    const auto finishOldest = [&] {
        const auto [pid, i, slot] = running.front();
        running.erase(running.begin());
        Process_Wait(pid);
        ReleaseRunSlot(slot);
        std::ifstream in(outputPaths[i]);
        std::stringstream text;
        text << in.rdbuf();
        outputs[runs[i].key] = text.str();
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        if (running.size() == most) {
            finishOldest();
        }
        const PageRun& r = runs[i];
        const std::string home = dir_ + "/home" + std::to_string(i);
        std::error_code ec;
        fs::create_directories(home, ec);
        const bool toFile = !r.outputFile.empty();
        outputPaths[i] = toFile ? r.outputFile : dir_ + "/out" + std::to_string(i) + ".txt";
        // While every slot is taken, a suite that has runs of its own going waits for its oldest, whose
        // slot it then takes: it never holds slots while it waits for another suite's.
        int slot = TryRunSlot();
        while (slot == kNoRunSlot) {
            if (!running.empty()) {
                finishOldest();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            slot = TryRunSlot();
        }
        const pid_t pid = Process_Start(r.argv, Process_HomeEnvironment(home, inherited),
                                        toFile ? "/dev/null" : outputPaths[i], "/dev/null");
        if (pid > 0) {
            running.push_back({pid, i, slot});
        } else {
            ReleaseRunSlot(slot);
        }
    }
    while (!running.empty()) {
        finishOldest();
    }
    return outputs;
}

std::string ReadDump_SharedDir(const std::string& suite) {
    std::error_code ec;
    const fs::path dir = fs::path(ReadDump_BinDir()).parent_path() / "page-runs" / suite;
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec) ? dir.string() : std::string();
}

namespace {

int LockShared(const std::string& dir) {
    const int fd = open((dir + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    return fd;
}

void UnlockShared(int lock) {
    if (lock >= 0) {
        close(lock);
    }
}

// What the runs are and what they read: each run's key and arguments, and for each argument that names a
// file, its size and time of change, or for a file made in dir, its bytes' hash.
std::string RunsFingerprint(const std::string& dir, const std::vector<PageRun>& runs) {
    std::ostringstream out;
    for (const PageRun& r : runs) {
        out << r.key << '\n' << r.outputFile << '\n';
        for (const std::string& a : r.argv) {
            out << a << '\n';
            std::error_code ec;
            if (a.empty() || a == r.outputFile || !fs::is_regular_file(a, ec)) {
                continue;
            }
            if (a.rfind(dir + "/", 0) == 0) {
                std::ifstream in(a, std::ios::binary);
                uint64_t hash = 14695981039346656037ull;
                char buffer[65536];
                while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
                    for (std::streamsize i = 0; i < in.gcount(); ++i) {
                        hash = (hash ^ uint8_t(buffer[i])) * 1099511628211ull;
                    }
                }
                out << "hash " << hash << '\n';
            } else {
                const auto time = fs::last_write_time(a, ec).time_since_epoch().count();
                out << "size " << fs::file_size(a, ec) << " time " << time << '\n';
            }
        }
    }
    return out.str();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where a run's output is kept between the suite's processes: the file it writes, or for a run that prints
// its output, a file in the folder.
std::string KeptOutput(const std::string& dir, const PageRun& run, size_t index) {
    return run.outputFile.empty() ? dir + "/printed" + std::to_string(index) + ".txt" : run.outputFile;
}

std::map<std::string, std::string> ReuseOrRun(const ReadDumpRunner& runner, const std::string& dir,
                                              const std::vector<PageRun>& runs) {
    const std::string stampPath = dir + "/.stamp";
    const std::string fingerprint = RunsFingerprint(dir, runs);
    std::error_code ec;
    if (fs::exists(stampPath, ec) && ReadText(stampPath) == fingerprint) {
        std::map<std::string, std::string> outputs;
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::string kept = KeptOutput(dir, runs[i], i);
            if (fs::exists(kept, ec)) {
                outputs[runs[i].key] = ReadText(kept);
            }
        }
        return outputs;
    }
    fs::remove(stampPath, ec);
    for (size_t i = 0; i < runs.size(); ++i) {
        fs::remove(KeptOutput(dir, runs[i], i), ec);
    }
    // The suite's other processes wait for these runs: they take as many of the machine's slots as it has.
    std::map<std::string, std::string> outputs =
        runner.Run(runs, std::max(1u, std::thread::hardware_concurrency()));
    bool whole = true;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto printed = outputs.find(runs[i].key);
        if (runs[i].outputFile.empty() && printed != outputs.end()) {
            std::ofstream(KeptOutput(dir, runs[i], i), std::ios::binary) << printed->second;
        }
        whole = whole && fs::exists(KeptOutput(dir, runs[i], i), ec);
    }
    if (whole) {
        std::ofstream(stampPath, std::ios::binary) << fingerprint;
    }
    return outputs;
}

}  // namespace

std::map<std::string, std::string> ReadDump_RunShared(
    const ReadDumpRunner& runner, const std::string& dir,
    const std::function<std::vector<PageRun>(const std::string&)>& makeRuns) {
    const int lock = LockShared(dir);
    std::map<std::string, std::string> outputs = ReuseOrRun(runner, dir, makeRuns(dir));
    UnlockShared(lock);
    return outputs;
}

std::map<std::string, std::string> ReadDumpRunner::DumpPages(
    const std::map<std::string, std::string>& pages) const {
    std::vector<PageRun> runs;
    for (const auto& [name, path] : pages) {
        runs.push_back({name, {ReadDump_Tool(), path}, ""});
    }
    return Run(runs);
}

bool DumpNote::Has(int code) const {
    return std::any_of(marks.begin(), marks.end(), [code](const DumpNoteMark& m) { return m.code == code; });
}

DumpPage ReadDump_Parse(const std::string& dump) {
    DumpPage page;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = Fields(line);
        if (!f.empty()) {
            ParseLine(f, &page);
        }
    }
    return page;
}

bool ReadDump_IsBarLine(const DumpSymbol& s) {
    return s.kind >= 48 && s.kind <= 57;
}

std::vector<DumpNote> ReadDump_LiveNotes(const DumpGroup& group, int stave) {
    std::vector<DumpNote> out;
    for (const DumpNote& n : group.notes) {
        if (n.stave == stave && n.doubt <= kDumpLiveDoubt) {
            out.push_back(n);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const DumpNote& a, const DumpNote& b) { return a.left < b.left; });
    return out;
}

std::set<std::string> ReadDump_MarkedWords(const DumpGroup& group, const DumpNote& note, int code, int kind) {
    std::set<std::string> out;
    for (const DumpTextMark& m : note.textMarks) {
        const auto t = group.texts.find(m.text);
        if (m.code == code && t != group.texts.end() && t->second.kind == kind) {
            out.insert(t->second.words);
        }
    }
    return out;
}

std::string ReadDump_SourceText(const std::string& path) {
    return ReadText(ReadDump_SourceDir() + "/" + path);
}
