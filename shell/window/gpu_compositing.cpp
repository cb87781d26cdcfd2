/*
 * Chooses the GPU compositing mode from an environment variable or, when that holds no usable
 * value, from the name of the GL renderer. gpuCompositingAtStart reads the variable and runs the
 * renderer query only if the variable leaves the matter open; chooseGpuCompositing then turns both
 * inputs into the decision without touching the system. The EGL query opens a display of its own,
 * takes a name from the driver or from a small context, and closes everything again before it
 * returns. A query that yields no name leads to compositing being off.
 */
#include "shell/window/gpu_compositing.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace quillby {

namespace {

// Kept in lower case, because they are searched for inside a lowered renderer name: "llvmpipe
// (LLVM, 256 bits)" matches the first.
constexpr std::array<std::string_view, 3> kSoftwareRenderers = {"llvmpipe", "softpipe", "swrast"};

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  // The parameter is unsigned because std::tolower is undefined for negative values other than
  // EOF, which a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// An unset variable and an unknown word both give nothing, so a value such as "1" leaves the
// choice to the renderer; "ON" and "on" are alike.
std::optional<GpuCompositing> forcedChoice(std::optional<std::string_view> forced) {
  if (!forced) return std::nullopt;
  const std::string value = lowerCase(*forced);
  if (value == "on") return GpuCompositing::webkitDefault;
  if (value == "off") return GpuCompositing::off;
  return std::nullopt;
}

// Compares whole space-separated words, since a plain substring search would also accept a longer
// extension name that merely begins with the one wanted. For the last word find gives npos, which
// min brings back to the end of the list.
bool hasExtension(std::string_view list, std::string_view name) {
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = std::min(list.find(' ', start), list.size());
    if (list.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

// Terminates the EGL display however far the query got.
struct EglSession {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  ~EglSession() {
    if (display == EGL_NO_DISPLAY) return;
    // The context is released from the thread first, because destroying one that is still current
    // only marks it for later deletion.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    eglTerminate(display);
  }
};

}  // namespace

GpuCompositing chooseGpuCompositing(std::optional<std::string_view> forced,
                                    std::optional<std::string_view> glRenderer) {
  if (const auto choice = forcedChoice(forced)) return *choice;
  if (!glRenderer) return GpuCompositing::off;
  const std::string renderer = lowerCase(*glRenderer);
  for (std::string_view software : kSoftwareRenderers) {
    if (renderer.find(software) != std::string::npos) return GpuCompositing::off;
  }
  return GpuCompositing::webkitDefault;
}

std::optional<std::string> EglRendererQuery::renderer() {
  // The surfaceless platform needs no X connection, so the query can run on
  // a thread of its own while GTK owns the display.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // A non-null pointer from eglGetProcAddress does not prove that the function is supported, so
  // the extension list is checked as well.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (clientExtensions == nullptr || !hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") ||
      getPlatformDisplay == nullptr) {
    return std::nullopt;
  }
  EglSession egl;
  egl.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, nullptr, nullptr)) {
    // Clearing the field tells the destructor that there is no initialised display to terminate.
    egl.display = EGL_NO_DISPLAY;
    return std::nullopt;
  }
  // Mesa names its driver without a context, which spares loading a
  // software rasteriser's compiler only to learn its name.
  const char* extensions = eglQueryString(egl.display, EGL_EXTENSIONS);
  auto driverName =
      reinterpret_cast<PFNEGLGETDISPLAYDRIVERNAMEPROC>(eglGetProcAddress("eglGetDisplayDriverName"));
  if (extensions != nullptr && hasExtension(extensions, "EGL_MESA_query_driver") && driverName != nullptr) {
    // Copied into a string before egl is destroyed, as the name belongs to the display that is
    // about to be terminated.
    if (const char* name = driverName(egl.display)) return std::string(name);
  }
  // No surface is ever created, so the context must be allowed to become current without one. The
  // API is bound first because eglCreateContext makes a context for whichever API is bound on the
  // thread.
  if (extensions == nullptr || !hasExtension(extensions, "EGL_KHR_surfaceless_context") ||
      !eglBindAPI(EGL_OPENGL_ES_API)) {
    return std::nullopt;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  egl.context = eglCreateContext(egl.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
  if (egl.context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context)) {
    return std::nullopt;
  }
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (name == nullptr) return std::nullopt;
  return std::string(name);
}

GpuCompositing gpuCompositingAtStart(GlRendererQuery& query) {
  const char* forced = std::getenv(kGpuCompositingVariable);
  const std::optional<std::string_view> forcedValue =
      forced ? std::optional<std::string_view>(forced) : std::nullopt;
  // A forced value decides alone, so the renderer is passed as absent and the cost of starting EGL
  // is spared.
  if (forcedChoice(forcedValue)) return chooseGpuCompositing(forcedValue, std::nullopt);
  const std::optional<std::string> renderer = query.renderer();
  return chooseGpuCompositing(forcedValue, renderer ? std::optional<std::string_view>(*renderer) : std::nullopt);
}

}  // namespace quillby
