/*
 * Fills the window shown when a game is over and carries out its buttons. Launch and LaunchSummary
 * create the window, choose the multi-player or single-player path, and pass the window to the
 * show callback once its data has been gathered. Both paths run through Init, which writes the
 * header and text from the player's state; the single-player path must fill SPEOpt before that,
 * because Init reads it, and afterwards loads the past turns for the statistics. Replies are
 * cached on the LiveVM, so a later summary can open without a new request. A rematch is built from
 * the finished game's settings and created on the server, while trying again and the next level
 * start through SPEManager.
 */
#include "shared/viewmodels/live/end_game_window_vm.hpp"

#include <algorithm>
#include <charconv>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/income/player_income.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/singleplayer/levels/non_built_in_level_data.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/notices/game_or_tournament_settings_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {
namespace {

// These prefixes are both written into names and parsed back out of them, so RematchNumber,
// RemoveRematchAndEllipses and the "Rematch {}: {}" format strings have to change together. The
// first rematch carries no number; from the second on, the number follows the space in
// kLaterRematch.
constexpr std::string_view kFirstRematch = "Rematch: ";
constexpr std::string_view kLaterRematch = "Rematch ";
constexpr int kMaxGameNameLength = 50;

// False for an empty template ID, so a game made without a template never counts as part of the
// path.
bool IsOnLevelPath(const std::optional<TemplateIDType>& templateID) {
    return templateID && LevelProgression::PositionOf(*templateID).has_value();
}

}  // namespace

// The texts.

std::string EndGameWindowVM::HeaderTextFor(const GamePlayer& us) {
    // Every state other than a win or a vote to end falls to "Defeat", including surrender,
    // booting and elimination.
    switch (us.State) {
        case GamePlayerState::EndedByVote: return "Ended by vote";
        case GamePlayerState::Won: return "Victory!";
        default: return "Defeat";
    }
}

// Clamps a negative turn count to zero, so that the window and the winning text never show one.
int EndGameWindowVM::NumTurnsOf(const GameZk& game) {
    return std::max(0, game.NumberOfTurns);
}

// Gives a reason for the win only in a two-player game, where a single opponent can explain it. A
// one-turn win reads "You won in 1 turn."; a seven-turn win over a player who surrendered reads
// "You won in 7 turns because your opponent surrendered."
std::string EndGameWindowVM::WonText(const GameZk& game, PlayerIDType us) {
    std::vector<const GamePlayer*> players;
    for (const auto& [id, player] : game.Players) {
        // Players removed in the lobby are left out, so a game with three entries, one of them
        // removed there, still counts as a two-player game below.
        if (!ZkUtility::RemovedAtLobby(player.State)) {
            players.push_back(&player);
        }
    }
    std::string reason;
    // The count makes sure that we are one of the two, which is what lets the next line take the
    // other entry as the opponent.
    if (players.size() == 2 && std::ranges::count(players, us, &GamePlayer::ID) == 1) {
        const GamePlayer& opponent = *(players[0]->ID() == us ? players[1] : players[0]);
        if (opponent.State == GamePlayerState::SurrenderAccepted) {
            reason = "because your opponent surrendered";
        } else if (opponent.State == GamePlayerState::Booted) {
            reason = "because your opponent was booted for running out of time";
        }
    }
    const int turns = NumTurnsOf(game);
    return "Congratulations! You won in " + std::to_string(turns) + " turn" + (turns == 1 ? "" : "s") +
           (reason.empty() ? "" : " " + reason) + ".";
}

// Each sentence starts with a space because Init appends the result directly to WonText. The gold
// star and the top score are independent, so both sentences, one or neither may appear.
std::string EndGameWindowVM::LevelWonText(bool gotGoldStar, RecordSPEReturnType topScore) {
    std::string text = gotGoldStar ? " This earned you a gold star!" : "";
    if (topScore == RecordSPEReturnType::NewTopScore) {
        text += " This is the fastest win ever on this level!";
    } else if (topScore == RecordSPEReturnType::FirstWin) {
        text += " This is the first win ever on this level!";
    }
    return text;
}

