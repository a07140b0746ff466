// The object graph's view of the objects behind its nodes: their withdrawal when a node is deleted with
// its object, their centres, and the stave places of fixed-size symbols and clefs. Each kind is read
// through its own finder's accessors.
#include "engine/graph/graph_objects.h"

#include "engine/engine_fatal.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/text/text_line_finding.h"

namespace {

// The halves are whole-number divisions, so a box from row 10 to row 15 has its centre at row 12.
// The row comes first in an ObjectPoint, then the column.
ObjectPoint BoxCentre(const EngineBox& box) {
    return ObjectPoint{(box.top + box.bottom) / 2, (box.left + box.right) / 2};
}

}  // namespace

// The index counts in the table of the given kind, so the same number means different objects
// under different kinds; kind and index must come from the same node.
void Mocg_WithdrawObject(int kind, int index) {
    switch (kind) {
        case kMocgStem:
            Findstem_Delete(index);
            return;
        case kMocgNotehead:
            Findhead_Delete(index);
            return;
        case kMocgBeam:
            Findbeam_Delete(index);
            return;
        case kMocgSlur:
            Findslur_Delete(index);
            return;
        case kMocgBarLine:
            Findbarl_Delete(index);
            return;
        case kMocgLedger:
            Findledg_Delete(index);
            return;
        case kMocgTextWord:
            Findtext_TextWordClear(index);
            return;
        case kMocgLyricWord:
            Findtext_LyricWordClear(index);
            return;
        default:
            // Fixed-size symbols of many kinds share one table, so they are recognised here and
            // not by a case each. The test must stand before the delete, or an unknown kind would
            // remove whatever symbol has that index.
            if (!Fixtype_IsFixed(kind)) {
                EngineStop(kEngineTagBadArgument);
            }
            Fixsym_Delete(index);
    }
}

// Objects with two ends answer the point midway between them, which for a curved slur need not lie
// on its ink. Heads and ledgers keep their own row and take the middle of their left and right
// edges; the rest use their box.
ObjectPoint Mocg_ObjectCentre(int kind, int index) {
    switch (kind) {
        case kMocgStem:
            return Geom_Midpoint(Findstem_Top(index), Findstem_Bottom(index));
        case kMocgNotehead:
            return ObjectPoint{Findhead_Row(index), (Findhead_Left(index) + Findhead_Right(index)) / 2};
        case kMocgBeam:
            return Geom_Midpoint(Findbeam_Left(index), Findbeam_Right(index));
        case kMocgSlur:
            return Geom_Midpoint(Findslur_Start(index), Findslur_End(index));
        case kMocgBarLine:
            return Geom_Midpoint(Findbarl_Top(index), Findbarl_Bottom(index));
        case kMocgLedger:
            return ObjectPoint{Findledg_Y(index), (Findledg_Left(index) + Findledg_Right(index)) / 2};
        case kMocgTextWord:
            return BoxCentre(Findtext_TextWordBox(index));
        case kMocgLyricWord:
            return BoxCentre(Findtext_LyricWordBox(index));
        default:
            if (!Fixtype_IsFixed(kind)) {
                EngineStop(kEngineTagBadArgument);
            }
            return BoxCentre(Fixsym_Box(index));
    }
}

// Rests and noteheads score 1 and other kinds 0, so the score does not rank one rest or head above
// another; that choice is left to Mocg_BestNeighbourWhere.
MocgId Mocg_RestOrNoteOf(int kind, int index) {
    return Mocg_BestNeighbourWhere(kind, index,
                                   [](int k, int, int) { return static_cast<int>(Fixtype_IsRestOrHead(k)); });
}

StaffLocation Fixsym_StavePosn(int symbol) {
    const EngineBox box = Fixsym_Box(symbol);
    // The row is the symbol's anchor and not its box middle, since the two can differ; only the
    // column comes from the box.
    const int32_t y = Fixsym_AnchorY(symbol);
    const int32_t x = (box.left + box.right) / 2;
    return Findstav_Locate(y, x, Findstav_Nearest(y, x));
}

// A C clef sits on a line; a centre read in a space moves to the line on the side of the remainder.
StaffLocation Fixsym_ClefPosn(int symbol) {
    const int32_t code = Fixsym_Type(symbol);
    const ObjectPoint centre = BoxCentre(Fixsym_Box(symbol));
    const int32_t stave = Findstav_Nearest(centre.row, centre.column);
    switch (code) {
        case kFixtypeTrebleClef:
            // Treble and bass clefs have one fixed place each, whatever row was measured: the line
            // at 2, below the middle line, and the line at -2, above it. The measured centre
            // serves only to choose the stave.
            return StaffLocation{stave, 2, 0};
        case kFixtypeBassClef:
            return StaffLocation{stave, -2, 0};
        case kFixtypeCClef: {
            const StaffLocation at = Findstav_Locate(centre.row, centre.column, stave);
            int32_t position = at.position;
            // Lines have even positions and spaces odd ones. Testing against 0 also catches
            // negative odd positions, whose remainder is -1. Position -1 with a remainder of 3
            // becomes 0; position -3 with a remainder of 0 or less becomes -4.
            if (position % 2 != 0) {
                position += at.remainder > 0 ? 1 : -1;
            }
            return StaffLocation{stave, position, 0};
        }
        default:
            EngineStop(kEngineTagBadArgument);
    }
}
