/*
 * Shows a player where they stand in a running battle, sends their attacks, and carries them from
 * its start to its end. The corner's Refresh re-reads the battle, the player and the held attacks
 * from the session scene, and from them works out whether an action is allowed now. That verdict,
 * with its reason and the seconds left, stays in the corner so that a refused move can be
 * explained later. Attacks take their target from the battle panel. When the battle is over, the
 * end dialog refreshes the lasting player before it awards and saves, then hands won artifacts to
 * a chain of windows. The indicator's dialog asks the server for a battle to join.
 */
#include "client/idle/battles/kelv_battle_top_left.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/idle/battles/kelv_battle_menu.hpp"
#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/sync/kelv_refresh.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/layout/adaptive.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/slider.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/player/kelv_player_level.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// How long a refused action makes the notice rise and fall.
constexpr float kFlashSeconds = 0.3f;
/// The corner keeps one width as its counts and the next action's line change, so that the map beside it stays put.
constexpr float kCornerWidth = 260;
/// A reward's lock stands a little apart from its line, as in the battle menu's list of rank rewards.
constexpr float kTopLeftRewardGap = 9;
/// The lock of a reward stands as large as the row's picture would.
constexpr float kTopLeftLockSize = 30;

// Lives longer than any one corner: once set, nothing here clears it, so the dialog does not come
// up again at each Refresh that finds the player disconnected.
bool ShowedDisconnectedAlert = false;

std::string Place(int place) {
    return std::to_string(place) + SharedUtility::NumberSuffix(place);
}

}  // namespace

// Stands outside the unnamed namespace so that other screens can show the same text; here the
// indicator's dialog does.
Node KelvBattleInstructions() {
    return Column(Paragraph("Battles are timed races between Idle players. Everybody starts the same level at the same "
                            "moment, and a day of play passes in half an hour."),
                  Paragraph("The first to conquer the whole map wins. Territories that hold an attack give you "
                            "one: use it to take territories from the player you target."),
                  Paragraph("You may act once in each action cycle, so pick your moves. Your rank earns battle "
                            "points, and battle points unlock rewards."))
        .Gap(Theme::kItemGap)
        .Named("KelvBattleInstructions");
}

// The corner.

void KelvBattleTopLeft::Build() {
    // The outermost column is itself NextActionBorder: its border tells by colour whether an
    // action is allowed, and it is the object that is pinned, measured and watched for size. The
    // place and the next action's line start empty because the Refresh at the end of Build fills
    // them.
    Content(Column(Row(Heading(PlaceLabel, ""), Spacer(), PrimaryButton(AttackBtn, "Attack").WithIcon("bolt"))
                       .Gap(Theme::kItemGap),
                   Line(NextActionLabel, ""), Progress(ProgressToNextActionSlider),
                   Caption(AttackHintLabel, "Take a territory that holds an attack to launch one at your target.")
                       .Tint(Theme::kMutedText)
                       .Hidden(),
                   Caption("You have done your action for this cycle")
                       .Tint(Theme::kDanger)
                       .Hidden()
                       .As(ActionNotAllowedHighlight))
                .Gap(Theme::kTightGap)
                .Padding(Theme::kItemGap)
                .Width(kCornerWidth)
                .Background(Theme::kSurface)
                .Radius(Theme::kPanelRadius)
                .Border(Theme::kDanger, Theme::kRingWidth)
                .Named("BattleTopLeft")
                .As(NextActionBorder)
                .Pinned({0, 1}, {Theme::kItemGap, -Top()}));
    AttackBtn->Clicked.Add(*this, [this] { AttackClicked(); });
    // Its hint and its notices change its height, which the column beneath it on a phone must follow.
    NextActionBorder->Add<SizeChangedTrigger>().SizeChanged = [this] { _panel.FollowCorner(); };
    // Has to come last, since it writes to the labels, button and slider built above. It also
    // dereferences the scene's BattleOpt, BattlePlayer and SessionPlayer unchecked, so these must
    // be set before the corner is built.
    Refresh();
}

