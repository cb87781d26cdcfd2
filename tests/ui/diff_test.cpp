#include "ui/diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/fake/fake_dom.h"
#include "ui/renderer.h"

namespace quillby::ui {
namespace {

// Renders `before`, then `after`, and gives the operations of the second
// redraw with the document they left.
struct TwoRenders {
  FakeDom dom;
  Renderer renderer{dom};
  std::vector<DomOp> ops;

  TwoRenders(Element before, Element after) {
    renderer.render(std::move(before));
    const int applies = dom.applies();
    renderer.render(std::move(after));
    if (dom.applies() > applies) ops = dom.lastOps();
  }
};

std::vector<OpKind> kinds(const std::vector<DomOp>& ops) {
  std::vector<OpKind> out;
  for (const auto& op : ops) out.push_back(op.kind);
  return out;
}

TEST(Diff, WritesOnlyWhatChangedOnOneElement) {
  const struct {
    const char* name;
    Element before;
    Element after;
    std::vector<DomOp> ops;
  } cases[] = {
      {"nothing", Element("div").cls("a").text("x"), Element("div").cls("a").text("x"), {}},
      {"text", Element("div").text("24:59"), Element("div").text("24:58"),
       {{.kind = OpKind::setText, .node = 2, .parent = 0, .before = 0, .name = "", .value = "24:58", .slot = 0, .canvas = {}}}},
      {"class", Element("div").cls("tab-btn"), Element("div").cls("tab-btn tab-btn-active"),
       {{.kind = OpKind::setAttr, .node = 2, .parent = 0, .before = 0, .name = "class", .value = "tab-btn tab-btn-active", .slot = 0, .canvas = {}}}},
      {"attribute removed", Element("button").attr("disabled", ""), Element("button"),
       {{.kind = OpKind::removeAttr, .node = 2, .parent = 0, .before = 0, .name = "disabled", .value = "", .slot = 0, .canvas = {}}}},
      {"style changed and removed", Element("div").css("width", "1%").css("left", "3px"), Element("div").css("width", "2%"),
       {{.kind = OpKind::setStyle, .node = 2, .parent = 0, .before = 0, .name = "width", .value = "2%", .slot = 0, .canvas = {}},
        {.kind = OpKind::removeStyle, .node = 2, .parent = 0, .before = 0, .name = "left", .value = "", .slot = 0, .canvas = {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoRenders r(c.before, c.after);
    EXPECT_EQ(r.ops, c.ops);
  }
}

TEST(Diff, ATagOrKeyChangeReplacesTheElementInPlace) {
  TwoRenders r(Element("div").child(Element("p").text("a")).child(Element("span").text("b")),
               Element("div").child(Element("h1").text("a")).child(Element("span").text("b")));
  EXPECT_EQ(kinds(r.ops), (std::vector{OpKind::remove, OpKind::create, OpKind::setText, OpKind::insert}));
  const auto& root = r.dom.node(r.dom.node(kContainerHandle).children[0]);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(r.dom.node(root.children[0]).tag, "h1");
  EXPECT_EQ(r.dom.text(root.children[1]), "b");
}

Element list(const std::string& keys) {
  Element ul("ul");
  for (char k : keys) ul.children.push_back(Element("li").withKey(std::string(1, k)).text(std::string(1, k)));
  return ul;
}

TEST(Diff, KeyedChildrenAreMatchedByKeyAndMovedAsLittleAsPossible) {
  const struct {
    const char* before;
    const char* after;
    int creates;
    int removes;
    int moves;
  } cases[] = {
      {"abc", "abc", 0, 0, 0},  {"abc", "abdc", 1, 0, 0}, {"abc", "xabc", 1, 0, 0}, {"abc", "ac", 0, 1, 0},
      {"abc", "cab", 0, 0, 1},  {"abcd", "dcba", 0, 0, 3}, {"abc", "bxa", 1, 1, 1},  {"abcde", "aecdb", 0, 0, 2},
      {"", "ab", 2, 0, 0},      {"ab", "", 0, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    TwoRenders r(list(c.before), list(c.after));
    int creates = 0, removes = 0, inserts = 0, setTexts = 0;
    for (const auto& op : r.ops) {
      creates += op.kind == OpKind::create;
      removes += op.kind == OpKind::remove;
      inserts += op.kind == OpKind::insert;
      setTexts += op.kind == OpKind::setText && op.value.size() == 1;
    }
    EXPECT_EQ(creates, c.creates);
    EXPECT_EQ(removes, c.removes);
    EXPECT_EQ(inserts - creates, c.moves);
    // A matched child keeps its node, so its text is never written again.
    EXPECT_EQ(setTexts, creates);
    const int ul = r.dom.node(kContainerHandle).children[0];
    std::string shown;
    for (int li : r.dom.node(ul).children) shown += r.dom.text(li);
    EXPECT_EQ(shown, c.after);
  }
}

TEST(Diff, UnkeyedChildrenAreMatchedByPositionBesideKeyedOnes) {
  TwoRenders r(Element("div")
                   .child(Element("p").text("1"))
                   .child(Element("p").withKey("k").text("k"))
                   .child(Element("p").text("2")),
               Element("div")
                   .child(Element("p").withKey("k").text("k"))
                   .child(Element("p").text("1"))
                   .child(Element("p").text("3")));
  // The keyed child moves; the unkeyed ones keep their nodes in order and
  // only the second one's text changes.
  EXPECT_EQ(kinds(r.ops), (std::vector{OpKind::setText, OpKind::insert}));
  const int div = r.dom.node(kContainerHandle).children[0];
  EXPECT_EQ(r.dom.text(div), "k13");
}

TEST(Diff, AHandlerSwapChangesTheTableEntryAndNeverTheListener) {
  FakeDom dom;
  Renderer renderer(dom);
  std::string clicked;
  auto button = [&](const char* which, bool armed) {
    return Element("div").child(Element("button").text("go").onClick(
        armed ? Element::Handler([&clicked, which] { clicked += which; }) : Element::Handler()));
  };
  renderer.render(button("a", true));
  EXPECT_EQ(dom.listenersAdded(), 1);
  const int btn = dom.node(dom.node(kContainerHandle).children[0]).children[0];

  const struct {
    const char* which;
    bool armed;
    const char* clickedAfter;
  } steps[] = {{"b", true, "b"}, {"c", false, "b"}, {"d", true, "bd"}, {"e", false, "bd"}, {"f", true, "bdf"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.which);
    const int applies = dom.applies();
    renderer.render(button(s.which, s.armed));
    EXPECT_EQ(dom.applies(), applies);
    dom.click(btn);
    EXPECT_EQ(clicked, s.clickedAfter);
  }
  EXPECT_EQ(dom.listenersAdded(), 1);
}

TEST(Diff, ACanvasIsRepaintedOnlyWhenItsCellsOrItsSizeChange) {
  auto canvas = [](std::vector<PixelRect> rects, int width) {
    return Element("canvas").attr("width", std::to_string(width)).paint({.cellPx = 4, .rects = std::move(rects)});
  };
  const std::vector<PixelRect> a = {{0, 0, 1, 1, "#ff0000"}};
  const std::vector<PixelRect> b = {{0, 0, 1, 1, "#00ff00"}};
  const struct {
    const char* name;
    Element after;
    bool paints;
  } cases[] = {
      {"same cells, new list", canvas(a, 8), false},
      {"other cells", canvas(b, 8), true},
      {"resized, same cells", canvas(a, 16), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoRenders r(canvas(a, 8), c.after);
    int paints = 0;
    for (const auto& op : r.ops) paints += op.kind == OpKind::paint;
    EXPECT_EQ(paints, c.paints ? 1 : 0);
  }
}

TEST(Encode, FlattensOperationsWithTheirStringsInOnePool) {
  std::vector<DomOp> ops(3);
  ops[0].kind = OpKind::setText;
  ops[0].node = 5;
  ops[0].value = "25:00";
  ops[1].kind = OpKind::setStyle;
  ops[1].node = 6;
  ops[1].name = "width";
  ops[1].value = "4%";
  ops[2].kind = OpKind::paint;
  ops[2].node = 7;
  ops[2].canvas = std::make_shared<const CanvasPaint>(CanvasPaint{.cellPx = 4, .rects = {{1, 2, 3, 4, "#1b1023"}}});
  const EncodedOps e = encodeOps(ops);
  EXPECT_EQ(e.count, 3);
  EXPECT_EQ(e.pool, "25:00width4%");
  EXPECT_EQ(e.words, (std::vector<std::int32_t>{8, 5, 0, 5, 6, 6, 5, 5, 10, 2, 9, 7, 4, 1, 1, 2, 3, 4, 0x1b1023}));
}

// A component that counts its own redraws and can ask for one.
class Counter final : public Component {
 public:
  Element render() override {
    ++renders;
    return Element("span").cls("counter").text(std::to_string(value));
  }
  void bump() {
    ++value;
    invalidate();
  }
  int value = 0;
  int renders = 0;
};

TEST(Renderer, AComponentRedrawsItsSubtreeAloneAndForgetsItselfWhenGone) {
  FakeDom dom;
  Renderer renderer(dom);
  auto counter = std::make_unique<Counter>();
  int screenRenders = 0;
  auto screen = [&] {
    ++screenRenders;
    Element root = Element("div").child(Element("p").text("header"));
    if (counter) root.children.push_back(counter->mount());
    return root;
  };
  renderer.render(screen());
  counter->bump();
  counter->bump();
  EXPECT_TRUE(renderer.componentsDirty());
  renderer.renderComponents();
  EXPECT_EQ(screenRenders, 1);
  EXPECT_EQ(counter->renders, 2);
  EXPECT_EQ(dom.lastOps().size(), 1u);
  EXPECT_EQ(dom.text(dom.first("counter")), "2");

  // A full redraw draws the component as part of the tree, and the next
  // partial one still finds it.
  renderer.render(screen());
  counter->bump();
  renderer.renderComponents();
  EXPECT_EQ(dom.text(dom.first("counter")), "3");

  counter.reset();
  renderer.render(screen());
  EXPECT_EQ(dom.first("counter"), 0);
  renderer.renderComponents();
}

}  // namespace
}  // namespace quillby::ui
