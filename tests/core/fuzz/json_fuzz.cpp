// libFuzzer target for the JSON reader and the two stored records read
// through it. Whatever the text: no crash; what is written reads back and
// writes again to the same text; a copy writes the same as its original; and
// each record, once written, reads back to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/care.h"
#include "core/focus_timer.h"
#include "core/json.h"

namespace {

using namespace quillby;

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto value = json::parse(text)) {
    const std::string written = json::stringify(*value);
    auto again = json::parse(written);
    require(again.has_value());
    require(json::stringify(*again) == written);
    json::Value copy = *value;
    value.reset();
    require(json::stringify(copy) == written);
  }

  const StoredStats stats = readStoredStats(text);
  const std::string statsText = serializeTimerStats(stats.stats, stats.others);
  const StoredStats statsAgain = readStoredStats(statsText);
  require(statsAgain.stats == stats.stats);
  require(serializeTimerStats(statsAgain.stats, statsAgain.others) == statsText);

  const CareRecord care = parseCareRecord(text, "2026-03-07");
  const std::string careText = serializeCareRecord(care);
  require(json::parse(careText).has_value());
  require(serializeCareRecord(parseCareRecord(careText, "2026-03-07")) == careText);
  (void)evaluateMissedDays(care, "2026-04-30");
  return 0;
}