std::string EndGameWindowVM::LossText(const GamePlayer& us, bool singlePlayer) {
    // Single-player losses share one line whatever the state; the reasons below are for
    // multi-player games, and a state without a reason gives an empty text.
    if (singlePlayer) {
        return "You'll get them next time.";
    }
    switch (us.State) {
        case GamePlayerState::Eliminated: return "You have been eliminated.";
        case GamePlayerState::SurrenderAccepted: return "You surrendered.";
        case GamePlayerState::Booted: return "You were booted from this game for being too slow to take your turn.";
        case GamePlayerState::EndedByVote: return "All players voted to end the game.";
        default: return "";
    }
}

// Nothing means that the window shows no line about saving. LaunchSummary relies on this by
// passing Skipped, since reopening the summary saves nothing.
std::optional<std::string> EndGameWindowVM::WinSaveText(SaveToProfileResult saveResult, bool signedIn) {
    switch (saveResult) {
        case SaveToProfileResult::NotSavableLevel:
        case SaveToProfileResult::Skipped: return std::nullopt;
        case SaveToProfileResult::FailedDueToConnection:
            return "Failed to save this win to your account due to internet connection problems.  Re-load the game to "
                   "try again.";
        case SaveToProfileResult::Success:
            return signedIn ? "This win has been saved to your account."
                            : "This win has been saved to your device.  If you create an account, your wins will be "
                              "saved to your account.";
    }
    // Reached only by a value outside the cases above; there is no default case, so a new
    // enumerator ends up here until it is given a text.
    throw std::invalid_argument("Unexpected saveResult");
}

// The button needs a level that is neither a built-in template nor known to NonBuiltInLevelData.
// Missing level results do not hide it; results with Like set do.
bool EndGameWindowVM::SPEEndGameData::HasLikeButton() const {
    return EndGameWindowDataSPEOpt && EndGameWindowDataSPEOpt->IsLevel && TemplateID &&
           !GameTemplate::IsBuiltIn(*TemplateID) && !NonBuiltInLevelData::TryGet(*TemplateID) &&
           !(EndGameWindowDataSPEOpt->LevelResultsOpt && EndGameWindowDataSPEOpt->LevelResultsOpt->Like);
}

// Filling the window.

void EndGameWindowVM::InitVM(std::function<void(GameIDType)> redirectToMultiPlayerGame) {
    // Called with the new game's ID once the server has created a rematch. An empty function is
    // allowed and means that no redirect happens.
    redirectMultiPlayerToGame = std::move(redirectToMultiPlayerGame);
}

// Writes the parts common to both kinds of game. For a single-player game SPEOpt must already hold
// GotGoldStar and TopScore: its presence also selects the loss text, so filling it later would
// give multi-player wording.
void EndGameWindowVM::Init(LiveVM& root) {
    Stack = root.Stack;
    const GamePlayer* us = root.Links.Us();
    Assert::Fatal(us, "us is null");
    Root = &root;
    const GameZk& game = root.Links.GameDetails();
    NumTurns = NumTurnsOf(game);
    HeaderText = HeaderTextFor(*us);
    if (us->State == GamePlayerState::Won) {
        SubText = WonText(game, us->ID());
        if (SPEOpt) {
            SubText += LevelWonText(SPEOpt->GotGoldStar, SPEOpt->TopScore);
        }
    } else {
        SubText = LossText(*us, SPEOpt.has_value());
    }
}

void EndGameWindowVM::InitMP(LiveVM& root, Action cont) {
    Init(root);
    // Capturing self keeps the window alive until the reply arrives. The reply is stored in the
    // window and in the cache before cont runs, so whoever shows the window finds its data in
    // place.
    auto arrived = [self = shared_from_this(), &root,
                    cont = std::move(cont)](Reply<std::optional<EndGameWindowData>> reply) {
        self->DataOpt = reply.Require();
        root.CachedEndGameWindowData = self->DataOpt;
        cont();
    };
    Message::GetEndGameWindowDataAsync(SignIn::AuthOpt(), root.Links.GameID, root.Bind(std::move(arrived)));
}

