#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <type_traits>

/// What every fuzz target shares. A target defines `LLVMFuzzerTestOneInput`, hands the bytes to one reader, and lets
/// through only the errors by which that reader refuses bad input; anything else that escapes (an assertion, an
/// out-of-range access, a bad allocation) reaches the fuzzer as a crash, as a sanitizer's report does.
namespace quorvel::fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}

/// Runs `read`, and swallows the errors named, which are how the reader says that the input is not in its form.
template <class... Refusals, class F>
void Refused(F&& read) {
    if constexpr (sizeof...(Refusals) == 0) {
        read();
    } else {
        [&]<class First, class... Rest>(std::type_identity<First>, std::type_identity<Rest>...) {
            try {
                fuzz::Refused<Rest...>(read);
            } catch (const First&) {
            }
        }(std::type_identity<Refusals>{}...);
    }
}

/// Fails loudly when a property of what was read does not hold; the fuzzer keeps the input.
inline void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace quorvel::fuzz
