// Pages whose stave lines converge. A page photographed with the camera turned a little to one side is
// seen larger at its nearer edge: its stave lines run towards a point far off to the side of the page, the
// ones above the middle sloping one way and those below the other, and its signs are drawn wider and
// taller near that edge than near the other. Turning the page level by its mean skew levels only the
// middle staves. The slope of the lines is measured band by band down the page; where it changes evenly
// from the top to the bottom, the page is seen again from straight ahead: each column is moved and scaled
// about the page's middle so that the lines run level and every part of the page has one scale.
#pragma once

#include <cstdint>

struct PixelPlane;

// The least change of slope from the first stave lines of the page to the last worth straightening, in
// degrees.
inline constexpr double kLeastConvergence = 1.0;

// How the lines converge: their slope (as a tangent) is slope + change * (y - middle row), y the row a
// line crosses the middle column at. None when the page has too few lines to tell, or its lines slope
// alike (to within kLeastConvergence from the first to the last), or they do not change evenly.
struct Convergence {
    bool found = false;
    double slope = 0;
    double change = 0;
};

Convergence Pixels_MeasureConvergence(const PixelPlane& plane);

// Where a point of the straightened page comes from in the page as it was: the inverse of the view that
// makes the lines level, about the page's middle column and row; and where a point of the page goes.
struct ConvergenceView {
    double slope, change, middleX, middleY;
    void Source(double x, double y, double* sx, double* sy) const;
    void Seen(double x, double y, double* tx, double* ty) const;
};

// The straightened page's size, and where the page as it was stands in it: seen from straight ahead, the
// page's nearer edge spreads past its frame, and nothing of it is cut off.
struct ConvergenceFrame {
    int32_t width = 0, height = 0, left = 0, top = 0;
};
ConvergenceFrame Convergence_Frame(const Convergence& c, int32_t width, int32_t height);

// Writes into dst (of the frame's size) the one-bit src seen from straight ahead: each pixel of dst is ink
// when a pixel of src whose middle it covers is, or, covering none, the pixel under its own middle. Strokes
// keep their width: a pixel of dst that took in every pixel it touched would thicken them by one.
void Pixels_StraightenConvergence(const PixelPlane& src, const PixelPlane& dst, const Convergence& c,
                                  const ConvergenceFrame& frame);

// Measures how the shown page's stave lines converge and straightens its one-bit picture when they do.
// False only when the new picture cannot be had ("ER_mempi"), the page left as it was.
bool Image_StraightenConvergence();
