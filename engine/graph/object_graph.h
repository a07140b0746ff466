// The object graph of a page: one node per recognised object (named by its kind and its index in that
// kind's own table) and undirected links between objects that belong together, each end carrying the
// label of how its object is joined and both ends the same cost. Graph building and symbol recognition
// add nodes and links; ambiguity resolution and the bar calculations read it, delete the objects that
// lose, and save and restore it while they try alternatives. Deletion only flags a node, so node
// indices hold for the whole page.
#pragma once

#include <cstdint>

#include "engine/objects/object_point.h"
#include "engine/staves/staff_finder.h"

// Node kinds; fixed-size symbols use their symbol code (32 to 1999) as their kind.
inline constexpr int kMocgStem = 1;
inline constexpr int kMocgNotehead = 2;
inline constexpr int kMocgBeam = 3;
inline constexpr int kMocgSlur = 5;
inline constexpr int kMocgBarLine = 6;
inline constexpr int kMocgLedger = 7;
inline constexpr int kMocgTextWord = 29;
inline constexpr int kMocgLyricWord = 30;
inline constexpr int kMocgFirstSymbol = 32;

// The label and cost of a plain association: two objects that overlap or compete for the same pixels.
inline constexpr int kMocgAssociation = -1;
// The label that accepts any label in the neighbour queries.
inline constexpr int kMocgAnyLabel = 999;

struct MocgEdge {
    int32_t target;  // index into the node array
    int16_t label;   // how this node is joined to the target
    int32_t cost;    // 0..1,024, lower is better; -1 for an association
};

struct MocgNode {
    int32_t kind;
    int32_t index;
    MocgEdge* edges;  // null until the first link
    int32_t edgeCount;
    uint8_t marked;
    uint8_t visited;
    uint8_t deleted;  // never reset
};

struct MocgId {
    int32_t kind;
    int32_t index;
};

// Building and changing the graph. Every lookup of a node that is not there is a fatal stop.
void Mocg_AddNode(int kind, int index);
void Mocg_Link(int kindA, int indexA, int labelA, int kindB, int indexB, int labelB, int cost);
void Mocg_Unlink(int kindA, int indexA, int kindB, int indexB);
// With alsoObject the object is withdrawn from its own table too.
void Mocg_DeleteNode(int kind, int index, bool alsoObject);
void Mocg_SetMark(MocgNode* node);
void Mocg_ClearMark(MocgNode* node);
bool Mocg_IsMarked(const MocgNode* node);
void Mocg_SetVisited(MocgNode* node);
void Mocg_ClearVisited(MocgNode* node);
bool Mocg_IsVisited(const MocgNode* node);
void Mocg_ClearAllVisited();
// A second save before a restore, and a restore without a save, are fatal stops.
void Mocg_Save();
void Mocg_Restore();
void Mocg_FreeAll();

// Reading the graph. A node address holds until the next node is added.
MocgNode* Mocg_FindNode(int kind, int index);
MocgId Mocg_NodeId(const MocgNode* node);
int32_t Mocg_EdgeCount(const MocgNode* node);
MocgNode* Mocg_EdgeTarget(const MocgNode* node, int i);
int32_t Mocg_EdgeCost(const MocgNode* node, int i);
int32_t Mocg_EdgeLabel(const MocgNode* node, int i);
// The label that the target of edge i has on its edge back to this node.
int32_t Mocg_BackLabel(const MocgNode* node, int i);
// The cost of the node's (last) edge to the other node, -1 when there is none.
int32_t Mocg_CostTo(const MocgNode* node, const MocgNode* other);
int32_t Mocg_NodeCount();
int32_t Mocg_LiveCount();
using MocgNodeFn = void (*)(MocgNode* node, void* data);
// Every node not deleted, in order of kind then index; callbacks may link, unlink, mark and delete but
// add no node. Answers the node count.
int32_t Mocg_ForEachLive(MocgNodeFn callback, void* data);
// Only edges of positive cost count below; the first of equal lowest cost wins.
int32_t Mocg_BestNeighbour(int kind, int index, int targetKind, int label);
int32_t Mocg_Neighbours(int kind, int index, int targetKind, int label, int32_t* out, int max);
using MocgEdgeTest = int (*)(int kind, int index, int label);
MocgId Mocg_BestNeighbourWhere(int kind, int index, MocgEdgeTest test);

// Named queries.
int32_t Mocg_StemOfHead(int head, bool right);
int32_t Mocg_BeamsOfStem(int stem, int32_t* out);  // out holds 10
int32_t Mocg_StemsOfBeam(int beam, int32_t* out);  // out holds 40
int32_t Mocg_HeadsOfStem(int stem, int32_t* out);  // out holds 10
// The rest or notehead that an object (an augmentation dot) belongs to; (-1, -1) when none.
MocgId Mocg_RestOrNoteOf(int kind, int index);
// Flag hooks on a stem, 0 to 4.
int32_t Mocg_StemFlagHooks(int stem);
// The centre of any object that has a node kind.
ObjectPoint Mocg_ObjectCentre(int kind, int index);
// The stave nearest to a fixed-size symbol's anchor, the anchor row's position on it and the remainder.
StaffLocation Fixsym_StavePosn(int symbol);
// The stave of a clef and the position of its reference line (remainder 0); a non-clef is a fatal stop.
StaffLocation Fixsym_ClefPosn(int symbol);
