// A random source for tests that hands out a fixed sequence, over and over.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "host/timers.h"

namespace quillby {

class SequenceRandom final : public RandomSource {
 public:
  explicit SequenceRandom(std::vector<double> values = {0.5}) : m_values(std::move(values)) {}
  double next() override {
    const double v = m_values[m_next % m_values.size()];
    ++m_next;
    return v;
  }
  std::size_t drawn() const { return m_next; }

 private:
  std::vector<double> m_values;
  std::size_t m_next = 0;
};

}  // namespace quillby
