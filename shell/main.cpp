// The process entry of the Quillby window.
#include "shell/run.h"

int main() {
  return quillby::run();
}
