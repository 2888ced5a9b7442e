#include "shared/foundation/time/server_time.hpp"

#include <utility>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel {
namespace {

struct ServerClock {
    ServerTime::OffsetSource Offset;
};

/// "Never" and "for ever" are the same on every clock, and no date is pushed out of range.
DateTime Shifted(DateTime date, TimeSpan offset) {
    const auto isExtreme = [](DateTime d) { return d == DateTime::MinValue || d == DateTime::MaxValue; };
    return isExtreme(date) || isExtreme(date + offset) ? date : date + offset;
}

}  // namespace

void ServerTime::SetOffsetSource(OffsetSource source) {
    RunState<ServerClock>().Offset = std::move(source);
}

std::optional<double> ServerTime::OffsetMS() {
    const OffsetSource& source = RunState<ServerClock>().Offset;
    return source ? source() : std::nullopt;
}

DateTime ServerTime::Date() const {
    if (!_isServerTime) {
        if (const std::optional<double> offset = OffsetMS()) {
            _date = Shifted(_date, TimeSpan::FromMilliseconds(*offset));
            _isServerTime = true;
        }
    }
    return _date;
}

std::string ServerTime::Serialize() const {
    return fmt::format("{}{}", _isServerTime ? 's' : 'c', SharedUtility::MillisecondsSinceEpoch(_date));
}

ServerTime ServerTime::Deserialize(std::string_view text) {
    if (text.empty()) {
        throw FormatError("A server time cannot be empty");
    }
    const std::int64_t count = SharedUtility::ParseLong(text.substr(1));
    return {text.front() == 's', SharedUtility::DateFromMillisecondsSinceEpochBackcompat(count, false)};
}

}  // namespace quorvel
