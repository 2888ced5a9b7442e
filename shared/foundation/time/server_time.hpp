#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

/// A moment in UTC that should be on the server's clock. One that was taken from the device's clock moves itself
/// over, once, the first time it is read after the difference between the clocks has become known.
class ServerTime {
public:
    /// Gives the server's clock minus the device's in milliseconds, or nothing while that is unknown.
    using OffsetSource = std::function<std::optional<double>()>;
    static void SetOffsetSource(OffsetSource source);
    static std::optional<double> OffsetMS();

    ServerTime() = default;
    ServerTime(bool isServerTime, DateTime date) : _isServerTime(isServerTime), _date(date) {}

    bool IsServerTime() const { return _isServerTime; }
    DateTime Date() const;

    ServerTime Add(TimeSpan span) const { return {_isServerTime, _date + span}; }
    ServerTime Subtract(TimeSpan span) const { return {_isServerTime, _date - span}; }

    /// "s" for the server's clock or "c" for the device's, then milliseconds since 1970.
    std::string Serialize() const;
    static ServerTime Deserialize(std::string_view text);

    bool operator==(const ServerTime&) const = default;

private:
    mutable bool _isServerTime = false;
    mutable DateTime _date;
};

}  // namespace quorvel