// A first estimate in canvas units, used until the top bar can be measured, and afterwards the
// least distance that PlaceBelowTopBar will accept.
float KelvBattleTopLeft::Top() {
    return Utility::IsPhonePortrait() ? 150 : 96;
}

namespace {

/// How far below the top of the screen the bottom of the object lies, in the canvas's units.
float BottomWithin(const Object& screen, const Object& object) {
    // ScreenRect and Size measure the same screen in different units, and their ratio converts one
    // to the other. With a screen rect 1600 high from 0 and a canvas 800 high, unit is 2; an
    // object whose lower edge is at 1300 then ends (1600 - 1300) / 2 = 150 units below the top.
    // The floor of 1 avoids dividing by a canvas height of zero.
    const Rect outer = screen.RectTransform().ScreenRect();
    const Rect inner = object.RectTransform().ScreenRect();
    const float unit = outer.Height / std::max(screen.RectTransform().Size().y, 1.f);
    // The screen's y runs up from its bottom.
    return (outer.Y + outer.Height - inner.Y) / unit;
}

}  // namespace

// Moves the corner to fit the bar as laid out now and returns the distance used, so that a caller
// can place other things by it. The layout pass comes first because the bar's rectangle is read
// straight afterwards.
float KelvBattleTopLeft::PlaceBelowTopBar() {
    // Beneath the screen's top bar, however many rows that takes at the present size.
    ForceLayoutPass();
    float top = Top();
    if (const Object* bar = _root.Owner().Find("TopBar")) {
        // The larger value wins: on an upright phone a bar ending at 160 pushes the corner to 160
        // plus the gap, while one ending at 100 leaves it at 150 as long as the gap is under 50.
        // Without a bar, Top() stands.
        top = std::max(top, BottomWithin(_root.Owner(), *bar) + Theme::kItemGap);
    }
    // The offset is negative because y runs upwards from the pinned top edge.
    NextActionBorder->RectTransform().Pin({0, 1}, {Theme::kItemGap, -top});
    return top;
}

// Forces a layout pass on each call, so the answer already counts a hint or notice that has just
// been shown or hidden.
float KelvBattleTopLeft::Bottom() const {
    ForceLayoutPass();
    return BottomWithin(_root.Owner(), *NextActionBorder);
}

// Puts the corner in its refusing state as a whole: line, border, empty bar and verdict change
// together. The text is also kept as the reason, which ActionNotAllowedFlash repeats, for example
// "Not taken: Reconnecting...". A caller that wants another bar length must set it after this
// call.
void KelvBattleTopLeft::Red(const std::string& text) {
    NextActionLabel->SetText(text);
    _isActionAllowed = false;
    _refusedBecause = text;
    ProgressToNextActionSlider->SetFraction(0);
    if (auto* panel = NextActionBorder->Get<Panel>()) {
        panel->SetBorder(2, Theme::kDanger);
    }
}

