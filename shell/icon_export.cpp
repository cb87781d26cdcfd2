// Writes the application icon at one size as a PNG file:
//   quillby-icon-export <size> <output.png>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

#include "shell/glib_ptr.h"
#include "shell/icon_pixbuf.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <size> <output.png>\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[1]);
  const auto image = quillby::catIconPixbuf(size);
  if (!image) {
    std::fprintf(stderr, "the size must be a positive number of pixels\n");
    return 2;
  }
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save(image.get(), argv[2], "png", &error, nullptr)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], error->message);
    return 1;
  }
  return 0;
}
