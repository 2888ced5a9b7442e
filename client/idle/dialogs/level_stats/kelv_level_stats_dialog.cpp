/*
 * Shows progress figures for the current level, then a row for each listed level with the player's
 * record of it. CurrentLevelStats turns the session and its player into finished lines of text,
 * which the dialog's Build only lays out. Each row looks up its level's ID in the player's levels;
 * without a record it keeps just the picture, name and base reward. The text is set while
 * building, so it shows the state at that moment.
 */
#include "client/idle/dialogs/level_stats/kelv_level_stats_dialog.hpp"

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

using namespace engine;

KelvLevelStatsDialog::KelvLevelStatsDialog(StackRef stack, KelvPanelHost& root) : Dialog(stack), _root(root) {}

// For a caller that has no host which outlives the dialog: the dialog keeps this one itself. _root
// refers to the object _owned holds, so _owned has to be declared, and thereby initialized, before
// _root.
KelvLevelStatsDialog::KelvLevelStatsDialog(StackRef stack, std::unique_ptr<KelvPanelHost> root)
    : Dialog(stack), _owned(std::move(root)), _root(*_owned) {}

// Defined here, where KelvPanelHost is a complete type, as the unique_ptr needs that to delete it.
KelvLevelStatsDialog::~KelvLevelStatsDialog() = default;

std::vector<std::string> KelvLevelStatsDialog::CurrentLevelStats(const KelvPanelHost& root) {
    const KelvSessionPlayer& sp = root.SessionPlayer();
    const KelvSession& session = root.Session();
    const MapDetails& map = session.Map();
    const std::size_t owned = sp.TerritoriesOwned().size();
    const std::size_t total = map.Territories.size();
    int visible = 0;
    double armies = 0;
    for (const auto& [id, territory] : map.Territories) {
        // Counts what the player can see but hasn't taken; territories under fog add neither to
        // the count nor to the armies, so the figures don't give them away.
        if (!sp.Owns(id) && !sp.IsFogged(id)) {
            ++visible;
            armies += session.ActualTerritoryCost(id);
        }
    }
    int rewarding = 0;
    int ownedBonuses = 0;
    double ownedMoney = 0;
    double allMoney = 0;
    for (const auto& [bonusID, reward] : sp.Level().BonusReward) {
        // Bonuses that give nothing at all stay out of both sides of the "owned / rewarding" line.
        if (reward.IsEmptyAndNoMoneyPerSec()) {
            continue;
        }
        ++rewarding;
        const double money = sp.ActualBonusMoneyPerSec(bonusID);
        // Added before ownership is looked at, so the total for all bonuses includes those the
        // player owns.
        allMoney += money;
        const auto bonus = map.Bonuses.find(bonusID);
        // A bonus is owned only when the player has every territory in it: with 4 of 5 it adds to
        // `rewarding` and `allMoney` alone. One that the map doesn't list starts as false and
        // can't count as owned, while one listed with no territories stays true.
        bool whole = bonus != map.Bonuses.end();
        if (whole) {
            for (const TerritoryIDType terr : bonus->second.Territories) {
                whole = whole && sp.Owns(terr);
            }
        }
        if (whole) {
            ++ownedBonuses;
            ownedMoney += money;
        }
    }
    // A map without territories gives 0 instead of a division by zero. With 50 of 200 taken, the
    // result is 0.25 * 100 = 25. The casts are needed because dividing the integer counts would
    // drop the fraction.
    const float percentage = total == 0 ? 0.0f : static_cast<float>(owned) / static_cast<float>(total) * 100.0f;
    return {
        "Territories taken: " + std::to_string(owned),
        "Territories left: " + std::to_string(total - owned),
        "Percentage: " + ZkUtility::FormatFloat(percentage, 2, false, true) + "%",
        "Visible unconquered territories: " + std::to_string(visible),
        "Armies on visible unconquered territories: " + LargeNumberFormatter::FormatNumber(armies, false, 2),
        "Bonuses owned: " + std::to_string(ownedBonuses) + " / " + std::to_string(rewarding),
        "Money/sec for bonuses you own: " + LargeNumberFormatter::FormatNumber(ownedMoney, false, 2),
        "Money/sec for all bonuses: " + LargeNumberFormatter::FormatNumber(allMoney, false, 2),
    };
}

