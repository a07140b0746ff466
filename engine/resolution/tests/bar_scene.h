// Pages built by hand for the bar calculations' tests: level five-line staves of gap 20 put in the staff
// table, and heads, stems, beams, bar lines and symbols put in their tables and the object graph as the
// finders and graph building leave them, so that every object of a bar is known to the pixel.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/description/score_description.h"
#include "engine/engine_driver.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heads/head_finder_steps.h"
#include "engine/heap_arena.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tuplet_bracket_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/resolution/bar_calculations.h"
#include "engine/resolution/chord_assembly.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/tests/engine_test_support.h"

namespace bar_scene {

constexpr int kLeft = 40;
constexpr int kRight = 1040;  // exclusive
constexpr int kStaveStep = 200;
constexpr int kFirstTop = 260;
constexpr int kGap = 20;

// The top line's row of a stave.
inline int Top(int stave) {
    return kFirstTop + kStaveStep * stave;
}
// The row of a stave position (0 the middle line, larger lower).
inline int Row(int stave, int position) {
    return Top(stave) + 2 * kGap + position * kGap / 2;
}

// The whole width of a stave, from the page's top to two hundred rows below the stave.
inline BarBox WholeBar(int stave = 0) {
    return BarBox{0, kLeft, Top(stave) + 4 * kGap + 200, kRight};
}

class BarScene : public ::testing::Test {
protected:
    void TearDown() override { EngineFreeAll(true); }

    // Staves of the given groups, with per stave its own right end when given.
    void LoadStaves(const std::vector<int>& groups, const std::vector<int>& rights = {}) {
        const int width = kRight + 200;
        TestPicture p(width, kFirstTop + kStaveStep * static_cast<int>(groups.size()) + 260);
        ASSERT_EQ(EngineInit(), 0);
        ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
        EngineStaffTable& table = Findstav_Table();
        table.count = static_cast<int32_t>(groups.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            EngineStave& s = table.staves[i];
            s.lineCount = 5;
            s.spacing = kGap * 1024;
            s.left = kLeft;
            s.right = i < rights.size() ? rights[i] : kRight;
            s.group = groups[i];
            for (int k = 0; k < 5; ++k) {
                ASSERT_TRUE(Heap_AllocOf(s.lineY[k], int64_t{width} * 4));
                for (int x = 0; x < width; ++x) {
                    s.lineY[k][x] = (Top(static_cast<int>(i)) + kGap * k) * 1024;
                }
            }
        }
        Scale_SetSpace(kGap * 1024);
        Scale_SetSlope(0);
        Lnheadpt_Init();
    }

    // A head whose right edge is at column right (so that an up stem at right touches it).
    static int Head(int stave, int position, int right, int type = kHeadSolid) {
        HeadRecord h{};
        h.left = right - 24;
        h.right = right;
        h.y = Row(stave, position);
        h.stave = stave;
        h.position = position;
        h.type = type;
        std::vector<HeadRecord>& heads = Findhead_State().heads;
        heads.push_back(h);
        const int index = static_cast<int>(heads.size()) - 1;
        Lnheadpt_Add(4, index, h.y, h.left);
        Lnheadpt_Add(5, index, h.y, h.right);
        Mocg_AddNode(kMocgNotehead, index);
        return index;
    }

    static int Stem(int column, int top, int bottom) {
        const int s = Findstem_Add(StemRecord{top, column, bottom, column, 2048, 100, 0});
        Mocg_AddNode(kMocgStem, s);
        return s;
    }

    // The head joined to the stem on its right (an up stem: side 1) or on its left (side 0).
    static void Join(int head, int stem, bool right) {
        Mocg_Link(kMocgNotehead, head, right ? 6 : 4, kMocgStem, stem, right ? 10 : 9, 100);
    }

    // A note with an up stem from its head's right edge to the row given.
    static int UpNote(int stave, int position, int column, int top, int* stem = nullptr) {
        const int h = Head(stave, position, column);
        const int s = Stem(column, top, Row(stave, position));
        Join(h, s, true);
        if (stem != nullptr) {
            *stem = s;
        }
        return h;
    }

    static int Beam(int left, int leftRow, int right, int rightRow, const std::vector<int>& stems,
                    int32_t thickness = 6 * 1024) {
        const int b = Findbeam_Add(BeamRecord{left, right, leftRow, rightRow, thickness, 100, 0});
        Mocg_AddNode(kMocgBeam, b);
        for (const int s : stems) {
            Mocg_Link(kMocgBeam, b, 11, kMocgStem, s, 1, 100);
        }
        return b;
    }

    static int Symbol(int type, int left, int top, int right, int bottom) {
        const int s = Fixsym_Add(left, top, right, bottom, type, 100, (top + bottom) / 2);
        Mocg_AddNode(type, s);
        return s;
    }

    static void LinkSymbol(int symbol, int kind, int index) {
        Mocg_Link(Fixsym_Type(symbol), symbol, 11, kind, index, 11, 100);
    }

    // A bar line of the stave at the column, as wide as given, with its two points.
    static int BarLine(int stave, int column, int width = 3) {
        Findbarl_Add(stave, column, column + width, 0);
        const int line = Findbarl_Count() - 1;
        const ObjectPoint top = Findbarl_Top(line), bottom = Findbarl_Bottom(line);
        Lnheadpt_Add(8, line, top.row, top.column);
        Lnheadpt_Add(9, line, bottom.row, bottom.column);
        return line;
    }

    static void DescribePage() {
        Mscript_SetTitle("a page");
        Mscript_Build("unknown");
        Barcalcs_Run();
    }
};

}  // namespace bar_scene
