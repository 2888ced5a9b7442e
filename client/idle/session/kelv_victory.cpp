/*
 * Ends a level: it notices that the player holds the whole map, records the win and runs the
 * dialog that follows. CheckForVictory reports the win, works out the AP it brought, marks the
 * session finished and passes the figures to KelvVictoryDialog. From there the player starts the
 * next level, replays this one or buys more AP with coins. The dialog refers back to the scene but
 * keeps its own copy of the save index, because Next and Replay clear the scene's. WinLevel and
 * CheckForArenaWinOnTemplate instead change the session directly, by conquering what is left or
 * completing one arena.
 */
#include <vector>

#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_session_scene_parts.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/audio.hpp"
#include "client/screens/account/coins/purchase_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/coins/client_side_purchase.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

// The same area as the session start logs under; the dialog's own lines go under
// "KelvVictoryDialog".
constexpr auto kKelvVictoryArea = "KelvSessionScene";
// Names the purchase both when its price is asked and when it is bought, so the two must keep
// using the same key.
constexpr auto kVictoryPurchase = "KelvVictory30for50";
// The button's "+30%" is written out by hand in PurchaseAPText and has to change together with
// this share.
constexpr double kPurchasedAPShare = 0.3;
/// The arena's reward balloon shows the cache's picture as the balloons of the map's finds show theirs, and its
/// resources' icons a little smaller than the text beside them.

std::string AP(double ap) {
    return ZkUtility::FormatFloat(ap, 2);
}

}  // namespace

// Returns whether the level counts as won, not whether it was won just now: once the dialog has
// been shown, later calls return true without rewarding again. Battles, videos and recordings
// never count.
bool KelvSessionScene::CheckForVictory() {
    if (IsBattle() || VideoMode() || Recording()) {
        return false;
    }
    if (SessionPlayer->TerritoriesOwned().size() < Session->Map().Territories.size()) {
        return false;
    }
    if (Session->FinishedDateOpt || _impl->DisplayedVictoryDialog) {
        return true;
    }
    // Owning the whole map of a challenge level is not a victory here, so no reward or dialog
    // follows.
    if (Session->ChallengeLevelID) {
        return false;
    }
    AnalyticsVM::Track("KelvSessionScene/VictoryDialog");
    KelvPlayer& player = SessionPlayer->Player();
    // The win's AP is measured as the growth of the total around NotifyLevelWon: 100 before and
    // 112.5 after gives 12.5. Anything else that adds AP between the two readings would be shown
    // as part of the win.
    const double apBefore = player.TotalAPEarned;
    const std::optional<std::string> rewards = KelvPlayerVM::NotifyLevelWon(*Session);
    const double apEarned = player.TotalAPEarned - apBefore;
    double apNextWin = 0;
    // Asked after the win has been reported, since it is about defeating the level once more.
    // Without a level ID it stays 0.
    if (Session->LevelID) {
        apNextWin = player.APForNextWin(KelvLevelInfo::GetLevelByID(*Session->LevelID), false);
    }
    Session->FinishedDateOpt = ServerTimeVM::UtcNowST();
    // The level is over, and what was open over the map (a find's dialog, opened by a conquest on the way) gives way,
    // so that the victory stands alone over one darkening of the map.
    const std::vector<Object*> open = GenericContainer().Children();
    // Walks a copy of the child list, so changes to the container while dialogs close do not
    // disturb the loop. Balloons are spared. The victory dialog is opened after the loop, or it
    // would be closed along with the others.
    for (Object* child : open) {
        if (Dialog* dialog = child->Get<Dialog>();
            dialog && dialog->IsOpenOrOpening() && !dynamic_cast<KelvBalloon*>(dialog)) {
            dialog->CloseDialog({}, 0.f);
        }
    }
    _impl->VictoryDialog =
        ShowDialog<KelvVictoryDialog>(GenericContainer(), Stack(), *this, apEarned, apNextWin, rewards);
    // Together with FinishedDateOpt this makes the early return above take effect, so the win is
    // not recorded twice.
    _impl->DisplayedVictoryDialog = true;
    Audio::Play("Audio_KelvWinLevel");
    // Saving comes after the finish date is set, so the saved session already counts as finished.
    MarkDirty("Victory");
    ForceSave("Victory");
    std::vector<AchievementEnum> achievements;
    if (Session->LevelID) {
        for (const AchievementList::KelvLevelAchievements& entry : AchievementList::KelvLevelAchievements::All()) {
            if (entry.LevelID == *Session->LevelID) {
                achievements.push_back(entry.DefeatAchievement);
            }
        }
    }
    // The steps add up: at 2 the player gets the first achievement, at 3 or more both.
    const int beatenAll = player.BeatenAllLevelsTimes(false);
    if (beatenAll > 1) {
        achievements.push_back(AchievementEnum::KelvAllLevelsWonTwice);
    }
    if (beatenAll > 2) {
        achievements.push_back(AchievementEnum::KelvAllLevelsWonThrice);
    }
    if (!achievements.empty()) {
        ClientSideAchievementVM::Award(achievements);
    }
    return true;
}

