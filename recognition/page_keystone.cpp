#include "recognition/page_keystone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/tasks/column_slices.h"
#include "recognition/page_image_holder.h"
#include "recognition/page_pixels.h"

namespace {

// Every second row is looked at: a stave line is at least a pixel thick and lies over two rows wherever
// it slopes.
constexpr int32_t kRowsApart = 2;
// Along a row, a point every 32 columns where the ink runs on.
constexpr int32_t kBytesApart = 4;
// The page's height is cut into this many bands, and each band's lines are measured apart.
constexpr int32_t kBands = 8;
// A band measures a slope only with this many points of long level ink: a stave or two.
constexpr size_t kLeastBandPoints = 80;
// At least this many bands must measure a slope.
constexpr int kLeastBands = 3;
// The slopes looked at, to four degrees either way: a long line lines up only within a tenth of a degree
// or two of its slope, so the search goes every 0.4 degrees with rows taken eight at a time, which lines
// up a line 2,000 pixels long within 0.2 degrees, and then every tenth about the best, two rows at a time.
constexpr double kSteepest = 4.0;
constexpr double kCoarseStep = 0.4;
constexpr int32_t kCoarseRows = 8;
constexpr double kFineStep = 0.1;
constexpr int kFineSteps = 3;
// The slopes of a page whose lines converge change evenly down it: the bands' slopes lie this near the
// even change (as a share of the change from the first band to the last), a bowed or bent page's do not.
constexpr double kMostUnevenness = 0.25;

struct LinePoint {
    float x, y;  // the column from the middle one, and the row
};

double Tangent(double degrees) {
    return std::tan(degrees * M_PI / 180.0);
}

// Points of long level ink: in the rows looked at, the middle of every run of three whole bytes of ink
// that starts at every fourth byte, 24 pixels and more (a stave line, a long beam or tie).
std::vector<std::vector<LinePoint>> LevelInk(const PixelPlane& p) {
    std::vector<std::vector<LinePoint>> bands(kBands);
    const int32_t bytes = (p.width + 7) / 8;
    const int32_t bandRows = (p.height + kBands - 1) / kBands;
    const float middle = float(p.width) / 2.0f;
    for (int32_t y = 0; y < p.height; y += kRowsApart) {
        const uint8_t* row = p.Row(y);
        std::vector<LinePoint>& band = bands[size_t(y / bandRows)];
        for (int32_t j = 0; j + 3 < bytes; j += kBytesApart) {
            if (row[j] == 0xFF && row[j + 1] == 0xFF && row[j + 2] == 0xFF) {
                band.push_back({float(8 * j + 12) - middle, float(y)});
            }
        }
    }
    return bands;
}

// How well a band's points line up along lines of the slope (a tangent): the sum of the squares of how
// many points share each group of `rows` rows once the slope is taken out. bins is left empty.
uint64_t LineUpScore(const std::vector<LinePoint>& points, double slope, int32_t offset, int32_t rows,
                     std::vector<uint32_t>& bins, std::vector<uint32_t>& used) {
    const float k = float(slope);
    uint64_t score = 0;
    used.clear();
    for (const LinePoint& q : points) {
        const uint32_t at = uint32_t((q.y - q.x * k + float(offset)) / float(rows) + 0.5f);
        if (at >= bins.size()) {
            continue;
        }
        score += 2 * uint64_t(bins[at]) + 1;
        if (bins[at]++ == 0) {
            used.push_back(at);
        }
    }
    for (uint32_t i : used) {
        bins[i] = 0;
    }
    return score;
}

// The best slope of a band, in degrees, among the angles (the one nearer level among equal scores).
struct BandSlope {
    double degrees = 0;
    uint64_t score = 0;
};

BandSlope TakeBest(const std::vector<LinePoint>& points, const std::vector<double>& angles, int32_t offset,
                   int32_t rows, std::vector<uint32_t>& bins, std::vector<uint32_t>& used) {
    BandSlope best;
    for (double a : angles) {
        const uint64_t s = LineUpScore(points, Tangent(a), offset, rows, bins, used);
        if (s > best.score || (s == best.score && std::fabs(a) < std::fabs(best.degrees))) {
            best.degrees = a;
            best.score = s;
        }
    }
    return best;
}

}  // namespace

void ConvergenceView::Source(double x, double y, double* sx, double* sy) const {
    // Seen from straight ahead, the column u from the middle one stood at u / (1 - change * u) and its rows
    // were spread by that share about the point the lines run to.
    const double u = x - middleX;
    const double w = 1.0 / (1.0 - change * u);
    const double toward = middleY - slope / change;
    *sx = middleX + u * w;
    *sy = toward + (y - toward) * w;
}

