// Motion drawn at the rate its pixels change: the standard CSS timing curves,
// the cat stage's keyframes as whole-pixel steps, and the moment at which a
// drawn value next changes, so that one timer can wake for exactly that.
#pragma once

#include <functional>
#include <limits>

namespace quillby::ui {

inline constexpr double kNever = std::numeric_limits<double>::infinity();

// A CSS cubic-bezier() timing curve from (0, 0) to (1, 1).
struct CubicBezier {
  double x1 = 0;
  double y1 = 0;
  double x2 = 1;
  double y2 = 1;

  // The eased progress at `progress` (0 to 1) of the time.
  double at(double progress) const;
};

inline constexpr CubicBezier kEase{0.25, 0.1, 0.25, 1};
inline constexpr CubicBezier kEaseInOut{0.42, 0, 0.58, 1};
inline constexpr CubicBezier kEaseOut{0, 0, 0.58, 1};

// To the nearest whole pixel, halves going up, as the screen rounds all it
// shows.
int roundPixel(double value);

// `floatUp`: at 0 % and 100 % no offset and opacity 0.9, at 50 % raised by
// 8px and opacity 0.4, the curve applying to each half. As drawn, the mark
// stands a whole number of pixels up, with the opacity the animation has at
// that height.
inline constexpr int kFloatUpPx = 8;
int floatUpStep(double ms, double periodMs, CubicBezier curve);
double floatUpOpacity(int step);

// `shake`: at 0 % and 100 % 1px left and turned by -4 degrees, at 50 % 1px
// right and turned by 4 degrees. As drawn, -1, 0 or 1: the whole pixel it
// stands at, and a quarter of the turn's degrees.
int shakeStep(double ms, double periodMs, CubicBezier curve);

// A transition of one length from where it was to a new value. As drawn, it
// moves in whole cells of `cellPx` counted from where it set out, and its
// last step lands on the new value.
struct Glide {
  double from = 0;
  double to = 0;
  double start = 0;
  double durationMs = 0;

  double valueAt(double ms, CubicBezier curve) const;
  double drawnAt(double ms, CubicBezier curve, double cellPx) const;
  double end() const { return start + durationMs; }
};

// The first moment after `from`, up to `to`, at which `drawn` differs from
// its value at `from`, for a drawn value that is monotone in between; kNever
// when it holds still.
double firstChange(const std::function<double(double)>& drawn, double from, double to);

// The same for a drawn value that is monotone between breaks every
// `segmentMs` from `origin`, looking no further than `limit`.
double nextChange(const std::function<double(double)>& drawn, double from, double limit, double origin,
                  double segmentMs);

}  // namespace quillby::ui
