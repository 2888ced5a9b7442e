#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/standing/territory_standing.hpp"

namespace quorvel {

class KelvAsset;
class KelvPanelHost;
class KelvSessionPlayer;
struct KelvReward;
struct TerritoryDetails;
struct BonusDetails;

/// What a tapped territory or bonus costs, yields and holds, with buttons to its asset, its neighbours and its
/// bonuses.
class KelvTabBodyInspect final : public engine::View {
public:
    explicit KelvTabBodyInspect(KelvPanelHost& root);

    engine::LabelRef MainLabel, DetailsLabel;
    engine::ImageRef MainImage;
    engine::ObjectRef AssetsContainer, EmptyNote;
    engine::ButtonRef WikipediaBtn, ShowConnectionArrowsBtn, ShowConnectionsBtn, ShowBonusesPartOfBtn,
        ShowTerritoriesInThisBonusBtn;

    void ClearAll();
    void InspectTerritory(TerritoryIDType terrID);
    void InspectBonus(BonusIDType bonus);
    /// Shows the inspected territory or bonus again as it now stands, as after a conquest.
    void Refresh();
    void DestroyArrowsIfPresent();
    void ShowConnectionArrowsClicked();
    void ShowConnections();
    void ShowBonusesPartOf();
    void ShowTerritoriesInThisBonus();
    void SelectTerritory(TerritoryIDType terrID);
    void SelectBonus(BonusIDType bonus);
    void FindAsset(const KelvAsset& asset);

    std::string TerritoryInspectInfo(TerritoryIDType terrID, bool skipAssets, bool showExtendedDigits,
                                     bool includeHospitalSave) const;
    std::string BonusRichText(BonusIDType bonus, bool includeAssets) const;
    /// The reward's lines, as the inspect tab and the bonus tooltip show them.
    static void RewardToStrings(std::vector<std::string>& lines, const KelvReward& reward,
                                const std::string& locationID, const KelvSessionPlayer* sessionPlayerOpt);

    std::optional<TerritoryIDType> Territory() const { return _td; }
    std::optional<BonusIDType> Bonus() const { return _bonus; }
    bool HasArrows() const { return static_cast<bool>(_arrows); }
    /// Where the link button leads.
    const std::string& Url() const { return _url; }

private:
    void Build() override;
    void ShowTerritory(TerritoryIDType terrID);
    void ShowBonus(BonusIDType bonus);
    void AddFieldHospital();
    void AddRewardAssets(const KelvReward& reward, const std::string& location);
    engine::Node RewardRow(StructureType glyph, std::string label, engine::Node* buttonOpt = nullptr,
                           const KelvAsset* ownedAsset = nullptr);
    bool RealWorldMap() const;

    KelvPanelHost& _root;
    std::optional<TerritoryIDType> _td;
    std::optional<BonusIDType> _bonus;
    std::function<void()> _arrows;
    std::string _url;
    engine::Handle<class KelvTabBodyInspectDialog> _dialog;
};

/// A list of territories or bonuses, each with its picture; a tap inspects it.
class KelvTabBodyInspectDialog final : public Dialog {
public:
    struct Item {
        std::string Name;
        std::string Info;
        engine::Sprite Picture;
        std::function<void()> Select;
    };

    KelvTabBodyInspectDialog(StackRef stack, std::string header, std::vector<Item> items, std::string emptyText);

    engine::ObjectRef Container;

    /// A bonus that holds nothing and pays less than one a second is left out of the lists.
    static bool HideBonus(const KelvPanelHost& root, BonusIDType bonusID);

private:
    void Build() override;
    void ShowTerritory(TerritoryIDType terrID);
    void ShowBonus(BonusIDType bonus);

    std::string _header;
    std::vector<Item> _items;
    std::string _emptyText;
};

}  // namespace quorvel
