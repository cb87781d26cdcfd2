/*
 * Draws element trees through a Renderer into a FakeDom and checks both the operations that reach
 * the document and the document they leave. The small cases redraw one tree over another and look
 * at the second list of operations; a seeded random test compares a patched document with one
 * drawn from nothing, clicks included. Further on, operations are written by hand to check what
 * FakeDom refuses and how encodeOps lays them out, and a component is redrawn apart from its
 * screen.
 */
#include "ui/diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/fake/fake_dom.h"
#include "ui/renderer.h"

namespace quillby::ui {
namespace {

// Renders `before`, then `after`, and gives the operations of the second
// redraw with the document they left.
struct TwoRenders {
  // Members are built in the order they are declared, so the document has to stand above the
  // renderer that is constructed from it.
  FakeDom dom;
  Renderer renderer{dom};
  std::vector<DomOp> ops;

  TwoRenders(Element before, Element after) {
    renderer.render(std::move(before));
    // A redraw that changes nothing may send no list at all, and lastOps() would then still speak
    // of the first draw. With no new apply, ops stays empty, which is how the tests see an idle
    // redraw.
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

// The first element created gets handle 2, so the expected operations name node 2. Lists are
// compared whole, order included: in the last case the new width is set before the old left is
// removed.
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

// The first child's tag differs, so the p is removed and the h1 built from nothing: create,
// setText, and insert once it has its text. No operation is left over for the span, which keeps
// its node.
TEST(Diff, ATagOrKeyChangeReplacesTheElementInPlace) {
  TwoRenders r(Element("div").child(Element("p").text("a")).child(Element("span").text("b")),
               Element("div").child(Element("h1").text("a")).child(Element("span").text("b")));
  EXPECT_EQ(kinds(r.ops), (std::vector{OpKind::remove, OpKind::create, OpKind::setText, OpKind::insert}));
  const auto& root = r.dom.node(r.dom.node(kContainerHandle).children[0]);
  // Asserted and not just expected, because the next lines index both children.
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(r.dom.node(root.children[0]).tag, "h1");
  EXPECT_EQ(r.dom.text(root.children[1]), "b");
}

// Gives one li per character, with that character as both key and text; an empty string gives an
// empty ul. A character may stand only once in the string, since siblings of the same key are
// refused.
Element list(const std::string& keys) {
  Element ul("ul");
  for (char k : keys) ul.children.push_back(Element("li").withKey(std::string(1, k)).text(std::string(1, k)));
  return ul;
}

// The fewest moves are the surviving children less the longest run of them already in the right
// order. From abcde to aecdb, a, c and d can stay, so two move; from abcd to dcba just one can
// stay, so three move. From abc to bxa, c is removed, x is created and one of a and b moves past
// the other.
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
    // A created child needs an insert to enter the list, so the inserts beyond the creates are
    // moves of children that were already there. From abc to bxa there are two inserts and one
    // create, hence one move.
    EXPECT_EQ(creates, c.creates);
    EXPECT_EQ(removes, c.removes);
    EXPECT_EQ(inserts - creates, c.moves);
    // A matched child keeps its node, so its text is never written again.
    EXPECT_EQ(setTexts, creates);
    // The counts say nothing about where the children ended up, so the labels are read back in
    // child order.
    const int ul = r.dom.node(kContainerHandle).children[0];
    std::string shown;
    for (int li : r.dom.node(ul).children) shown += r.dom.text(li);
    EXPECT_EQ(shown, c.after);
  }
}

// Position counts among the unkeyed siblings alone. The p with 1 goes from index 0 to index 1 of
// the whole list, yet it is still the first unkeyed one and so meets its old self.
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

// A redraw that changes just the handler has to take effect without an apply. The steps alternate
// between real handlers and empty ones: after an empty one a click adds nothing, and the next real
// one works again through the listener added at the first draw.
TEST(Diff, AHandlerSwapChangesTheTableEntryAndNeverTheListener) {
  FakeDom dom;
  Renderer renderer(dom);
  std::string clicked;
  // The handler copies the pointer in which, not the text, so it has to point at something that
  // outlives the handler, as the string literals here do.
  auto button = [&](const char* which, bool armed) {
    return Element("div").child(Element("button").text("go").onClick(
        armed ? Element::Handler([&clicked, which] { clicked += which; }) : Element::Handler()));
  };
  renderer.render(button("a", true));
  EXPECT_EQ(dom.listenersAdded(), 1);
  // Looked up once and clicked after each step, so the button's node has to survive the redraws.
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

// Rectangles are compared by content, so an equal list in another vector paints nothing. A resize
// has to paint even with the same cells, because setting a canvas's size clears its bitmap and the
// canvas would otherwise stay blank.
TEST(Diff, ACanvasIsRepaintedOnlyWhenItsCellsOrItsSizeChange) {
  auto canvas = [](std::vector<PixelRect> rects, int width) {
    return Element("canvas")
        .attr("width", std::to_string(width))
        .attr("height", "8")
        .paint({.cellPx = 4, .rects = std::move(rects)});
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

// Random trees for the diff's property: keyed, unkeyed and mixed children
// drawn from small pools, so that two trees share keys, tags and values and
// a patch moves, keeps, removes and rewrites. Each handler leaves its own
// mark in the log when it runs.
class TreeMaker {
 public:
  // The same seed gives the same tree with the same marks, as the generator and the mark counter
  // both start afresh; the random test relies on this to build one tree several times. The log
  // isn't owned and has to outlive the handlers' clicks, since they write through its address.
  TreeMaker(unsigned seed, std::string* log) : m_random(seed), m_log(log) {}

  Element tree() { return element(0, ""); }

 private:
  // n has to be at least 1, or the range from 0 to n - 1 is empty.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  bool chance(int percent) { return pick(100) < percent; }

  // Builds an element and, by recursion, its subtree, down to depth 3. The order of the draws is
  // part of the result: adding, dropping or swapping a call to pick or chance changes the trees
  // that the seeds give.
  Element element(int depth, std::string key) {
    static const char* const tags[] = {"div", "span", "button", "canvas"};
    // The canvas is last in the list, so drawing from three at depth 0 keeps the root from being
    // one, which would end the tree at once.
    Element e(tags[pick(depth == 0 ? 3 : 4)]);
    e.key = std::move(key);
    static const char* const attrNames[] = {"class", "title", "data-level"};
    for (const char* name : attrNames) {
      if (chance(50)) e.attrs.emplace_back(name, std::string(1, static_cast<char>('a' + pick(3))));
    }
    static const char* const styleNames[] = {"width", "left", "color"};
    for (const char* name : styleNames) {
      if (chance(40)) e.style.emplace_back(name, std::to_string(pick(3)) + "px");
    }
    if (chance(40)) {
      const std::string mark = "<" + std::to_string(m_nextMark++) + ">";
      // The lambda copies this local pointer instead of capturing the maker, which is a temporary
      // in the test and gone before the first click.
      std::string* log = m_log;
      e.handlers.emplace_back(chance(70) ? "click" : Element::kSelfClick, [log, mark] { *log += mark; });
    }
    // Rectangles have to stay inside the bitmap, or FakeDom throws. At 4 px a cell, 2 or 3 columns
    // make a width of 8 or 12 and the height of 8 makes two rows, so a 1 by 1 rectangle at a
    // column below cells and a row of 0 or 1 fits. The early return leaves a canvas without
    // children or text.
    if (e.tag == "canvas") {
      const int cells = 2 + pick(2);
      e.attrs.emplace_back("width", std::to_string(cells * 4));
      e.attrs.emplace_back("height", "8");
      std::vector<PixelRect> rects;
      for (int i = pick(3); i > 0; --i) rects.push_back({pick(cells), pick(2), 1, 1, chance(50) ? "#ff0000" : "#00ff00"});
      return std::move(e).paint({.cellPx = 4, .rects = std::move(rects)});
    }
    // Text is given only in the other branch, as an element with both text and children is
    // refused.
    if (depth < 3 && chance(65)) {
      // keyed, unkeyed or mixed
      const int mode = pick(3);
      std::vector<std::string> keys = {"k0", "k1", "k2", "k3", "k4", "k5"};
      std::shuffle(keys.begin(), keys.end(), m_random);
      // i runs from at most 5 down to 1 and each value picks another entry of the shuffled list,
      // so siblings can't share a key. When pick(6) gives 0, the element has neither children nor
      // text.
      for (int i = pick(6); i > 0; --i) {
        const bool keyed = mode == 0 || (mode == 2 && chance(50));
        e.children.push_back(element(depth + 1, keyed ? keys[static_cast<std::size_t>(i)] : std::string()));
      }
    } else if (chance(70)) {
      e.textContent = std::string(1, static_cast<char>('p' + pick(3)));
    }
    return e;
  }

  std::mt19937 m_random;
  std::string* m_log;
  int m_nextMark = 0;
};

// A document as a user meets it: tags, attributes, styles, text, painted
// cells, in document order; clicks are compared on their own.
std::string describe(const FakeDom& dom, int handle) {
  const FakeDom::Node& n = dom.node(handle);
  std::string out = "<" + n.tag;
  for (const auto& [name, value] : n.attrs) out += " " + name + "=" + value;
  for (const auto& [name, value] : n.style) out += " style:" + name + "=" + value;
  out += ">" + n.text;
  for (std::int32_t word : n.pixels) out += "." + std::to_string(word);
  for (int c : n.children) out += describe(dom, c);
  return out + "</" + n.tag + ">";
}

// Clicks every node in document order and gives the marks the handlers left.
std::string clickAll(FakeDom& dom, std::string& log) {
  log.clear();
  for (int handle : dom.all()) {
    dom.click(handle);
    log += "|";
  }
  return log;
}

// For each seed one document goes from a first tree to a second, and another draws the second from
// nothing. The second seed is 100000 higher, out of reach of the 400 first seeds.
TEST(Diff, APatchedDocumentEqualsTheNewTreeDrawnFresh) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string patchedLog;
    std::string freshLog;
    FakeDom patched;
    Renderer patching(patched);
    patching.render(TreeMaker(seed, &patchedLog).tree());
    patching.render(TreeMaker(seed + 100000, &patchedLog).tree());
    // The same tree again changes nothing.
    const int applies = patched.applies();
    // Built again with new handler objects but equal content, so an idle redraw has to be
    // recognised by what the tree holds.
    patching.render(TreeMaker(seed + 100000, &patchedLog).tree());
    EXPECT_EQ(patched.applies(), applies);

    FakeDom fresh;
    Renderer drawing(fresh);
    drawing.render(TreeMaker(seed + 100000, &freshLog).tree());

    // Ends the test at the first difference, since comparing clicks on unequal documents would
    // tell nothing new.
    ASSERT_EQ(describe(patched, kContainerHandle), describe(fresh, kContainerHandle));
    EXPECT_EQ(clickAll(patched, patchedLog), clickAll(fresh, freshLog));
  }
}

// EXPECT_DEATH runs its block in a child process and looks for the message in what that process
// writes to stderr. Changes made in the block are lost with it, so each block builds its own
// document and renderer. The first case puts the key on a p and a span: different tags don't
// excuse an equal key.
TEST(Diff, RefusesSameKeySiblingsAndTextBesideChildren) {
  const struct {
    const char* name;
    Element tree;
    const char* message;
  } cases[] = {
      {"same key", Element("div").child(Element("p").withKey("timer")).child(Element("span").withKey("timer")),
       "two children of the same key: timer"},
      {"text and children", Element("div").text("x").child(Element("p")), "both text and children"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          FakeDom dom;
          Renderer renderer(dom);
          renderer.render(c.tree);
        },
        c.message);
    // Refused on a patch as well as on a first draw.
    EXPECT_DEATH(
        {
          FakeDom dom;
          Renderer renderer(dom);
          renderer.render(Element("div"));
          renderer.render(c.tree);
        },
        c.message);
  }
}

TEST(FakeDom, RefusesWhatThePageWouldDoOtherwise) {
  auto op = [](OpKind kind, int node, std::string name = {}, std::string value = {}) {
    DomOp o;
    o.kind = kind;
    o.node = node;
    o.name = std::move(name);
    o.value = std::move(value);
    return o;
  };
  auto paint = [&](int node, std::vector<PixelRect> rects) {
    DomOp o = op(OpKind::paint, node);
    o.canvas = std::make_shared<const CanvasPaint>(CanvasPaint{.cellPx = 4, .rects = std::move(rects)});
    return o;
  };
  DomOp bind = op(OpKind::bind, 2, "click");
  bind.slot = 1;
  // At 4 px a cell, 8 by 8 px is a bitmap of 2 by 2 cells. A rectangle at 1, 1 that is two wide
  // would reach column 2, past the last, and is refused; one cell wide, it fits.
  const std::vector<DomOp> canvas = {op(OpKind::create, 2, "canvas"), op(OpKind::setAttr, 2, "width", "8"),
                                     op(OpKind::setAttr, 2, "height", "8")};
  const struct {
    const char* name;
    std::vector<DomOp> ops;
  } cases[] = {
      {"a second listener for one event", {op(OpKind::create, 2, "div"), bind, bind}},
      {"a paint of a canvas without a size", {op(OpKind::create, 2, "canvas"), paint(2, {})}},
      {"a paint of something else", {op(OpKind::create, 2, "div"), paint(2, {})}},
      {"a paint past the bitmap", {canvas[0], canvas[1], canvas[2], paint(2, {{1, 1, 2, 1, "#ff0000"}})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each case, as each list creates node 2 again.
    FakeDom dom;
    EXPECT_THROW(dom.apply(c.ops), std::logic_error);
  }
  FakeDom dom;
  std::vector<DomOp> fits = canvas;
  fits.push_back(paint(2, {{1, 1, 1, 1, "#ff0000"}}));
  EXPECT_NO_THROW(dom.apply(fits));
  // Setting its size clears the bitmap, as on the page.
  EXPECT_EQ(dom.node(2).pixels.size(), 5u);
  dom.apply({op(OpKind::setAttr, 2, "width", "12")});
  EXPECT_TRUE(dom.node(2).pixels.empty());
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
  // Each operation is a run of words: its kind, its node, then its fields. A string becomes an
  // offset and a length in the pool: 0 and 5 for 25:00, 5 and 5 for width, 10 and 2 for 4%. The
  // paint carries its cell size 4, a count of one rectangle, the four numbers of it and the colour
  // as a number.
  EXPECT_EQ(e.words, (std::vector<std::int32_t>{8, 5, 0, 5, 6, 6, 5, 5, 10, 2, 9, 7, 4, 1, 1, 2, 3, 4, 0x1b1023}));
}

// A component that counts its own redraws and can ask for one.
class Counter final : public Component {
 public:
  Element render() override {
    ++renders;
    return Element("span").cls("counter").text(std::to_string(value));
  }
  // Asks for a redraw without performing it, so several bumps can share one. The value is changed
  // first, so the redraw finds the new one whenever it comes.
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
  // Sees counter by reference, so after reset() the same call builds the screen without the
  // component.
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
  // One render came from the first screen and one from renderComponents(). The two bumps were
  // drawn together, and the new text is the single operation.
  EXPECT_EQ(counter->renders, 2);
  EXPECT_EQ(dom.lastOps().size(), 1u);
  EXPECT_EQ(dom.text(dom.first("counter")), "2");

  // A full redraw draws the component as part of the tree, and the next
  // partial one still finds it.
  renderer.render(screen());
  counter->bump();
  renderer.renderComponents();
  EXPECT_EQ(dom.text(dom.first("counter")), "3");

  // The component is destroyed while its element is still in the document; the full redraw then
  // takes the element out. The closing renderComponents() has no expectation of its own: it has to
  // run without reaching for the destroyed object.
  counter.reset();
  renderer.render(screen());
  EXPECT_EQ(dom.first("counter"), 0);
  renderer.renderComponents();
}

}  // namespace
}  // namespace quillby::ui