// Conquers the rest of the map in rounds, since each round can bring new territories within reach.
// The age is set to the level's time estimate first, as if it had been played at the expected
// pace.
void KelvSessionScene::WinLevel() {
    if (Session->LevelID) {
        Session->Age = KelvLevelInfo::GetLevelByID(*Session->LevelID).TimeEstimate.TotalSeconds();
    }
    while (SessionPlayer->TerritoriesOwned().size() < Session->Map().Territories.size()) {
        std::vector<TerritoryIDType> conquerable;
        for (const TerritoryIDType t : Keys(Session->Map().Territories)) {
            if (SessionPlayer->CanConquer(t, true)) {
                conquerable.push_back(t);
            }
        }
        // With nothing left to conquer the loop must end here, or a map that cannot be completed
        // would keep it running forever.
        if (conquerable.empty()) {
            break;
        }
        for (const TerritoryIDType t : conquerable) {
            // Asked again because the list was made before this round's conquests, and one of them
            // may have changed the answer.
            if (SessionPlayer->CanConquer(t, true)) {
                // Each conquest is paid for as it comes, so that the counter keeps what the player had and found.
                SessionPlayer->Armies += Session->ActualTerritoryCost(t);
                SessionPlayer->ConquerTerritory(t, false, 0);
            }
        }
    }
    // The balloons of the rewards taken on the way would stand over the victory.
    DismissAllBalloons();
    MarkDirty("WinLevel");
}

// Completes one owned, uncompleted arena that uses the template and returns whether there was one.
// A win on a template that matches no such arena changes nothing.
bool KelvSessionScene::CheckForArenaWinOnTemplate(TemplateIDType templateID,
                                                  const std::optional<std::string>& arenaIDOpt) {
    int owned = 0;
    int uncompleted = 0;
    std::vector<std::pair<std::string, const KelvArena*>> matching;
    // The counters serve only the log. With three owned arenas, one of them completed and one of
    // the others on this template, it reads found 1, owned=3 uncompleted=2.
    for (const auto& [location, arena] : Session->Level().AllArenasWithLocations()) {
        if (!SessionPlayer->OwnsLocation(location)) {
            continue;
        }
        ++owned;
        if (Session->ArenasCompleted.contains(arena->ID)) {
            continue;
        }
        ++uncompleted;
        if (arena->TemplateID == templateID) {
            matching.emplace_back(location, arena);
        }
    }
    Logging::Log(kKelvVictoryArea, fmt::format("CheckForArenaWinOnTemplate found {} for {}, owned={} uncompleted={}",
                                               matching.size(), templateID.GetValue(), owned, uncompleted));
    if (matching.empty()) {
        return false;
    }
    // Several arenas can share a template, so the ID decides between them. Without an ID, or with
    // one that is not among the matches, the first match is taken rather than losing the win.
    auto chosen = matching.begin();
    if (arenaIDOpt) {
        const auto byID =
            std::ranges::find_if(matching, [&](const auto& entry) { return entry.second->ID == *arenaIDOpt; });
        if (byID != matching.end()) {
            chosen = byID;
        }
    }
    const auto [location, arena] = *chosen;
    SessionPlayer->CompleteArena(*arena);
    // The arena's reward is in the session now; it must reach the device's copy and the server like any action.
    MarkDirty("ArenaWon");
    // The arena's dialog would still offer an arena that is now completed; clearing the reference
    // lets later checks see that none is open.
    if (_impl->ArenaDialog) {
        _impl->ArenaDialog->Destroy();
        _impl->ArenaDialog = {};
    }
    UpdateLocation(KelvRewardLocation(location));
    // Copied because the balloon appears after a delay, when this function's locals are gone.
    const KelvCache reward = arena->Reward;
    TimerVM::Delay("ArenaReward-DontPauseTests", 500,
                   Bind([this, reward, templateID] { PopArenaRewardBalloon(reward, templateID); }));
    return true;
}

