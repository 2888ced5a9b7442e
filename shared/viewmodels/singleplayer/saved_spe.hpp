#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

/// The games that are saved in the player's bucket: one of each level and one custom game, and besides them the won
/// games that were set aside until the server has heard of them. A save whose header is damaged, or of a kind that this
/// version does not know, counts as missing here; the player is told of it and it stays as it is.
/// The first look of a run by a signed-in player takes over the games that were saved while signed out.
namespace quorvel::SavedSPE {

/// The tutorial is too short to resume, and a map that is being tested may change under its game.
bool CanSaveGame(const ServerGameSP& game);
/// However it ends, even with the process, it leaves either the old save or the new one. Its files are written later
/// in the frame, while the frame is drawn and before it is shown; every other call here writes them first.
void SaveGame(const ServerGameSP& game);
/// Notes in the game's save, in the bucket of the player who won it, that the win needs no more recording.
void SaveRecordedWin(const LocalStorageVM::Bucket& bucket, const ServerGameSP& game);

/// No level means the custom game.
std::optional<SavedSPEGame> TryGetSaveByTemplateID(std::optional<TemplateIDType> levelID);
/// Whether the level has a save whose header cannot be read, which a new game would replace.
bool HasDamagedSave(std::optional<TemplateIDType> levelID);
/// The saves that no level would offer to resume: of a kind that this version of the game does not know, or set aside
/// with a header that cannot be read. A level's own damaged save is told when that level is started.
int CountUnreadableSaves();
/// Nothing when the level's save is of another game.
std::optional<SavedSPEGame> TryGetSaveFromGame(const ServerGameSP& game);
/// Includes those set aside.
std::vector<SavedSPEGame> GetAllSavedGames();

/// Null, with the reason in the log, when the body is damaged.
/// The game of a save, or null when it cannot be loaded; then `whyOpt` is given what is damaged, when the check of
/// saves could tell it in the player's words.
LocalGamePtr TryLoadGame(const SavedSPEGame& save, std::shared_ptr<const MapDetails> map,
                         std::string* whyOpt = nullptr);

}  // namespace quorvel::SavedSPE
