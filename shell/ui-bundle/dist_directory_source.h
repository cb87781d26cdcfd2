// Serves the UI layer's files straight from the front-end build's output
// folder on disk, for builds that carry no embedded bundle.
#pragma once

#include <string>

#include "shell/ui-bundle/resource_source.h"

namespace quillby {

// True for "/" followed by one or more "/"-separated segments made only of
// letters, digits and "-._~+@=,", none of them "." or "..". Nothing else can
// name a file below the root.
bool isSafeResourcePath(std::string_view path);

class DistDirectorySource final : public ResourceSource {
 public:
  explicit DistDirectorySource(std::string root);
  std::optional<Bytes> getResource(std::string_view path) const override;

 private:
  std::string m_root;
};

}  // namespace quillby