void EndGameWindowVM::InitMPFromCache(LiveVM& root, Action cont) {
    // An empty cache falls back to the request, which fills it. With a filled cache cont runs
    // before this method returns, so callers must not count on it being asynchronous.
    if (!root.CachedEndGameWindowData) {
        return InitMP(root, std::move(cont));
    }
    Init(root);
    DataOpt = root.CachedEndGameWindowData;
    cont();
}

// Prepares the single-player window in a fixed order: the record in SPEOpt, then the shared texts,
// then the buttons, and last the statistics, which call cont when they are done.
void EndGameWindowVM::InitSPE(LiveVM& root, SaveToProfileResult saveResult, RecordSPEReturnType topScore,
                              std::optional<EndGameWindowDataSPE> endGameDataOpt, Action cont) {
    Breadcrumb::Set("InitSPE.0");
    // This can run from a reply that comes in after the game was closed. In that case nothing is
    // filled and cont is not called, so no window appears.
    if (root.IsDisposed()) {
        return;
    }
    const GamePlayer* us = root.Links.Us();
    Assert::Fatal(us, "root.Links.Us is null");
    const bool won = us->State == GamePlayerState::Won;

    // From a value: inside the class that holds it, clang cannot yet tell that the record can be made empty.
    SPEEndGameData& spe = SPEOpt.emplace(SPEEndGameData{});
    spe.Game = root.Links.SinglePlayerGameOpt;
    Assert::Fatal(spe.Game, "g is null");
    spe.EndGameWindowDataSPEOpt = std::move(endGameDataOpt);
    spe.TopScore = topScore;
    spe.TemplateID = root.Links.Settings->TemplateIDUsed;
    const std::optional<TemplateIDType>& level = spe.TemplateID;
    spe.IsTutorial = level == BuiltInTemplate::Tutorial;
    // The star needs a win and a template, and the limit itself still counts: if GoldStar gives 6,
    // a win in 6 turns earns it and one in 7 does not.
    spe.GotGoldStar = won && level && root.Links.GameDetails().NumberOfTurns <= LevelProgression::GoldStar(*level);

    Breadcrumb::Set("InitSPE.1");
    Init(root);
    // A loss, a game without a template and the tutorial leave WinSaveTextOpt unset, whatever the
    // save result says.
    if (level && won && !spe.IsTutorial) {
        spe.WinSaveTextOpt = WinSaveText(saveResult, SignIn::IsSignedIn());
    }

    Breadcrumb::Set("InitSPE.2");
    // NextLevelClicked unwraps both the template and the next level without checking, so it
    // depends on this condition. A win without a template gets neither this button nor the one for
    // trying again; a loss always gets the latter.
    spe.HasNextButton = won && level && LevelProgression::NextLevel(*level);
    // A won level of the path is done with; a won game of another template may be played again.
    spe.HasTryAgainButton = !won || (level && !IsOnLevelPath(level));
    // An empty level compares unequal to First, so a won game without a template can still be
    // shared.
    spe.HasShareButton = won && !spe.IsTutorial && level != BuiltInTemplate::First;

    Breadcrumb::Set("InitSPE.3");
    // The empty record goes in before loading starts, so StatsOpt has a value even when the
    // computed statistics never replace it.
    StatsOpt.emplace(HistoryStats{});
    HistoryStats::Init(*this, std::move(cont));
    Breadcrumb::Set("InitSPE.end");
}

// Loads the past turns, replaces the window's StatsOpt with computed values, and then continues.
// contOpt may be empty.
void EndGameWindowVM::HistoryStats::Init(EndGameWindowVM& vm, Action contOpt) {
    Breadcrumb::Set("SetStats.1");
    LiveVM& root = *vm.Root;
    const auto finish = [contOpt] {
        if (contOpt) {
            contOpt();
        }
    };
    auto loaded = [self = vm.shared_from_this(), &root, finish] {
        Breadcrumb::Set("SetStats.3");
        const GameLinks& links = root.Links;
        // Compute begins from the standing of turn 0, so without it the empty record from InitSPE
        // stays and the window goes on all the same.
        if (root.PastTurns().HasStanding(0)) {
            self->StatsOpt = Compute(links.GameDetails(), root.PastTurns(), links.RequireUs().ID(),
                                     links.Settings->MinimumArmyBonus);
        }
        Breadcrumb::Set("SetStats.4");
        finish();
    };
    Breadcrumb::Set("SetStats.2");
    // finish is handed over on its own as well as inside loaded; on that path the window continues
    // with the statistics it already has.
    root.PastTurns().LoadAllTurns(true, finish, root.Bind(std::move(loaded)));
    Breadcrumb::Set("SetStats.5");
}