// The attack button and its hint are settled first, ahead of the early returns, so they are right
// in every state. The states are then tried in order and the first that fits ends the method; the
// action cycle, the spare attack and the live place are reached only in a battle that is under
// way, with the player and the socket connected.
void KelvBattleTopLeft::Refresh() {
    const KelvBattle& battle = *_root.BattleOpt;
    const KelvBattlePlayer& me = *_root.BattlePlayer;
    const DateTime now = ServerTimeVM::Now();
    // A reference, not a copy: the erase further down must take the attack from the session player
    // itself.
    std::optional<std::vector<KelvBattleAttack>>& attacks = _root.SessionPlayer->AttacksOpt;
    // An attack needs someone still in the battle to land on.
    const bool canAttack =
        attacks && !attacks->empty() && battle.Active(now) && me.Active() && _panel.SelectedTarget().has_value();
    AttackBtn->SetInteractable(canAttack);
    AttackHintLabel->Owner().SetActive((!attacks || attacks->empty()) && battle.Active(now) && me.Active());
    AttackBtn->SetText(canAttack ? "Attack: " + std::string(KelvBattleAttackData::GetString(attacks->front()))
                                 : "Attack");

    if (!battle.Started(now)) {
        Red("Battle starts in " +
            SharedUtility::BootTimeShortFriendlyString(
                battle.StartDate ? std::max(TimeSpan(), *battle.StartDate - now) : TimeSpan(), false, true));
        // The bar drains over the last 20 seconds: with 5 left it stands at 5 / 20 = 0.25, and
        // with a minute left the clamp holds it full. A battle without a start date yet counts as
        // 20, so its bar is full too. This follows Red, which has just emptied the bar.
        const double left = battle.StartDate ? (*battle.StartDate - now).TotalSeconds() : 20;
        ProgressToNextActionSlider->SetFraction(static_cast<float>(std::clamp(left / 20, 0.0, 1.0)));
        PlaceLabel->SetText("");
        return;
    }
    // Asked before Finished, so a player whose rank is settled sees that rank rather than the
    // blank place below, whether or not others still play.
    if (me.FinalRank) {
        Red("Battle finished");
        SetPlace(*me.FinalRank);
        return;
    }
    if (battle.Finished(now)) {
        Red("Battle finished");
        PlaceLabel->SetText("");
        return;
    }
    if (me.Disconnected) {
        Red("Disconnected");
        if (!ShowedDisconnectedAlert) {
            ShowedDisconnectedAlert = true;
            CouldNotConnectDialog::Show(_root.Stack(), "BattleTopLeft");
        }
        PlaceLabel->SetText("");
        return;
    }
    // Nothing is latched here, unlike the alert above: the next Refresh after the socket is back
    // goes on to the normal display.
    if (!Sockets::IsConnected()) {
        Red("Reconnecting...");
        PlaceLabel->SetText("");
        return;
    }

    // One action per cycle: an action is allowed when the last one lies before the start of the current cycle.
    const float cycle = static_cast<float>(battle.ActionFrequencyMS) / 1000.f;
    // Seconds since the current cycle began. With a 10 second cycle, 34 seconds into the battle,
    // this is 4. An action taken 3 seconds ago fell inside this cycle, so it blocks and 10 - 4 = 6
    // seconds remain; one taken 5 seconds ago belongs to the cycle before, and a new action is
    // allowed.
    const float into = std::fmod(static_cast<float>((now - *battle.StartDate).TotalSeconds()), cycle);
    float remaining = cycle;
    if (_actionTaken) {
        // Both ends of this span come from TimeZk::UtcNow, while `into` is measured in server
        // time. Since only lengths of time are compared, a constant offset between the two clocks
        // does not matter.
        const auto since = static_cast<float>((TimeZk::UtcNow() - *_actionTaken).TotalSeconds());
        _isActionAllowed = since >= into;
        if (!_isActionAllowed) {
            remaining = cycle - into;
        }
    } else {
        _isActionAllowed = true;
    }
    _secondsToNextAction = _isActionAllowed ? 0 : remaining;
    // A reason left by an earlier Red must go, or a refusal within the cycle would be explained
    // with a state that has passed.
    _refusedBecause.reset();
    if (auto* panel = NextActionBorder->Get<Panel>()) {
        panel->SetBorder(2, _isActionAllowed ? Theme::kSuccess : Theme::kDanger);
    }
    // Once the end is set, its countdown takes over the line; the border and the bar go on showing
    // the action cycle.
    if (battle.EndDate) {
        NextActionLabel->SetText("Battle ends in " + SharedUtility::BootTimeShortFriendlyString(
                                                         std::max(TimeSpan(), *battle.EndDate - now), false, true));
    } else {
        // Rounded up, so that the last fraction of a second reads "1s" and not "0s" while the
        // action is still refused.
        NextActionLabel->SetText(_isActionAllowed
                                     ? "Take an action!"
                                     : fmt::format("Action in {}s", static_cast<int>(std::ceil(remaining))));
    }
    // Full while an action is allowed, because `remaining` then keeps the whole cycle; otherwise
    // it shrinks towards the start of the next one.
    ProgressToNextActionSlider->SetFraction(remaining / cycle);

    // A second attack held goes at once to the target, or is lost without one.
    if (attacks && attacks->size() > 1) {
        // Copied out before the erase, which invalidates the element. The first attack keeps its
        // place, so the button's text set above still names the right one. One spare goes per
        // Refresh: with three held, two calls bring the list down to one.
        const KelvBattleAttack extra = (*attacks)[1];
        attacks->erase(attacks->begin() + 1);
        if (const std::optional<PlayerIDType> target = _panel.SelectedTarget()) {
            UseAttack(extra, *target);
        }
    }

    std::vector<const KelvBattlePlayer*> standing;
    for (const auto& [id, player] : battle.Players) {
        if (!player.Disconnected) {
            standing.push_back(&player);
        }
    }
    // Most territories first. Equal counts do not share a place: 9, 9 and 5 give places 1, 2 and
    // 3, and the stable sort leaves equals in the order in which the battle's players are
    // iterated.
    std::ranges::stable_sort(standing, [](const KelvBattlePlayer* a, const KelvBattlePlayer* b) {
        return a->NumTerritoriesOwned() > b->NumTerritoriesOwned();
    });
    // Found by address, so BattlePlayer must point at the entry inside battle.Players; a copy
    // would never match and the place would stop changing.
    const auto mine = std::ranges::find(standing, &me);
    if (mine != standing.end()) {
        SetPlace(static_cast<int>(mine - standing.begin()) + 1);
    }
}

