#include "client/live_dialogs/players/players_panel.hpp"

#include "client/chat/profile/mini_profile.hpp"
#include "client/live_dialogs/players/player_popup.hpp"
#include "client/ui/animation/text_animator.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/canvas/canvas.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The colour that the players panel gives a player's level.
constexpr Color kLevelColor = Theme::kPlayerLevel;

/// An AI, or a human whom an AI plays, as of the standing on display.
bool PlayedByAI(const LiveVM& root, const GamePlayer& player) {
    if (player.IsAI()) {
        return true;
    }
    if (!root.IsLoaded()) {
        return player.HumanTurnedIntoAI;
    }
    return root.Standing().DisplayingStanding().IsHumanTurnedIntoAI.contains(player.ID());
}

}  // namespace

// A row.

PlayersSummaryPlayer::PlayersSummaryPlayer(StackRef stack, LiveVM& root, PlayersSummaryPlayerVM& vm)
    : _stack(std::move(stack)), _root(root), _vm(vm) {}

const std::optional<std::string>& PlayersSummaryPlayer::SurrenderButtonTextOpt() const {
    return _vm.SurrenderButton.CurrentValue();
}

void PlayersSummaryPlayer::Build() {
    const GamePlayer& player = _vm.GetPlayer();
    Content(ListRow(PlayerSwatch(ColorRect, _vm.ColorFill.CurrentValue()),
                    Column(Row(Line(LevelLabel, "").FontSize(Theme::kBadgeType.Size).Tint(kLevelColor).Bold().Hidden(),
                               Glyph("handshake", Theme::kSwatchSize)
                                   .Tint(Theme::kAccent)
                                   .Named("DiplomacyIcon")
                                   .Hidden()
                                   .As(DiplomacyIcon))
                               .Gap(Theme::kTightGap)
                               .As(PlayerContainer),
                           Caption(StatusLabel, "").Plain())
                        .Gap(Theme::kTightGap)
                        .Grow(),
                    Column(Badge({FlashingPMNumber, ""}, Tone::Danger)
                               .Named("FlashingPMNotification")
                               .As(FlashingPMNotification)
                               .Hidden(),
                           Badge("Surrender pending", Tone::Warning).As(PendingSurrenderLabel).Hidden(),
                           Badge("Voted to end", Tone::Accent).As(VotedToEndTheGameLabel).Hidden())
                        .Gap(Theme::kTightGap)
                        .Hug(Placement::End))
                .Clickable(RowBtn)
                .Named("Player " + player.ID().ToString()));
    // The row's items, in their order: level, diplomacy, vacation, clan, name, member, block list.
    Object& items = *PlayerContainer;
    VacationIcon = MiniProfile::AddVacationIcon(items, "");
    VacationIcon->SetActive(false);
    if (player.Player) {
        MiniProfile::AddClanOpt(_stack, player.Player->ClanOpt, items);
    }
    PlayerNameLabel = Line("").Named("PlayerNameLabel").AddTo(items).RequireInChildren<Label>();
    if (player.Player && player.Player->IsMember) {
        MiniProfile::AddMemberIcon(items);
    }
    BlacklistIcon = MiniProfile::AddBlacklistIcon(items);
    BlacklistIcon->SetActive(false);
    RowBtn->Clicked.Add(Both(*this, _root), [this] { Clicked(); });
    Subscribe();
}

void PlayersSummaryPlayer::Subscribe() {
    // Each shows the value at once, then follows it for as long as both the row and the game stand.
    const auto follow = [this](auto& property, auto set) {
        set(property.CurrentValue());
        property.Subscribe(Both(*this, _root).Bind(set));
    };
    follow(_vm.ColorFill, [this](GameColor color) { Utility::RoundedRectFromGameColor(*ColorRect, color); });
    follow(_vm.PlayerName, [this](const std::string& name) { SetPlayerName(name); });
    follow(_vm.PlayerLevel, [this](int level) { SetLevel(level); });
    follow(_vm.InfoLabel, [this](const PlayersSummaryInfoLabel&) { SetInfoLabel(); });
    follow(_vm.BlacklistIcon, [this](bool visible) { BlacklistIcon->SetActive(visible); });
    follow(_vm.Vacation, [this](const std::optional<std::string>& tooltip) { SetVacation(tooltip); });
    follow(_vm.DiplomacyIcon, [this](const std::optional<std::string>& tooltip) { SetDiplomacyImage(tooltip); });
    follow(_vm.FlashingPMNotification, [this](int unread) { SetFlashingPMNotification(unread); });
    _root.Refreshed.Add(Both(*this, _root), [this] { SetPlayerName(_vm.PlayerName.CurrentValue()); });
}

void PlayersSummaryPlayer::SetFlashingPMNotification(int unread) {
    FlashingPMNotification->SetActive(unread > 0);
    FlashingPMNumber->SetText(unread == 1 ? "1 new message" : std::to_string(unread) + " new messages");
}

void PlayersSummaryPlayer::SetPlayerName(const std::string& name) {
    const GamePlayer& player = _vm.GetPlayer();
    PlayerNameLabel->SetText(RichTextUtility::Literal(Utility::Censor(name)));
    if (PlayedByAI(_root, player)) {
        PlayerNameLabel->SetColor(_root.Links.Settings->SinglePlayer ? Theme::kStrongText : Theme::kSuccess);
        Utility::SetTooltip(PlayerNameLabel->Owner(), player.HumanTurnedIntoAI
                                                          ? "This player is being controlled by an AI"
                                                          : "This is a computer-controlled AI");
    } else {
        PlayerNameLabel->SetColor(Theme::kStrongText);
        Utility::SetTooltip(PlayerNameLabel->Owner(), "");
    }
    const bool playing = player.State == GamePlayerState::Playing;
    PendingSurrenderLabel->SetActive(player.Surrendered && playing);
    VotedToEndTheGameLabel->SetActive(playing && _root.Links.GameDetails().VotedToEndGame.contains(player.ID()));
}

void PlayersSummaryPlayer::SetLevel(int level) {
    if (level <= 0) {
        return;
    }
    LevelLabel->Owner().SetActive(true);
    LevelLabel->SetText("L" + std::to_string(level));
}

void PlayersSummaryPlayer::SetInfoLabel() {
    const PlayersSummaryInfoLabel& info = _vm.InfoLabel.CurrentValue();
    // An income kept from sight under fog is blank, and leaves no blank line under the status.
    std::string text = info.Status.value_or("");
    const std::string income = info.Income.value_or("");
    if (!text.empty() && !income.empty()) {
        text += "\n";
    }
    text += income;
    StatusLabel->Owner().SetActive(!text.empty());
    if (StatusLabel->PlainText() != text) {
        TextAnimatorExtenz::SetTextAnimated(*StatusLabel, text, 0.5f, Theme::kMutedText, 1.3f, false);
    }
}

void PlayersSummaryPlayer::SetVacation(const std::optional<std::string>& tooltip) {
    VacationIcon->SetActive(tooltip.has_value());
    if (tooltip) {
        Utility::SetTooltip(*VacationIcon, *tooltip);
    }
}

void PlayersSummaryPlayer::SetDiplomacyImage(const std::optional<std::string>& tooltip) {
    DiplomacyIcon->SetActive(tooltip.has_value());
    if (tooltip) {
        Utility::SetTooltip(*DiplomacyIcon, *tooltip, 200);
    }
}

void PlayersSummaryPlayer::Clicked() {
    if (!_root.IsLoaded()) {
        return;
    }
    // The row is a button, which ticks as it is tapped.
    PlayerPopup::Open(_stack, _root, *this);
}

}  // namespace quorvel
