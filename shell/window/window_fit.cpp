// The opening size against the monitor's work area.
#include "shell/window/window_fit.h"

#include <algorithm>

namespace quillby {

Size fittedInnerSize(Size wanted, Size minimum, std::optional<Size> workArea, Size frame) {
  if (!workArea) return wanted;
  // The minimum is applied last and wins over the room. A wanted 1200 × 900 on a 1366 × 768 work
  // area with the default frame becomes 1200 × 720, given a smaller minimum.
  auto fit = [](int want, int least, int room) { return std::max(least, std::min(want, room)); };
  return {.width = fit(wanted.width, minimum.width, workArea->width - frame.width),
          .height = fit(wanted.height, minimum.height, workArea->height - frame.height)};
}

std::optional<Size> openingWorkArea(GdkDisplay* display) {
  if (!display) return std::nullopt;
  GdkMonitor* monitor = nullptr;
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      int x = 0;
      int y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
  }
  // There may be no pointer, and some displays name no primary monitor, so the first one listed is
  // the last resort.
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // An empty work area counts as unknown, and fittedInnerSize then keeps the wanted size.
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return Size{.width = area.width, .height = area.height};
}

}  // namespace quillby
