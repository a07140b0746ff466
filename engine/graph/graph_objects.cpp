// The object graph's view of the objects behind its nodes: their withdrawal when a node is deleted with
// its object, their centres, and the stave places of fixed-size symbols and clefs. Each kind is read
// through its own finder's accessors.
#include "engine/graph/graph_objects.h"

#include "engine/engine_fatal.h"
#include "engine/graph/object_graph.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/text/text_line_finding.h"

namespace {

// Halvings round toward zero, as the centres of all kinds do.
ObjectPoint Midpoint(ObjectPoint a, ObjectPoint b) {
    return ObjectPoint{(a.row + b.row) / 2, (a.column + b.column) / 2};
}

ObjectPoint BoxCentre(const EngineBox& box) {
    return ObjectPoint{(box.top + box.bottom) / 2, (box.left + box.right) / 2};
}

}  // namespace

void Mocg_WithdrawObject(int kind, int index) {
    switch (kind) {
        case kMocgStem:
            Findstem_Delete(index);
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
            EngineStop(kEngineTagBadArgument);
    }
}

ObjectPoint Mocg_ObjectCentre(int kind, int index) {
    switch (kind) {
        case kMocgStem:
            return Midpoint(Findstem_Top(index), Findstem_Bottom(index));
        case kMocgBeam:
            return Midpoint(Findbeam_Left(index), Findbeam_Right(index));
        case kMocgSlur:
            return Midpoint(Findslur_Start(index), Findslur_End(index));
        case kMocgBarLine:
            return Midpoint(Findbarl_Top(index), Findbarl_Bottom(index));
        case kMocgLedger:
            return ObjectPoint{Findledg_Y(index), (Findledg_Left(index) + Findledg_Right(index)) / 2};
        case kMocgTextWord:
            return BoxCentre(Findtext_TextWordBox(index));
        case kMocgLyricWord:
            return BoxCentre(Findtext_LyricWordBox(index));
        default:
            EngineStop(kEngineTagBadArgument);
    }
}

MocgId Mocg_RestOrNoteOf(int kind, int index) {
    return Mocg_BestNeighbourWhere(kind, index, [](int k, int, int) {
        return static_cast<int>(k == kMocgNotehead || (k >= 40 && k <= 47));
    });
}
