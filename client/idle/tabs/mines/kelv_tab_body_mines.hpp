#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

class KelvAssetMine;
class KelvPanelHost;
class KelvSessionPlayer;
class KelvTabBodyMineRow;
namespace KelvPanelKit {
class RowHighlighter;
}

/// The mines tab: one row per mine with what it digs each second, its level and its upgrade.
class KelvTabBodyMines final : public engine::View {
public:
    explicit KelvTabBodyMines(KelvPanelHost& root);
    ~KelvTabBodyMines() override;

    engine::LabelRef NumAvailableLine;
    engine::ObjectRef MinesContainer;
    engine::ScrollViewRef ScrollView;
    engine::ButtonRef StatsBtn, UnclaimedPowersBtn, UndugdDigSitesBtn;
    engine::ObjectRef EmptyNote;

    /// The part of the screen that shows how a mine's next levels would dig; the camp dialogs fill it.
    static std::function<void(KelvPanelHost&, KelvAssetMine&)>& OpenUpgradeInfo();

    void ResetToSession();
    void NewMineAdded(KelvAssetMine& mine, bool initialLoad);
    void MineRemoved(const KelvAssetMine& mine);
    void Refresh();
    void Highlight(const KelvAssetMine& mine);
    void SetNumUpgradesAvailable(int count);
    void StatsClicked();

    const Dictionary<std::string, engine::Handle<KelvTabBodyMineRow>>& Rows() const { return _existing; }

private:
    void Build() override;

    KelvPanelHost& _root;
    Dictionary<std::string, engine::Handle<KelvTabBodyMineRow>> _existing;
    std::unique_ptr<KelvPanelKit::RowHighlighter> _highlighter;
    engine::Handle<class KelvMineStatsDialog> _statsDialog;
};

/// One mine.
class KelvTabBodyMineRow final : public engine::View {
public:
    KelvTabBodyMineRow(KelvPanelHost& root, KelvAssetMine& mine);

    engine::LabelRef NameLabel, LevelLabel, SuperchargedLabel;
    engine::ButtonRef UpgradeBtn, UpgradeInfo, DoublerButton;
    engine::ObjectRef ResourcesContainer, SuperchargedImage;
    engine::PanelRef HighlightImage;

    KelvAssetMine& Mine() const { return _mine; }
    void Refresh();
    void DoublerButtonClicked();

    /// A figure of what the mine digs of one ore each second, which names the rate when tapped. The returned action
    /// writes the figure anew; `forceLevel` stands in for the mine's own level.
    static std::function<void()> CreateResourceLabel(KelvPanelHost& root, const KelvAssetMine& mine,
                                                     engine::Object& parent, KelvResourceType type,
                                                     std::optional<int> forceLevel);

private:
    void Build() override;
    void UpgradeClicked();

    KelvPanelHost& _root;
    KelvAssetMine& _mine;
    std::vector<std::function<void()>> _refreshResources;
};

/// What all the mines dig together, ore by ore.
class KelvMineStatsDialog final : public Dialog {
public:
    KelvMineStatsDialog(StackRef stack, KelvPanelHost& root);

    engine::ObjectRef Rows;

    void Refresh();
    const Dictionary<KelvResourceType, engine::LabelRef>& Labels() const { return _labels; }

private:
    void Build() override;

    KelvPanelHost& _root;
    Dictionary<KelvResourceType, engine::LabelRef> _labels;
};

}  // namespace quorvel
