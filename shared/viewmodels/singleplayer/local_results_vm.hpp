#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/protocol/levels/level_results.hpp"

/// The player's results of levels, as the device keeps them: one XML document in the player's bucket.
namespace quorvel::LocalResultsVM {

inline constexpr const char* LocalSPEStringXmlCurrent = "LocalSPE3";

std::string SerializeSPEData(const SPEData& data);
/// A damaged document is reported, and gives nothing.
std::optional<SPEData> DeserializeSPEData(std::string_view xml);

void Save(const SPEData& data);
/// Nothing when none are stored or they cannot be read. Throws when they are another player's.
std::optional<SPEData> DeserializeLocalResults();
bool UnauthPlayerHasAnythingSaved();

}  // namespace quorvel::LocalResultsVM