// The dialog.

KelvVictoryDialog::KelvVictoryDialog(StackRef stack, KelvSessionScene& root, double apEarned, double apNextWin,
                                     std::optional<std::string> extraReward)
    : Dialog(std::move(stack)),
      _root(root),
      _apEarned(apEarned),
      _apNextWin(apNextWin),
      _extraReward(std::move(extraReward)),
      _persistInIndex(root.PersistInIndex) {}

// Only an empty column at first; Build lets the VictoryStats hook fill it once the window exists.
Node KelvVictoryDialog::Stats() {
    return Column().Gap(0).As(StatsContainer);
}

void KelvVictoryDialog::Build() {
    Logging::Log("KelvVictoryDialog", fmt::format("apEarned={} apNextWin={} extraRewardOpt={}", _apEarned, _apNextWin,
                                                  _extraReward.value_or("")));
    const std::optional<KelvLevelIDType> level = _root.Session->LevelID;
    // The purchase button is hidden without a level ID and on level 1. BuyAP relies on this, as it
    // dereferences the level ID without a check.
    DialogWindow("Victory!", Heading(APEarnedLabel, "Earned " + AP(_apEarned) + " AP from this win!"),
                 Paragraph(NextWinAPLabel, "Can earn " + AP(_apNextWin) + " AP from defeating this level again"),
                 Paragraph(ExtraRewardLabel, _extraReward.value_or("")).Hidden(!_extraReward), Stats(),
                 Paragraph(PurchaseAPCompletedLabel, "").Hidden(),
                 Actions(SecondaryButton(PurchaseAPBtn, PurchaseAPText()).Hidden(!level || level->GetValue() <= 1),
                         SecondaryButton(ReplayBtn, "Replay"), PrimaryButton(NextLevelBtn, "Next level")));
    // The hook fills the container and returns the function that refreshes it later. Without the
    // hook the column stays empty and RefreshStats does nothing.
    if (const auto& fill = KelvSessionScene::DialogHooks().VictoryStats) {
        _refreshStats = fill(*_root.SessionPlayer, *StatsContainer);
    }
    ReplayBtn->Clicked.Add(*this, [this] { ReplayClicked(); });
    NextLevelBtn->Clicked.Add(*this, [this] { NextClicked(); });
    PurchaseAPBtn->Clicked.Add(*this, [this] { PurchaseAPClicked(); });
}

void KelvVictoryDialog::RefreshStats() const {
    if (_refreshStats) {
        _refreshStats();
    }
}

namespace {

/// With more levels in progress than the player may keep, this one's place is given up for the first of the others.
bool GiveUpPlaceIfOverMaximum(StackRef stack, int index) {
    // Returns true when the place was given up, which tells the caller not to start a level in
    // that index. The remaining indexes are read after the deletion, and the first of them is
    // opened with no session given, just its index.
    if (!KelvLocalStoragePersistence::IsOverMaximumActiveGames()) {
        return false;
    }
    KelvLocalStoragePersistence::Delete(index);
    const auto& present = KelvLocalStoragePersistence::PresentIndexes();
    if (!present.empty()) {
        if (const auto& push = KelvUtility::GetScenes().PushSession) {
            push(stack, nullptr, present.front().Index);
        }
    }
    return true;
}

}  // namespace

