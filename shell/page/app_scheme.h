// Serves the application's own URL scheme to a WebKit web context from a
// resource source.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "shell/ui-bundle/resource_source.h"

namespace quillby {

// Registers the scheme on the context. Every request is answered whole,
// through answerRequest; the context keeps the source alive.
void registerAppScheme(WebKitWebContext* context, std::shared_ptr<const ResourceSource> resources);

}  // namespace quillby
