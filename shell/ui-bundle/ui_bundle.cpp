// Lookup and decoding of the embedded UI bundle.
#include "shell/ui-bundle/ui_bundle.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace quillby {

namespace {

// Far above any file of the UI layer; a stream that claims more is refused
// rather than allowed to exhaust memory.
constexpr std::size_t kMaxDecodedBytes = 64u << 20;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

// The search gives the first row not less than the path, which for an absent path is its next
// larger neighbour or the end; hence the check for equality. The pointer refers to the bundle's
// own table and is valid as long as that table.
const BundleEntry* findEntry(const UiBundle& bundle, std::string_view path) {
  const auto row = std::lower_bound(bundle.entries.begin(), bundle.entries.end(), path,
                                    [](const BundleEntry& entry, std::string_view key) { return entry.path < key; });
  return row != bundle.entries.end() && row->path == path ? &*row : nullptr;
}

std::optional<Bytes> decodeBrotli(std::span<const std::uint8_t> stream) {
  const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) {
    return std::nullopt;
  }
  // At least one byte, because doubling an empty buffer would never make it grow.
  Bytes out(std::max<std::size_t>(stream.size(), 1));
  std::size_t availableIn = stream.size();
  const std::uint8_t* nextIn = stream.data();
  std::size_t produced = 0;
  for (;;) {
    // Worked out afresh each round, since the resize below may move the buffer; produced is the
    // position that survives it.
    std::size_t availableOut = out.size() - produced;
    std::uint8_t* nextOut = out.data() + produced;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    produced = static_cast<std::size_t>(nextOut - out.data());
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (availableIn != 0) {
        return std::nullopt;
      }
      out.resize(produced);
      return out;
    }
    // The whole stream was offered at the start, so a call for more input means it was cut short.
    // Otherwise the buffer doubles, 100 bytes going to 200 and then 400, until it reaches the cap;
    // output that does not fit there is refused.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT || out.size() >= kMaxDecodedBytes) {
      return std::nullopt;
    }
    out.resize(std::min(out.size() * 2, kMaxDecodedBytes));
  }
}

std::optional<Bytes> BundleSource::getResource(std::string_view path) const {
  const BundleEntry* entry = findEntry(m_bundle, path);
  if (!entry) {
    return std::nullopt;
  }
  return decodeBrotli(entry->data);
}

}  // namespace quillby
