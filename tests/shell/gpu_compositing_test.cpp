/*
 * Checks how an environment variable and the name of the GL renderer decide between no GPU
 * compositing and WebKit's default. chooseGpuCompositing is given the two texts directly.
 * gpuCompositingAtStart reads the variable itself and takes the renderer from a GlRendererQuery,
 * so ScopedVariable sets the variable for one case and FakeRendererQuery counts how often it is
 * asked.
 */
#include "shell/window/gpu_compositing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quillby {
namespace {

TEST(GpuCompositing, OffForSoftwareDriversUnlessForced) {
  using std::nullopt;
  // The words on and off win in upper or lower case; other values, such as an empty text, 1 or
  // yes, leave the choice to the renderer. No renderer means off. The AMD row contains LLVM but is
  // a hardware driver, so a match on LLVM alone would be too wide.
  const struct {
    std::optional<std::string_view> forced;
    std::optional<std::string_view> renderer;
    GpuCompositing expected;
  } cases[] = {
      {nullopt, "llvmpipe (LLVM 15.0.6, 256 bits)", GpuCompositing::off},
      {nullopt, "softpipe", GpuCompositing::off},
      {nullopt, "Software Rasterizer (swrast)", GpuCompositing::off},
      {nullopt, "LLVMPIPE", GpuCompositing::off},
      {nullopt, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GpuCompositing::webkitDefault},
      {nullopt, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", GpuCompositing::webkitDefault},
      {nullopt, "NVIDIA GeForce GTX 1060/PCIe/SSE2", GpuCompositing::webkitDefault},
      {nullopt, nullopt, GpuCompositing::off},
      {"on", "llvmpipe (LLVM 15.0.6, 256 bits)", GpuCompositing::webkitDefault},
      {"ON", nullopt, GpuCompositing::webkitDefault},
      {"off", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GpuCompositing::off},
      {"Off", "NVIDIA GeForce GTX 1060/PCIe/SSE2", GpuCompositing::off},
      {"", "NVIDIA GeForce GTX 1060/PCIe/SSE2", GpuCompositing::webkitDefault},
      {"1", "llvmpipe (LLVM 15.0.6, 256 bits)", GpuCompositing::off},
      {"yes", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GpuCompositing::webkitDefault},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseGpuCompositing(c.forced, c.renderer), c.expected)
        << "forced " << c.forced.value_or("(unset)") << ", renderer " << c.renderer.value_or("(none)");
  }
}

class FakeRendererQuery final : public GlRendererQuery {
 public:
  explicit FakeRendererQuery(std::optional<std::string> answer) : m_answer(std::move(answer)) {}
  std::optional<std::string> renderer() override {
    ++m_asked;
    return m_answer;
  }
  int asked() const { return m_asked; }

 private:
  std::optional<std::string> m_answer;
  int m_asked = 0;
};

// Sets the variable for one scope and puts back what was there.
class ScopedVariable {
 public:
  explicit ScopedVariable(const char* value) {
    // Copied before the change, because setenv and unsetenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv(kGpuCompositingVariable)) m_old = old;
    // The 1 overwrites an existing value; a null value asks for the variable to be unset.
    if (value) setenv(kGpuCompositingVariable, value, 1);
    else unsetenv(kGpuCompositingVariable);
  }
  ~ScopedVariable() {
    if (m_old) setenv(kGpuCompositingVariable, m_old->c_str(), 1);
    else unsetenv(kGpuCompositingVariable);
  }

 private:
  // Empty when the variable was unset, which is not the same as set to an empty text.
  std::optional<std::string> m_old;
};

TEST(GpuCompositing, AsksTheDriverOnlyWhenTheEnvironmentLeavesItOpen) {
  const struct {
    const char* variable;
    std::optional<std::string> renderer;
    GpuCompositing expected;
    // Is 0 where on or off settles the choice; maybe is neither, so the driver is still asked.
    int asked;
  } cases[] = {
      {nullptr, "llvmpipe (LLVM 15.0.6, 256 bits)", GpuCompositing::off, 1},
      {nullptr, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GpuCompositing::webkitDefault, 1},
      {nullptr, std::nullopt, GpuCompositing::off, 1},
      {"on", "llvmpipe (LLVM 15.0.6, 256 bits)", GpuCompositing::webkitDefault, 0},
      {"off", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GpuCompositing::off, 0},
      {"maybe", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GpuCompositing::webkitDefault, 1},
  };
  for (const auto& c : cases) {
    // Must come before the call that reads the variable; its destructor restores the old value at
    // the end of each pass, before the next case sets its own.
    ScopedVariable variable(c.variable);
    FakeRendererQuery query(c.renderer);
    EXPECT_EQ(gpuCompositingAtStart(query), c.expected) << (c.variable ? c.variable : "(unset)");
    EXPECT_EQ(query.asked(), c.asked) << (c.variable ? c.variable : "(unset)");
  }
}

}  // namespace
}  // namespace quillby
