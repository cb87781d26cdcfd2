// Where the web view may go: the page stays on the application's own
// content, and what it makes to be saved is saved, never shown in its place.
#pragma once

#include <string_view>

namespace quillby {

enum class NavigationKind {
  // A load in the view itself: a link, a reload, a file dropped on the window.
  inView,
  // A load the page asked to open in a new window.
  newWindow,
};

enum class NavigationStep { follow, download, ignore };

// Whether `uri` is `origin` itself or a resource below it: the origin
// followed by nothing, a path, a query or a fragment.
bool isUnderOrigin(std::string_view uri, std::string_view origin);

NavigationStep navigationStep(NavigationKind kind, std::string_view uri, std::string_view origin);

}  // namespace quillby
