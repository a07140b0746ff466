// Line fit. The sums are kept exactly in integers (128 bits, so that long weighted lines cannot overflow);
// only the centred sums and the divisions go to doubles.
#include "engine/maths/line_fit.h"

#include <vector>

#include "engine/engine_fatal.h"

namespace {

using Wide = __int128;

// The centred sums are formed exactly (in 64 bits where they fit, else in 128) before they become
// doubles, so that points far from the origin keep their precision; for ordinary pixel sums this is the
// same as forming them in doubles.
template <typename Sum>
LineFit FitOfSums(Sum n, Sum sx, Sum sy, Sum sxx, Sum sxy, Sum syy, int32_t count) {
    const double dn = static_cast<double>(n);
    const double Sxx = static_cast<double>(n * sxx - sx * sx);
    const double Sxy = static_cast<double>(n * sxy - sx * sy);
    const double Syy = static_cast<double>(n * syy - sy * sy);
    LineFit fit;
    fit.slope = Sxy / Sxx;
    fit.residual = (Syy - Sxy * Sxy / Sxx) / dn;
    fit.intercept = (static_cast<double>(sy) - fit.slope * static_cast<double>(sx)) / dn;
    fit.count = count;
    return fit;
}

LineFit Fit(Wide n, Wide sx, Wide sy, Wide sxx, Wide sxy, Wide syy, int32_t count) {
    return FitOfSums(n, sx, sy, sxx, sxy, syy, count);
}

// Below 2^20 in size and 2^10 in count, a sum of squares stays under 2^50 and a centred sum under 2^61.
constexpr int64_t kNarrowValue = int64_t{1} << 20;
constexpr int kNarrowCount = 1 << 10;

LineFit FitNarrow(int64_t n, int64_t sx, int64_t sy, int64_t sxx, int64_t sxy, int64_t syy) {
    return FitOfSums(n, sx, sy, sxx, sxy, syy, static_cast<int32_t>(n));
}

}  // namespace

LineFit Lsq_FitLine(const int32_t* xs, const int32_t* ys, int n) {
    EngineCheckPointer(xs);
    EngineCheckPointer(ys);
    if (n < 1) {
        EngineStop(kEngineTagBadArgument);
    }
    if (n == 1) {
        return {0.0, 0.0, static_cast<double>(ys[0]), 1};
    }
    if (n <= kNarrowCount) {
        // Few points near the origin, as in a cross-section of a stave: every sum and centred sum fits in
        // 64 bits, and the doubles made from them are the same.
        int64_t sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
        bool narrow = true;
        for (int i = 0; i < n; ++i) {
            const int64_t x = xs[i], y = ys[i];
            narrow = narrow && x > -kNarrowValue && x < kNarrowValue && y > -kNarrowValue && y < kNarrowValue;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
            syy += y * y;
        }
        if (narrow) {
            return FitNarrow(n, sx, sy, sxx, sxy, syy);
        }
    }
    Wide sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        const int64_t x = xs[i], y = ys[i];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }
    return Fit(n, sx, sy, sxx, sxy, syy, n);
}

double Lsq_EvenResidual(const int32_t* ys, int n) {
    EngineCheckPointer(ys);
    if (n < 1) {
        Lsq_FitLine(ys, ys, n);  // stops
    }
    int64_t sy = 0, sxy = 0, syy = 0;
    bool narrow = n >= 2 && n <= kNarrowCount;
    for (int i = 0; i < n && narrow; ++i) {
        const int64_t x = 2 * i - n + 1, y = ys[i];
        narrow = y > -kNarrowValue && y < kNarrowValue;
        sy += y;
        sxy += x * y;
        syy += y * y;
    }
    if (!narrow) {
        // One point, very many or far from the origin: the general fit.
        std::vector<int32_t> xs(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            xs[static_cast<size_t>(i)] = 2 * i - n + 1;
        }
        return Lsq_FitLine(xs.data(), ys, n).residual;
    }
    // Sum x = 0 and Sum x^2 = n (n^2 - 1) / 3: the narrow fit's figures with those put in.
    const int64_t count = n;
    return FitNarrow(count, 0, sy, count * (count * count - 1) / 3, sxy, syy).residual;
}

LineFit Lsq_FitLineWeighted(const int32_t* xs, const int32_t* ys, const int32_t* weights, int n) {
    EngineCheckPointer(xs);
    EngineCheckPointer(ys);
    EngineCheckPointer(weights);
    if (n < 1) {
        EngineStop(kEngineTagBadArgument);
    }
    Wide w = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        const Wide x = xs[i], y = ys[i], k = weights[i];
        w += k;
        sx += k * x;
        sy += k * y;
        sxx += k * x * x;
        sxy += k * x * y;
        syy += k * y * y;
    }
    return Fit(w, sx, sy, sxx, sxy, syy, n);
}

LineFit Lsq_Spread(const int32_t* xs, int n) {
    EngineCheckPointer(xs);
    if (n < 1) {
        EngineStop(kEngineTagBadArgument);
    }
    Wide sx = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        const int64_t x = xs[i];
        sx += x;
        sxx += x * x;
    }
    const double dn = n;
    return {(dn * static_cast<double>(sxx) - static_cast<double>(sx) * static_cast<double>(sx)) / dn, 0.0,
            static_cast<double>(sx) / dn, n};
}
