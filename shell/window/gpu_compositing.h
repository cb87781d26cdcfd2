// Whether the web view composites through the GPU. A software GL driver
// makes every composited frame dearer than painting on the CPU directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillby {

enum class GpuCompositing { off, webkitDefault };

inline constexpr const char* kGpuCompositingVariable = "QUILLBY_GPU_COMPOSITING";

// `forced` is the variable's value ("on" or "off"; anything else is ignored),
// `glRenderer` the GL_RENDERER string, or nullopt when no GL context could be made.
GpuCompositing chooseGpuCompositing(std::optional<std::string_view> forced,
                                    std::optional<std::string_view> glRenderer);

// Answers which GL driver the display uses.
class GlRendererQuery {
 public:
  virtual ~GlRendererQuery() = default;
  virtual std::optional<std::string> renderer() = 0;
};

// Asks Mesa's surfaceless EGL platform for its driver's name, or failing
// that for a context's GL_RENDERER.
class EglRendererQuery final : public GlRendererQuery {
 public:
  std::optional<std::string> renderer() override;
};

// The choice for this process: the environment first, then the GL driver,
// which is asked only when the environment leaves it open.
GpuCompositing gpuCompositingAtStart(GlRendererQuery& query);

}  // namespace quillby
