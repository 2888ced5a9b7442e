#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

struct lua_State;

namespace quorvel::mods {

using ChargeFunction = std::function<void(std::int64_t)>;

/// What a library function costs beyond one instruction for each value it takes and gives.
enum class LibraryWork : std::uint8_t {
    None,
    Compare,  // the bytes of two texts that are compared
    Text,     // the bytes of the text that is read, the first argument
    Key,      // the bytes of a text key, the second argument, which is hashed and compared
    Concat,   // one step for each item joined
    Insert,   // the items moved up to make room
    Remove,   // the items moved down to close the gap
    Format,   // its integer conversions are checked against their range
};

struct LibraryFunction {
    const char* Name;
    /// The arguments, counted from 1, that the function reads as integers: bit n stands for argument n.
    std::uint32_t IntegerArguments = 0;
    LibraryWork Work = LibraryWork::None;
    /// The library reads these integers as C's `int`, so they are held within half its range, where no difference of
    /// two of them overflows.
    bool Narrow = false;
};

inline constexpr std::uint32_t kEveryArgument = 0xFFFFFFFFu;

/// Copies the named functions of the library table at `from` into a new table, which is left on the stack. Each is
/// wrapped so that a call is charged through `charge` (which must outlive the interpreter) by the work it does, and
/// so that its integer arguments are checked at their edges before the library sees them.
void CopyMetered(lua_State* state, int from, std::initializer_list<LibraryFunction> functions,
                 const ChargeFunction& charge);

/// Puts the sandbox's `table.sort` into the table at the index: the library's quicksort, with every comparison
/// charged through `charge` as it is made.
void InstallSort(lua_State* state, int table, const ChargeFunction& charge);

/// An integer argument, or `fallback` when it is absent. It fails on a value that is not a number or is not a number
/// at all (NaN), and clamps the rest to plus or minus 2^53, far beyond any length, so that no arithmetic on it can
/// overflow.
std::int64_t CheckedInteger(lua_State* state, int index, std::int64_t fallback);
std::int64_t CheckedInteger(lua_State* state, int index);

/// Makes every NaN among a call's arguments the one NaN without a sign, which C prints as "nan" on every device,
/// where the sign of the NaN that an operation makes depends on the processor.
void OneNaN(lua_State* state);

/// How a mod sees NaN and the infinities written: "nan", "inf" and "-inf", on every device and whatever the sign of
/// the NaN. Empty for every other number.
std::string_view NumberWord(double number);

/// Charges the work of a text of this many bytes that is read or made in C.
std::int64_t TextWork(std::size_t bytes);

}  // namespace quorvel::mods
