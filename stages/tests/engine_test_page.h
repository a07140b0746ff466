// A printed page for the stages' tests of the engine's score description: level five-line staves in the
// engine's staff table and the page's own stave table alike, objects with boxes put in by hand, and bars
// built through the description's own adders.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "assembly/stave_group_lookups.h"
#include "engine/description/tests/description_test_support.h"
#include "engine/symbols/fixed_symbols.h"
#include "score/staves/stave_records.h"

class EngineTestPage : public ScoreDescriptionTest {
protected:
    // Staves of the given systems; the page's records match the engine's (top line at 60 + 130 i, gap 20).
    void MakePage(const std::vector<int>& systems) {
        LoadStaves(systems);
        Build();
        staves_.clear();
        for (size_t i = 0; i < systems.size(); ++i) {
            StaveRecord s{};
            s.leftX = kLeft;
            s.rightX = 660;
            s.topY = static_cast<int16_t>(kFirstTop + kStaveStep * static_cast<int>(i));
            s.bottomY = static_cast<int16_t>(s.topY + 80);
            s.rightY = s.topY;
            s.lines = 5;
            s.system = static_cast<int16_t>(systems[i]);
            // Numbered from 1 within the system.
            s.indexInSystem = static_cast<int16_t>(
                i > 0 && systems[i - 1] == systems[i] ? staves_.back().indexInSystem + 1 : 1);
            s.kind = kStaveOrdinary;
            staves_.push_back(s);
        }
        RecogScale.ScaleUnit = 3;
    }

    int32_t StaveCount() const { return static_cast<int32_t>(staves_.size()); }

    // A fixed-size symbol with its box; cost 0 reads as 100 %.
    static ObjectRef Object(int left, int top, int right, int bottom, int32_t type = kClefType,
                            int cost = 0) {
        return {type, Fixsym_Add(left, top, right, bottom, type, cost, top)};
    }

    // Closes the stave's current bar with a bar line between the two columns and opens the next.
    static void CloseBar(int system, int staveInSystem, int left, int right,
                         BarlineType type = BarlineType::Single, bool invented = false) {
        ScoreBarline b{};
        b.type = static_cast<uint8_t>(type);
        b.origcentre = {-1, (left + right) / 2};
        b.leftlinex = left - kLeft;
        b.rightlinex = right - kLeft;
        b.invented = invented ? 1 : 0;
        Mscript_AddBarline(system, staveInSystem, b, left, right);
        Mscript_FinishBar(system, staveInSystem);
    }

    static ScoreChord RestChord(NoteShape shape, ObjectRef object) {
        ScoreChord c;
        Mscript_InitChord(c);
        c.nnotes = 1;
        c.notes[0].shape = static_cast<uint8_t>(shape);
        c.notes[0].objtype = object.type;
        c.notes[0].objindex = object.index;
        c.notes[0].p = 0;
        const EngineBox box = Mscript_ObjectBox(object.type, object.index);
        c.boxLeft = box.left, c.boxRight = box.right, c.boxTop = box.top, c.boxBottom = box.bottom;
        return c;
    }

    static constexpr int32_t kClefType = 80;
    static constexpr int32_t kTimeType = 1001;
    static constexpr int32_t kRestType = 42;
    static constexpr int32_t kArticulationType = 100;

    std::vector<StaveRecord> staves_;
};