void ConvergenceView::Seen(double x, double y, double* tx, double* ty) const {
    const double u = x - middleX;
    const double w = 1.0 + change * u;
    const double toward = middleY - slope / change;
    *tx = middleX + u / w;
    *ty = toward + (y - toward) / w;
}

ConvergenceFrame Convergence_Frame(const Convergence& c, int32_t width, int32_t height) {
    ConvergenceFrame frame{width, height, 0, 0};
    if (!c.found) {
        return frame;
    }
    const ConvergenceView view{c.slope, c.change, width / 2.0, height / 2.0};
    double left = 0, top = 0, right = width, bottom = height;
    for (double x : {0.0, double(width)}) {
        for (double y : {0.0, double(height)}) {
            double tx, ty;
            view.Seen(x, y, &tx, &ty);
            left = std::min(left, tx);
            right = std::max(right, tx);
            top = std::min(top, ty);
            bottom = std::max(bottom, ty);
        }
    }
    frame.left = int32_t(std::ceil(-left));
    frame.top = int32_t(std::ceil(-top));
    frame.width = int32_t(std::ceil(right)) + frame.left;
    frame.height = int32_t(std::ceil(bottom)) + frame.top;
    return frame;
}

Convergence Pixels_MeasureConvergence(const PixelPlane& p) {
    Convergence none;
    if (p.bits != 1 || p.rows == nullptr || p.width < 64 || p.height < 64) {
        return none;
    }
    const std::vector<std::vector<LinePoint>> bands = LevelInk(p);
    // Rows a band's lines can reach once its slope is taken out, about the band's own rows.
    const int32_t offset = int32_t(std::ceil(Tangent(kSteepest + 1) * p.width / 2.0)) + 2;
    const size_t rows = size_t(p.height) + 2 * size_t(offset) + 2;
    std::vector<BandSlope> slopes(kBands);
    std::vector<char> measured(kBands, 0);
    for (int32_t b = 0; b < kBands; ++b) {
        measured[size_t(b)] = bands[size_t(b)].size() >= kLeastBandPoints ? 1 : 0;
    }
    if (std::count(measured.begin(), measured.end(), 1) < kLeastBands) {
        return none;
    }
    std::vector<double> coarse;
    for (double a = 0; a <= kSteepest + 1e-9; a += kCoarseStep) {
        coarse.push_back(a);
        if (a > 0) {
            coarse.push_back(-a);
        }
    }
    ColumnSlices_Run(kBands, 1, [&](int, int32_t begin, int32_t end) {
        std::vector<uint32_t> bins(rows, 0), used;
        for (int32_t b = begin; b < end; ++b) {
            if (measured[size_t(b)] != 0) {
                slopes[size_t(b)] = TakeBest(bands[size_t(b)], coarse, offset, kCoarseRows, bins, used);
            }
        }
    });
    // Lines that all line up best level, seen eight rows at a time, slope alike.
    if (std::none_of(slopes.begin(), slopes.end(), [](const BandSlope& s) { return s.degrees != 0.0; })) {
        return none;
    }
    ColumnSlices_Run(kBands, 1, [&](int, int32_t begin, int32_t end) {
        std::vector<uint32_t> bins(rows, 0), used;
        for (int32_t b = begin; b < end; ++b) {
            if (measured[size_t(b)] != 0) {
                std::vector<double> fine;
                for (int i = -kFineSteps; i <= kFineSteps; ++i) {
                    fine.push_back(slopes[size_t(b)].degrees + i * kFineStep);
                }
                slopes[size_t(b)] = TakeBest(bands[size_t(b)], fine, offset, kRowsApart, bins, used);
            }
        }
    });
    // Each band's lines stand at the mean row of its points, from the middle row.
    std::vector<double> at(kBands, 0.0);
    for (int32_t b = 0; b < kBands; ++b) {
        for (const LinePoint& q : bands[size_t(b)]) {
            at[size_t(b)] += q.y;
        }
        at[size_t(b)] = at[size_t(b)] / double(std::max<size_t>(bands[size_t(b)].size(), 1)) - p.height / 2.0;
    }
    // The even change that fits the bands' slopes best, each band weighed by its points.
    double sw = 0, sy = 0, ss = 0, syy = 0, sys = 0;
    double first = 1e300, last = -1e300;
    for (int32_t b = 0; b < kBands; ++b) {
        if (measured[size_t(b)] == 0) {
            continue;
        }
        const double w = double(bands[size_t(b)].size());
        const double y = at[size_t(b)];
        const double s = Tangent(slopes[size_t(b)].degrees);
        sw += w;
        sy += w * y;
        ss += w * s;
        syy += w * y * y;
        sys += w * y * s;
        first = std::min(first, y);
        last = std::max(last, y);
    }
    const double spread = syy * sw - sy * sy;
    if (!(spread > 0)) {
        return none;
    }
    Convergence c;
    c.change = (sys * sw - sy * ss) / spread;
    c.slope = (ss - c.change * sy) / sw;
    const double across = std::fabs(c.change) * (last - first);
    if (across < Tangent(kLeastConvergence)) {
        return none;
    }
    for (int32_t b = 0; b < kBands; ++b) {
        if (measured[size_t(b)] == 0) {
            continue;
        }
        const double off = Tangent(slopes[size_t(b)].degrees) - (c.slope + c.change * at[size_t(b)]);
        if (std::fabs(off) > kMostUnevenness * across) {
            return none;
        }
    }
    c.found = true;
    return c;
}

