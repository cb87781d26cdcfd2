// Which of the page's notifications stand on the desktop, as the page and
// the server answer each other in either order.
#include "shell/desktop/notification_places.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillby {
namespace {

using Places = NotificationPlaces<std::string>;

// Stand-ins for the page's notifications: only their addresses count.
const char kNoteA = 'a', kNoteB = 'b', kNoteC = 'c';

std::vector<std::pair<Places::Key, std::uint32_t>> placeSends(Places& places) {
  std::vector<std::pair<Places::Key, std::uint32_t>> out;
  for (const Places::Send& send : places.takeSendable()) out.emplace_back(send.key, send.replacesId);
  return out;
}

using PlaceSends = std::vector<std::pair<Places::Key, std::uint32_t>>;

TEST(NotificationPlaces, ALaterOneWithTheTagReplacesTheEarlierOnceItsNumberIsKnown) {
  Places places;
  places.show(&kNoteA, "timer", "A");
  EXPECT_EQ(placeSends(places), (PlaceSends{{&kNoteA, 0}}));
  EXPECT_EQ(places.numbered(&kNoteA, 7).closeOnServer, 0u);
  places.show(&kNoteB, "timer", "B");
  EXPECT_EQ(placeSends(places), (PlaceSends{{&kNoteB, 7}}));
  EXPECT_EQ(places.standing(7), nullptr) << "the earlier one is forgotten";
  places.show(&kNoteC, "other", "C");
  EXPECT_EQ(placeSends(places), (PlaceSends{{&kNoteC, 0}})) << "another tag replaces nothing";
}

// Two with the same tag in quick succession: the later waits for the
// earlier's number, and replaces it once the server has given it.
TEST(NotificationPlaces, ALaterOneWaitsForTheNumberOfTheOneItReplaces) {
  Places places;
  places.show(&kNoteA, "timer", "A");
  EXPECT_EQ(placeSends(places), (PlaceSends{{&kNoteA, 0}}));
  places.show(&kNoteB, "timer", "B");
  EXPECT_TRUE(placeSends(places).empty());
  const Places::AfterNumber after = places.numbered(&kNoteA, 3);
  EXPECT_TRUE(after.sendWaiting);
  EXPECT_EQ(after.closeOnServer, 0u) << "the earlier one is replaced, not closed";
  EXPECT_EQ(placeSends(places), (PlaceSends{{&kNoteB, 3}}));
  EXPECT_EQ(places.numbered(&kNoteB, 3).closeOnServer, 0u);
  ASSERT_NE(places.standing(3), nullptr);
  EXPECT_EQ(*places.standing(3), "B");
}

TEST(NotificationPlaces, UntaggedOnesAndOnesNotYetSentReplaceWithoutWaiting) {
  Places places;
  places.show(&kNoteA, "", "A");
  places.show(&kNoteB, "", "B");
  EXPECT_EQ(placeSends(places), (PlaceSends{{&kNoteA, 0}, {&kNoteB, 0}}));
  // Shown twice before the bus is there: only the later is sent.
  places.show(&kNoteC, "t", "C1");
  places.show(&kNoteA, "t", "A2");
  EXPECT_EQ(placeSends(places), (PlaceSends{{&kNoteA, 0}}));
}

TEST(NotificationPlaces, ClosedByThePageItGoesFromTheServerWhenItsNumberIsKnown) {
  const struct {
    const char* name;
    bool numberedFirst;
  } cases[] = {{"numbered, then closed", true}, {"closed before its number came", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Places places;
    places.show(&kNoteA, "", "A");
    (void)placeSends(places);
    if (c.numberedFirst) {
      (void)places.numbered(&kNoteA, 5);
    }
    EXPECT_TRUE(places.closedByPage(&kNoteA));
    EXPECT_FALSE(places.closedByPage(&kNoteA)) << "once";
    EXPECT_EQ(places.standing(5), nullptr) << "a click on it is not answered";
    EXPECT_EQ(places.forgetClosed(), c.numberedFirst ? std::vector<std::uint32_t>{5} : std::vector<std::uint32_t>{});
    if (!c.numberedFirst) {
      EXPECT_EQ(places.numbered(&kNoteA, 5).closeOnServer, 5u);
    }
  }
}

// WebKit closes the earlier one for the page just before it shows the
// later one: the later still takes its place, and the earlier is never
// closed on the server.
TEST(NotificationPlaces, OneClosedInTheTurnItIsReplacedIsReplacedNotClosed) {
  Places places;
  places.show(&kNoteA, "timer", "A");
  (void)placeSends(places);
  (void)places.numbered(&kNoteA, 4);
  EXPECT_TRUE(places.closedByPage(&kNoteA));
  places.show(&kNoteB, "timer", "B");
  EXPECT_EQ(placeSends(places), (PlaceSends{{&kNoteB, 4}}));
  EXPECT_TRUE(places.forgetClosed().empty());
}

TEST(NotificationPlaces, TheServersCloseAndNoNumberForgetIt) {
  Places places;
  places.show(&kNoteA, "", "A");
  places.show(&kNoteB, "", "B");
  (void)placeSends(places);
  (void)places.numbered(&kNoteA, 1);
  (void)places.numbered(&kNoteB, 0);  // not shown
  EXPECT_FALSE(places.closedByPage(&kNoteB));
  EXPECT_FALSE(places.closedByServer(0));
  const auto closed = places.closedByServer(1);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->held, "A");
  EXPECT_FALSE(closed->pageKnows);
  EXPECT_FALSE(places.closedByServer(1));
  EXPECT_EQ(places.standing(1), nullptr);
}

}  // namespace
}  // namespace quillby
