#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "shared/foundation/core/assert.hpp"

namespace quorvel {

/// On/off flags, numbered by an enumeration and packed into a row of integers that a record stores.
template <class Flag, std::size_t IntCount>
struct Bitflags {
    /// The sign bit of each integer holds no flag.
    static constexpr int FlagsPerByte = 31;

    std::array<std::int32_t, IntCount> Ints{};

    static constexpr std::int32_t ToMask(int number) { return 1 << (number % FlagsPerByte); }
    static constexpr int IntNumber(int number) { return number / FlagsPerByte; }

    bool IsEnabled(Flag flag) const {
        const int number = CheckedNumber(flag, "Too high");
        return (Ints[IntNumber(number)] & ToMask(number)) != 0;
    }

    /// These three tell whether they changed anything.
    bool Enable(Flag flag) { return Set(flag, true); }
    bool Disable(Flag flag) { return Set(flag, false); }
    bool Set(Flag flag, bool enabled) {
        const int number = CheckedNumber(flag, "Too high for writing");
        if (IsEnabled(flag) == enabled) {
            return false;
        }
        Ints[IntNumber(number)] ^= ToMask(number);
        return true;
    }

    bool operator==(const Bitflags&) const = default;

private:
    static int CheckedNumber(Flag flag, const char* tooHigh) {
        const int number = static_cast<int>(flag);
        Assert::Fatal(number >= 0, "Negative");
        Assert::Fatal(IntNumber(number) < static_cast<int>(IntCount), "{}, e={}", tooHigh, number);
        return number;
    }
};

}  // namespace quorvel