void KelvLevelStatsDialog::Build() {
    DialogWindow("Level statistics",
                 Section("This level", Column().Gap(Theme::kTightGap).As(CurrentLevelStatsContainer)),
                 Section("Levels", Column().Gap(Theme::kItemGap).As(LevelsContainer)))
        .Width(Theme::kMediumDialogWidth);
    // The containers are filled only after DialogWindow has run, since that is what sets their
    // references.
    for (const std::string& line : CurrentLevelStats(_root)) {
        Append(*CurrentLevelStatsContainer, {Paragraph(line)});
    }
    const KelvPlayer& player = _root.SessionPlayer().Player();
    for (const KelvLevelInfo& level : KelvLevelInfo::List(player.HasSuperAscended())) {
        CreateView<KelvLevelStatsDialogRow>(LevelsContainer.Get(), level, player);
    }
}

KelvLevelStatsDialogRow::KelvLevelStatsDialogRow(const KelvLevelInfo& level, const KelvPlayer& player)
    : _level(level), _player(player) {}

// Joins the entries with commas, with no comma before the first: counts of 2 and 1 read "Powers
// earned: 2x ..., 1x ...". With no powers only the heading is left.
std::string KelvLevelStatsDialogRow::PowersEarnedText(const KelvPlayerLevel& record) {
    std::string text = "Powers earned: ";
    bool first = true;
    for (const auto& [power, count] : record.PowersEarned) {
        text += (first ? "" : ", ") + std::to_string(count) + "x " + KelvPower::Name(power);
        first = false;
    }
    return text;
}

void KelvLevelStatsDialogRow::Build() {
    Content(Row(Picture(Thumbnail).Width(Theme::kThumbnailWidth).Aspect(Theme::kThumbnailAspect),
                Column(Subheading(NameLabel, RichTextUtility::Literal(_level.Name)), Caption(APLabel),
                       Caption(DateFirstPlayedLabel), Caption(TimesPlayedLabel), Caption(TimesWonLabel),
                       Caption(APEarnedLabel), Caption(PowersEarnedLabel), Caption(FastestWinLabel))
                    .Gap(Theme::kDenseGap)
                    .Grow())
                .Gap(Theme::kGroupGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                .Radius(Theme::kPanelRadius)
                .Background(Theme::kRaised));
    ShowFogMapImage(*Thumbnail, _level.MapID, _level.MapRevision);
    // Set before the lookup because it comes from the level itself and is shown with or without a
    // record.
    APLabel->SetText("Base AP reward: " + ZkUtility::FormatFloat(_level.BaseAPValue, 2));
    const auto found = _player.Levels.find(_level.ID);
    // No record of this level: the labels that need one are switched off instead of showing zeros
    // or empty lines.
    if (found == _player.Levels.end()) {
        for (LabelRef* label : {&DateFirstPlayedLabel, &TimesPlayedLabel, &TimesWonLabel, &APEarnedLabel,
                                &PowersEarnedLabel, &FastestWinLabel}) {
            (*label)->Owner().SetActive(false);
        }
        return;
    }
    const KelvPlayerLevel& record = found->second;
    DateFirstPlayedLabel->SetText("First played: " + quorvel::ToString(record.CreatedDate));
    TimesPlayedLabel->SetText("Times played: " + std::to_string(record.TimesStarted));
    TimesWonLabel->SetText("Times won: " + std::to_string(record.TimesWon));
    APEarnedLabel->SetText("Total AP earned: " + ZkUtility::FormatFloat(record.TotalAP(), 2, false, true));
    // Adds to the base reward text set above, so it has to come after it. A base of 5 with 2
    // cannibalized puts both amounts on one line, the second in brackets.
    if (record.APCannibalized > 0) {
        APLabel->SetText(APLabel->Text() + " (" + ZkUtility::FormatFloat(record.APCannibalized, 2, false, true) +
                         " cannibalized)");
    }
    PowersEarnedLabel->SetText(PowersEarnedText(record));
    // Both times are optional and share one label, so it takes both to show it; with either one
    // absent the label is hidden.
    if (record.FastestWinByTime && record.FastestWinByAge) {
        FastestWinLabel->SetText(
            "Fastest win by time: " +
            SharedUtility::TurnForFriendlyStringWithSeconds(TimeSpan::FromSeconds(*record.FastestWinByTime), true) +
            "\nFastest win by session age: " +
            SharedUtility::TurnForFriendlyStringWithSeconds(TimeSpan::FromSeconds(*record.FastestWinByAge), true));
    } else {
        FastestWinLabel->Owner().SetActive(false);
    }
}

}  // namespace quorvel
