// Figures of the embedded UI bundle: stored and decoded sizes against the
// reference, the time to answer a request for the script and to look up one
// path.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/ui-bundle/answer_request.h"
#include "shell/ui-bundle/ui_bundle.h"

namespace {

// Used only for the printed ratio; a larger bundle does not make the run fail.
constexpr std::size_t kReferenceStoredBytes = 67327;

using Clock = std::chrono::steady_clock;

// Sorts its own copy, so the caller's samples keep their order. Needs at least one value; for an
// even count it takes the upper of the two middle ones, so 300 samples give index 150.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Averages over all keys and rounds, loop overhead included. `find` must return something
// comparable with nullptr, and `keys` must not be empty, as the total divides by its size.
template <typename Find>
double nanosecondsPerLookup(const std::vector<std::string>& keys, Find find) {
  constexpr int kRounds = 200000;
  std::size_t found = 0;
  const auto start = Clock::now();
  for (int round = 0; round < kRounds; ++round) {
    for (const std::string& key : keys) {
      found += find(key) != nullptr;
    }
  }
  const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  // Using the count keeps the loop from being optimised away.
  if (found == 0) std::printf(" ");
  return elapsed / (static_cast<double>(kRounds) * keys.size());
}

}  // namespace

int main() {
  using namespace quillby;
  const UiBundle& bundle = embeddedUiBundle();
  const BundleSource source(bundle);
  if (bundle.entries.empty()) {
    std::printf("the embedded bundle is empty (no dist/ when the program was built)\n");
    return 0;
  }

  std::size_t stored = 0;
  std::size_t decoded = 0;
  std::string script;
  std::printf("%-48s %10s %12s\n", "path", "stored", "decompressed");
  for (const BundleEntry& entry : bundle.entries) {
    // A path that yields no bytes is still listed, with a decoded size of 0.
    const auto bytes = source.getResource(entry.path);
    const std::size_t size = bytes ? bytes->size() : 0;
    stored += entry.data.size();
    decoded += size;
    std::printf("%-48.*s %10zu %12zu\n", static_cast<int>(entry.path.size()), entry.path.data(),
                entry.data.size(), size);
    // The first .js entry is taken whatever its size, and a later one replaces it only if it
    // decoded to something. Decoded sizes of 0, 500 and 0 therefore pick the second.
    if (entry.path.ends_with(".js") && (script.empty() || size > 0)) script = std::string(entry.path);
  }
  std::printf("%-48s %10zu %12zu\n", "total", stored, decoded);
  std::printf("stored bundle: %zu bytes against the reference %zu bytes (%.2fx)\n", stored,
              kReferenceStoredBytes, static_cast<double>(stored) / kReferenceStoredBytes);
  std::printf("script hash source: %.*s\n", static_cast<int>(bundle.scriptHash.size()), bundle.scriptHash.data());

  if (!script.empty()) {
    const std::string url = std::string(kAppOrigin) + script;
    std::vector<double> micros;
    for (int i = 0; i < 300; ++i) {
      // The clock is read again before the sample is stored, so neither the vector's growth nor
      // the status check is timed.
      const auto start = Clock::now();
      const AssetResponse response = answerRequest(url, source);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      // One answer other than 200 ends the run with exit code 1, since the timings would not
      // describe serving the script.
      if (response.status != 200) {
        std::printf("the script request failed\n");
        return 1;
      }
    }
    std::printf("answer a request for %s: median %.0f us, fastest %.0f us (300 runs, decode included)\n",
                script.c_str(), median(micros), *std::min_element(micros.begin(), micros.end()));
  }

  std::vector<std::string> keys;
  for (const BundleEntry& entry : bundle.entries) keys.emplace_back(entry.path);
  // These two are looked up besides the bundle's own paths. With 3 rows there are 5 keys, so
  // 1,000,000 timed lookups, while the printed row count stays 3.
  keys.emplace_back("/index.html.html");
  keys.emplace_back("/room/history");
  const double lookup = nanosecondsPerLookup(keys, [&](const std::string& k) { return findEntry(bundle, k); });
  std::printf("lookup of one path by binary search: %.1f ns (%zu rows)\n", lookup, bundle.entries.size());
  return 0;
}