void KelvVictoryDialog::NextClicked() {
    Logging::Log("KelvVictoryDialog", "NextClicked");
    const std::optional<KelvLevelIDType> level = _root.Session->LevelID;
    // A session without a save index or level ID has nothing to go on to, so the button merely
    // closes the dialog.
    if (!_persistInIndex || !level) {
        CloseDialog();
        return;
    }
    KelvPlayer& player = _root.SessionPlayer->Player();
    const std::optional<KelvLevelIDType> next = KelvLevelInfo::NextLevelID(*level, player.HasSuperAscended());
    StackRef stack = Stack();
    if (next) {
        // Cleared before the index is deleted or given to the next level, so the old scene no
        // longer lays claim to it. The calls below use the dialog's own copy.
        _root.PersistInIndex.reset();
        if (!GiveUpPlaceIfOverMaximum(stack, *_persistInIndex)) {
            KelvUtility::StartLevelWithoutOverwriteCheck(stack, KelvLevelInfo::GetLevelByID(*next), *_persistInIndex,
                                                         false);
        }
        CloseDialog();
        return;
    }
    // Without a next level the scene itself is closed. A player who has beaten the last level is
    // first offered the ascension, and closing the scene is handed to that prompt as its
    // continuation.
    Logging::Log("KelvVictoryDialog", "Last level");
    CloseDialog();
    if (player.BeatenLastLevel()) {
        KelvPlayerVM::PromptForAscend(stack, _root.Bind([root = &_root] { root->CloseClicked(); }), _persistInIndex);
    } else {
        _root.CloseClicked();
    }
}

void KelvVictoryDialog::ReplayClicked() {
    const std::optional<KelvLevelIDType> level = _root.Session->LevelID;
    if (!_persistInIndex || !level) {
        CloseDialog();
        return;
    }
    // As in NextClicked, the scene gives up its index first, because the fresh start of this level
    // takes the same one.
    _root.PersistInIndex.reset();
    StackRef stack = Stack();
    if (!GiveUpPlaceIfOverMaximum(stack, *_persistInIndex)) {
        KelvUtility::StartLevelWithoutOverwriteCheck(stack, KelvLevelInfo::GetLevelByID(*level), *_persistInIndex,
                                                     false);
    }
    CloseDialog();
}

std::string KelvVictoryDialog::PurchaseAPText() {
    return fmt::format(
        "+30% AP for {} coins",
        SharedUtility::ToCommaString(ClientSidePurchase::CostOfClientSidePurchase(kVictoryPurchase, false, 0)));
}

void KelvVictoryDialog::PurchaseAPClicked() {
    // The cost is read once and passed along through the question to the purchase, so the amount
    // the player agrees to is the amount charged.
    const int cost = ClientSidePurchase::CostOfClientSidePurchase(kVictoryPurchase, false, 0);
    // What cannot be paid is said at once; what can is asked first, since coins spent are not given back.
    PurchaseDialog::WhenAffordable(Stack(), cost, Bind([this, cost] { AskToBuyAP(cost); }));
}

void KelvVictoryDialog::AskToBuyAP(int cost) {
    // The amount comes from the same product as in BuyAP: for a win of 12.5 AP both give 3.75.
    const std::string question =
        fmt::format("Spend {} of your {} coins for {} more AP from this win?", SharedUtility::ToCommaString(cost),
                    SharedUtility::ToCommaString(SignIn::CoinsHave()), AP(_apEarned * kPurchasedAPShare));
    AlertVM::DoPrompt(Stack(), question, {"Spend " + SharedUtility::ToCommaString(cost) + " coins", "Cancel"},
                      Bind([this, cost](int button) {
                          // Only the first button, at index 0, spends coins; any other answer
                          // leaves everything as it was.
                          if (button == 0) {
                              BuyAP(cost);
                          }
                      }));
}

void KelvVictoryDialog::BuyAP(int cost) {
    // The AP is granted in the callback handed to the purchase, not before it. Both the player and
    // the session are then saved, and the button is hidden so that this dialog sells the extra
    // share once.
    PurchaseDialog::BuyClientSide(Stack(), cost, kVictoryPurchase, Bind([this] {
                                      const double ap = _apEarned * kPurchasedAPShare;
                                      KelvPlayer& player = _root.SessionPlayer->Player();
                                      player.AddAPToVictory(*_root.Session->LevelID, ap);
                                      KelvPlayerVM::Save("VictoryAP", false);
                                      _root.ForceSave("VictoryAPPurchased");
                                      PurchaseAPBtn->Owner().SetActive(false);
                                      PurchaseAPCompletedLabel->SetText("You got " + AP(ap) + " additional AP!");
                                      PurchaseAPCompletedLabel->Owner().SetActive(true);
                                  }));
}

}  // namespace quorvel
