// The solution of an equation, filled on the first read of TMathEngine::Solution.
#pragma once

namespace tavrimesh {

class TEqSolvingResult {
 public:
  virtual ~TEqSolvingResult() = default;
};

}  // namespace tavrimesh
