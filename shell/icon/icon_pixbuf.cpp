/*
 * Wraps the pixels of catIconRgba in a GdkPixbuf, scaling them when the size is off the grid.
 */
#include "shell/icon/icon_pixbuf.h"

#include <cstdint>
#include <vector>

#include "shell/icon/window_icon.h"

namespace quillby {

GObjectPtr<GdkPixbuf> catIconPixbuf(int size) {
  if (size < 1) return {};
  // Rounds up to the grid: 48 gives 79 / 32 * 32 = 64, and 64 stays 64.
  const int drawn = (size + kIconGrid - 1) / kIconGrid * kIconGrid;
  const std::vector<std::uint8_t> pixels = catIconRgba(drawn);
  // Copies the pixels, so the image does not depend on the vector.
  g_autoptr(GBytes) bytes = g_bytes_new(pixels.data(), pixels.size());
  auto image = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, drawn, drawn, drawn * 4));
  if (drawn == size || !image) return image;
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(image.get(), size, size, GDK_INTERP_HYPER));
}

}  // namespace quillby
