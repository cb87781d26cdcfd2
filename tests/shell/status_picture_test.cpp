/*
 * Compares the minutes icon, cell by cell, with drawings made here as rows of characters.
 * expectedRows composes the rows from its own glyphs, cellColour turns each character into a
 * colour, and both are held against minutesPicture, whose cells lie row after row in one flat
 * array. Two icons are also written out by hand, which guards against a mistake in the composing
 * itself. The last test follows the cells into enlarged ARGB bytes.
 */
#include "shell/desktop/status_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quillby {
namespace {

// The digits as they should look, five cells by seven, drawn here apart
// from the program's own table.
const std::map<char, std::vector<std::string>> kExpectedGlyphs = {
    {'0', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
};

// The whole icon as rows of characters: '.' transparent, 'o' the rim, ' '
// the dark screen, '#' the digits.
std::vector<std::string> expectedRows(const std::string& text) {
  std::vector<std::string> rows(16, "o              o");
  rows[0] = rows[15] = ".oooooooooooooo.";
  // Each character takes 5 cells and a gap of 2, with no gap after the last: 5 cells for one
  // character, 12 for two.
  const int width = static_cast<int>(text.size()) * 7 - 2;
  // Whole-number division puts a single character at column 5, with 5 free cells to its left and 6
  // to its right. Two characters start at column 2.
  const int left = (16 - width) / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // at throws for a character without a glyph, so a text that cannot be drawn fails the test
    // instead of leaving a gap.
    const auto& glyph = kExpectedGlyphs.at(text[i]);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 5; ++x) {
        if (glyph[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') {
          // The glyphs fill rows 4 to 10. In "24" the 4 begins at column 2 + 7 = 9, so the top of
          // its stem, the fourth cell of the glyph, lands in column 12.
          rows[static_cast<std::size_t>(4 + y)][static_cast<std::size_t>(left + static_cast<int>(i) * 7 + x)] = '#';
        }
      }
    }
  }
  return rows;
}

Rgba cellColour(char c, Rgba ink) {
  switch (c) {
    // An empty Rgba stands for a transparent cell.
    case '.': return {};
    case 'o': return kOutlineGreen;
    case '#': return ink;
    default: return kScreenGreen;
  }
}

// The ends are held so that the text stays within two characters: 0 and -3 give "<1", and 150
// gives "99". Three characters would need 3 * 7 - 2 = 19 cells, more than the 16 of the icon.
TEST(StatusPicture, MinutesText) {
  const struct {
    int minutes;
    const char* text;
  } cases[] = {{0, "<1"}, {-3, "<1"}, {1, "1"}, {9, "9"}, {10, "10"}, {24, "24"}, {60, "60"}, {150, "99"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(minutesText(c.minutes), c.text);
  }
}

TEST(StatusPicture, TwoPicturesDrawnInFull) {
  const struct {
    const char* name;
    int minutes;
    Phase phase;
    std::vector<std::string> rows;
  } cases[] = {
      {"24 minutes of a focus", 24, Phase::focus,
       {".oooooooooooooo.",
        "o              o",
        "o              o",
        "o              o",
        "o  ###      #  o",
        "o #   #    ##  o",
        "o     #   # #  o",
        "o    #   #  #  o",
        "o   #    ##### o",
        "o  #        #  o",
        "o #####     #  o",
        "o              o",
        "o              o",
        "o              o",
        "o              o",
        ".oooooooooooooo."}},
      {"the last minute of a break", 0, Phase::breakTime,
       {".oooooooooooooo.",
        "o              o",
        "o              o",
        "o              o",
        "o    #     #   o",
        "o   #     ##   o",
        "o  #       #   o",
        "o #        #   o",
        "o  #       #   o",
        "o   #      #   o",
        "o    #    ###  o",
        "o              o",
        "o              o",
        "o              o",
        "o              o",
        ".oooooooooooooo."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StatusPicture picture = minutesPicture(c.minutes, c.phase);
    for (int y = 0; y < kStatusGrid; ++y) {
      for (int x = 0; x < kStatusGrid; ++x) {
        SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
        // The ink comes from phaseColour here, so this test settles the shapes. Which colour
        // belongs to which phase is settled by the next one.
        EXPECT_EQ(picture[static_cast<std::size_t>(y * kStatusGrid + x)],
                  cellColour(c.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], phaseColour(c.phase)));
      }
    }
  }
}

TEST(StatusPicture, EveryMinuteOfEveryPhaseCellByCell) {
  // The inks are named outright and not asked of phaseColour, so a phase given another's colour
  // fails.
  const struct {
    Phase phase;
    Rgba ink;
  } phases[] = {{Phase::ready, kPhosphorGreen}, {Phase::focus, kAmber},
                {Phase::breakTime, kSkyBlue}};
  for (const auto& p : phases) {
    for (int minutes = 0; minutes <= 60; ++minutes) {
      SCOPED_TRACE(std::to_string(minutes) + " minutes, phase " + std::to_string(static_cast<int>(p.phase)));
      const std::vector<std::string> rows = expectedRows(minutes == 0 ? "<1" : std::to_string(minutes));
      const StatusPicture picture = minutesPicture(minutes, p.phase);
      // Counted over the whole picture, so one bad icon gives a single failure and not up to 256
      // of them. The loops draw 61 minutes in 3 phases, 183 icons.
      int wrong = 0;
      for (int y = 0; y < kStatusGrid; ++y) {
        for (int x = 0; x < kStatusGrid; ++x) {
          const Rgba want = cellColour(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], p.ink);
          if (picture[static_cast<std::size_t>(y * kStatusGrid + x)] != want) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The bytes are checked one by one as alpha, red, green, blue, because a comparison of whole
// 32-bit words would depend on the byte order of the machine.
TEST(StatusPicture, PixmapsEnlargeCellsAsArgbInNetworkOrder) {
  const StatusPicture picture = minutesPicture(24, Phase::focus);
  const std::vector<std::uint8_t> argb = argbPixels(picture, 2);
  ASSERT_EQ(argb.size(), 32u * 32u * 4u);
  const struct {
    const char* name;
    // Positions in the enlarged picture, where each cell is 2 by 2 pixels. Pixel 7,9 falls in cell
    // 3,4, the first inked cell of the 2, and 1,1 still falls in the cut corner 0,0.
    int x, y;
    Rgba want;
  } cases[] = {
      {"a cut corner", 1, 1, {}},
      {"the rim", 2, 0, kOutlineGreen},
      {"the screen", 4, 4, kScreenGreen},
      {"the top of the 2, right half of its cell", 7, 9, kAmber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t at = static_cast<std::size_t>((c.y * 32 + c.x) * 4);
    EXPECT_EQ(argb[at], c.want.a);
    EXPECT_EQ(argb[at + 1], c.want.r);
    EXPECT_EQ(argb[at + 2], c.want.g);
    EXPECT_EQ(argb[at + 3], c.want.b);
  }
  EXPECT_EQ(catArgbPixels(32).size(), 32u * 32u * 4u);
  // A size it does not draw gives an empty vector, which callers can test for.
  EXPECT_TRUE(catArgbPixels(20).empty());
}

}  // namespace
}  // namespace quillby
