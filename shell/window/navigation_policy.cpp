#include "shell/window/navigation_policy.h"

#include "shell/records/page_files.h"

namespace quillby {

bool isUnderOrigin(std::string_view uri, std::string_view origin) {
  if (uri.substr(0, origin.size()) != origin) {
    return false;
  }
  const std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationStep navigationStep(NavigationKind kind, std::string_view uri, std::string_view origin) {
  // A blob that the page made is only ever saved, never shown in its place.
  if (kind == NavigationKind::inView && isPageDownload(uri, origin)) return NavigationStep::download;
  // A file dropped on the window or a link elsewhere does not replace the
  // page, and the page opens no window of its own.
  if (kind == NavigationKind::inView && (isUnderOrigin(uri, origin) || uri == "about:blank")) {
    return NavigationStep::follow;
  }
  return NavigationStep::ignore;
}

}  // namespace quillby
