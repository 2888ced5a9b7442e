#pragma once

/// The one place where each layer is told what the layers above it do: hooks are filled and openers given their
/// screens. Each area has a file. It all runs after the platform's services are up and before the first tab exists.
namespace quorvel::Wiring {

void WireAll();

void WireDevice();

void WireGames();

void WireLevels();

void WireNotices();

void WireCommunityTab();

void WireMaps();

void WireMenu();

void WireMods();

/// The dialogs, balloons and charts of an open game.
void WireLiveDialogs();

void WireCreate();

/// Signing in and up, and the account's screens.
void WireAccount();

/// The chat rooms, the forums and the mail.
void WireCommunity();

/// The Idle mode: its main menu, its session screen and its start-up.
void WireIdle();
/// The Idle session screen's mines, resources, smelters, tech, inspect, powers and debug tabs.
void WireIdlePanels();

/// Quick-match's screens, and the wait for a pushed game.
void WireQuickmatch();

/// The Idle session screen's advancements and army camps tabs and the dialogs they share with the screen.
void WireIdleCampsAndAdvancements();

/// The Idle session screen's dialogs of their own folders.
void WireIdleDialogs();

}  // namespace quorvel::Wiring
