#pragma once

#include <utility>

namespace quorvel {

/// A scope guard: runs its action when the block ends, whether or not the block fails.
template <class Action>
class [[nodiscard]] LambdaDisposal {
public:
    explicit LambdaDisposal(Action dispose) : _dispose(std::move(dispose)) {}
    LambdaDisposal(const LambdaDisposal&) = delete;
    LambdaDisposal& operator=(const LambdaDisposal&) = delete;
    ~LambdaDisposal() { _dispose(); }

private:
    Action _dispose;
};

}  // namespace quorvel
