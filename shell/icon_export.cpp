// Writes the application icon at one size as a PNG file:
//   quillby-icon-export <size> <output.png>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

#include "shell/glib_ptr.h"
#include "shell/window_icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <size> <output.png>\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[1]);
  const std::vector<std::uint8_t> pixels = quillby::catIconRgba(size);
  if (pixels.empty()) {
    std::fprintf(stderr, "the size must be a positive multiple of %d\n", quillby::kIconGrid);
    return 2;
  }
  g_autoptr(GBytes) bytes = g_bytes_new(pixels.data(), pixels.size());
  auto image = quillby::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4));
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save(image.get(), argv[2], "png", &error, nullptr)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], error->message);
    return 1;
  }
  return 0;
}
