#pragma once

#include <locale>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace quorvel::test {

/// Makes a locale such as "de_DE.UTF-8" the process's own, as Qt does with the player's, until the end of the scope.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::locale _previous;
};

/// Moves the device to a time zone such as "Pacific/Chatham" until the end of the scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* name);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> _previous;
};

struct Region {
    const char* Name;
    const char* Locale;
    const char* TimeZone;
};

/// A fixture for tests that must pass wherever the player lives:
/// `INSTANTIATE_TEST_SUITE_P(, MyTest, test::kRegions, test::RegionName);`
class InEveryRegion : public testing::TestWithParam<Region> {
    ScopedLocale _locale{GetParam().Locale};
    ScopedTimeZone _timeZone{GetParam().TimeZone};
};

inline const auto kRegions =
    testing::Values(Region{"Utc", "C", "UTC"}, Region{"FarEast", "de_DE.UTF-8", "Pacific/Chatham"},
                    Region{"FarWest", "tr_TR.UTF-8", "Pacific/Pago_Pago"});

std::string RegionName(const testing::TestParamInfo<Region>& info);

}  // namespace quorvel::test
