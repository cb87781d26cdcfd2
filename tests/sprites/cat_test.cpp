/*
 * Checks how a breed, a state and a frame become a cat drawn as coloured rectangles. A state word
 * becomes a CatState, that and the frame become a CatPose, the pose gives ellipses and cell
 * regions, and catRects yields one rectangle per silhouette cell followed by the face. The tests
 * take these stages singly and then against one another, for example the list's cells against the
 * silhouette. Later rectangles paint over earlier ones, so list order is part of what is checked.
 */
#include "sprites/cat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillby {
namespace {

// A breed with a different colour in every slot, so each cell's colour tells
// which rule painted it.
constexpr Breed kPlainBreed{
    .id = "test", .name = "Test", .fur = "#000001", .accent = "#000002",
    .belly = "#000003", .eye = "#000004"};
// Left out of kPlainBreed so that a test can either set these optional colours or see the fallback
// to accent.
constexpr std::string_view kPatchColor = "#000005";
constexpr std::string_view kPatternColor = "#000006";

const std::string kOutline(kOutlineColor);

// Works on a copy of kPlainBreed, so stripes, patches and the optional colours keep its defaults
// until a test sets them.
Breed withFlags(bool earsAccent, bool tailAccent, bool pawsAccent) {
  Breed b = kPlainBreed;
  b.earsAccent = earsAccent;
  b.tailAccent = tailAccent;
  b.pawsAccent = pawsAccent;
  return b;
}

// The colour that ends up showing in a cell once the list is painted in
// order, or empty text for a transparent cell.
std::string colorAt(const std::vector<PixelRect>& rects, int x, int y) {
  std::string color;
  for (const PixelRect& r : rects) {
    // Edges are half-open: {9, 8, 2, 1} covers x 9 and 10 but not 11. The loop runs on after a
    // hit, because a later rectangle hides an earlier one.
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) color = r.color;
  }
  return color;
}

struct CellCounts {
  int cells = 0;
  int outline = 0;
};

// Counts the grid's silhouette cells and those of them on the rim, straight
// from the shape regions.
CellCounts countSilhouette(const CatPose& pose) {
  CellCounts counts;
  for (int y = 0; y < kCatGridH; ++y) {
    for (int x = 0; x < kCatGridW; ++x) {
      if (!inCatSilhouette(pose, x, y)) continue;
      ++counts.cells;
      // A cell is on the rim if one of its four side neighbours is outside the shape; diagonals
      // don't count. Neighbours are looked up beyond the grid too, so a bottom-row cell with more
      // body below it isn't rim on that account.
      if (!inCatSilhouette(pose, x - 1, y) || !inCatSilhouette(pose, x + 1, y) ||
          !inCatSilhouette(pose, x, y - 1) || !inCatSilhouette(pose, x, y + 1)) {
        ++counts.outline;
      }
    }
  }
  return counts;
}

