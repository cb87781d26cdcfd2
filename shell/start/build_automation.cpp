// Whether this program lets WebDriver drive it: the one file compiled for
// each program, so that the rest of the start-up is compiled once.
#include "shell/start/run.h"

namespace quillby {

bool automationAllowed() {
#if defined(QUILLBY_AUTOMATION)
  return true;
#else
  return false;
#endif
}

}  // namespace quillby