void KelvBattleTopLeft::SetPlace(int place) {
    // The empty check matters because Refresh blanks the label in several states without touching
    // _placeDisplaying. Without it, a player who reconnects in the same place would keep a blank
    // label.
    if (_placeDisplaying == place && !PlaceLabel->Text().empty()) {
        return;
    }
    _placeDisplaying = place;
    PlaceLabel->SetText(Place(place));
}

// The button's state dates from the last Refresh, so the held attacks and the target are looked up
// afresh here.
void KelvBattleTopLeft::AttackClicked() {
    std::optional<std::vector<KelvBattleAttack>>& attacks = _root.SessionPlayer->AttacksOpt;
    if (!attacks || attacks->empty()) {
        return;
    }
    const KelvBattleAttack attack = attacks->front();
    attacks->erase(attacks->begin());
    if (const std::optional<PlayerIDType> target = _panel.SelectedTarget()) {
        UseAttack(attack, *target);
        _root.ShowNotice("Attack sent to " + _root.BattleOpt->Players.at(*target).PlayerInfo.Name, kBattleNoticeMs);
    } else {
        AlertVM::DoPopup(_root.Stack(), "No other players still active in the game to attack", 20);
    }
}

// Sends the attack but does not take it from the held list: both callers erase it first, which
// keeps one attack from being sent twice. A value of zero is refused as no attack.
void KelvBattleTopLeft::UseAttack(KelvBattleAttack attack, PlayerIDType target) {
    Assert::Fatal(static_cast<int>(attack) != 0, "attack is {}", static_cast<int>(attack));
    Message::KelvBattleAttackAsync(SignIn::AuthOpt(), _root.BattleOpt->ID, attack, target);
    Audio::Play("Audio_WatchBomb");
    _panel.Exchange().ReRandomize();
}

void KelvBattleTopLeft::ActionNotAllowedFlash() {
    // It rises and falls away again over a third of a second.
    _flash.Stop(true, true);
    auto& group = ActionNotAllowedHighlight->GetOrAdd<CanvasGroup>();
    // Made transparent before it is made active, so that it cannot appear at an alpha left from
    // before.
    group.SetAlpha(0);
    ActionNotAllowedHighlight->SetActive(true);
    // The callbacks hold a handle instead of the corner, and test it each time, because the object
    // may be gone before the tween ends.
    Handle<Object> highlight = ActionNotAllowedHighlight;
    _flash.StartTween(FloatTweenZk(kFlashSeconds, EaseType::ReturnLinear, 0, 1,
                                   [highlight](float alpha) {
                                       if (highlight) {
                                           highlight->GetOrAdd<CanvasGroup>().SetAlpha(alpha);
                                       }
                                   })
                          .Then([highlight] {
                              if (highlight) {
                                  highlight->SetActive(false);
                              }
                          }),
                      this);
    Audio::Play("Audio_Tutorial");
    // The flash is too short to read: the notice says why the move was not made and when the next one can be.
    const int seconds = std::max(1, static_cast<int>(std::ceil(_secondsToNextAction)));
    _root.ShowNotice(_refusedBecause ? "Not taken: " + *_refusedBecause
                                     : fmt::format("Not taken: one move a cycle, next in {}s", seconds),
                     kBattleNoticeMs);
}

