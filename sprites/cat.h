// The procedural cat: a pose chosen by the cat state and animation frame
// places a dozen ellipses on a 20 x 18 grid, and the cells they cover are
// coloured from a breed and topped with the face.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "sprites/breeds.h"
#include "sprites/ellipse.h"
#include "art/pixel_rect.h"

namespace quillby {

inline constexpr int kCatGridW = 20;
inline constexpr int kCatGridH = 18;

inline constexpr std::string_view kNoseColor = "#f0a3a3";
inline constexpr std::string_view kBrowColor = "#ff5d5d";

enum class CatState { idle, sleep, hunt, annoyed };

// The state for its word ("idle", "sleep", "hunt", "annoyed"); any other
// word is the idle state.
CatState catStateFromWord(std::string_view word);
std::string_view catStateWord(CatState state);

enum class EarPose { up, forward, back, relaxed };
enum class EyePose { open, closed, narrow };
enum class TailPose { curled, low };

struct CatPose {
  double dy = 0;  // downward shift of every ellipse and face detail, in cells
  EarPose ears = EarPose::up;
  EyePose eyes = EyePose::open;
  TailPose tail = TailPose::curled;
  bool tailTwitch = false;  // drops the tip of the low tail
  bool angry = false;       // adds the brows

  friend bool operator==(const CatPose&, const CatPose&) = default;
};

// Idle blinks on frames 5, 11, 17, ...; the hunting tail twitches on odd frames.
CatPose catPose(CatState state, int frame);

struct EarEllipses {
  Ellipse earL;
  Ellipse earR;
};
EarEllipses earEllipses(const CatPose& pose);

struct TailEllipses {
  Ellipse base;
  Ellipse tip;
};
TailEllipses tailEllipses(const CatPose& pose);

// The head, the body with the notch cut between the paws, and the ellipses
// that only colour cells already in the silhouette.
struct BodyEllipses {
  Ellipse head;
  Ellipse body;
  Ellipse notch;
  Ellipse leftPaw;
  Ellipse rightPaw;
  Ellipse chestPatch;
  Ellipse headPatch;
  Ellipse bodyPatch;
};
BodyEllipses bodyEllipses(const CatPose& pose);

// Which shape regions a cell belongs to; the silhouette is their union.
struct CatRegions {
  bool head = false;
  bool body = false;
  bool ears = false;
  bool tail = false;
};
CatRegions catRegions(const CatPose& pose, int x, int y);
bool inCatSilhouette(const CatPose& pose, int x, int y);

// The sprite for the 20 x 18 grid: one 1 x 1 rectangle per silhouette cell in
// row-major order, then the nose, the eyes and, when angry, the brows.
std::vector<PixelRect> catRects(const Breed& breed, CatState state, int frame = 0);
std::vector<PixelRect> catRects(const Breed& breed, std::string_view state, int frame = 0);

// catRects for the few poses a stage shows, each worked out once: a stage
// asks at every frame step and every redraw of its screen, and working out
// a cat tests each cell and its four neighbours against a dozen ellipses.
class CatRectsCache {
 public:
  const std::vector<PixelRect>& rects(const Breed& breed, CatState state, int frame);

 private:
  struct Entry {
    Breed breed;
    CatPose pose;
    std::vector<PixelRect> rects;
  };
  // The hunting and the idle cat alternate between two poses each.
  static constexpr std::size_t kCapacity = 4;
  std::vector<Entry> m_entries;  // the most recently used last
};

}  // namespace quillby