namespace {

// The source pixels whose centres lie in [from, to): at least the one nearest the middle of that stretch,
// so that a stretch drawn out past a pixel still takes one, and one drawn in takes every pixel it holds
// and no more.
void CentresIn(double from, double to, int32_t* first, int32_t* last) {
    *first = int32_t(std::ceil(from - 0.5));
    *last = int32_t(std::ceil(to - 0.5)) - 1;
    if (*last < *first) {
        *first = *last = int32_t(std::floor((from + to) / 2));
    }
}

}  // namespace

void Pixels_StraightenConvergence(const PixelPlane& src, const PixelPlane& dst, const Convergence& c,
                                  const ConvergenceFrame& frame) {
    const ConvergenceView view{c.slope, c.change, src.width / 2.0, src.height / 2.0};
    // A column of the straightened page comes from one stretch of columns, and from rows spread about
    // the point the lines run to by that column's share.
    struct Column {
        int32_t first, last;
        double spread, toward;
    };
    std::vector<Column> columns(size_t(std::max(dst.width, 0)));
    for (int32_t x = 0; x < dst.width; ++x) {
        double x0, x1, unused;
        view.Source(x - frame.left, 0, &x0, &unused);
        view.Source(x + 1 - frame.left, 0, &x1, &unused);
        Column& col = columns[size_t(x)];
        CentresIn(x0, x1, &col.first, &col.last);
        double yTop, yBottom;
        view.Source(x + 0.5 - frame.left, 0, &unused, &yTop);
        view.Source(x + 0.5 - frame.left, 1, &unused, &yBottom);
        col.spread = yBottom - yTop;
        col.toward = yTop;
    }
    ColumnSlices_Run(dst.height, 16, [&](int, int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y) {
            uint8_t* out = dst.Row(y);
            std::memset(out, 0, size_t(dst.stride));
            const double row = y - frame.top;
            for (int32_t x = 0; x < dst.width; ++x) {
                const Column& col = columns[size_t(x)];
                int32_t top, bottom;
                CentresIn(col.toward + row * col.spread, col.toward + (row + 1) * col.spread, &top, &bottom);
                bool ink = false;
                for (int32_t sy = std::max(top, 0); sy <= std::min(bottom, src.height - 1) && !ink; ++sy) {
                    for (int32_t sx = std::max(col.first, 0); sx <= std::min(col.last, src.width - 1) && !ink;
                         ++sx) {
                        ink = src.Bit(sx, sy);
                    }
                }
                if (ink) {
                    out[x >> 3] = uint8_t(out[x >> 3] | (1u << (x & 7)));
                }
            }
        }
    });
}

bool Image_StraightenConvergence() {
    PixelPlane src;
    if (!Plane_OfArea(ShownPageImage.pageSprite, ShownPageImage.resolution, &src) || src.bits != 1) {
        return true;
    }
    const Convergence c = Pixels_MeasureConvergence(src);
    if (!c.found) {
        return true;
    }
    const ConvergenceFrame frame = Convergence_Frame(c, src.width, src.height);
    return Image_ReplacePage(frame.width, frame.height, [&](const PixelPlane& old, const PixelPlane& fresh) {
        Pixels_StraightenConvergence(old, fresh, c, frame);
    });
}
