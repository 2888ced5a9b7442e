#include "shared/foundation/json/json_value.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::JsonValueUtility {
namespace {

/// Copying and printing recurse, so text from outside must not be able to nest without limit.
constexpr int kMaxDepth = 200;
/// Up to here a double holds every whole number exactly.
constexpr double kLargestExactInteger = 0x1p53;

[[noreturn]] void ThrowWrongKind(std::string_view expected, const JsonValue& j, std::string_view key) {
    throw JsonValueException(fmt::format("Expected {}, found {} key={}", expected, j.type_name(), key));
}

[[noreturn]] void ThrowWrongValue(std::string_view expected, const JsonValue& j, std::string_view key) {
    throw JsonValueException(fmt::format("Expected {}, found value \"{}\" key={}", expected, ValueText(j), key));
}

const JsonValue& Member(const JsonValue& j, std::string_view key) {
    if (const JsonValue* member = FindMember(j, key)) {
        return *member;
    }
    throw JsonValueException(fmt::format("Node \"{}\" not found", key));
}

std::optional<std::int64_t> WholePart(const JsonValue& j) {
    const std::string text = ValueText(j);
    const std::string_view digits = std::string_view(text).substr(0, text.size() - (text.ends_with(".0") ? 2 : 0));
    if (const auto exact = SharedUtility::TryParseLong(digits)) {
        return exact;
    }
    const auto real = SharedUtility::TryParseDouble(text);
    return real && std::abs(*real) < 0x1p63 ? std::optional(TruncateToLong(*real)) : std::nullopt;
}

JsonValue& Set(JsonValue& j, std::string_view key, JsonValue value) {
    j[std::string(key)] = std::move(value);
    return j;
}

}  // namespace

JsonValue Parse(std::string_view text) {
    const auto limitDepth = [](int depth, JsonValue::parse_event_t, const JsonValue&) {
        if (depth > kMaxDepth) {
            throw JsonValueException("JSON is nested too deeply");
        }
        return true;
    };
    try {
        return JsonValue::parse(text, limitDepth);
    } catch (const JsonValue::exception& error) {
        throw JsonValueException(error.what());
    }
}

JsonValue ParseObjectOrEmpty(const std::optional<std::string>& text) {
    JsonValue j = text ? Parse(*text) : JsonValue::object();
    AsObjectOrThrow(j);
    return j;
}