void KelvBattleTopLeft::ActionTaken() {
    // Stamped before Refresh, which reads it: the corner turns to its waiting state at once rather
    // than at the next tick.
    _actionTaken = TimeZk::UtcNow();
    Refresh();
}

// The end.

void KelvBattleEndDialog::Build() {
    // The points line begins as a placeholder, since what was earned is not known until the
    // refresh succeeds and DoAward runs. If the refresh fails, that line reports it and nothing is
    // awarded here.
    DialogWindow("Battle over", Heading(FinalRankLabel, "Final rank: " + Place(_finalRank)),
                 Paragraph(BattlePointsLabel, "Loading..."),
                 Column().Gap(Theme::kTightGap).Named("Rewards").As(RewardsContainer),
                 Actions(PrimaryButton(ClaimBtn, "Close")))
        .Width(Theme::kCompactDialogWidth);
    ClaimBtn->Clicked.Add(*this, [this] { CloseClicked(); });
    // The rewards go to the lasting player as the server has it: a copy that another device wrote comes first.
    KelvUtility::RefreshKelv(Stack(), "Finishing...", Bind([this] { DoAward(_finalRank); }),
                             Bind([this] { BattlePointsLabel->SetText("Could not connect to the server"); }));
}

KelvBattleEndDialog& KelvBattleEndDialog::Open(KelvSessionScene& root, int finalRank) {
    return ShowSoleInTurn<KelvBattleEndDialog>(root.GenericContainer(), root.Stack(), root, finalRank);
}

// WinBattle changes the player, fills `earned` and returns the rewards, so it must run once per
// battle and before everything else here. The saves follow directly, ahead of the display, and
// TotalBP as shown and tested below already includes the new points.
void KelvBattleEndDialog::DoAward(int finalRank) {
    Logging::Log("KelvBattleEndDialog", "DoAwawrd finalRank=" + std::to_string(finalRank));
    KelvPlayer& player = KelvPlayerVM::Current();
    int earned = 0;
    const std::vector<KelvPlayerReward> rewards = player.WinBattle(finalRank, earned);
    KelvPlayerVM::Save("BattleEnd", true);
    KelvPersistence::ForceSave(nullptr, std::nullopt, KelvRevisionTracker::AllRevTokens(), "BattleEndDialog");
    BattlePointsLabel->SetText("You earned " + SharedUtility::ToCommaString(earned) +
                               " battle points!\nYour total is now " + SharedUtility::ToCommaString(player.TotalBP));
    for (const KelvPlayerReward& reward : rewards) {
        Append(*RewardsContainer,
               {Row(Glyph("redeem", kTopLeftLockSize).Tint(Theme::kPrize),
                    Paragraph("Reward: " + reward.ToFriendlyString() + " " + reward.MessageOpt.value_or("")).Grow())
                    .Gap(kTopLeftRewardGap)
                    .Padding(Theme::kDenseGap)});
        // Kept for CloseClicked, which opens a window for each; rewards without an artifact are
        // just listed.
        if (reward.ActualArtifactGenerated) {
            _artifacts.push_back(reward.ActualArtifactGenerated);
        }
    }
    if (!_artifacts.empty()) {
        ClaimBtn->SetText("Claim Artifact");
    }
    std::vector<AchievementEnum> achievements{AchievementEnum::KelvBattleFinish};
    if (finalRank == 1) {
        achievements.push_back(AchievementEnum::KelvBattle1st);
    }
    const std::pair<int, AchievementEnum> points[] = {{250, AchievementEnum::KelvBattlePoints250},
                                                      {500, AchievementEnum::KelvBattlePoints500},
                                                      {1000, AchievementEnum::KelvBattlePoints1000},
                                                      {10000, AchievementEnum::KelvBattlePoints10000}};
    // Each threshold reached is added, not just the highest: a total of 600 gives the ones for 250
    // and 500. Thresholds passed in earlier battles are submitted again.
    for (const auto& [least, achievement] : points) {
        if (player.TotalBP >= least) {
            achievements.push_back(achievement);
        }
    }
    ClientSideAchievementVM::Award(achievements);
}

