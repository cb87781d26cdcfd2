// Writes the application icon at one size as a PNG file:
//   quillby-icon-export <size> <output.png>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>

#include "shell/base/glib_ptr.h"
#include "shell/base/shell_log.h"
#include "shell/icon/icon_pixbuf.h"

// Exits with 2 for wrong arguments or a size that gives no image, and with 1 when the file cannot
// be written.
int main(int argc, char** argv) {
  if (argc != 3) {
    quillby::logLine("usage: %s <size> <output.png>", argv[0]);
    return 2;
  }
  // Text without a leading number reads as 0 and so gives no image below; "48px" reads as 48.
  const int size = std::atoi(argv[1]);
  const auto image = quillby::catIconPixbuf(size);
  if (!image) {
    quillby::logLine("the size must be a positive number of pixels");
    return 2;
  }
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save(image.get(), argv[2], "png", &error, nullptr)) {
    quillby::logLine("cannot write %s: %s", argv[2], error->message);
    return 1;
  }
  return 0;
}
