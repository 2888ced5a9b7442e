/*
 * Switches the locale or the time zone of the whole process and puts the former one back at the
 * end of the scope, so nested scopes must end in reverse order.
 */
#include "tests/support/locale.hpp"

#include <cstdlib>
#include <ctime>

#include "shared/foundation/time/time_zone.hpp"

namespace quorvel::test {

// `std::locale::global` returns the locale it replaces, which is the one to restore. A name that
// the system does not know throws before anything has changed.
ScopedLocale::ScopedLocale(const char* name) : _previous(std::locale::global(std::locale(name))) {}

ScopedLocale::~ScopedLocale() {
    std::locale::global(_previous);
}

ScopedTimeZone::ScopedTimeZone(const char* name) {
    // An unset `TZ` leaves `_previous` empty, which the destructor tells apart from an empty value
    // and answers by removing the variable. The text is copied because `setenv` may invalidate the
    // pointer.
    if (const char* previous = std::getenv("TZ")) {
        _previous = previous;
    }
    setenv("TZ", name, 1);
    // The C library may go on using the former zone until `tzset` reads the variable again.
    tzset();
    TimeZoneChanged();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (_previous) {
        setenv("TZ", _previous->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    TimeZoneChanged();
}

std::string RegionName(const testing::TestParamInfo<Region>& info) {
    return info.param.Name;
}

}  // namespace quorvel::test
