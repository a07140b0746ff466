// Helpers of the NIFF export's tests: a fixture that exports the open score to a file, a small reading of
// the bytes written (a flat list of lists, chunks and tags, our own view for the assertions), and the
// outside readings: the Python walker beside these tests and the `file` command.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/niff/niff_export.h"
#include "output/tests/output_test_support.h"

namespace niff_test {

using namespace output_test;

struct NiffItem {
    std::string id;    // chunk id, or "LIST" / "RIFX"
    std::string type;  // list type
    int depth = 0;
    Bytes fixed;  // the fixed part of a chunk (a list: nothing)
    std::vector<std::pair<int, Bytes>> tags;
    size_t at = 0;  // where its header starts

    int Tag(int id) const {
        for (size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].first == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    bool HasTag(int id) const { return Tag(id) >= 0; }
    const Bytes& TagData(int id) const { return tags.at(size_t(Tag(id))).second; }
};

inline uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline int16_t Be16(const Bytes& b, size_t at) {
    return static_cast<int16_t>(b[at] << 8 | b[at + 1]);
}

// Lists, chunks and tags in file order; fixed parts split off by the file's own 'clt ' chunk.
class NiffListing {
public:
    explicit NiffListing(const Bytes& bytes) : bytes_(bytes) {
        if (bytes.size() >= 12) {
            Walk(0, bytes.size(), 0);
        }
    }
    const std::vector<NiffItem>& Items() const { return items_; }
    std::vector<const NiffItem*> All(const std::string& id) const {
        std::vector<const NiffItem*> out;
        for (const NiffItem& item : items_) {
            if (item.id == id || (item.id == "LIST" && item.type == id)) {
                out.push_back(&item);
            }
        }
        return out;
    }
    int Count(const std::string& id) const { return static_cast<int>(All(id).size()); }
    // The ids of the chunks in order, lists as their type in brackets: "[staf] sthd clef ...".
    std::string Sequence(const std::set<std::string>& leaveOut = {}) const {
        std::string out;
        for (const NiffItem& item : items_) {
            const std::string name = item.id == "LIST" ? "[" + item.type + "]" : item.id;
            if (leaveOut.count(item.id) == 0 && leaveOut.count(name) == 0) {
                out += (out.empty() ? "" : " ") + name;
            }
        }
        return out;
    }
    // The string table text at a byte offset.
    std::string StringAt(int32_t offset) const {
        for (const NiffItem& item : items_) {
            if (item.id == "stbl" && offset >= 0 && static_cast<size_t>(offset) < item.fixed.size()) {
                return std::string(reinterpret_cast<const char*>(item.fixed.data()) + offset);
            }
        }
        return "<none>";
    }

private:
    void Walk(size_t start, size_t end, int depth) {
        size_t at = start;
        while (at + 8 <= end) {
            NiffItem item;
            item.at = at;
            item.depth = depth;
            item.id.assign(bytes_.begin() + long(at), bytes_.begin() + long(at) + 4);
            const size_t size = Be32(bytes_, at + 4);
            const size_t body = at + 8;
            const size_t stop = std::min(end, body + size);
            if (item.id == "RIFX" || item.id == "LIST" || item.id == "RIFF") {
                item.type.assign(bytes_.begin() + long(body), bytes_.begin() + long(body) + 4);
                items_.push_back(item);
                Walk(body + 4, stop, depth + 1);
            } else {
                size_t fixed = stop - body;
                if (item.id == "clt ") {
                    for (size_t e = body; e + 8 <= stop; e += 8) {
                        clt_[std::string(bytes_.begin() + long(e), bytes_.begin() + long(e) + 4)] =
                            static_cast<int32_t>(Be32(bytes_, e + 4));
                    }
                } else if (clt_.count(item.id) != 0 && clt_[item.id] >= 0) {
                    fixed = std::min(fixed, static_cast<size_t>(clt_[item.id]));
                }
                item.fixed.assign(bytes_.begin() + long(body), bytes_.begin() + long(body + fixed));
                for (size_t t = body + fixed; t + 2 <= stop;) {
                    const size_t n = bytes_[t + 1];
                    item.tags.push_back({bytes_[t], Bytes(bytes_.begin() + long(t) + 2,
                                                          bytes_.begin() + long(std::min(stop, t + 2 + n)))});
                    t += 2 + n + (n & 1);
                }
                items_.push_back(item);
            }
            at = body + size + (size & 1);
        }
    }
    Bytes bytes_;
    std::vector<NiffItem> items_;
    std::map<std::string, int32_t> clt_;
};

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string RunCommand(const std::string& command, int* status) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string output;
    if (pipe == nullptr) {
        *status = -1;
        return output;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    *status = pclose(pipe);
    return output;
}

// The Python walker's verdict over some files at once (its start-up is slow on a small machine): status 0
// when every file is well formed; per file "== path", then "ok" and the chunk counts, or the problems.
inline std::string WalkerCheck(const std::vector<std::string>& paths, int* status) {
    std::string command = "python3 '" + SourceDir() + "/output/niff/tests/niff_walk.py'";
    for (const std::string& path : paths) {
        command += " '" + path + "'";
    }
    return RunCommand(command, status);
}

// What `file` says of each file, one line each.
inline std::vector<std::string> FileSays(const std::vector<std::string>& paths) {
    std::string command = "file -b";
    for (const std::string& path : paths) {
        command += " '" + path + "'";
    }
    int status = 0;
    const std::string output = RunCommand(command, &status);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Both outside readings of the files: the walker finds them well formed and `file` knows them.
inline void ExpectOutsideReadersAgree(const std::vector<std::string>& paths) {
    int status = 0;
    const std::string walked = WalkerCheck(paths, &status);
    EXPECT_EQ(status, 0) << walked;
    const std::vector<std::string> says = FileSays(paths);
    ASSERT_EQ(says.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_NE(says[i].find("Notation Interchange File Format"), std::string::npos)
            << paths[i] << ": " << says[i];
    }
}

class NiffTest : public OutputTest {
protected:
    // Exports the open score to a file of that name in the test's home; the files written are kept in
    // `written_` for the outside readers.
    NiffListing Export(const std::string& name = "score") {
        const std::string path = TempPath(name + ".nif");
        EXPECT_TRUE(ExportNiff(U16(path).c_str())) << (LastNiffExportError() ? LastNiffExportError() : "");
        lastPath_ = path;
        written_.push_back(path);
        return NiffListing(ReadBytes(path));
    }
    std::vector<std::string> written_;
    std::string lastPath_;
};

}  // namespace niff_test