namespace {

using Artifacts = std::vector<std::shared_ptr<KelvArtifact>>;

/// One window per artifact won, the next once the last is closed, so that none replaces another unseen.
void ShowArtifactsInTurn(engine::Handle<KelvSessionScene> root, std::shared_ptr<const Artifacts> artifacts,
                         std::size_t next) {
    // Ends the chain. With two artifacts, calls come with `next` 0, 1 and 2, and the last returns
    // here. The scene is tested at each step because it may have closed while a window was open.
    if (!root || next >= artifacts->size()) {
        return;
    }
    KelvSessionScene& scene = *root.Get();
    auto& dialog = ShowInTurn<KelvArtifactInfoDialog>(scene.GenericContainer(), scene.Stack(), (*artifacts)[next],
                                                      nullptr, true, KelvPlayerVM::Current());
    // The callback shares ownership of the list, so it outlives the end dialog, which closes as
    // soon as the first window has been asked for.
    dialog.OnClose.Add(dialog, [root, artifacts, next] { ShowArtifactsInTurn(root, artifacts, next + 1); });
}

}  // namespace

void KelvBattleEndDialog::CloseClicked() {
    // The list is copied before it is cleared, and the clearing means that a second call shows
    // nothing twice. With no artifacts the chain returns at once and the dialog simply closes.
    ShowArtifactsInTurn(engine::Handle<KelvSessionScene>(_root), std::make_shared<const Artifacts>(_artifacts), 0);
    _artifacts.clear();
    CloseDialog();
}

// The indicator.

void BattleIndicatorDialog::Build() {
    DialogWindow("Battles", KelvBattleInstructions(), Actions(PrimaryButton(PlayNowBtn, "Play now").WithIcon("bolt")))
        .Width(Theme::kCompactDialogWidth);
    PlayNowBtn->Clicked.Add(*this, [this] { PlayNowClicked(); });
}

// The asserts are preconditions for whoever shows this dialog: a signed-in user with a loaded
// player who owns one of the two auto-conquer advancements.
void BattleIndicatorDialog::PlayNowClicked() {
    Assert::Fatal(SignIn::IsSignedIn(), "Signed in");
    Assert::Fatal(KelvPlayerVM::Exists(), "No KelvPlayer");
    const KelvPlayer& player = KelvPlayerVM::Current();
    Assert::Fatal(player.AP.contains(KelvAPType::AutoConquer) || player.AP.contains(KelvAPType::AutoConquerAdvanced),
                  "No AC");
    StackRef stack = _root.Stack();
    Message::KelvBattleCheckAsync(SignIn::AuthOpt(),
                                  WaitDialogVM::During(stack, "Checking battle...", "BattleIndicator",
                                                       Bind([this, stack](const Reply<std::optional<int>>& reply) {
                                                           // Comes before the value is looked at, so that a
                                                           // failed request is not taken for "no battle
                                                           // available". If it throws, the dialog is not closed
                                                           // by the line at the end.
                                                           reply.ThrowIfError();
                                                           if (!reply.Value) {
                                                               AlertVM::DoPopup(
                                                                   stack,
                                                                   "Sorry, the last battle already started and no "
                                                                   "more are currently available.  Please try "
                                                                   "again later.",
                                                                   20);
                                                               // Clears the battle's id on the scene, so that it
                                                               // does not keep one that can no longer be joined.
                                                               _root.UpdateBattleID(std::nullopt);
                                                           } else {
                                                               KelvBattleWaitingScene::Open(stack, *reply.Value);
                                                           }
                                                           CloseDialog();
                                                       })));
}

}  // namespace quorvel