// Replays the game from its first standing, applying each order to a local standing, and adds up
// what the player won and lost on the way. us must be among the game's players, or the lookup
// throws. With no turns played the counts stay zero and the highest income is minimumArmyBonus.
EndGameWindowVM::HistoryStats EndGameWindowVM::HistoryStats::Compute(const GameZk& game, ITurnSource& turns,
                                                                     PlayerIDType us, int minimumArmyBonus) {
    HistoryStats stats{.HighestIncome = minimumArmyBonus};
    GameStanding standing = turns.GetStanding(0, 0);
    const GamePlayer& player = game.Players.at(us);
    for (int t = 0; t < game.NumberOfTurns; ++t) {
        // Income is taken before the turn's orders are applied, so it reflects the territories
        // held when the turn began. The standing left after the last turn is not measured.
        stats.HighestIncome = std::max(stats.HighestIncome, player.Income(0, standing, false, true).Total());
        const GameTurnPtr turn = turns.GetTurn(t);
        for (const auto& order : turn->Orders) {
            if (const auto* attack = dynamic_cast<const GameOrderAttackTransfer*>(order.get())) {
                const GameOrderAttackTransferResult* result = attack->Result();
                // Transfers between territories and orders without a result cost no armies in
                // battle and are passed over.
                if (result && result->IsAttack) {
                    const int attackersKilled = result->AttackingArmiesKilled.ArmiesOrZero();
                    const int defendersKilled = result->DefendingArmiesKilled.ArmiesOrZero();
                    const auto target = standing.Territories.find(attack->To);
                    // The two sides mirror each other. If 3 attackers and 5 defenders die, our own
                    // attack adds 3 to ArmiesLost and 5 to ArmiesKilled; an attack on our
                    // territory adds 5 and 3 instead. Fights between other players add nothing.
                    if (attack->PlayerID == us) {
                        stats.ArmiesLost += attackersKilled;
                        stats.ArmiesKilled += defendersKilled;
                    } else if (target != standing.Territories.end() && target->second.OwnerPlayerID == us) {
                        stats.ArmiesLost += defendersKilled;
                        stats.ArmiesKilled += attackersKilled;
                    }
                }
            } else if (const auto* deploy = dynamic_cast<const GameOrderDeploy*>(order.get());
                       deploy && deploy->PlayerID == us) {
                stats.ArmiesProduced += deploy->NumArmies;
            }
            // Must come after the counting above: applying an attack can change the owner of its
            // target, and the defender is recognised by who owned the territory before the order.
            // Orders of all players are applied, not just ours, to keep the standing right for the
            // next ones.
            standing.ApplyOrder(game, *turn, *order);
        }
    }
    return stats;
}

// Opens the window at the moment a game ends. In single-player the outcome is recorded first,
// because the save result and top score it yields go into the texts.
void EndGameWindowVM::Launch(LiveVM& root, std::function<void(std::shared_ptr<EndGameWindowVM>)> show) {
    // The window has to be owned by a shared pointer from the start, because its methods call
    // shared_from_this; the shown callback then keeps it alive until it is displayed.
    const auto window = std::make_shared<EndGameWindowVM>();
    const auto shown = [window, show = std::move(show)] { show(window); };
    if (!root.Links.SinglePlayerGameOpt) {
        return window->InitMP(root, shown);
    }
    SPEManager::GameEnded(root.Stack, root.Links.SinglePlayerGameOpt,
                          root.Bind([window, &root, shown](const RecordOutcome& outcome) {
                              // An outcome without data leaves an earlier cached record alone, so
                              // LaunchSummary can still use it.
                              if (outcome.EndGameData) {
                                  root.CachedEndGameWindowDataSPE = outcome.EndGameData;
                              }
                              window->InitSPE(root, outcome.Result, outcome.TopScore, outcome.EndGameData, shown);
                          }));
}

