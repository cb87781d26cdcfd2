// Files the user picks on the desktop: a document saved where the user says,
// and a file the user chooses to be read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillby {

// Why a document could not be offered for saving.
enum class SaveProblem {
  // The host could not even offer it.
  notOffered,
};

// Why a chosen file was not read.
enum class ChooseProblem { tooLarge, unreadable };

// The chosen file's bytes, exactly, or why they were not read.
using ChosenFile = Result<std::string, ChooseProblem>;

class FileExchange {
 public:
  virtual ~FileExchange() = default;

  // Offers the text for saving under a suggested file name; where it goes is
  // up to the user.
  virtual Result<void, SaveProblem> save(std::string_view suggestedName, std::string_view text) = 0;
  // Asks the user for a file; the callback runs later with what was read, or
  // never if the user cancels. A file above maxBytes is not read at all.
  virtual void choose(std::size_t maxBytes, std::function<void(ChosenFile)> onChosen) = 0;
};

// The wall clock, for stamping what is exported.
class WallClock {
 public:
  virtual ~WallClock() = default;
  // Milliseconds since 1970-01-01 UTC.
  virtual double unixMs() = 0;
};

}  // namespace quillby
