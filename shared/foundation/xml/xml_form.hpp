#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "shared/foundation/core/guid.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

/// The texts of the simple values. The readers throw on malformed text, except that of Booleans.
namespace XmlText {

std::string Write(bool value);
std::string Write(std::int64_t value);
std::string Write(float value);
std::string Write(double value);
std::string Write(std::string value);
std::string Write(const Guid& value);
/// Milliseconds since 1970.
std::string Write(DateTime value);

/// Only "1" is true.
void Read(std::string_view text, bool& value);
void Read(std::string_view text, float& value);
void Read(std::string_view text, double& value);
void Read(std::string_view text, std::string& value);
void Read(std::string_view text, Guid& value);
/// Gives local time.
void Read(std::string_view text, DateTime& value);
std::int64_t ReadInteger(std::string_view text, std::int64_t min, std::int64_t max);

bool IsInteger(std::string_view text);

}  // namespace XmlText

/// A text form of the caller's own: `XmlForm{[](const Color& c) { ... }, [](std::string_view text) { ... }}`.
template <class Writer, class Reader>
struct XmlForm {
    Writer Write;
    Reader Read;
};

template <class Writer, class Reader>
XmlForm(Writer, Reader) -> XmlForm<Writer, Reader>;

/// A real number in fifteen digits, or in as many as it takes for the rare value that fifteen would change, since
/// a rate that changed would change the outcome of a fight. Text that is no number reads as `Fallback`.
struct ExactDouble {
    double Fallback = 0;

    std::string Write(double value) const;
    double Read(std::string_view text) const;
};

/// The usual text form of a simple value. Enumerations and ids are their raw values; a class may bring its own form
/// as `SerializeToString` and `DeserializeFromString`.
template <class T>
struct DefaultXmlForm {
    static std::string Write(const T& value) {
        if constexpr (std::is_enum_v<T> || kIsInteger) {
            return XmlText::Write(static_cast<std::int64_t>(value));
        } else if constexpr (requires { typename T::RawType; }) {
            return DefaultXmlForm<typename T::RawType>::Write(value.GetValue());
        } else if constexpr (requires { value.SerializeToString(); }) {
            return value.SerializeToString();
        } else {
            return XmlText::Write(value);
        }
    }

    static T Read(std::string_view text) {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(DefaultXmlForm<std::underlying_type_t<T>>::Read(text));
        } else if constexpr (kIsInteger) {
            return static_cast<T>(
                XmlText::ReadInteger(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        } else if constexpr (requires { typename T::RawType; }) {
            return T(DefaultXmlForm<typename T::RawType>::Read(text));
        } else if constexpr (requires { T::DeserializeFromString(text); }) {
            return T::DeserializeFromString(text);
        } else {
            T value{};
            XmlText::Read(text, value);
            return value;
        }
    }

private:
    static constexpr bool kIsInteger = std::integral<T> && !std::same_as<T, bool>;
    static_assert(!std::same_as<T, std::uint64_t>, "Integers travel as signed 64-bit numbers");
};

}  // namespace quorvel
