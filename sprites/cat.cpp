/*
 * Turns a breed, a cat state and a frame number into the coloured rectangles of the sprite. The
 * state and frame first become a pose, the pose places the ellipses, and each grid cell is then
 * tested against them to see whether it is empty, rim or inner colour. The face is appended after
 * the cells because it has to cover them. The drawing functions share no state; only the cache
 * keeps results between calls, and it keys them by breed and pose.
 */
#include "sprites/cat.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quillby {
namespace {

// Halves round up, toward positive infinity.
int roundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

Ellipse shifted(double cx, double cy, double rx, double ry, double dy) {
  return Ellipse{cx, cy + dy, rx, ry};
}

PixelRect rect(int x, int y, int w, int h, std::string_view color) {
  return PixelRect{x, y, w, h, std::string(color)};
}

// The cell colour from the breed, for a cell inside the silhouette that is
// not on its rim. The first rule that applies wins.
std::string_view innerColor(const Breed& breed, const BodyEllipses& parts,
                            const CatRegions& regions, int x, int y) {
  if (insideEllipse(x, y, parts.leftPaw) || insideEllipse(x, y, parts.rightPaw)) {
    return breed.pawsAccent ? breed.accent : breed.belly;
  }
  if (breed.hasChestPatch && insideEllipse(x, y, parts.chestPatch) && !regions.ears &&
      !regions.tail) {
    return breed.belly;
  }
  // The order of the rules decides where shapes overlap. In the idle pose cell (6, 3) lies in the
  // head, the left ear and the head patch: a breed with headPatch paints it in the patch colour,
  // and one without goes on to the ear rule.
  if ((breed.bodyPatch && insideEllipse(x, y, parts.bodyPatch) && regions.body) ||
      (breed.headPatch && insideEllipse(x, y, parts.headPatch) && regions.head)) {
    return breed.patchColor.value_or(breed.accent);
  }
  if (regions.ears) return breed.earsAccent ? breed.accent : breed.fur;
  if (regions.tail) return breed.tailAccent ? breed.accent : breed.fur;
  // Ears and tail have returned by now, so they stay unstriped. The striped rows are 2, 5, 8, 11,
  // 14 and 17, fixed to the grid and not shifted by the pose.
  if (breed.stripes && y % 3 == 2) return breed.pattern.value_or(breed.accent);
  return breed.fur;
}

CatRegions regionsOf(const BodyEllipses& parts, const EarEllipses& ears,
                     const TailEllipses& tail, int x, int y) {
  CatRegions r;
  r.head = insideEllipse(x, y, parts.head);
  // The notch takes cells out of the body alone. With dy at 0 it removes columns 9 and 10 in rows
  // 16 and 17, and since those then count as outside, the cells around them become rim and part
  // the paws.
  r.body = insideEllipse(x, y, parts.body) && !insideEllipse(x, y, parts.notch);
  r.ears = insideEllipse(x, y, ears.earL) || insideEllipse(x, y, ears.earR);
  r.tail = insideEllipse(x, y, tail.base) || insideEllipse(x, y, tail.tip);
  return r;
}

bool any(const CatRegions& r) { return r.head || r.body || r.ears || r.tail; }

// One eye around centre column c on eye row e; all of its parts are placed
// by rounding, halves up.
void addEye(std::vector<PixelRect>& out, const Breed& breed, EyePose eyes, double c, double e) {
  switch (eyes) {
    case EyePose::closed:
      out.push_back(rect(roundHalfUp(c - 1), roundHalfUp(e), 2, 1, kOutlineColor));
      break;
    case EyePose::narrow:
      // The iris is pushed second to cover the two left cells of the three-cell slit. For c = 7
      // and e = 6.3 the slit takes columns 6 to 8 of row 6 and the iris columns 6 and 7, leaving
      // column 8 dark.
      out.push_back(rect(roundHalfUp(c - 1.4), roundHalfUp(e - 0.5), 3, 1, kOutlineColor));
      out.push_back(rect(roundHalfUp(c - 1), roundHalfUp(e - 0.5), 2, 1, breed.eye));
      break;
    case EyePose::open:
      out.push_back(rect(roundHalfUp(c - 1.2), roundHalfUp(e - 1.2), 2, 2, kOutlineColor));
      out.push_back(rect(roundHalfUp(c - 0.7), roundHalfUp(e - 0.7), 1, 1, breed.eye));
      break;
  }
}

}  // namespace

CatState catStateFromWord(std::string_view word) {
  if (word == "sleep") return CatState::sleep;
  if (word == "hunt") return CatState::hunt;
  if (word == "annoyed") return CatState::annoyed;
  return CatState::idle;
}

std::string_view catStateWord(CatState state) {
  switch (state) {
    case CatState::sleep:
      return "sleep";
    case CatState::hunt:
      return "hunt";
    case CatState::annoyed:
      return "annoyed";
    case CatState::idle:
      break;
  }
  return "idle";
}

CatPose catPose(CatState state, int frame) {
  switch (state) {
    case CatState::sleep:
      return CatPose{0, EarPose::relaxed, EyePose::closed, TailPose::curled, false, false};
    case CatState::hunt:
      return CatPose{1.2, EarPose::forward, EyePose::narrow, TailPose::low, frame % 2 == 1, false};
    case CatState::annoyed:
      return CatPose{0, EarPose::back, EyePose::narrow, TailPose::curled, false, true};
    case CatState::idle:
      break;
  }
  // A negative frame leaves a remainder of zero or below, so it does not blink.
  const EyePose eyes = frame % 6 == 5 ? EyePose::closed : EyePose::open;
  return CatPose{0, EarPose::up, eyes, TailPose::curled, false, false};
}

