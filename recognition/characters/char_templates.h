// Character templates: small printed characters (fret numbers, chord-frame digits) described as up to ten
// strokes of ink or paper, each with where to look for it, how large it must be, where its centre lies,
// which sides are closed and which way its edges run. The table is read once at start-up from
// "TextChrs"; the classifier finds each stroke in a rectangle of the one-bit page and takes penalties off
// 100. A damaged file is refused whole (its table stays empty, as when the file is absent).
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kCharTemplates = 220;
constexpr int kCharStrokes = 10;
constexpr int kCharEntryBytes = 780;
constexpr int kCharStrokeBytes = 76;
constexpr const char* kErrTooManyChars = "ER_maxchars";
constexpr const char16_t* kTooManyCharsText = u"Insufficient memory allocated to load all text definitions.";

// One side of a stroke: A top edges, B bottom edges, C left edges, D right edges.
struct EdgeRule {
    uint8_t closed[2] = {};           // allowed lowest and highest percentage of closed scan lines
    uint8_t closedPreferred[2] = {};  // preferred range of it
    uint8_t open[2] = {};             // allowed mean position of the open lines, in sixteenths
    uint8_t openPreferred[2] = {};    // preferred range of it
    uint8_t direction = 0;            // 1 to 4: the edge's expected direction; else none
    bool bridging = false;            // a one-step gap inside a run is crossed walking to this side
};

// Positions and sizes in sixteenths of the rectangle's width (x) or height (y); a zone is left, right,
// top, bottom.
struct CharStroke {
    uint8_t startZone[4] = {};
    uint8_t rowBand[4] = {};
    uint8_t columnBand[4] = {};
    uint8_t minWidth = 0;
    uint8_t minHeight = 0;
    uint8_t horizontalMode = 0;  // 0: mean of the row runs; 1 to 3: the outermost ends
    uint8_t verticalMode = 0;
    uint8_t centreZone[4] = {};
    EdgeRule edges[4];
    bool ink = true;         // false: a paper stroke (a counter)
    uint8_t importance = 0;  // 1 required, 2 optional, else normal
};

struct CharTemplate {
    uint8_t code = 0;
    uint8_t classByte = 0;
    uint8_t third = 0;
    CharStroke strokes[kCharStrokes];
    int32_t priority = 0;
    int32_t strokeCount = 0;
    uint8_t aspect[4] = {};  // width / height lies between aspect[0] / aspect[1] and aspect[2] / aspect[3]
    bool preferred = false;
};

struct CharTemplateTableRecord {
    int32_t count = 0;
    CharTemplate templates[kCharTemplates];
};
extern CharTemplateTableRecord CharTemplateTable;

// Reads "TextChrs" from the resources folder; absent or unreadable, the table stays empty.
void CharTemplates_Load();
// Empties the table.
void CharTemplates_Free();
// Writes the table to "TextChrs" in the resources folder, in the layout CharTemplates_Load reads (a new
// file renamed over the old). False when it could not be written.
bool CharTemplates_Save();
// Reads templates from the developer text at path into the table from its start (numbers, 'c' for a
// character's code, /comments/). False when the file cannot be opened.
bool CharTemplates_Import(const char16_t* path);
// The next number of the text (skipping other characters and /comments/; 'c' gives c's code), as a byte;
// 0 at the end of the file.
uint8_t Text_ReadNumber(FILE* file);

// The code of the best-fitting template in result[0] (0 in result[1]) and its score, at most 100, for
// the rectangle [x0, x1) x [y0, y1) of the image (rows 4 x (rowWords + 1) bytes apart).
int32_t CharTemplate_BestMatch(const uint8_t* image, int32_t rowWords, int32_t imageHeight, int32_t x0,
                               int32_t y0, int32_t x1, int32_t y1, uint8_t* result, bool preferredFirst,
                               bool onlyX);
// The score of one template for the rectangle; allowance: the loss up to which scoring goes on.
int32_t Glyph_Score(const uint8_t* image, int32_t rowWords, int32_t imageHeight, int32_t x0, int32_t y0,
                    int32_t x1, int32_t y1, int32_t index, int32_t allowance, bool emptyCache);
// The mean direction of the edge list's steps in degrees (-180 to 180, y downward); 0 below 2 points.
void Glyph_EdgeAngle(const int32_t (*points)[2], int32_t n, double* angle);
