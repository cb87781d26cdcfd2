#include "ui/motion.h"

#include <algorithm>
#include <cmath>

namespace quillby::ui {

namespace {

double bezier(double a, double b, double t) {
  // The curve's one coordinate, its ends at 0 and 1.
  const double u = 1 - t;
  return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

double bezierSlope(double a, double b, double t) {
  const double u = 1 - t;
  return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}

}  // namespace

double CubicBezier::at(double progress) const {
  if (progress <= 0) return 0;
  if (progress >= 1) return 1;
  // Newton's method finds the curve parameter for the time quickly where the
  // slope allows; bisection finishes wherever it does not.
  double t = progress;
  for (int i = 0; i < 8; ++i) {
    const double error = bezier(x1, x2, t) - progress;
    if (std::abs(error) < 1e-9) return bezier(y1, y2, t);
    const double slope = bezierSlope(x1, x2, t);
    if (std::abs(slope) < 1e-6) break;
    t -= error / slope;
  }
  double lo = 0;
  double hi = 1;
  t = progress;
  for (int i = 0; i < 60 && hi - lo > 1e-12; ++i) {
    const double x = bezier(x1, x2, t);
    if (std::abs(x - progress) < 1e-9) break;
    if (x < progress) lo = t;
    else hi = t;
    t = (lo + hi) / 2;
  }
  return bezier(y1, y2, t);
}

int roundPixel(double value) { return static_cast<int>(std::floor(value + 0.5)); }

namespace {

// Progress through a keyframe animation that goes out to its 50 % frame and
// back, the curve applying to each half: 0 at the ends, 1 at the middle.
double outAndBack(double ms, double periodMs, CubicBezier curve) {
  double phase = std::fmod(ms, periodMs);
  if (phase < 0) phase += periodMs;
  const double half = periodMs / 2;
  if (phase < half) return curve.at(phase / half);
  return 1 - curve.at((phase - half) / half);
}

}  // namespace

int floatUpStep(double ms, double periodMs, CubicBezier curve) {
  return roundPixel(kFloatUpPx * outAndBack(ms, periodMs, curve));
}

// Worked in hundredths, so that each step prints as the short decimal it is.
double floatUpOpacity(int step) { return (90 - 50.0 * step / kFloatUpPx) / 100; }

int shakeStep(double ms, double periodMs, CubicBezier curve) {
  return roundPixel(-1 + 2 * outAndBack(ms, periodMs, curve));
}

double Glide::valueAt(double ms, CubicBezier curve) const {
  if (durationMs <= 0 || ms >= end()) return to;
  if (ms <= start) return from;
  return from + (to - from) * curve.at((ms - start) / durationMs);
}

double Glide::drawnAt(double ms, CubicBezier curve, double cellPx) const {
  const double distance = std::abs(to - from);
  if (ms >= end() || distance == 0) return to;
  const double travelled = std::abs(valueAt(ms, curve) - from);
  const int cells = static_cast<int>(std::ceil(distance / cellPx - 1e-9));
  // The places it can stand at are whole cells from the start, and the end.
  if (travelled >= ((cells - 1) * cellPx + distance) / 2) return to;
  const int cell = std::min(roundPixel(travelled / cellPx), cells - 1);
  return from + (to > from ? 1 : -1) * cell * cellPx;
}

double firstChange(const std::function<double(double)>& drawn, double from, double to) {
  const double start = drawn(from);
  if (to <= from || drawn(to) == start) return kNever;
  double lo = from;
  double hi = to;
  while (hi - lo > 0.25) {
    const double mid = (lo + hi) / 2;
    if (drawn(mid) == start) lo = mid;
    else hi = mid;
  }
  return hi;
}

double nextChange(const std::function<double(double)>& drawn, double from, double limit, double origin,
                  double segmentMs) {
  double t = from;
  while (t < limit) {
    double segmentEnd = origin + (std::floor((t - origin) / segmentMs) + 1) * segmentMs;
    if (segmentEnd <= t) segmentEnd += segmentMs;
    const double end = std::min(segmentEnd, limit);
    const double change = firstChange(drawn, t, end);
    if (change != kNever) return change;
    t = end;
  }
  return kNever;
}

}  // namespace quillby::ui
