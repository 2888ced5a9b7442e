#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class KelvPanelHost;
struct KelvDigSite;
enum class KelvArtifactRarity : std::int32_t;

/// Lets the player pick a territory on the map while it stays open; taps on the map go to it.
class SelectTerritoryDialog final : public Dialog {
public:
    /// `cont` answers whether it took the territory; when it did not, it has said why and the dialog stays.
    SelectTerritoryDialog(StackRef stack, std::string header, std::string mainLabel, KelvPanelHost& root,
                          std::function<bool(TerritoryIDType)> cont);

    engine::LabelRef HeaderLabel, MainLabel, SelectedTerritoryLabel;
    engine::ButtonRef SubmitBtn;

    void TerritoryClicked(TerritoryIDType terrID);
    void SubmitClicked();

private:
    void Build() override;

    std::string _header, _main;
    KelvPanelHost& _root;
    std::function<bool(TerritoryIDType)> _cont;
    std::optional<TerritoryIDType> _terrID;
};

/// Lets the player pick an owned territory for a field hospital.
class FieldHospitalDialog final : public Dialog {
public:
    FieldHospitalDialog(StackRef stack, KelvPanelHost& root, std::function<void(TerritoryIDType)> cont);

    engine::LabelRef SelectedTerritoryLabel;
    engine::ButtonRef SubmitBtn;

    void TerritoryClicked(TerritoryIDType terrID);
    void SubmitClicked();

private:
    void Build() override;

    KelvPanelHost& _root;
    std::function<void(TerritoryIDType)> _cont;
    std::optional<TerritoryIDType> _terrID;
};

/// A dig site: the odds of each rarity, how long the dig takes, and the button that starts it for money.
class KelvDigSiteDialog final : public Dialog {
public:
    KelvDigSiteDialog(StackRef stack, KelvPanelHost& root, const KelvDigSite& digSite, std::string location);

    engine::ButtonRef DigBtn;
    engine::LabelRef AlreadyDiggingLabel, DurationLabel;
    engine::ObjectRef ProbabilitiesContainer, AlreadyDiggingNotice;

    /// The session screen runs it after every tick while the dialog is open.
    std::function<void()> Refresh;

    /// A row per rarity, from Poor up: its name in its colour and "12.5% chance".
    static void CreateProbabilities(const Dictionary<KelvArtifactRarity, double>& probs, engine::Object& parent);

private:
    void Build() override;
    void StartDig();

    KelvPanelHost& _root;
    /// A copy: the reward that it came from goes when its territory changes hands.
    std::shared_ptr<const KelvDigSite> _digSite;
    std::string _location;
};

}  // namespace quorvel
