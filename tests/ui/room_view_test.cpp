/*
 * Checks the room tab's contents by building its element tree in memory and searching it, without
 * a DOM. The first two tests cover the helpers for the unlock line and the piece widths. The
 * others call roomView with chosen props, find parts of the result by class and run the click
 * handlers stored in it directly. Pointers into the tree are good only while the view lives.
 */
#include "ui/room_view.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillby::ui {
namespace {

// Searches depth first, a node before its children, and returns the first hit or null. Only the
// first word of a class attribute counts: btn finds "btn btn-primary", but btn-primary does not.
const Element* findClass(const Element& node, const std::string& cls) {
  for (const auto& [name, value] : node.attrs) {
    if (name == "class" && (value == cls || value.rfind(cls + " ", 0) == 0)) return &node;
  }
  for (const Element& c : node.children) {
    if (const Element* hit = findClass(c, cls)) return hit;
  }
  return nullptr;
}

std::string attrOf(const Element& node, const std::string& name) {
  for (const auto& [n, v] : node.attrs) {
    if (n == name) return v;
  }
  // A marker that differs from the empty string, since an attribute such as disabled is present
  // with an empty value.
  return "<none>";
}

TEST(RoomView, NextUnlockLineNamesTheNextPieceAndHowFarAwayItIs) {
  const struct {
    int total;
    const char* line;
  } cases[] = {
      {0, "Next unlock at 1 sessions: Food Bowl (0/1)"},
      {1, "Next unlock at 5 sessions: Scratching Post (1/5)"},
      {4, "Next unlock at 5 sessions: Scratching Post (4/5)"},
      {7, "Next unlock at 10 sessions: Cat Bed (7/10)"},
      {99, "Next unlock at 100 sessions: Cozy Rug (99/100)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    auto next = nextUnlock(c.total);
    ASSERT_TRUE(next);
    EXPECT_EQ(nextUnlockText(*next, c.total), c.line);
  }
}

// The bowl's 40.8 is a grid of 12 times 3.4, while a grid of 10 would give 34 and is raised to 36.
TEST(RoomView, DecorationsStandAtTheLargerOf36AndTheirGridTimes3Point4) {
  const struct {
    const char* id;
    double width;
  } cases[] = {
      {"bowl", 40.8},  {"scratcher", 36},  {"bed", 54.4},       {"window", 47.6},
      {"plant", 36},   {"toybasket", 47.6}, {"bookshelf", 47.6}, {"rug", 68},
  };
  const auto catalog = decorationCatalog();
  // Stops the test on a mismatch, because the loop indexes cases with the catalogue's size.
  ASSERT_EQ(catalog.size(), std::size(cases));
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    EXPECT_EQ(catalog[i].id, cases[i].id);
    EXPECT_DOUBLE_EQ(decorationWidth(catalog[i]), cases[i].width);
  }
}

TEST(RoomView, ShowsTheUnlockedPiecesTheLineAndTheTreats) {
  const struct {
    int total;
    double treats;
    std::vector<std::string> items;
    bool line;
    const char* treatText;
  } cases[] = {
      {0, 0, {}, true, "TREATS: 0"},
      {5, 1, {"bowl", "scratcher"}, true, "TREATS: 1"},
      {100, 12, {"bowl", "scratcher", "bed", "window", "plant", "toybasket", "bookshelf", "rug"}, false,
       "TREATS: 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    RoomViewProps props;
    props.totalSessions = c.total;
    props.treats = c.treats;
    props.happiness = 42.5;
    props.health = 80;
    props.dailyGoal = 3;
    const Element view = roomView(std::move(props));
    const Element* decorations = findClass(view, "room-decorations");
    ASSERT_TRUE(decorations);
    std::vector<std::string> keys;
    for (const Element& item : decorations->children) {
      keys.push_back(item.key);
      ASSERT_EQ(item.children.size(), 1u);
      EXPECT_EQ(item.children[0].tag, "canvas");
    }
    EXPECT_EQ(keys, c.items);
    EXPECT_EQ(findClass(view, "next-unlock") != nullptr, c.line);
    EXPECT_EQ(findClass(view, "treat-count")->textContent, c.treatText);
    const Element* actions = findClass(view, "care-actions");
    for (int b = 0; b < 2; ++b) {
      EXPECT_EQ(attrOf(actions->children[b], "disabled"), c.treats > 0 ? "<none>" : "");
    }
    // The first care-fill found shows the happiness of 42.5, not the health of 80.
    EXPECT_EQ(findClass(view, "care-fill")->style, (Element::Pairs{{"width", "42.5%"}}));
  }
}

TEST(RoomView, GoalButtonsAskForOneLessAndOneMore) {
  std::vector<double> asked;
  RoomViewProps props;
  props.dailyGoal = 3;
  props.onSetGoal = [&](double goal) { asked.push_back(goal); };
  const Element view = roomView(std::move(props));
  const Element* row = findClass(view, "goal-row");
  ASSERT_TRUE(row);
  ASSERT_EQ(row->children.size(), 5u);
  EXPECT_EQ(row->children[2].textContent, "3");
  // Children 1 and 3 are the buttons on either side of the number; with a goal of 3 they ask for 2
  // and 4. If a button has no handler, at(0) throws instead of reading past the end.
  row->children[1].handlers.at(0).second();
  row->children[3].handlers.at(0).second();
  EXPECT_EQ(asked, (std::vector<double>{2, 4}));
}

}  // namespace
}  // namespace quillby::ui
