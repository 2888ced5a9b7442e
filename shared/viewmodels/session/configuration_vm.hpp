#pragma once

#include <functional>

#include "shared/protocol/players/sign_in_records.hpp"

/// The parameters that the client starts with. The player's own options are in storage/stored_options.hpp.
namespace quorvel::ConfigurationVM {

/// `skipRules` keeps the rules dialog from being forced on the player.
void Init(InitParameters parameters, bool skipRules = false);
bool IsInited();
InitParameters& Settings();
bool SkipRules();

/// Without a server the game is played offline, and background work stays silent.
bool HasServer();

void SetAutomatedTest(bool automated);
bool IsAutomatedTest();

void SetSaveMapsOnDiskOverride(std::function<bool()> saveMapsOnDisk);
/// Whether downloaded maps may be kept on the device.
bool SaveMapsOnDisk();

bool ReceiveCardDialogEnabled();
/// The human's colour in single-player games.
int DefaultColorIndex();

}  // namespace quorvel::ConfigurationVM
