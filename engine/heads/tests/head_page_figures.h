// Figures of the notehead finder on a rendered page: the engine probe's head lines (run on the page file)
// set in reading order (stave by stave, left to right; where heads overlap at one place the one of least
// normalised cost stands for them) and aligned with the noteheads the page's MusicXML shows
// (engine/heads/tests/data/*.notes): a found head matches a note at the same staff position. Page paths
// are relative to the source tree unless absolute.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/engine_probe_run.h"

namespace head_pages {

using Line = engine_probe::Line;

inline std::vector<Line> Probe(const std::string& page) {
    return engine_probe::ProbeLines(page, "heads");
}

struct Head {
    int stave, left, right, type, position, cost, norm, minimCost;
};

struct Note {
    bool anyPosition;
    int position;
    int type;
};

inline std::vector<Head> FoundHeads(const std::vector<Line>& lines) {
    std::vector<Head> heads;
    for (const Line& l : lines) {
        if (l.size() >= 11 && l[0] == "head") {
            auto f = [&l](int i) { return std::atoi(l[i].c_str()); };
            heads.push_back({f(1), f(2), f(4), f(6), f(7), f(8), f(9), f(10)});
        }
    }
    // One head a place: of the heads that overlap at a staff position, the least normalised cost.
    std::sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) {
        return a.stave != b.stave ? a.stave < b.stave : a.left < b.left;
    });
    std::vector<Head> kept;
    for (const Head& h : heads) {
        bool merged = false;
        for (Head& k : kept) {
            if (k.stave == h.stave && k.position == h.position && k.left < h.right && h.left < k.right) {
                if (h.norm < k.norm) {
                    k = h;
                }
                merged = true;
                break;
            }
        }
        if (!merged) {
            kept.push_back(h);
        }
    }
    // Reading order; the heads of a chord from the lowest up, as the notes are listed.
    std::sort(kept.begin(), kept.end(), [](const Head& a, const Head& b) {
        if (a.stave != b.stave)
            return a.stave < b.stave;
        if (a.right <= b.left || b.right <= a.left)
            return a.left < b.left;
        return a.position > b.position;
    });
    return kept;
}

inline std::vector<Note> ShownNotes(const std::string& path) {
    std::vector<Note> notes;
    std::ifstream in(std::string(TESSARELLE_SOURCE_DIR) + "/" + path);
    std::string position;
    int type = 0;
    while (in >> position >> type) {
        notes.push_back({position == "x", position == "x" ? 0 : std::atoi(position.c_str()), type});
    }
    return notes;
}

// The pairs (found, shown) of the alignment that matches the most notes, and of those the most of the
// right type; found heads and notes may stay unmatched.
inline std::vector<std::pair<int, int>> Align(const std::vector<Head>& found,
                                              const std::vector<Note>& shown) {
    const size_t n = found.size(), m = shown.size();
    std::vector<std::vector<int>> best(n + 1, std::vector<int>(m + 1, 0));
    // A match scores 2, and 1 more with the right type: the type never outweighs a match.
    auto score = [&](size_t i, size_t j) {
        if (!shown[j].anyPosition && shown[j].position != found[i].position) {
            return 0;
        }
        return shown[j].type == found[i].type ? 3 : 2;
    };
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            best[i][j] = std::max(best[i - 1][j], best[i][j - 1]);
            if (score(i - 1, j - 1) > 0) {
                best[i][j] = std::max(best[i][j], best[i - 1][j - 1] + score(i - 1, j - 1));
            }
        }
    }
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = n, j = m; i > 0 && j > 0;) {
        const int s = score(i - 1, j - 1);
        if (s > 0 && best[i][j] == best[i - 1][j - 1] + s) {
            pairs.emplace_back(int(i - 1), int(j - 1));
            --i;
            --j;
        } else if (best[i][j] == best[i - 1][j]) {
            --i;
        } else {
            --j;
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

struct Figures {
    double recall = 0;
    double rightType = 0;
    double underLimit = 0;
    double blackOverMinim = 0;
    int found = 0;
    int extra = 0;
};

inline int TypeLimit(int type) {
    return type == 0 ? 3440 : (type == 1 ? 3280 : 3000);
}

inline Figures Measure(const std::string& page, const std::string& notes, std::string* misses) {
    const std::vector<Head> found = FoundHeads(Probe(page));
    const std::vector<Note> shown = ShownNotes(notes);
    const auto pairs = Align(found, shown);
    Figures f;
    int right = 0, under = 0, black = 0, blackOver = 0;
    std::vector<bool> matched(shown.size(), false);
    for (const auto& [i, j] : pairs) {
        const Head& h = found[i];
        matched[j] = true;
        right += h.type == shown[j].type ? 1 : 0;
        if (h.type == shown[j].type) {
            under += h.cost < TypeLimit(h.type) ? 1 : 0;
        } else {
            *misses += "note " + std::to_string(j) + " at " + std::to_string(shown[j].position) + " type " +
                       std::to_string(shown[j].type) + " found as type " + std::to_string(h.type) +
                       " (stave " + std::to_string(h.stave) + ", column " + std::to_string(h.left) + ")\n";
        }
        if (shown[j].type == 0) {
            ++black;
            blackOver += h.minimCost > 3280 ? 1 : 0;
        }
    }
    for (size_t j = 0; j < shown.size(); ++j) {
        if (!matched[j]) {
            *misses += "note " + std::to_string(j) + " at " + std::to_string(shown[j].position) + " type " +
                       std::to_string(shown[j].type) + " not found\n";
        }
    }
    const double n = double(pairs.size());
    f.found = int(found.size());
    f.extra = int(found.size() - pairs.size());
    f.recall = shown.empty() ? 1 : n / double(shown.size());
    f.rightType = pairs.empty() ? 0 : right / n;
    f.underLimit = right == 0 ? 0 : under / double(right);
    f.blackOverMinim = black == 0 ? 1 : blackOver / double(black);
    std::printf(
        "%s: %zu notes, %d heads found (%d not matched): recall %.3f, right type %.3f, under the limit "
        "%.3f, black heads over the minim limit %.3f (of %d)\n",
        page.c_str(), shown.size(), f.found, f.extra, f.recall, f.rightType, f.underLimit, f.blackOverMinim,
        black);
    return f;
}

// The real pages the notehead tests read, each with the noteheads its music shows.
struct Page {
    const char* name;
    const char* image;
    const char* notes;
};

inline constexpr Page kPages[] = {
    {"Pitches", "engine/staves/tests/data/01a.tif", "engine/heads/tests/data/01a.notes"},
    {"KeySignatures", "engine/objects/tests/data/13a.tif", "engine/heads/tests/data/13a.notes"},
    {"Clefs", "engine/heads/tests/data/12a.tif", "engine/heads/tests/data/12a.notes"},
};

inline std::string PageName(const ::testing::TestParamInfo<Page>& info) {
    return info.param.name;
}

}  // namespace head_pages
