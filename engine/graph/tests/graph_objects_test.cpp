// The graph's view of the objects behind its nodes, on a drawn stave of space 20: clef and symbol stave
// places, centres, the rest or note of a dot, and deletion of a node together with its object.
#include "engine/graph/graph_objects.h"

#include <gtest/gtest.h>

#include "engine/graph/object_graph.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tests/objects_test_support.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

class GraphObjectsTest : public ObjectsTest {
protected:
    void SetUp() override {
        TestPicture p(1000, 400);
        DrawStave(p, {20, 980, 100});
        LoadStavePage(p);
        mid = Findstav_MidY(0, kX);
    }
    // A symbol of the code whose box is centred on (row, kX).
    int Symbol(int code, int row, int anchor = -1) {
        return Fixsym_Add(kX - 10, row - 15, kX + 10, row + 15, code, 300, anchor < 0 ? row : anchor);
    }
    static constexpr int kX = 500;
    int mid = 0;
};

TEST_F(GraphObjectsTest, ClefsGiveTheirReferenceLine) {
    struct Case {
        int code;
        int offset;  // centre row below the middle line
        int position;
    };
    const Case kCases[] = {
        {80, 7, 2}, {81, 7, -2}, {82, 0, 0},    {82, 12, 2},  // a space, below its middle: the line below
        {82, 8, 0}, {82, -8, 0}, {82, -12, -2}, {82, 20, 2}, {82, -40, -4},
    };
    for (const Case& c : kCases) {
        const StaffLocation at = Fixsym_ClefPosn(Symbol(c.code, mid + c.offset));
        EXPECT_EQ(at.stave, 0);
        EXPECT_EQ(at.position, c.position) << "code " << c.code << " at " << c.offset;
        EXPECT_EQ(at.remainder, 0);
    }
    EXPECT_ENGINE_STOP(Fixsym_ClefPosn(Symbol(90, mid)), kEngineTagBadArgument);
}

TEST_F(GraphObjectsTest, SymbolsArePlacedByTheirAnchorAndCentredOnTheirBox) {
    const int sharp = Symbol(90, mid, mid + 21);
    const StaffLocation at = Fixsym_StavePosn(sharp);
    EXPECT_EQ(at.stave, 0);
    EXPECT_EQ(at.position, 2);
    EXPECT_EQ(at.remainder, 1);
    const ObjectPoint c = Mocg_ObjectCentre(90, sharp);
    EXPECT_EQ(c.row, mid);
    EXPECT_EQ(c.column, kX);
    const int stem = Findstem_Add(StemRecord{101, 300, 170, 303, 2048, 100, 0});
    const ObjectPoint s = Mocg_ObjectCentre(kMocgStem, stem);
    EXPECT_EQ(s.row, 135);
    EXPECT_EQ(s.column, 301);
    EXPECT_ENGINE_STOP(Mocg_ObjectCentre(4, 0), kEngineTagBadArgument);
}

TEST_F(GraphObjectsTest, ADotBelongsToItsBestRestOrNote) {
    const int dot = Symbol(150, mid);
    const int rest = Symbol(43, mid);
    const int clef = Symbol(80, mid);
    Mocg_AddNode(150, dot);
    Mocg_AddNode(43, rest);
    Mocg_AddNode(80, clef);
    Mocg_AddNode(kMocgNotehead, 7);
    Mocg_Link(150, dot, 11, 80, clef, 11, 100);
    Mocg_Link(150, dot, 11, 43, rest, 11, 300);
    Mocg_Link(150, dot, 11, kMocgNotehead, 7, 11, 300);
    MocgId owner = Mocg_RestOrNoteOf(150, dot);
    EXPECT_EQ(owner.kind, 43);
    EXPECT_EQ(owner.index, rest);

    Mocg_DeleteNode(43, rest, true);
    EXPECT_EQ(Fixsym_IsDeleted(rest), 1);
    owner = Mocg_RestOrNoteOf(150, dot);
    EXPECT_EQ(owner.kind, kMocgNotehead);
    EXPECT_EQ(owner.index, 7);

    Mocg_AddNode(4, 0);
    Mocg_AddNode(2000, 0);
    EXPECT_ENGINE_STOP(Mocg_DeleteNode(4, 0, true), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Mocg_DeleteNode(2000, 0, true), kEngineTagBadArgument);
}

}  // namespace
