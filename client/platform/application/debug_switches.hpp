#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/json/json_value.hpp"

namespace quorvel {

/// The words typed into the debug menu. They are compared exactly, and last for the run.
namespace DebugWords {

/// Replaces them with the pieces between the commas.
void Set(std::string_view text);
const std::vector<std::string>& All();
bool Has(std::string_view word);
/// The rest of the first word that starts with the prefix.
std::optional<std::string> After(std::string_view prefix);
/// The rest of every such word.
std::vector<std::string> AllAfter(std::string_view prefix);

}  // namespace DebugWords

/// The developer's overrides: one JSON object, kept on the device.
namespace DebugSettings {

/// Null when there are none, when they are damaged, or before storage is ready.
const JsonValue* Get();
/// One member, or null.
const JsonValue* Find(std::string_view key);
/// Null deletes them.
void Set(const JsonValue* settings);

}  // namespace DebugSettings

}  // namespace quorvel
