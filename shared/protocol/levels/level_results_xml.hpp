#pragma once

#include <string>
#include <string_view>

#include "shared/protocol/levels/level_results.hpp"

// The XML form in which a device keeps a player's level results, and sends them when it makes an account.

namespace quorvel {

std::string SPEDataToXml(const SPEData& data);
/// Throws when the document is damaged or lacks a field.
SPEData SPEDataFromXml(std::string_view xml);

}  // namespace quorvel