EarEllipses earEllipses(const CatPose& pose) {
  Ellipse left;
  switch (pose.ears) {
    case EarPose::forward:
      left = Ellipse{5.9, 1.4, 1.8, 2.5};
      break;
    case EarPose::back:
      left = Ellipse{6, 3.4, 2.1, 1.5};
      break;
    case EarPose::relaxed:
      left = Ellipse{6, 2.7, 1.9, 2};
      break;
    case EarPose::up:
      left = Ellipse{6, 2, 1.8, 2.3};
      break;
  }
  left.cy += pose.dy;
  Ellipse right = left;
  // Mirrors the ear about column 10, the middle of the 20-cell grid: a centre at 5.9 gives 14.1.
  right.cx = 20 - left.cx;
  return EarEllipses{left, right};
}

TailEllipses tailEllipses(const CatPose& pose) {
  const double dy = pose.dy;
  if (pose.tail == TailPose::low) {
    // Only the tip moves while the base stays put: at the hunting dy of 1.2 the tip's centre goes
    // from row 14.2 to 14.8.
    const double t = pose.tailTwitch ? 0.6 : 0.0;
    return TailEllipses{Ellipse{17, 13.5 + dy, 1.9, 2}, Ellipse{19, (13 + dy) + t, 1.3, 1.1}};
  }
  return TailEllipses{Ellipse{17, 10 + dy, 1.9, 2.4}, Ellipse{17.6, 5.4 + dy, 1.5, 1.5}};
}

BodyEllipses bodyEllipses(const CatPose& pose) {
  const double dy = pose.dy;
  return BodyEllipses{
      .head = shifted(10, 6.5, 5.5, 4.5, dy),
      .body = shifted(10, 13, 7.5, 4.8, dy),
      .notch = shifted(10, 17, 1.2, 1.4, dy),
      .leftPaw = shifted(6.7, 16.4, 2, 1.5, dy),
      .rightPaw = shifted(13.3, 16.4, 2, 1.5, dy),
      .chestPatch = shifted(10, 13.5, 3.2, 3, dy),
      .headPatch = shifted(6.8, 5.2, 2.1, 1.9, dy),
      .bodyPatch = shifted(14.2, 12.6, 2.4, 2.2, dy),
  };
}

CatRegions catRegions(const CatPose& pose, int x, int y) {
  return regionsOf(bodyEllipses(pose), earEllipses(pose), tailEllipses(pose), x, y);
}

bool inCatSilhouette(const CatPose& pose, int x, int y) { return any(catRegions(pose, x, y)); }

std::vector<PixelRect> catRects(const Breed& breed, CatState state, int frame) {
  const CatPose pose = catPose(state, frame);
  const BodyEllipses parts = bodyEllipses(pose);
  const EarEllipses ears = earEllipses(pose);
  const TailEllipses tail = tailEllipses(pose);
  auto inSilhouette = [&](int x, int y) { return any(regionsOf(parts, ears, tail, x, y)); };

  std::vector<PixelRect> out;
  out.reserve(kCatGridW * kCatGridH);
  for (int y = 0; y < kCatGridH; ++y) {
    for (int x = 0; x < kCatGridW; ++x) {
      const CatRegions regions = regionsOf(parts, ears, tail, x, y);
      if (!any(regions)) continue;
      // Neighbours beyond the grid are tested like any other cell, so the
      // hunting cat's body runs off the bottom edge without a rim there.
      const bool rim = !inSilhouette(x - 1, y) || !inSilhouette(x + 1, y) ||
                       !inSilhouette(x, y - 1) || !inSilhouette(x, y + 1);
      const std::string_view color =
          rim ? kOutlineColor : innerColor(breed, parts, regions, x, y);
      out.push_back(rect(x, y, 1, 1, color));
    }
  }

  const double dy = pose.dy;
  out.push_back(rect(9, roundHalfUp(8.1 + dy), 2, 1, kNoseColor));
  const double eyeRow = 6.3 + dy;
  addEye(out, breed, pose.eyes, 7, eyeRow);
  addEye(out, breed, pose.eyes, 13, eyeRow);
  if (pose.angry) {
    const int browRow = roundHalfUp(4.6 + dy);
    out.push_back(rect(5, browRow, 3, 1, kBrowColor));
    out.push_back(rect(12, browRow, 3, 1, kBrowColor));
  }
  return out;
}

std::vector<PixelRect> catRects(const Breed& breed, std::string_view state, int frame) {
  return catRects(breed, catStateFromWord(state), frame);
}

const std::vector<PixelRect>& CatRectsCache::rects(const Breed& breed, CatState state, int frame) {
  // The key is the pose rather than the state and frame, so idle frames 0 to 4 share one entry.
  const CatPose pose = catPose(state, frame);
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->pose == pose && it->breed == breed) {
      // Moves the hit to the back and keeps the others in order, so the front stays the least
      // recently used. The returned reference names the last slot, and a later call can put other
      // cells there or move the storage, so it must be read before the next call.
      std::rotate(it, it + 1, m_entries.end());
      return m_entries.back().rects;
    }
  }
  if (m_entries.size() == kCapacity) m_entries.erase(m_entries.begin());
  m_entries.push_back({.breed = breed, .pose = pose, .rects = catRects(breed, state, frame)});
  return m_entries.back().rects;
}

}  // namespace quillby