// Opens the window again for a finished game without recording anything: Skipped and None keep the
// save line and the top-score sentence out of the text.
void EndGameWindowVM::LaunchSummary(LiveVM& root, std::function<void(std::shared_ptr<EndGameWindowVM>)> show) {
    const auto window = std::make_shared<EndGameWindowVM>();
    const auto shown = [window, show = std::move(show)] { show(window); };
    if (!root.Links.SinglePlayerGameOpt) {
        return window->InitMPFromCache(root, shown);
    }
    // With a cached record, or without a server to ask, the window is filled at once; in the
    // second case the record may be empty, which also hides the like button.
    if (root.CachedEndGameWindowDataSPE || !ConfigurationVM::HasServer()) {
        return window->InitSPE(root, SaveToProfileResult::Skipped, RecordSPEReturnType::None,
                               root.CachedEndGameWindowDataSPE, shown);
    }
    const GameSettings& settings = *root.Links.Settings;
    auto arrived = [window, &root, shown](Reply<std::optional<EndGameWindowDataSPE>> reply) {
        // A reply without a value is cached as a default record, so the next summary finds the
        // cache filled and does not ask again.
        root.CachedEndGameWindowDataSPE = reply.Value.value_or(EndGameWindowDataSPE{});
        window->InitSPE(root, SaveToProfileResult::Skipped, RecordSPEReturnType::None, root.CachedEndGameWindowDataSPE,
                        shown);
    };
    Message::GetEndGameWindowDataSPEAsync(
        SignIn::AuthOpt(), settings.MapID, settings.TemplateIDUsed,
        WaitDialogVM::During(root.Stack, "Loading...", "GameSummary", root.Bind(std::move(arrived))));
}

// Playing on.

