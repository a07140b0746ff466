// Real pages read by the engine probe up to its text step: the lyric line of 61a and the header credits
// of 51a, scored by character (one minus the edit distance over the expected length). The figures are
// printed; the checks hold them at what the reader reaches so that a fall shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/tests/engine_probe_run.h"

namespace {

using Line = engine_probe::Line;

struct ReadLine {
    std::vector<std::string> words;
    std::vector<int> lefts;
    int kind = 0;
};

std::vector<ReadLine> ReadPage(const std::string& page) {
    std::vector<ReadLine> lines;
    for (const Line& l : engine_probe::ProbeLines("engine/text/tests/pages/" + page, "text")) {
        if (l.at(0) == "textline") {
            lines.push_back({{}, {}, std::atoi(l.at(6).c_str())});
        } else if (l.at(0) == "word" && !lines.empty()) {
            lines.back().words.push_back(l.size() > 7 ? l.at(7) : "");
            lines.back().lefts.push_back(std::atoi(l.at(2).c_str()));
        }
    }
    return lines;
}

size_t Distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Characters of the expected text that the reading gets right.
double Right(const std::string& expected, const std::string& read) {
    const size_t d = Distance(expected, read);
    return d >= expected.size() ? 0 : static_cast<double>(expected.size() - d);
}

TEST(RealTextPages, LyricsOf61a) {
    const std::vector<ReadLine> lines = ReadPage("61a.tif");
    int lyricLines = 0;
    std::string text;
    for (const ReadLine& l : lines) {
        lyricLines += l.kind == 2 ? 1 : 0;
    }
    // The syllables in reading order, without the verse number and the hyphens: on this page of one stave
    // the band under the last stave is no lyric line while none was found above it, so the syllables are
    // read as free text blocks, left to right.
    std::vector<std::pair<int, std::string>> words;
    for (const ReadLine& l : lines) {
        for (size_t i = 0; i < l.words.size(); ++i) {
            words.emplace_back(l.lefts[i], l.words[i]);
        }
    }
    std::sort(words.begin(), words.end());
    for (const auto& [left, w] : words) {
        if (w != "1." && w != "-") {
            text += w;
        }
    }
    const std::string expected = "TralaliJa!Trara!Bah!";
    const double share = Right(expected, text) / static_cast<double>(expected.size());
    std::printf("61a: %d lyric lines, %zu lines; read \"%s\": %.1f %% of \"%s\"\n", lyricLines, lines.size(),
                text.c_str(), 100 * share, expected.c_str());
    EXPECT_GE(share, 0.95);
}

TEST(RealTextPages, HeaderCreditsOf51a) {
    const std::vector<ReadLine> lines = ReadPage("51a.tif");
    std::vector<std::string> read;
    for (const ReadLine& l : lines) {
        std::string s;
        for (const std::string& w : l.words) {
            s += (s.empty() ? "" : " ") + w;
        }
        read.push_back(s);
    }
    const std::vector<std::string> expected = {"The", "Two types (foo + bar)", "The Lyricist", "The Composer",
                                               "The copyright comes here."};
    double right = 0, all = 0;
    for (const std::string& e : expected) {
        double best = 0;
        std::string bestLine;
        for (const std::string& r : read) {
            if (Right(e, r) > best) {
                best = Right(e, r);
                bestLine = r;
            }
        }
        std::printf("51a: \"%s\" read \"%s\" (%.0f of %zu)\n", e.c_str(), bestLine.c_str(), best, e.size());
        right += best;
        all += static_cast<double>(e.size());
    }
    std::printf("51a: %.1f %% of the header characters\n", 100 * right / all);
    EXPECT_GE(right / all, 0.90);
}

}  // namespace
