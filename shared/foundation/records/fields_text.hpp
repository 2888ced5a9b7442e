#pragma once

#include <string>

#include <fmt/format.h>

#include "shared/foundation/records/fields.hpp"

namespace quorvel {
namespace field {

/// Each field as `Name=value`, for logs and error reports.
struct Text : Looking {
    std::string Written;

    template <class T, class... Option>
    void operator()(const char* name, T& field, const Option&...) {
        if (!Written.empty()) {
            Written += ", ";
        }
        Written += name;
        Written += '=';
        Written += ValueText(field);
    }

    template <class T>
    static std::string ValueText(const T& value) {
        if constexpr (requires {
                          value.has_value();
                          *value;
                      }) {
            return value ? ValueText(*value) : "null";
        } else if constexpr (requires { value.ToString(); }) {
            return value.ToString();
        } else if constexpr (fmt::is_formattable<T>::value) {
            return fmt::format("{}", value);
        } else {
            return "...";
        }
    }
};

}  // namespace field

/// A record's fields as `Name=value, Name=value`, in the order of its list, for logs and error reports.
template <class Record>
std::string FieldsText(const Record& record) {
    field::Text text;
    // The list changes nothing while only looking.
    ListedFields(const_cast<Record&>(record), text);
    return std::move(text.Written);
}

}  // namespace quorvel
