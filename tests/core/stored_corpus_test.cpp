// Bad and unusual stored texts under each key: none may crash a start, only
// text that is not JSON may give the defaults, and every valid member that
// the program does not own is written back as it was stored.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/care.h"
#include "core/focus_timer.h"
#include "core/json.h"
#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"

namespace quillby {
namespace {

// Equals the lastEvaluatedDate of the stored care texts, so a record that carries that date starts
// on the day it was last evaluated.
constexpr CivilDate kToday{2026, 3, 7};

// Depth 2 gives "[[]]", and 50'000 gives 100,000 characters. The depth must not be negative,
// because the cast would turn it into an enormous length.
std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

struct CorpusText {
  const char* name;
  std::string text;
};

// Texts shared by both keys; each is wrapped as a member, as a whole value
// and cut short.
std::vector<CorpusText> memberValues() {
  // Each text has to be valid JSON by itself, since the test parses it alone before it places it
  // inside the two records.
  return {
      {"string", R"("text")"},
      {"deep nesting", nested(50'000)},
      {"deep objects", [] {
         // Two rounds would give {"a":{"a":null}}. The number of closing braces must equal the
         // number of rounds, or the text would not parse.
         std::string t;
         for (int i = 0; i < 20'000; ++i) t += "{\"a\":";
         return t + "null" + std::string(20'000, '}');
       }()},
      {"several MB string", "\"" + std::string(3'000'000, 'x') + "\""},
      {"lone surrogates", "[\"\xED\xA0\x80\",\"\\udc00\",\"\xED\xB0\x80x\\ud800\"]"},
      {"surrogate pair", "\"\\ud83d\\ude00\xF0\x9F\x98\x80\""},
      {"huge and tiny numbers", "[1e308,-1e308,5e-324,1e999,-0,123456789012345678901234567890]"},
      {"negative and fractional", "[-3,2.5,-0.000001]"},
      {"object with index keys", R"({"b":1,"10":2,"2":3,"a":{"1":[]}})"},
      {"__proto__ object", R"({"__proto__":{"polluted":true},"constructor":1})"},
      {"empty containers", R"([{},[],"",null,true,false])"},
  };
}

const json::Value* member(const json::Value& object, std::string_view key) { return object.find(key); }

std::string write(const json::Value& v) { return json::stringify(v); }

class StoredCorpusTest : public ::testing::Test {
 protected:
  // Starts both owners on the stored texts, runs a whole focus and its break,
  // and returns what is stored afterwards.
  void startWith(const std::string& stats, const std::string& care) {
    // The owners read their entries while they are built, so the store is emptied and filled
    // first; nothing of the previous round is left to be read.
    store = MemoryStore{};
    store.put(std::string(kStatsKey), stats);
    store.put(std::string(kCareKey), care);
    timer = std::make_unique<FocusTimer>(store, clock, clock);
    model = std::make_unique<CareModel>(store, clock);
    // Joins the two owners: the end of a focus in the timer adds a session to the care model,
    // which is how the treats grow. The model is looked up through the fixture when the callback
    // runs, not when it is set.
    timer->setCallbacks({.onFocusComplete = [this](int, bool) { model->recordSessionCompletion(timer->focusEndedMsAgo()); },
                         .onBreakComplete = {},
                         .onAbandon = {}});
    timer->start();
    // The clock takes milliseconds. The break is given the length of a long one, so that it is
    // over whether the focus earned a short or a long break.
    clock.advance(kFocusSeconds * 1000.0);
    clock.advance(kLongBreakSeconds * 1000.0);
  }
  std::string stored(std::string_view key) { return store.peek(std::string(key)).value_or("<none>"); }

  ManualClock clock{kToday};
  MemoryStore store;
  std::unique_ptr<FocusTimer> timer;
  std::unique_ptr<CareModel> model;
};

TEST_F(StoredCorpusTest, MembersOfEveryKindAreKeptUnderBothKeys) {
  for (const auto& c : memberValues()) {
    SCOPED_TRACE(c.name);
    const auto value = json::parse(c.text);
    ASSERT_TRUE(value.has_value());
    const std::string stats = R"({"streak":3,"x":)" + c.text + R"(,"best":5,"totalSessions":12,"streak":4})";
    const std::string care = R"({"treats":2,"x":)" + c.text + R"(,"lastEvaluatedDate":"2026-03-07","y":[)" + c.text + "]}";
    startWith(stats, care);

    const auto writtenStats = json::parse(stored(kStatsKey));
    ASSERT_TRUE(writtenStats.has_value());
    // From the stored 4, 5 and 12 the focus makes 5, 5 and 13: the streak draws level with the
    // best, which stays. Reading the first "streak" would have given 4 here.
    EXPECT_EQ(timer->stats(), (TimerStats{5, 5, 13}));  // the later "streak" wins, as in JSON.parse
    // Both sides pass through the same parser and writer, so another spelling of the same number
    // or escape does not count as a change.
    EXPECT_EQ(write(*member(*writtenStats, "x")), write(*value));

    const auto writtenCare = json::parse(stored(kCareKey));
    ASSERT_TRUE(writtenCare.has_value());
    EXPECT_EQ(model->record().treats, 3);
    EXPECT_EQ(write(*member(*writtenCare, "x")), write(*value));
    EXPECT_EQ(write(member(*writtenCare, "y")->at(0)), write(*value));
  }
}

TEST_F(StoredCorpusTest, WholeTextsUnderEachKey) {
  const std::string kZeroStats = R"({"streak":0,"best":0,"totalSessions":0})";
  // An expectedStats of {} means three zeros. The owners differ in strictness: a streak of "3", -1
  // or 1e300 reads as 0, while treats of "2", -2 and 1e300 are taken as numbers. Each counter
  // falls back by itself, so a best of 2.5 still leaves the total of 7 in place.
  const struct {
    const char* name;
    std::string stats;
    std::string care;
    TimerStats expectedStats;
    double expectedTreats;  // before the focus that the test completes
  } cases[] = {
      {"empty", "", "", {}, 0},
      {"whitespace", " \n\t\r ", " \n\t\r ", {}, 0},
      {"truncated", R"({"streak":3,"best":5,"tot)", R"({"treats":2,"sessionLog":{"2026-03-06":)", {}, 0},
      {"truncated after a complete object", R"({"streak":3}{)", R"({"treats":2}])", {}, 0},
      {"not JSON at all", "streak=3", "\xFF\xFE{", {}, 0},
      {"lone surrogate raw before the closing quote",
       "{\"streak\":3,\"best\":5,\"totalSessions\":12,\"s\":\"\xED\xA0\x80\"}",
       "{\"treats\":2,\"lastEvaluatedDate\":\"2026-03-07\",\"s\":\"\xED\xA0\x80\"}", {3, 5, 12}, 2},
      {"wrong types", R"({"streak":"3","best":true,"totalSessions":[12]})",
       R"({"treats":"2","happiness":"x","health":null,"sessionLog":[1],"dailyGoal":{},"unlockedDecorations":"a"})",
       {0, 0, 0}, 2},
      {"huge numbers", R"({"streak":1e300,"best":1e999,"totalSessions":4294967296})",
       R"({"treats":1e300,"happiness":1e999,"lastEvaluatedDate":"2026-03-07"})", {}, 1e300},
      {"negative and fractional", R"({"streak":-1,"best":2.5,"totalSessions":7})",
       R"({"treats":-2,"happiness":-0.5,"lastEvaluatedDate":"2026-03-07"})", {0, 0, 7}, -2},
      {"duplicate keys: the last wins", R"({"streak":1,"streak":2,"best":3,"best":4,"totalSessions":5})",
       R"({"treats":1,"treats":4,"lastEvaluatedDate":"2026-03-07"})", {2, 4, 5}, 4},
      {"__proto__", R"({"__proto__":{"streak":9},"streak":1})", R"({"__proto__":{"treats":9},"treats":1})", {1, 0, 0},
       1},
      {"deep nesting", R"({"streak":3,"best":5,"totalSessions":12,"x":)" + nested(300) + "}",
       R"({"treats":2,"x":)" + nested(300) + "}", {3, 5, 12}, 2},
      {"not an object", "[3,5,12]", "\"treats\"", {}, 0},
      {"null", "null", "null", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store = MemoryStore{};
    store.put(std::string(kStatsKey), c.stats);
    store.put(std::string(kCareKey), c.care);
    // The timer is built but not started, so the values compared are those read from the store,
    // before a session adds to them.
    FocusTimer t(store, clock, clock);
    CareModel m(store, clock);
    EXPECT_EQ(t.stats(), c.expectedStats);
    EXPECT_EQ(m.record().treats, c.expectedTreats);

    // Text that is not JSON, or JSON that is no object, gives the defaults
    // and is kept as stored, never written over; an object keeps every
    // member the program does not own.
    for (const auto& [key, text] : {std::pair{kStatsKey, c.stats}, std::pair{kCareKey, c.care}}) {
      const auto before = json::parse(text);
      // The empty text is left out here because it counts as no entry: the owners write a fresh
      // record over it, which the parse below requires.
      if (!text.empty() && (!before || !before->isObject())) {
        EXPECT_EQ(stored(key), text) << key;
        continue;
      }
      const auto after = json::parse(stored(key));
      ASSERT_TRUE(after.has_value()) << key;
      if (!before) continue;
      for (std::size_t i = 0; i < before->size(); ++i) {
        const std::string& name = before->keyAt(i);
        if (name == "streak" || name == "best" || name == "totalSessions") continue;
        // These members belong to the care model and may be rewritten. sessionLog and
        // unlockedDecorations are not in the list, so the "wrong types" row demands that their
        // ill-typed values come back as stored.
        if (key == kCareKey && (name == "treats" || name == "happiness" || name == "lastEvaluatedDate" ||
                                name == "dailyGoal" || name == "health")) {
          continue;
        }
        ASSERT_NE(after->find(name), nullptr) << name;
        EXPECT_EQ(write(*after->find(name)), write(*before->find(name))) << name;
      }
    }
    // The zeros are written while the timer is built, without a focus having run.
    if (c.stats.empty()) {
      EXPECT_EQ(stored(kStatsKey), kZeroStats);
    }
  }
}

}  // namespace
}  // namespace quillby
