// Object graphs built by hand for the resolution tests: one five-line stave of space 20 (lines at rows
// 100 to 180, position 0 the middle line at 140, 2 half spaces a line), noteheads, stems, beams, bar
// lines and symbols put straight into their tables with their points, and links made with the labels and
// weights the tests name.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heads/head_finder_steps.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tests/objects_test_support.h"
#include "engine/page/line_end_points.h"
#include "engine/resolution/ambiguity_resolution.h"
#include "engine/resolution/object_probabilities.h"
#include "engine/symbols/fixed_symbols.h"

namespace resolution_test {

inline constexpr int kMiddleLine = 140;

class ResolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestPicture p(1000, 400);
        DrawStave(p, {20, 980, 100});
        LoadStavePage(p);
        Findhead_Free();
        Findstem_Free();
        Findbeam_Free();
        Findbarl_Free();  // the bar-line table outlives a page
    }
    void TearDown() override { EngineFreeAll(true); }

    // A notehead centred on the row, 24 columns wide, of the given normalised cost.
    static int Head(int left, int row, int norm = 0, int type = kHeadSolid) {
        HeadRecord h{};
        h.left = left;
        h.right = left + 24;
        h.y = row;
        h.stave = 0;
        h.position = (row - kMiddleLine) / 10;
        h.type = type;
        const HeadTypeConstants& k = Findhead_Constants(type);
        h.cost = k.floor + static_cast<int32_t>(std::lround(norm * double(k.ceiling - k.floor) / 1024.0));
        std::vector<HeadRecord>& heads = Findhead_State().heads;
        heads.push_back(h);
        const int index = static_cast<int>(heads.size()) - 1;
        Lnheadpt_Add(4, index, row, h.left);
        Lnheadpt_Add(5, index, row, h.right);
        Mocg_AddNode(kMocgNotehead, index);
        return index;
    }
    static int Stem(int column, int top, int bottom, int cost = 0, int gap = 0) {
        const int index = Findstem_Add(StemRecord{top, column, bottom, column, 2048, cost, gap});
        Mocg_AddNode(kMocgStem, index);
        return index;
    }
    static int Beam(int left, int leftRow, int right, int rightRow, int cost = 0, bool isShort = false) {
        const int index = Findbeam_Add(
            BeamRecord{left, right, leftRow, rightRow, 6 * 1024, cost, uint8_t(isShort ? 1 : 0)});
        Mocg_AddNode(kMocgBeam, index);
        return index;
    }
    static int Symbol(int code, int left, int top, int right, int bottom, int cost) {
        const int index = Fixsym_Add(left, top, right, bottom, code, cost, (top + bottom) / 2);
        Mocg_AddNode(code, index);
        return index;
    }
    // A notehead and a stem joined: the label from the notehead (4 stem at its left, 6 at its right) and
    // from the stem (9 notehead at its top, 10 at its bottom, 11 between).
    static void HeadStem(int head, int headLabel, int stem, int stemLabel, int weight) {
        Mocg_Link(kMocgNotehead, head, headLabel, kMocgStem, stem, stemLabel, weight);
    }
    static void Exclude(int kindA, int a, int kindB, int b) {
        Mocg_Link(kindA, a, kMocgAssociation, kindB, b, kMocgAssociation, kMocgAssociation);
    }
    static const MocgNode* Node(int kind, int index) { return Mocg_FindNode(kind, index); }
    static double P(int kind, int index) { return Ambig_Probability(Node(kind, index)); }
    static bool Live(int kind, int index) { return !Node(kind, index)->deleted; }
    static bool Linked(int kindA, int a, int kindB, int b) {
        return Mocg_CostTo(Node(kindA, a), Node(kindB, b)) != -1;
    }
};

// The whole graph as text: every live node with its links (target, labels, weight), for comparing a graph
// before and after a stage.
inline std::string GraphText() {
    std::string out;
    Mocg_ForEachLive(
        [](MocgNode* node, void* data) {
            std::string& s = *static_cast<std::string*>(data);
            const MocgId id = Mocg_NodeId(node);
            s += std::to_string(id.kind) + ":" + std::to_string(id.index) + (Mocg_IsMarked(node) ? "A" : "") +
                 " ->";
            for (int i = 0; i < Mocg_EdgeCount(node); ++i) {
                const MocgId t = Mocg_NodeId(Mocg_EdgeTarget(node, i));
                s += " " + std::to_string(t.kind) + ":" + std::to_string(t.index) + "/" +
                     std::to_string(Mocg_EdgeLabel(node, i)) + "/" + std::to_string(Mocg_BackLabel(node, i)) +
                     "/" + std::to_string(Mocg_EdgeCost(node, i));
            }
            s += "\n";
        },
        &out);
    return out;
}

}  // namespace resolution_test
