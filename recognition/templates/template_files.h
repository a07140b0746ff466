// The stored material of the symbol stages, read once at start-up from the resources folder: the symbol
// template file "Xxxdata" (template records in five grid shapes, two per-kind tables, two tables of
// neighbour rules) and the notation data file "Notation" (music-block entries and the run profiles they
// name). A file that is there but damaged is refused whole, with a word to the user, and its store stays
// empty as when the file is absent; the stages then find no matches.
#pragma once

#include <cstdint>

constexpr const char* kErrBadDataFile = "ER_baddatafile";  // a data file that does not hold what it says
constexpr const char* kErrDataFileMemory = "ER_memload2";  // no memory for a data file's block

// The records of one grid shape; records of one class come in groups of eight.
struct TemplateBlock {
    uint8_t* records = nullptr;
    uint16_t count = 0;
};
constexpr int kTemplateShapes = 5;
constexpr int kRuleGroups = 128;
constexpr int kRuleEntries = 32;

struct NeighbourRuleTable {
    uint16_t groupCount = 0;
    // Expected neighbour kind (0 ends the group), distance factor, score.
    uint16_t entries[kRuleGroups][kRuleEntries][3] = {};
};

struct TemplateStoreRecord {
    TemplateBlock blocks[kTemplateShapes];  // 16 x 32, 8 x 32, 16 x 16, 8 x 16, 8 x 8
    uint16_t kindValue[256] = {};
    bool kindFlag[256] = {};
    NeighbourRuleTable leftRules;  // neighbours on the left of a symbol
    NeighbourRuleTable rightRules;
};
extern TemplateStoreRecord TemplateStore;

struct NotationDataRecord {
    uint32_t entryCount = 0;
    uint8_t* database = nullptr;  // music-block entries, one after another
    uint32_t databaseSize = 0;
    uint32_t reserve = 0;      // kept and written back
    uint8_t* store = nullptr;  // run profiles, named by byte offset
    uint32_t storeSize = 0;
    int32_t levels[256] = {};  // entry 1: the notehead stage's target mean level
};
extern NotationDataRecord NotationData;

// Set when a data file that is there cannot be opened, or a block for it cannot be had: the start-up
// does not go on to the event loop.
extern bool TemplateFilesFailed;

// The block of a grid shape (null for a shape the store does not keep).
TemplateBlock* TemplateStore_Block(int columns, int rows);

// Reads "Xxxdata" and then "Notation" when "Xxxdata" is in the resources folder.
void Templates_LoadIfPresent();
void SymbolTemplates_Load();
void NotationData_LoadIfPresent();
void NotationData_Load();
// Writes the notation data back to "Notation" in the resources folder (a new file renamed over the old).
bool NotationData_Save();
// Frees every block and empties both stores.
void TemplateFiles_Free();

// The next token of text from position on (tabs and spaces skip), copied into token (capacity units, cut
// to fit, 0-ended): the position after it, or -1 at the end of the text.
int32_t Text_NextToken(char* token, int32_t capacity, const char* text, int32_t position);
// "key:value-second": the key up to a space, colon or the end; after a colon the value up to a space,
// '-', '/' or the end; after '-' or '/' the second value up to a space or the end. Answers how many
// values were found (0, 1 or 2) and moves *text past what was read. Each buffer holds capacity units.
int Text_SplitKeyValue(const char** text, char* key, char* value, char* second, int32_t capacity);