int EndGameWindowVM::RematchNumber(std::string_view gameName) {
    if (!gameName.starts_with("Rematch")) {
        return 0;
    }
    if (gameName.starts_with(kFirstRematch)) {
        return 1;
    }
    const std::size_t colon = gameName.find(':');
    // The second test keeps the length in the substr below from wrapping around. In "Rematch:Duel"
    // the colon is at index 7, before the 8 characters of kLaterRematch, so the name counts as no
    // rematch.
    if (colon == std::string_view::npos || colon < kLaterRematch.size()) {
        return 0;
    }
    const std::string trimmed = Trim(gameName.substr(kLaterRematch.size(), colon - kLaterRematch.size()));
    std::string_view digits = trimmed;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole text before the colon must be a number. "Rematch 2nd: Duel" stops at the "n" and a
    // number too large for int reports an error; both give 0.
    return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

// Returns the name under the rematch prefix, so that prefixes do not pile up. "Rematch 2: Duel..."
// loses its dots, then the prefix, the digit and the colon, and " Duel" is trimmed to "Duel".
std::string EndGameWindowVM::RemoveRematchAndEllipses(std::string_view gameName) {
    if (gameName.ends_with("...")) {
        gameName.remove_suffix(3);
    }
    if (gameName.starts_with(kFirstRematch)) {
        return std::string(gameName.substr(kFirstRematch.size()));
    }
    if (!gameName.starts_with(kLaterRematch)) {
        return std::string(gameName);
    }
    // Digits and colon are both optional here, so "Rematch Duel" also loses its first word and
    // becomes "Duel".
    std::size_t at = kLaterRematch.size();
    while (at < gameName.size() && gameName[at] >= '0' && gameName[at] <= '9') {
        ++at;
    }
    if (at < gameName.size() && gameName[at] == ':') {
        ++at;
    }
    return Trim(gameName.substr(at));
}

// "Duel" becomes "Rematch: Duel", that becomes "Rematch 2: Duel", and the next is "Rematch 3:
// Duel". The first rematch keeps the old name whole; later ones strip the old prefix first.
std::string EndGameWindowVM::RematchName(std::string_view gameName) {
    const int number = RematchNumber(gameName) + 1;
    const std::string name = number == 1 ? std::string(kFirstRematch) + std::string(gameName)
                                         : fmt::format("Rematch {}: {}", number, RemoveRematchAndEllipses(gameName));
    return SharedUtility::Ellipse(name, kMaxGameNameLength);
}

// Asks up to two questions before creating anything: whether the coins are acceptable, then who
// should play. Agreeing to the first calls this method again with true, which skips that prompt
// and goes on to the second.
void EndGameWindowVM::CreateRematch(bool userOkayedCreatingCoinGame) {
    const GameLinks& links = Root->Links;
    const GameSettings& settings = *links.Settings;
    const int newRematchNumber = RematchNumber(settings.Name) + 1;
    // An entry fee of one coin is no longer offered.
    const int entryFee = settings.CoinEntryFee == 1 ? 2 : settings.CoinEntryFee;
    const auto self = shared_from_this();

    // Extra coins alone are enough to ask, even without an entry fee. The cost shown includes
    // them: a creation cost of 5 with 10 extra coins reads as 15 coins.
    if ((settings.ExtraCoins > 0 || entryFee >= 1) && !userOkayedCreatingCoinGame) {
        const GameCoinStructure terms = GameCoinStructure::Create(entryFee, settings.ExtraCoins);
        const std::string map = links.Map->FamilyForClient ? links.Map->FamilyForClient->Name : "this map";
        const std::string text = fmt::format(
            "Rematch details: \nMap: {}\nEntry Fee: {} coins\nPrize: {} coins\nCreation cost: {}\n\nAre you sure you "
            "want to create the rematch?",
            map, terms.EntryFee, terms.Prize,
            SharedUtility::FormatWithNoun(terms.CreationCost + settings.ExtraCoins, "coin"));
        AlertVM::DoPrompt(Stack, text, {"Yes", "No"}, Root->Bind([self](int button) {
            if (button == 0) {
                self->CreateRematch(true);
            }
        }));
        return;
    }

    const bool hadOpenSeats =
        std::ranges::any_of(links.GameDetails().Players, [](const auto& entry) { return entry.second.WasOpenSeat; });
    // When no player came in through an open seat there is nothing to choose, and the rematch goes
    // to the same players.
    if (!hadOpenSeats) {
        return CreateRematchWith(false, newRematchNumber);
    }
    AlertVM::DoPrompt(Stack,
                      "Do you want to create a rematch with the exact same players, or a new game with open seats?",
                      {"Same Players", "Open Seats", "Cancel"}, Root->Bind([self, newRematchNumber](int button) {
                          // Button 0 keeps the same players, 1 restores the open seats, and 2
                          // cancels without doing anything.
                          if (button < 2) {
                              self->CreateRematchWith(button == 1, newRematchNumber);
                          }
                      }));
}

// Turns the finished game into a template, adapts it, checks that the player may use its features,
// and sends it to the server.
void EndGameWindowVM::CreateRematchWith(bool restoreOpenSeats, int newRematchNumber) {
    const GameLinks& links = Root->Links;
    const GameSettings& settings = *links.Settings;
    GameTemplate rematch = settings.CreateTemplateFromGame(&links.GameDetails(), *links.Map,
                                                           TemplateCategoryType::PlayerOwnedMP, restoreOpenSeats);
    // The same raise as in CreateRematch, so the game is created with the entry fee the player
    // agreed to. This and the reverting below must happen before start is built from the template.
    if (rematch.CoinEntryFee == 1) {
        rematch.CoinEntryFee = 2;
    }
    CreateVM::RevertObsoleteSettings(rematch);
    GameStartSettings start = GameStartSettings::CreateFromTemplate(rematch, true);

    // Each mod is copied into shared ownership, the form that the compliance arguments take.
    Dictionary<ModIDType, std::shared_ptr<const Mod>> mods;
    for (const auto& [id, mod] : links.Mods) {
        mods.emplace(id, std::make_shared<const Mod>(mod));
    }
    const CheckComplianceArgs args{.IsMultiPlayer = true,
                                   .PlayerOpt = SignIn::CurrentPlayerOpt(),
                                   .Map = links.Map.get(),
                                   .IsCoinGame = settings.IsCoinsGame(),
                                   .Mods = std::move(mods)};
    for (const CreateSettingInfo& row : CreateSettingInfo::AllSettings()) {
        // A row without a check is passed over. The first check that answers true ends the rematch
        // with the message, before any request is sent.
        if (row.IsCompliant && row.IsCompliant(start, args)) {
            AlertVM::DoPopup(Stack,
                             "Sorry, you haven't yet unlocked at least one feature this game uses.  Please ask "
                             "the game creator to create a re-match.");
            return;
        }
    }
    // A rematch with open seats keeps the name it got from the template; only one for the same
    // players is numbered.
    if (!restoreOpenSeats) {
        start.Name = newRematchNumber == 1
                         ? SharedUtility::Ellipse(std::string(kFirstRematch) + settings.Name, kMaxGameNameLength)
                         : SharedUtility::Ellipse(
                               fmt::format("Rematch {}: {}", newRematchNumber, RemoveRematchAndEllipses(start.Name)),
                               kMaxGameNameLength);
    }

    auto created = [self = shared_from_this()](Reply<std::optional<CreateGameReturn>> reply) {
        // The error is dealt with before Require is reached, and the player stays at the finished
        // game.
        if (reply.Error) {
            return CreateVM::StaticHandleCreateGameError(self->Stack, *reply.Error);
        }
        if (self->redirectMultiPlayerToGame) {
            self->redirectMultiPlayerToGame(reply.Require().GameID);
        }
    };
    Message::CreateGameAsync(
        SignIn::AuthOpt(), rematch.InvitedPlayers, rematch.AtStartDivideIntoTeamsOf, start,
        WaitDialogVM::During(Stack, "Creating rematch...", "RematchClicked", Root->Bind(std::move(created))));
}

// Starts a level anew from its template. A custom game, or one without a template, is instead
// rebuilt from its own settings on the same map and given a new game ID. SPEOpt must be filled, as
// value() throws otherwise.
void EndGameWindowVM::TryAgainClicked() {
    const ServerGameSP& game = *SPEOpt.value().Game;
    const GameSettings& settings = game.Settings();
    if (!game.IsCustomGame && settings.TemplateIDUsed) {
        return SPEManager::StartLevel(Stack, *settings.TemplateIDUsed);
    }

    const GameTemplate again = GameOrTournamentSettingsVM::CreateTemplateFromGame(settings, &game.Game, game.Map());
    const GameStartSettings start = GameStartSettings::CreateFromTemplate(again, false);
    auto fresh = std::make_shared<ServerGameSP>(
        ServerGameSP::CreateCustomGame(SPEIdentity::NextGameID(), start, again.InvitedPlayers,
                                       again.AtStartDivideIntoTeamsOf, game.Game.SharedMap(), true));
    // Each returning player keeps the colour they had.
    Dictionary<PlayerIDType, const GamePlayer*> before;
    for (const auto& [id, player] : game.Game.Players) {
        before.emplace(id, &player);
    }
    for (GamePlayer& player : Values(fresh->Game.Players)) {
        if (const auto old = before.find(player.ID()); old != before.end()) {
            // A player who had no colour before keeps whatever the new game assigned, as does a
            // player who was not in the old game.
            if (old->second->Color) {
                player.Color = old->second->Color;
            }
            before.erase(old);
        }
    }
    SPEManager::StartGame(Stack, std::move(fresh));
}

// Needs a template that has a next level; value() throws when either is missing, which
// HasNextButton rules out.
void EndGameWindowVM::NextLevelClicked() {
    SPEManager::StartLevel(Stack, LevelProgression::NextLevel(SPEOpt.value().TemplateID.value()).value());
}

}  // namespace quorvel
