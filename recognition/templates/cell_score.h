// The cell-by-cell comparison behind the template scores: each cell of a sample is weighed against the
// template's level for it, into an exact score and a close score, each against its own best. The fixed
// 72-cell score and the masked score of any size share it, so both judge a cell alike.
#pragma once

#include <cstdint>
#include <cstdlib>

// Levels run 0 (paper) to 15 (full ink); a skipped or empty template cell costs a full cell.
struct TemplateCellScore {
    static constexpr int32_t kCellFull = 15;

    explicit TemplateCellScore(int32_t start)
        : exact(start), exactBest(start), close(start), closeBest(start) {}

    // A cell the template does not look at (the columns its flags leave out).
    void Skip() {
        exact -= kCellFull;
        exactBest -= kCellFull;
        close -= kCellFull;
        closeBest -= kCellFull;
    }

    // Template level t against sample level s. An empty template cell counts only against the exact
    // best; the close score forgives small differences that the exact score still counts.
    void Add(int t, int s) {
        if (t == 0) {
            exact -= kCellFull;
            exactBest -= kCellFull;
            close -= s > 2 ? s : 0;
        } else if (s > 0) {
            const int d = std::abs(t - s);
            exact -= d > 8 ? d : 0;
            close -= d > 6 ? d : 0;
        } else {
            exact -= t > 4 ? t : 0;
            close -= t > 2 ? t : 0;
        }
    }

    // How far the scores have fallen below their bests.
    int32_t Lost() const { return (exactBest - exact) + (closeBest - close); }

    // The mean of both scores on a scale of `best`; 0 when nothing was compared.
    int32_t Result(int32_t best) const {
        if (exactBest == 0 || closeBest == 0) {
            return 0;
        }
        return (exact * best / exactBest + close * best / closeBest) / 2;
    }

    int32_t exact;
    int32_t exactBest;
    int32_t close;
    int32_t closeBest;
};
