/*
 * Adds two layout lengths, throwing std::overflow_error when the sum does not fit an int.
 */
#include "output/bitmap.h"

#include <stdexcept>

namespace tavrimesh {

int AddLengths(int a, int b) {
  int sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw std::overflow_error("picture size overflow");
  return sum;
}

}  // namespace tavrimesh
