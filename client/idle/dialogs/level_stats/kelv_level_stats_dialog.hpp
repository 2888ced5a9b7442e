#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/view.hpp"

namespace quorvel {

class KelvPanelHost;
class KelvPlayer;
struct KelvLevelInfo;
struct KelvPlayerLevel;

/// Statistics of the level being played, and the player's record of every level.
class KelvLevelStatsDialog final : public Dialog {
public:
    KelvLevelStatsDialog(StackRef stack, KelvPanelHost& root);
    /// Keeps the screen's interface for as long as the dialog is open.
    KelvLevelStatsDialog(StackRef stack, std::unique_ptr<KelvPanelHost> root);
    ~KelvLevelStatsDialog() override;

    engine::ObjectRef CurrentLevelStatsContainer, LevelsContainer;

    /// The lines about the level being played, in order.
    static std::vector<std::string> CurrentLevelStats(const KelvPanelHost& root);

private:
    void Build() override;

    std::unique_ptr<KelvPanelHost> _owned;
    KelvPanelHost& _root;
};

/// One level with the player's record of it.
class KelvLevelStatsDialogRow final : public engine::View {
public:
    KelvLevelStatsDialogRow(const KelvLevelInfo& level, const KelvPlayer& player);

    engine::ImageRef Thumbnail;
    engine::LabelRef NameLabel, DateFirstPlayedLabel, TimesPlayedLabel, TimesWonLabel, APLabel, APEarnedLabel,
        PowersEarnedLabel, FastestWinLabel;

    /// "Powers earned: 2x Time Warp, 1x Fog Buster".
    static std::string PowersEarnedText(const KelvPlayerLevel& record);

private:
    void Build() override;

    const KelvLevelInfo& _level;
    const KelvPlayer& _player;
};

}  // namespace quorvel