TEST(InsideEllipse, CountsCellCentresOnTheRimAsInside) {
  // The expected values follow from testing a cell at its centre, (x + 0.5, y + 0.5). For the
  // head, cell (4, 6) has its centre at (4.5, 6.5): (4.5 - 10) / 5.5 squared is 1 and the y term
  // is 0, so the sum of 1 still counts as inside. Cell (3, 6) gives about 1.4 and is out.
  const Ellipse unit{0, 0, 1, 1};
  const Ellipse head{10, 6.5, 5.5, 4.5};
  const struct {
    const char* name;
    int x, y;
    Ellipse e;
    bool inside;
  } cases[] = {
      {"centre cell", 0, 0, unit, true},
      {"negative cell", -1, -1, unit, true},
      {"just outside along x", 1, 0, unit, false},
      {"just outside along y", 0, -2, unit, false},
      {"left rim of the head, sum exactly 1", 4, 6, head, true},
      {"right rim of the head, sum exactly 1", 15, 6, head, true},
      {"one cell beyond the left rim", 3, 6, head, false},
      {"one cell beyond the right rim", 16, 6, head, false},
      {"far away", 100, -100, head, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(insideEllipse(c.x, c.y, c.e), c.inside);
  }
}

TEST(CatState, WordsMapToStatesAndUnknownWordsToIdle) {
  const struct {
    const char* word;
    CatState state;
  } cases[] = {
      {"idle", CatState::idle},     {"sleep", CatState::sleep},  {"hunt", CatState::hunt},
      {"annoyed", CatState::annoyed}, {"dance", CatState::idle}, {"", CatState::idle},
      {"Sleep", CatState::idle},    {"hunt ", CatState::idle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(catStateFromWord(c.word), c.state);
  }
  // Round trip from state to word and back. The list is written by hand, so a new CatState has to
  // be added here to be covered.
  for (CatState s : {CatState::idle, CatState::sleep, CatState::hunt, CatState::annoyed}) {
    EXPECT_EQ(catStateFromWord(catStateWord(s)), s);
  }
}

TEST(CatPose, FollowsStateAndFrame) {
  // The leading number is a drop in grid rows, which the ear and tail tests below add to cy. The
  // fifth value is the tail twitch, and the last is set only for the annoyed pose, whose face has
  // brows.
  const CatPose looking{0, EarPose::up, EyePose::open, TailPose::curled, false, false};
  const CatPose blinking{0, EarPose::up, EyePose::closed, TailPose::curled, false, false};
  const CatPose sleeping{0, EarPose::relaxed, EyePose::closed, TailPose::curled, false, false};
  const CatPose stalking{1.2, EarPose::forward, EyePose::narrow, TailPose::low, false, false};
  const CatPose twitching{1.2, EarPose::forward, EyePose::narrow, TailPose::low, true, false};
  const CatPose annoyed{0, EarPose::back, EyePose::narrow, TailPose::curled, false, true};
  // Blinks fall on frames 5, 11 and 17, the last of each run of six, so the neighbours 4 and 6
  // must look. The hunting tail goes by parity: 0 and 2 are still, 1 and 7 twitch.
  const struct {
    const char* name;
    std::string_view state;
    int frame;
    CatPose pose;
  } cases[] = {
      {"idle frame 0 looks", "idle", 0, looking},
      {"idle frame 4 looks", "idle", 4, looking},
      {"idle frame 5 blinks", "idle", 5, blinking},
      {"idle frame 6 looks", "idle", 6, looking},
      {"idle frame 11 blinks", "idle", 11, blinking},
      {"idle frame 17 blinks", "idle", 17, blinking},
      {"unknown word blinks like idle", "dance", 5, blinking},
      {"sleep", "sleep", 5, sleeping},
      {"hunt frame 0 holds the tail still", "hunt", 0, stalking},
      {"hunt frame 1 twitches", "hunt", 1, twitching},
      {"hunt frame 2 holds the tail still", "hunt", 2, stalking},
      {"hunt frame 7 twitches", "hunt", 7, twitching},
      {"annoyed", "annoyed", 1, annoyed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(catPose(catStateFromWord(c.state), c.frame), c.pose);
  }
}

TEST(CatPose, EarsMirrorAcrossTheGridAndShiftWithThePose) {
  // The right ear mirrors the left about x = 10, so its cx is 20 minus the left's: 6 gives 14 and
  // 5.9 gives 14.1.
  const struct {
    const char* name;
    CatPose pose;
    Ellipse earL;
    double rightCx;
  } cases[] = {
      {"up", catPose(CatState::idle, 0), {6, 2, 1.8, 2.3}, 14},
      {"relaxed", catPose(CatState::sleep, 0), {6, 2.7, 1.9, 2}, 14},
      {"back", catPose(CatState::annoyed, 0), {6, 3.4, 2.1, 1.5}, 14},
      {"forward, lowered by the hunt", catPose(CatState::hunt, 0), {5.9, 1.4 + 1.2, 1.8, 2.5},
       14.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EarEllipses ears = earEllipses(c.pose);
    EXPECT_EQ(ears.earL, c.earL);
    // Only the mirrored centre gets a tolerance, since 14.1 may differ in its last bits when it is
    // computed.
    EXPECT_DOUBLE_EQ(ears.earR.cx, c.rightCx);
    EXPECT_EQ(ears.earR.cy, c.earL.cy);
    EXPECT_EQ(ears.earR.rx, c.earL.rx);
    EXPECT_EQ(ears.earR.ry, c.earL.ry);
  }
}

TEST(CatPose, HuntingTailTipDropsOnOddFrames) {
  // The grouping in (13 + 1.2) + 0.6 matters: floating-point sums can round differently in another
  // order, and EXPECT_EQ adds no tolerance of its own. The twitch lowers just the tip; the base is
  // the same in both hunting rows.
  const struct {
    const char* name;
    CatPose pose;
    Ellipse base;
    Ellipse tip;
  } cases[] = {
      {"curled", catPose(CatState::idle, 1), {17, 10, 1.9, 2.4}, {17.6, 5.4, 1.5, 1.5}},
      {"low, still", catPose(CatState::hunt, 0), {17, 13.5 + 1.2, 1.9, 2},
       {19, 13 + 1.2, 1.3, 1.1}},
      {"low, twitching", catPose(CatState::hunt, 1), {17, 13.5 + 1.2, 1.9, 2},
       {19, (13 + 1.2) + 0.6, 1.3, 1.1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TailEllipses tail = tailEllipses(c.pose);
    EXPECT_EQ(tail.base, c.base);
    EXPECT_EQ(tail.tip, c.tip);
  }

  const Breed& snowy = findBreed("snowy");
  // Frames 0 and 1 have equal cell, rim and list counts in the size table further down, so it
  // takes a comparison of the lists themselves to show that the tail moves.
  EXPECT_NE(catRects(snowy, "hunt", 0), catRects(snowy, "hunt", 1));
  EXPECT_EQ(catRects(snowy, "hunt", 0), catRects(snowy, "hunt", 2));
  EXPECT_EQ(catRects(snowy, "hunt", 1), catRects(snowy, "hunt", 3));
}

// A stage's cache answers as catRects does through state, frame and breed
// changes, including after a pose has been pushed out and comes back.
TEST(CatRects, TheCacheGivesWhatCatRectsGives) {
  // One cache serves the whole walk, so an entry handed out for the wrong breed, state or frame
  // shows up as a mismatch.
  CatRectsCache cache;
  const auto breeds = breedCatalog();
  // The first idle run blinks at frame 5 and looks again at 6. Idle and hunt return later in the
  // walk, which asks the cache for poses it met before.
  const struct {
    CatState state;
    int frames;
  } walk[] = {{CatState::idle, 7}, {CatState::hunt, 4}, {CatState::sleep, 2}, {CatState::annoyed, 1},
              {CatState::idle, 6}, {CatState::hunt, 3}};
  for (std::size_t b = 0; b < 3; ++b) {
    for (const auto& step : walk) {
      for (int frame = 0; frame < step.frames; ++frame) {
        SCOPED_TRACE(testing::Message() << breeds[b].id << " " << catStateWord(step.state) << " " << frame);
        EXPECT_EQ(cache.rects(breeds[b], step.state, frame), catRects(breeds[b], step.state, frame));
      }
    }
  }
  // The loop ended on the third breed, so this goes back to the first after two others have used
  // the cache.
  EXPECT_EQ(cache.rects(breeds[0], CatState::hunt, 1), catRects(breeds[0], CatState::hunt, 1));
}

TEST(CatRects, SilhouetteAndListSizesPerPoseForEveryBreed) {
  // listSize is cells plus the face: 206 + 5 with open eyes, 206 + 3 in a blink, 201 + 5 in the
  // hunt and 196 + 7 when annoyed, where two brows are added. Rim cells are already among the
  // cells and add no rectangles.
  const struct {
    const char* name;
    std::string_view state;
    int frame;
    int cells;
    int outline;
    std::size_t listSize;
  } cases[] = {
      {"idle, eyes open", "idle", 0, 206, 62, 211},
      {"idle blink", "idle", 5, 206, 62, 209},
      {"sleep", "sleep", 0, 204, 62, 207},
      {"hunt", "hunt", 0, 201, 57, 206},
      {"hunt, tail twitching", "hunt", 1, 201, 57, 206},
      {"annoyed", "annoyed", 0, 196, 60, 203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CatPose pose = catPose(catStateFromWord(c.state), c.frame);
    const CellCounts counts = countSilhouette(pose);
    EXPECT_EQ(counts.cells, c.cells);
    EXPECT_EQ(counts.outline, c.outline);

    // The cells come first, one per silhouette cell in row-major order; the
    // breed changes only their colours.
    std::vector<PixelRect> expectedCells;
    for (int y = 0; y < kCatGridH; ++y) {
      for (int x = 0; x < kCatGridW; ++x) {
        if (inCatSilhouette(pose, x, y)) expectedCells.push_back(PixelRect{x, y, 1, 1, ""});
      }
    }
    for (const Breed& breed : breedCatalog()) {
      SCOPED_TRACE(std::string(breed.id));
      const std::vector<PixelRect> rects = catRects(breed, c.state, c.frame);
      ASSERT_EQ(rects.size(), c.listSize);
      ASSERT_EQ(expectedCells.size(), static_cast<std::size_t>(c.cells));
      int outline = 0;
      for (std::size_t i = 0; i < expectedCells.size(); ++i) {
        PixelRect cell = rects[i];
        // Has to come before the colour is cleared. The total agrees with the rim count only while
        // no breed paints an inner cell in the outline colour.
        if (cell.color == kOutline) ++outline;
        cell.color.clear();
        EXPECT_EQ(cell, expectedCells[i]) << "at index " << i;
      }
      EXPECT_EQ(outline, c.outline);
    }
  }
}

TEST(CatRects, HeadRimCellsBelongToTheSilhouette) {
  // These poses have no drop, so the head is the ellipse from the InsideEllipse test and its sum
  // at x 4 and 15 on row 6 is exactly 1. A strict comparison would lose both cells. The hunt,
  // lowered by 1.2, is not in the list.
  for (std::string_view state : {"idle", "sleep", "annoyed"}) {
    SCOPED_TRACE(std::string(state));
    const CatPose pose = catPose(catStateFromWord(state), 0);
    const std::vector<PixelRect> rects = catRects(kPlainBreed, state);
    for (int x : {4, 15}) {
      EXPECT_TRUE(catRegions(pose, x, 6).head);
      EXPECT_FALSE(colorAt(rects, x, 6).empty());
    }
  }
}

TEST(CatRects, HuntingBodyRunsPastTheBottomOfTheGrid) {
  const CatPose pose = catPose(CatState::hunt, 0);
  for (int x : {7, 8, 11, 12}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(catRegions(pose, x, 18).body);
  }
  EXPECT_FALSE(inCatSilhouette(pose, 9, 18));
  EXPECT_FALSE(inCatSilhouette(pose, 10, 18));

  const struct {
    const char* name;
    Breed breed;
    std::string paw;
  } breeds[] = {
      {"paws in belly", withFlags(false, false, false), "#000003"},
      {"paws in accent", withFlags(false, false, true), "#000002"},
  };
  for (const auto& b : breeds) {
    SCOPED_TRACE(b.name);
    const std::vector<PixelRect> rects = catRects(b.breed, CatState::hunt);
    // With body below them on row 18, cells 7 and 12 aren't rim and show the paw colour. Cells 8
    // and 11 have body below as well, but another side of theirs is open, so they stay outline.
    EXPECT_EQ(colorAt(rects, 7, 17), b.paw);
    EXPECT_EQ(colorAt(rects, 12, 17), b.paw);
    EXPECT_EQ(colorAt(rects, 8, 17), kOutline);
    EXPECT_EQ(colorAt(rects, 11, 17), kOutline);
  }
}

TEST(CatRects, UnknownStateWordsDrawLikeIdle) {
  // Frame 0 has open eyes and 5 is a blink, so the fallback must follow the frame too. The last
  // check covers the overload that takes a CatState.
  for (int frame : {0, 5}) {
    SCOPED_TRACE(frame);
    const std::vector<PixelRect> idle = catRects(kPlainBreed, "idle", frame);
    EXPECT_EQ(catRects(kPlainBreed, "dance", frame), idle);
    EXPECT_EQ(catRects(kPlainBreed, "", frame), idle);
    EXPECT_EQ(catRects(kPlainBreed, CatState::idle, frame), idle);
  }
}

TEST(CatRects, FaceFollowsThePose) {
  const std::string nose(kNoseColor);
  const std::string brow(kBrowColor);
  const std::string eye(kPlainBreed.eye);
  // Each list starts with the nose, which the last check in the loop relies on. The hunt's drop of
  // 1.2 shows as one whole row: nose at 9 instead of 8, narrow eyes at 7 instead of 6.
  const struct {
    const char* name;
    std::string_view state;
    int frame;
    std::vector<PixelRect> face;
  } cases[] = {
      {"idle, eyes open", "idle", 0,
       {{9, 8, 2, 1, nose}, {6, 5, 2, 2, kOutline}, {6, 6, 1, 1, eye}, {12, 5, 2, 2, kOutline},
        {12, 6, 1, 1, eye}}},
      {"idle blink", "idle", 5,
       {{9, 8, 2, 1, nose}, {6, 6, 2, 1, kOutline}, {12, 6, 2, 1, kOutline}}},
      {"idle second blink", "idle", 11,
       {{9, 8, 2, 1, nose}, {6, 6, 2, 1, kOutline}, {12, 6, 2, 1, kOutline}}},
      {"sleep", "sleep", 0, {{9, 8, 2, 1, nose}, {6, 6, 2, 1, kOutline}, {12, 6, 2, 1, kOutline}}},
      {"annoyed", "annoyed", 0,
       {{9, 8, 2, 1, nose}, {6, 6, 3, 1, kOutline}, {6, 6, 2, 1, eye}, {12, 6, 3, 1, kOutline},
        {12, 6, 2, 1, eye}, {5, 5, 3, 1, brow}, {12, 5, 3, 1, brow}}},
      {"hunt", "hunt", 1,
       {{9, 9, 2, 1, nose}, {6, 7, 3, 1, kOutline}, {6, 7, 2, 1, eye}, {12, 7, 3, 1, kOutline},
        {12, 7, 2, 1, eye}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PixelRect> rects = catRects(kPlainBreed, c.state, c.frame);
    // Guards the step back from end() below, which would pass begin() if the list were shorter
    // than the face.
    ASSERT_GE(rects.size(), c.face.size());
    const std::vector<PixelRect> tail(rects.end() - static_cast<std::ptrdiff_t>(c.face.size()),
                                      rects.end());
    EXPECT_EQ(tail, c.face);
    // The face paints over the cells beneath it.
    EXPECT_EQ(colorAt(rects, 10, c.face[0].y), nose);
  }
}

TEST(CatRects, CellColoursFollowThePriorityChain) {
  Breed striped = withFlags(false, false, false);
  striped.stripes = true;
  striped.pattern = kPatternColor;
  Breed stripedInAccent = striped;
  stripedInAccent.pattern.reset();
  Breed chest = striped;
  chest.hasChestPatch = true;
  // Keeps the stripes and their colour, so accent at (6, 2) shows the ear winning on a stripe row
  // rather than a stripe being absent.
  Breed allAccents = striped;
  allAccents.earsAccent = allAccents.tailAccent = allAccents.pawsAccent = true;
  Breed patched = withFlags(false, false, false);
  patched.headPatch = patched.bodyPatch = true;
  Breed patchedInColour = patched;
  patchedInColour.patchColor = kPatchColor;
  Breed patchedAccentEars = patchedInColour;
  patchedAccentEars.earsAccent = true;

  const std::string fur(kPlainBreed.fur);
  const std::string accent(kPlainBreed.accent);
  const std::string belly(kPlainBreed.belly);
  const std::string patch(kPatchColor);
  const std::string pattern(kPatternColor);

  // (6, 2) is inside an upright ear, (17, 14) inside the low tail and (7, 17)
  // inside the hunting left paw, all on stripe rows; (10, 11) is in the chest
  // patch on a stripe row; (6, 4) is in the head patch, (6, 3) in both the
  // head patch and an ear, and (14, 12) in the body patch.
  const struct {
    // Stripe rows are those with y % 3 == 2, such as 2, 11, 14 and 17. The cells without a patch,
    // (6, 4) and (14, 12), lie off those rows, so the striped breed shows plain fur there.
    const char* name;
    Breed breed;
    CatState state;
    int x, y;
    std::string color;
  } cases[] = {
      {"ear in fur, no stripe", striped, CatState::idle, 6, 2, fur},
      {"ear in accent", allAccents, CatState::idle, 6, 2, accent},
      {"tail in fur, no stripe", striped, CatState::hunt, 17, 14, fur},
      {"tail in accent", allAccents, CatState::hunt, 17, 14, accent},
      {"paw in belly, no stripe", striped, CatState::hunt, 7, 17, belly},
      {"paw in accent", allAccents, CatState::hunt, 7, 17, accent},
      {"chest patch over stripe", chest, CatState::idle, 10, 11, belly},
      {"stripe in pattern", striped, CatState::idle, 10, 11, pattern},
      {"stripe falls back to accent", stripedInAccent, CatState::idle, 10, 11, accent},
      {"no stripe between stripe rows", striped, CatState::idle, 10, 12, fur},
      {"head patch falls back to accent", patched, CatState::idle, 6, 4, accent},
      {"body patch falls back to accent", patched, CatState::idle, 14, 12, accent},
      {"head patch in patch colour", patchedInColour, CatState::idle, 6, 4, patch},
      {"body patch in patch colour", patchedInColour, CatState::idle, 14, 12, patch},
      {"no head patch without the flag", striped, CatState::idle, 6, 4, fur},
      {"no body patch without the flag", striped, CatState::idle, 14, 12, fur},
      {"head patch wins over the ear it overlaps", patchedAccentEars, CatState::idle, 6, 3, patch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colorAt(catRects(c.breed, c.state), c.x, c.y), c.color);
  }
}

TEST(CatRects, StripesNeverCoverEarsTailPawsOrChest) {
  Breed breed = withFlags(false, false, false);
  breed.hasChestPatch = true;
  breed.stripes = true;
  breed.pattern = kPatternColor;
  const std::string pattern(kPatternColor);

  const struct {
    std::string_view state;
    int frame;
  } poses[] = {{"idle", 0}, {"idle", 5}, {"sleep", 0}, {"hunt", 0}, {"hunt", 1}, {"annoyed", 0}};
  for (const auto& p : poses) {
    SCOPED_TRACE(std::string(p.state) + " " + std::to_string(p.frame));
    const CatPose pose = catPose(catStateFromWord(p.state), p.frame);
    const BodyEllipses parts = bodyEllipses(pose);
    int stripeCells = 0;
    for (const PixelRect& r : catRects(breed, p.state, p.frame)) {
      // No other slot of this breed holds the pattern colour, so it picks out the stripe cells.
      // The list is read directly, not the final picture, so a stripe cell hidden by the face is
      // checked too.
      if (r.color != pattern) continue;
      ++stripeCells;
      SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
      const CatRegions regions = catRegions(pose, r.x, r.y);
      EXPECT_EQ(r.y % 3, 2);
      EXPECT_FALSE(regions.ears);
      EXPECT_FALSE(regions.tail);
      EXPECT_FALSE(insideEllipse(r.x, r.y, parts.leftPaw));
      EXPECT_FALSE(insideEllipse(r.x, r.y, parts.rightPaw));
      EXPECT_FALSE(insideEllipse(r.x, r.y, parts.chestPatch));
    }
    // Without this, a pose that drew no stripes at all would pass.
    EXPECT_GT(stripeCells, 0);
  }

  // The idle cat's bottom row is all rim, so no stripe shows there.
  const std::vector<PixelRect> idle = catRects(breed, CatState::idle);
  // Row 17 would be a stripe row, 17 % 3 being 2, so outline here shows that the rim wins over
  // stripes.
  for (int x = 0; x < kCatGridW; ++x) {
    if (inCatSilhouette(catPose(CatState::idle, 0), x, 17)) {
      EXPECT_EQ(colorAt(idle, x, 17), kOutline);
    }
  }
}

}  // namespace
}  // namespace quillby