std::string Print(const JsonValue& j) {
    return j.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

std::string ValueText(const JsonValue& j) {
    if (j.is_string()) {
        return j.get<std::string>();
    }
    if (j.is_number_float()) {
        return SharedUtility::DoubleToString(j.get<double>());
    }
    if (j.is_boolean()) {
        return j.get<bool>() ? "True" : "False";
    }
    return j.is_structured() ? std::string() : Print(j);
}

const JsonValue& AsObjectOrThrow(const JsonValue& j, std::string_view keyForLog) {
    if (!j.is_object()) {
        ThrowWrongKind("object", j, keyForLog);
    }
    return j;
}

const JsonValue& AsArrayOrThrow(const JsonValue& j, std::string_view keyForLog) {
    if (!j.is_array()) {
        ThrowWrongKind("array", j, keyForLog);
    }
    return j;
}

const JsonValue& AsArrayOfObjectsOrThrow(const JsonValue& j) {
    for (const JsonValue& element : AsArrayOrThrow(j)) {
        AsObjectOrThrow(element);
    }
    return j;
}

bool AsBoolOrThrow(const JsonValue& j, std::string_view keyForLog) {
    const std::string word = ToLower(Trim(ValueText(j)));
    if (word != "true" && word != "false") {
        ThrowWrongValue("boolean", j, keyForLog);
    }
    return word == "true";
}

bool AsBoolOrFalse(const JsonValue& j) {
    return SharedUtility::ParseBool(ValueText(j));
}

int AsIntOrThrow(const JsonValue& j, std::string_view keyForLog) {
    const auto value = WholePart(j);
    if (!value || SaturateToInt(*value) != *value) {
        ThrowWrongValue("integer", j, keyForLog);
    }
    return static_cast<int>(*value);
}

std::int64_t AsLongOrThrow(const JsonValue& j, std::string_view keyForLog) {
    const auto value = WholePart(j);
    if (!value) {
        ThrowWrongValue("long", j, keyForLog);
    }
    return *value;
}

float AsFloatOrThrow(const JsonValue& j, std::string_view keyForLog) {
    const auto value = static_cast<float>(AsDoubleOrThrow(j, keyForLog));
    if (std::isinf(value)) {
        ThrowWrongValue("number", j, keyForLog);
    }
    return value;
}

double AsDoubleOrThrow(const JsonValue& j, std::string_view keyForLog) {
    const auto value = SharedUtility::TryParseGroupedDouble(ValueText(j));
    if (!value) {
        ThrowWrongValue("number", j, keyForLog);
    }
    return *value;
}

double AsDoubleOrZero(const JsonValue& j) {
    return SharedUtility::TryParseGroupedDouble(ValueText(j)).value_or(0);
}

int AsIntOrZero(const JsonValue& j) {
    return AsIntOrNull(j).value_or(0);
}

std::optional<int> AsIntOrNull(const JsonValue& j) {
    return SharedUtility::TryParseInt(ValueText(j));
}

const JsonValue* FindMember(const JsonValue& j, std::string_view key) {
    const auto member = AsObjectOrThrow(j, key).find(std::string(key));
    return member == j.end() ? nullptr : &*member;
}

const JsonValue& GetObjectOrThrow(const JsonValue& j, std::string_view key) {
    return AsObjectOrThrow(Member(j, key), key);
}

const JsonValue& GetArrayOrThrow(const JsonValue& j, std::string_view key) {
    return AsArrayOrThrow(Member(j, key), key);
}

const JsonValue& GetArrayOfObjectsOrThrow(const JsonValue& j, std::string_view key) {
    return AsArrayOfObjectsOrThrow(GetArrayOrThrow(j, key));
}

int GetIntOrThrow(const JsonValue& j, std::string_view key) {
    return AsIntOrThrow(Member(j, key), key);
}

std::int64_t GetLongOrThrow(const JsonValue& j, std::string_view key) {
    return AsLongOrThrow(Member(j, key), key);
}

bool GetBoolOrThrow(const JsonValue& j, std::string_view key) {
    return AsBoolOrThrow(Member(j, key), key);
}

float GetFloatOrThrow(const JsonValue& j, std::string_view key) {
    return AsFloatOrThrow(Member(j, key), key);
}

double GetDoubleOrThrow(const JsonValue& j, std::string_view key) {
    return AsDoubleOrThrow(Member(j, key), key);
}

std::string GetStringOrThrow(const JsonValue& j, std::string_view key) {
    return ValueText(Member(j, key));
}

int GetIntOr(const JsonValue& j, std::string_view key, int fallback) {
    return FindMember(j, key) ? GetIntOrThrow(j, key) : fallback;
}

bool GetBoolOr(const JsonValue& j, std::string_view key, bool fallback) {
    return FindMember(j, key) ? GetBoolOrThrow(j, key) : fallback;
}

float GetFloatOr(const JsonValue& j, std::string_view key, float fallback) {
    return FindMember(j, key) ? GetFloatOrThrow(j, key) : fallback;
}

std::string GetStringOr(const JsonValue& j, std::string_view key, std::string_view fallback) {
    return GetNullableString(j, key).value_or(std::string(fallback));
}

std::optional<int> GetIntOrNull(const JsonValue& j, std::string_view key) {
    const JsonValue* member = FindMember(j, key);
    return member ? AsIntOrNull(*member) : std::nullopt;
}

double GetDoubleOrZero(const JsonValue& j, std::string_view key) {
    const JsonValue* member = FindMember(j, key);
    return member ? AsDoubleOrZero(*member) : 0;
}

std::optional<std::string> GetNullableString(const JsonValue& j, std::string_view key) {
    const JsonValue* member = FindMember(j, key);
    return member ? std::optional(ValueText(*member)) : std::nullopt;
}

JsonValue& SetString(JsonValue& j, std::string_view key, std::string_view value) {
    return Set(j, key, std::string(value));
}

JsonValue& SetOrDeleteString(JsonValue& j, std::string_view key, const std::optional<std::string>& value) {
    return value ? SetString(j, key, *value) : RemoveMember(j, key);
}

JsonValue& SetStringOpt(JsonValue& j, std::string_view key, const std::optional<std::string>& value) {
    return value ? SetString(j, key, *value) : j;
}

JsonValue& SetNumber(JsonValue& j, std::string_view key, double value) {
    const bool isWhole = std::abs(value) <= kLargestExactInteger && std::trunc(value) == value;
    return isWhole ? Set(j, key, TruncateToLong(value)) : Set(j, key, value);
}

JsonValue& SetOrDeleteNumber(JsonValue& j, std::string_view key, std::optional<double> value) {
    return value ? SetNumber(j, key, *value) : RemoveMember(j, key);
}

JsonValue& SetNumberIf(JsonValue& j, std::string_view key, std::optional<double> value) {
    return value ? SetNumber(j, key, *value) : j;
}

JsonValue& SetBool(JsonValue& j, std::string_view key, bool value) {
    return Set(j, key, value);
}

JsonValue& SetOrDeleteBool(JsonValue& j, std::string_view key, bool value) {
    return value ? SetBool(j, key, true) : RemoveMember(j, key);
}

JsonValue& SetArray(JsonValue& j, std::string_view key, std::vector<JsonValue> contents) {
    return Set(j, key, std::move(contents));
}

JsonValue& SetObject(JsonValue& j, std::string_view key, JsonValue object) {
    return Set(j, key, std::move(object));
}

JsonValue& RemoveMember(JsonValue& j, std::string_view key) {
    if (j.is_object()) {
        j.erase(std::string(key));
    }
    return j;
}

}  // namespace quorvel::JsonValueUtility
