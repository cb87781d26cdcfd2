// Writes one sprite to a binary PPM image for looking at the art outside the
// app. Cells that no rectangle covers show as a grey checkerboard.
//
//   sprite_dump OUT.ppm cat BREED STATE [FRAME] [CELL_PX]
//   sprite_dump OUT.ppm mouse [FRAME] [CELL_PX]
//   sprite_dump OUT.ppm decoration ID [CELL_PX]

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decorations.h"
#include "sprites/breeds.h"
#include "sprites/cat.h"
#include "sprites/mouse.h"
#include "art/pixel_rect.h"

namespace quillby {
namespace {

// fwrite puts an array of these into the file as it lies in memory, so the members must stay
// single bytes in the order red, green, blue, with nothing added.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// Rectangles and grid are both measured in cells; writePpm turns them into pixels.
struct Sprite {
  std::vector<PixelRect> rects;
  int gridW = 0;
  int gridH = 0;
};

std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // from_chars reports empty text and overflow through ec. The pointer check refuses trailing
  // characters, so 12x is no number, and negatives are refused because the values are frames and
  // sizes.
  if (result.ec != std::errc() || result.ptr != end || value < 0) return std::nullopt;
  return value;
}

// Takes exactly # and six hex digits: #ff8000 gives 255, 128, 0. Short forms and names give no
// colour.
std::optional<Rgb> parseColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint8_t parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    const char* first = text.data() + 1 + 2 * i;
    const auto result = std::from_chars(first, first + 2, parts[i], 16);
    // from_chars stops quietly at the first character that is no hex digit, so a pair like 1g is
    // caught only by the pointer check.
    if (result.ec != std::errc() || result.ptr != first + 2) return std::nullopt;
  }
  return Rgb{parts[0], parts[1], parts[2]};
}

// Paints the whole picture in memory before it opens the file, so an unreadable colour leaves a
// file already at that path untouched.
bool writePpm(const std::string& path, const Sprite& sprite, int cellPx) {
  const int width = sprite.gridW * cellPx;
  const int height = sprite.gridH * cellPx;
  std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Neighbouring cells differ in the parity of column plus row. At 8 pixels a cell, x = 8 and
      // y = 0 give 1 + 0, which is dark.
      const bool dark = ((x / cellPx) + (y / cellPx)) % 2 == 1;
      const std::uint8_t grey = dark ? 0x9a : 0xc4;
      pixels[static_cast<std::size_t>(y) * width + x] = Rgb{grey, grey, grey};
    }
  }
  // Painted in list order, each rectangle over the ones before it, clipped
  // to the grid.
  for (const PixelRect& rect : sprite.rects) {
    const std::optional<Rgb> color = parseColor(rect.color);
    if (!color) {
      std::fprintf(stderr, "unreadable colour %s\n", rect.color.c_str());
      return false;
    }
    // Cells become half-open pixel ranges: at 8 pixels a cell, y = 1 and h = 2 cover rows 8 to 23.
    for (int y = rect.y * cellPx; y < (rect.y + rect.h) * cellPx; ++y) {
      for (int x = rect.x * cellPx; x < (rect.x + rect.w) * cellPx; ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        pixels[static_cast<std::size_t>(y) * width + x] = *color;
      }
    }
  }

  // Binary mode, because text mode on Windows would turn pixel bytes of value 10 into two bytes.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return false;
  }
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  const std::size_t written = std::fwrite(pixels.data(), sizeof(Rgb), pixels.size(), file);
  // Closing flushes what is still buffered, so a full disk may show only here. It has its own
  // statement so that the file is closed after a short write too.
  const bool closed = std::fclose(file) == 0;
  return written == pixels.size() && closed;
}

// Status 2 means wrong arguments; run gives 1 for an unknown decoration or a picture that could
// not be written.
int usage() {
  std::fprintf(stderr,
               "usage: sprite_dump OUT.ppm cat BREED STATE [FRAME] [CELL_PX]\n"
               "       sprite_dump OUT.ppm mouse [FRAME] [CELL_PX]\n"
               "       sprite_dump OUT.ppm decoration ID [CELL_PX]\n");
  return 2;
}

int run(const std::vector<std::string_view>& args) {
  if (args.size() < 2) return usage();
  const std::string out(args[0]);
  const std::string_view kind = args[1];
  Sprite sprite;
  // Index of the first argument not used yet. The branches move it past what they take, so that
  // the cell size can be read the same way for all three kinds.
  std::size_t next = 2;

  if (kind == "cat") {
    if (args.size() < 4) return usage();
    // findBreed gives a breed even for an unknown id, so the ids are compared and the user is told
    // which one is drawn instead.
    const Breed& breed = findBreed(args[2]);
    if (breed.id != args[2]) {
      std::fprintf(stderr, "unknown breed, drawing %s\n", std::string(breed.id).c_str());
    }
    const std::string_view state = args[3];
    next = 4;
    int frame = 0;
    if (args.size() > next) {
      // A single trailing number is the frame, not the cell size; to set the size, the frame must
      // be given too.
      const std::optional<int> parsed = parseInt(args[next++]);
      if (!parsed) return usage();
      frame = *parsed;
    }
    sprite = Sprite{catRects(breed, state, frame), kCatGridW, kCatGridH};
  } else if (kind == "mouse") {
    int frame = 0;
    if (args.size() > next) {
      const std::optional<int> parsed = parseInt(args[next++]);
      if (!parsed) return usage();
      frame = *parsed;
    }
    sprite = Sprite{mouseRects(frame), kMouseGridW, kMouseGridH};
  } else if (kind == "decoration") {
    if (args.size() < 3) return usage();
    const Decoration* found = nullptr;
    for (const Decoration& d : decorationCatalog()) {
      if (d.id == args[2]) found = &d;
    }
    if (found == nullptr) {
      std::fprintf(stderr, "unknown decoration %s\n", std::string(args[2]).c_str());
      return 1;
    }
    // Decorations have no frame, so the next argument is already the cell size.
    next = 3;
    sprite = Sprite{found->rects, found->gridW, found->gridH};
  } else {
    return usage();
  }

  int cellPx = 8;
  if (args.size() > next) {
    const std::optional<int> parsed = parseInt(args[next++]);
    if (!parsed || *parsed < 1 || *parsed > 64) return usage();
    cellPx = *parsed;
  }
  // Anything left over is refused rather than ignored.
  if (args.size() > next) return usage();
  return writePpm(out, sprite, cellPx) ? 0 : 1;
}

}  // namespace
}  // namespace quillby

int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return quillby::run(args);
}
