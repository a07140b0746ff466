// Grey pictures into one-bit pages by adaptive thresholding. The page is divided into a grid of at most
// 128 x 128 cells; each cell learns its threshold from edge contrast, may raise it to catch dark bands,
// is capped so that it never turns mostly black, and is smoothed with its neighbours; a smoothed
// threshold is then held near the middle between ink and paper as far as the cell's thin lines allow,
// so that soft edges do not thicken every symbol. Before that the
// picture is contrast-stretched, tested for being a negative and for lying on its side, and fixed.
#pragma once

#include <cstdint>

#include "recognition/page_preparation.h"
#include "view/long_rect.h"

constexpr int kGridCells = 128;

struct ThresholdGrid {
    // The cell of column cx and row cy is cells[cx * 128 + cy]; a pixel is black when its value is below
    // its cell's threshold; 0: nothing in the cell turns black.
    uint8_t cells[kGridCells * kGridCells] = {};
    uint32_t cellsAcross = 0;
    uint32_t cellsDown = 0;
};

// Result bits of Grey_Prepare.
constexpr int kGreyInverted = 1;
constexpr int kGreyTurned = 2;  // the view now describes a new block, turned clockwise

// Stretches the contrast, builds the grid, inverts a negative and turns a picture that lies on its side
// (into a new block that the caller frees). 0 when the block for the turn cannot be had.
int Grey_Prepare(GreyImageView* view, ThresholdGrid* grid);
// The one-bit page in a new block (bw->pixels, freed by the caller with free()); false when the block
// cannot be had. renderedPdf: a mostly white rendered page takes one threshold everywhere.
bool Grey_Binarise(const GreyImageView* view, GreyImageView* bw, ThresholdGrid* grid, bool renderedPdf);
// refine (the conversion's own grid): dark bands may raise a cell's threshold, and the smoothed thresholds
// are held near the middle between ink and paper.
void Grey_BuildThresholdGrid(const GreyImageView* view, ThresholdGrid* grid, bool refine);
// The brightest level that at least one sample in a thousand reaches or exceeds.
int Grey_WhitePoint(const GreyImageView* view);

// Not called by the rest of the system: the within-class variance of a two-class split of a histogram
// (the criterion of Otsu's method), and copies of the page routines that work on a view.
double Grey_ClassVariance(int first, int split, int end, const double* table);
void View_Histogram(const GreyImageView* view, float* table, int levels);
int View_CalcThreshold(const float* table, int levels, bool showProgress, bool keepLightPeak, int* low,
                       int* high);
bool View_IsOnSide(const GreyImageView* view, int levels, int threshold, bool coarse);
void View_HistogramPrePass(const GreyImageView* view, float* table, int levels);
void View_HistogramPrePass2(const GreyImageView* view, float* table, int levels);
double View_SkewBestAngle(const GreyImageView* view, double centre, double halfRange, double step,
                          double* cache, int levels);
double View_SkewScore(const GreyImageView* view, double cosine, double sine, int32_t t0, int32_t u0,
                      bool steep, int levels);
double View_SkewLineSum(const GreyImageView* view, double cosine, double sine, int32_t u, bool* end,
                        int32_t t0, bool steep, int levels);
// On a one-bit view.
bool View_FindBounds(const GreyImageView* view, LongRect* rect);
void View_ClearBorder(GreyImageView* view);
