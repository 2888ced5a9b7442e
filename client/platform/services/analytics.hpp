#pragma once

#include <string>

/// Reports usage events to the game server, and to nobody when there is none. Screens call `AnalyticsVM::Track`.
namespace quorvel::Analytics {

/// Also reports this start of the game.
void Init();

void Track(const std::string& page);

/// Under the signed-in player's ID.
void TrackNormal(const std::string& page);

/// Under `AnalyticsIdentifier`.
void TrackAnon(const std::string& page);

std::string AnalyticsIdentifier();

}  // namespace quorvel::Analytics
