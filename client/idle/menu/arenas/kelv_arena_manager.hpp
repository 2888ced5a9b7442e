#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

namespace engine {
class Object;
}

class GameLinks;
class GameZk;
class KelvSessionScene;

/// Remembers, for the signed-in player, which game of the main game is being played for an arena (or which
/// template a request still waits on), watches that game, keeps a banner up to resume it, and pays its win into the
/// next Idle level that shows an arena on its template. One arena game exists at a time.
namespace KelvArenaManager {

/// Once an Idle level has loaded: a request left waiting by an earlier run may have found its game meanwhile.
void Init(KelvSessionScene& sessionScene);
/// Each second from the Idle menu, and after each step of a level: banner upkeep, the game's details, the pay-out.
void Tick(StackRef stack, const std::string& sceneName, engine::Object& genericContainer,
          KelvSessionScene* sessionSceneOpt);

std::optional<GameIDType> GameID();
/// The arena game was made; `templateOpt` names its template where the caller knows it.
void GotGame(GameIDType gameID, std::optional<TemplateIDType> templateOpt = std::nullopt);
void StartingToWaitForGame(TemplateIDType templateID, const std::string& arenaID);
void CanceledWaitingForGame();
/// The screen of an arena game is being closed.
void GameClosed(const GameLinks& links);

std::optional<TemplateIDType> WaitingForGame();
void SetWaitingForGame(std::optional<TemplateIDType> templateID);
std::optional<std::string> LastArenaIDStarted();
void SetLastArenaIDStarted(std::optional<std::string> arenaID);

/// Whether the game's details are due to be fetched again.
bool NeedToRefreshMetadata();
void CloseAllBanners();
/// The won arena game waiting to be paid into a level, if any.
std::optional<TemplateIDType> PendingWinOnTemplate();
/// Forgets what was read for another sign-in.
void SignInChanged();

}  // namespace KelvArenaManager
}  // namespace quorvel
