#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quorvel {

/// Members keep their order. A source file that makes or holds a value also includes <nlohmann/json.hpp>.
using JsonValue = nlohmann::ordered_json;

/// Malformed JSON, a missing member, or a member of the wrong kind or form.
class JsonValueException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Typed access to JSON. Scalars are read through their text, so the string "7" serves as well as the number 7.
/// `keyForLog` only goes into error messages.
namespace JsonValueUtility {

JsonValue Parse(std::string_view text);
/// The object in a record's metadata text; absent text counts as an empty object.
JsonValue ParseObjectOrEmpty(const std::optional<std::string>& text);
/// The compact text.
std::string Print(const JsonValue& j);

/// A string's own text, a number's digits, "True", "False" or "null"; empty for objects and arrays.
std::string ValueText(const JsonValue& j);

const JsonValue& AsObjectOrThrow(const JsonValue& j, std::string_view keyForLog = {});
const JsonValue& AsArrayOrThrow(const JsonValue& j, std::string_view keyForLog = {});
const JsonValue& AsArrayOfObjectsOrThrow(const JsonValue& j);
bool AsBoolOrThrow(const JsonValue& j, std::string_view keyForLog = {});
bool AsBoolOrFalse(const JsonValue& j);
/// A fraction is cut toward zero.
int AsIntOrThrow(const JsonValue& j, std::string_view keyForLog = {});
std::int64_t AsLongOrThrow(const JsonValue& j, std::string_view keyForLog = {});
float AsFloatOrThrow(const JsonValue& j, std::string_view keyForLog = {});
double AsDoubleOrThrow(const JsonValue& j, std::string_view keyForLog = {});
double AsDoubleOrZero(const JsonValue& j);
int AsIntOrZero(const JsonValue& j);
std::optional<int> AsIntOrNull(const JsonValue& j);

/// The member, or null when the object lacks it.
const JsonValue* FindMember(const JsonValue& j, std::string_view key);

const JsonValue& GetObjectOrThrow(const JsonValue& j, std::string_view key);
const JsonValue& GetArrayOrThrow(const JsonValue& j, std::string_view key);
const JsonValue& GetArrayOfObjectsOrThrow(const JsonValue& j, std::string_view key);
int GetIntOrThrow(const JsonValue& j, std::string_view key);
std::int64_t GetLongOrThrow(const JsonValue& j, std::string_view key);
bool GetBoolOrThrow(const JsonValue& j, std::string_view key);
float GetFloatOrThrow(const JsonValue& j, std::string_view key);
double GetDoubleOrThrow(const JsonValue& j, std::string_view key);
std::string GetStringOrThrow(const JsonValue& j, std::string_view key);

// The fallback is for a missing member; a malformed one still throws.
int GetIntOr(const JsonValue& j, std::string_view key, int fallback);
bool GetBoolOr(const JsonValue& j, std::string_view key, bool fallback);
float GetFloatOr(const JsonValue& j, std::string_view key, float fallback);
std::string GetStringOr(const JsonValue& j, std::string_view key, std::string_view fallback);

// These treat a malformed member as a missing one.
std::optional<int> GetIntOrNull(const JsonValue& j, std::string_view key);
double GetDoubleOrZero(const JsonValue& j, std::string_view key);
std::optional<std::string> GetNullableString(const JsonValue& j, std::string_view key);

// Every setter returns `j`. A member that is replaced keeps its place.
JsonValue& SetString(JsonValue& j, std::string_view key, std::string_view value);
JsonValue& SetOrDeleteString(JsonValue& j, std::string_view key, const std::optional<std::string>& value);
/// Does nothing for an absent value.
JsonValue& SetStringOpt(JsonValue& j, std::string_view key, const std::optional<std::string>& value);
/// Whole numbers print without a fraction.
JsonValue& SetNumber(JsonValue& j, std::string_view key, double value);
JsonValue& SetOrDeleteNumber(JsonValue& j, std::string_view key, std::optional<double> value);
/// Does nothing for an absent value.
JsonValue& SetNumberIf(JsonValue& j, std::string_view key, std::optional<double> value);
JsonValue& SetBool(JsonValue& j, std::string_view key, bool value);
/// False is stored as absence.
JsonValue& SetOrDeleteBool(JsonValue& j, std::string_view key, bool value);
JsonValue& SetArray(JsonValue& j, std::string_view key, std::vector<JsonValue> contents);
JsonValue& SetObject(JsonValue& j, std::string_view key, JsonValue object);
JsonValue& RemoveMember(JsonValue& j, std::string_view key);

}  // namespace JsonValueUtility
}  // namespace quorvel
