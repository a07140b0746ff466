// A text line made in code for the spelling and bad-word tests: cells of given widths side by side, and a
// stand-in classifier that answers, for the span between two cells, the candidates the test put there.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/objects/text_candidates.h"
#include "engine/text/character_cuts.h"
#include "engine/text/text_position_scale.h"

namespace candidate_fixture {

struct Candidate {
    char character;
    int32_t distance;
};

inline std::map<std::pair<int, int>, std::vector<Candidate>>& Spans() {
    static std::map<std::pair<int, int>, std::vector<Candidate>> spans;
    return spans;
}

inline int& Classified() {
    static int classified = 0;
    return classified;
}

// A span the test did not describe reads as nothing.
inline void Classify(const CandCutList* cuts, int span, CandRecord* result, int32_t box[4]) {
    ++Classified();
    const int a = cuts->cuts[span], b = cuts->cuts[span + 1];
    box[0] = 0;
    box[1] = 30;
    box[2] = a;
    box[3] = b;
    const auto it = Spans().find({a, b});
    if (it == Spans().end())
        return;
    result->count = static_cast<int32_t>(it->second.size());
    for (size_t j = 0; j < it->second.size(); ++j) {
        result->characters[j] = static_cast<uint8_t>(it->second[j].character);
        result->a[j] = it->second[j].distance;
    }
}

class TextLine {
public:
    // Cells of the given widths with a gap of 2 between them.
    explicit TextLine(const std::vector<int>& widths) {
        int x = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            cells_.push_back(
                {static_cast<int32_t>(i), 0, 0, 0, 30, x, x + widths[i], 0, 0, 100, i == 0 ? 0 : 2});
            x += widths[i] + 2;
        }
        Findcuts_Cells() = {cells_.data(), static_cast<int32_t>(cells_.size()),
                            static_cast<int32_t>(cells_.size())};
        Spans().clear();
        Classified() = 0;
        Cand_SetClassifier(Classify, nullptr);
        Cand_Reset();
        Cand_SetCostFactor(9);
        Posnscal_SetSizes(12, 12);
    }
    ~TextLine() {
        Findcuts_Cells() = {};
        Cand_FreeAll();
        Posnscal_Free();
        EngineFreeAll(true);
        Spans().clear();
    }
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    void Put(int firstCell, int endCell, std::vector<Candidate> candidates) {
        Spans()[{firstCell, endCell}] = std::move(candidates);
    }
    // Classifies every segment of the path, as text-line reading does before it spells.
    static void ClassifyAll(const SegPath& path) {
        const CandCutList cuts{path.count, path.cuts};
        for (int i = 0; i < path.count; ++i)
            Cand_Classify(&cuts, i);
    }

private:
    std::vector<CutCell> cells_;
};

}  // namespace candidate_fixture
