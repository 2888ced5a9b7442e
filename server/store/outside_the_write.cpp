#include "server/store/outside_the_write.hpp"

#include <algorithm>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"

namespace quorvel::server {
namespace {

thread_local OutsideTheWrite* tOutside = nullptr;

/// So much work done is kept at most for the tries to come: what an older try asked for is found again only where the
/// write makes several steps of it, such as the games of a quick-match pass.
constexpr std::size_t kMostKept = 32;

}  // namespace

const OutsideTheWrite::Outcome* OutsideTheWrite::Done(const std::string& key) const {
    const auto found = _done.find(key);
    return found == _done.end() ? nullptr : &found->second;
}

void OutsideTheWrite::Ask(const std::string& step, std::string key, std::function<std::any()> work) {
    _asked.push_back({std::move(key), std::move(work), ++_steps[step] > kMostTimesAStep});
}

std::optional<std::int64_t> OutsideTheWrite::Kept(const std::string& name) const {
    const auto found = _kept.find(name);
    return found == _kept.end() ? std::nullopt : std::optional(found->second);
}

void OutsideTheWrite::WorkOut() {
    std::vector<Asking> asked = std::exchange(_asked, {});
    _counted.clear();
    if (++_tries >= kMostTries || std::ranges::any_of(asked, &Asking::TooOften)) {
        throw ServerException(ErrorTypes::TransactionRetryTimeout,
                              "The game changed each time that its mods had worked out the change, so nothing was "
                              "changed: please try again.");
    }
    if (_done.size() + asked.size() > kMostKept) {
        _done.clear();
    }
    for (Asking& one : asked) {
        Outcome outcome;
        try {
            outcome.Made = one.Work();
        } catch (...) {
            outcome.Failure = std::current_exception();
        }
        _done.insert_or_assign(std::move(one.Key), std::move(outcome));
    }
}

OutsideTheWrite::Scope::Scope(OutsideTheWrite& outside)
    : _before(std::exchange(tOutside, &outside)), _seed(outside._seed) {
    outside._asked.clear();
    outside._counted.clear();
}

OutsideTheWrite::Scope::~Scope() {
    tOutside = _before;
}

OutsideTheWrite* OutsideTheWrite::Here() {
    return tOutside;
}

void OutsideTheWrite::Tries(OutsideTheWrite& outside, const std::function<void()>& write) {
    for (;;) {
        try {
            write();
            return;
        } catch (const WorkAskedOutsideTheWrite&) {
            if (!outside.Asked()) {
                throw ServerException(ErrorTypes::ServerError, "Work was asked for outside a write that has none");
            }
            outside.WorkOut();
        }
    }
}

}  // namespace quorvel::server
