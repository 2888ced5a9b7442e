#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

class KelvPanelHost;
class KelvTabBodyTech;
class KelvTabBodyTechDialog;
struct KelvTech;

/// The techs of the level as a tree: a picture per tech, bordered by whether it is owned, can be bought or not yet.
class KelvTabBodyTechTree final : public engine::View {
public:
    explicit KelvTabBodyTechTree(KelvPanelHost& root);

    engine::LabelRef NumAvailableLine;
    engine::ObjectRef LinesAndObjects;

    /// Builds the tree the first time the tab is shown.
    void Activated();
    void ResetToSession();
    void Refresh();
    void RefreshVisibility();
    void SetNumUpgradesAvailable(int count);
    void TechClicked(engine::Object& placeholder, const std::shared_ptr<const KelvTech>& tech);
    void NATechClicked(engine::Object& placeholder, const std::string& techName);

    bool IsBuilt() const { return _techs.has_value(); }
    const std::vector<engine::Handle<KelvTabBodyTech>>& Nodes() const;
    KelvTabBodyTechDialog* OpenDialog() const { return _dialog.Get(); }

private:
    void Build() override;

    KelvPanelHost& _root;
    engine::Handle<KelvTabBodyTechDialog> _dialog;
    std::optional<std::vector<engine::Handle<KelvTabBodyTech>>> _techs;
    std::shared_ptr<const KelvTech> _techLastClicked;
    TimeSpan _techLastClickedTime;
};

/// One cell of the tree.
class KelvTabBodyTech final : public engine::View {
public:
    KelvTabBodyTech(KelvPanelHost& root, std::shared_ptr<const KelvTech> techOpt, std::function<void()> clicked);

    engine::ButtonRef ClickHandler;
    engine::ImageRef Icon;
    engine::ObjectRef QuestionMarkIcon, ResourcesContainer;
    engine::PanelRef Border;

    /// The border of a tech that cannot be seen, is owned, can be bought now, or not yet.
    static const engine::Color kHidden, kOwned, kAffordable, kNotYet;

    const KelvTech* Tech() const { return _techOpt.get(); }
    bool CanSee() const { return _canSee; }
    void RefreshVisibility();
    void Refresh();

private:
    void Build() override;

    KelvPanelHost& _root;
    std::shared_ptr<const KelvTech> _techOpt;
    std::function<void()> _clicked;
    bool _canSee = false;
    bool _meetsPrereqs = false;
    bool _initedResources = false;
};

/// A tech's name, description and cost beside its cell, with the button that buys it.
class KelvTabBodyTechDialog final : public Dialog {
public:
    /// Without a tech it says that the level does not offer the template.
    KelvTabBodyTechDialog(StackRef stack, KelvPanelHost& root, std::shared_ptr<const KelvTech> tech, std::string name,
                          engine::Object& centerOn);

    engine::LabelRef NameLabel, DescriptionLabel;
    engine::ImageRef Icon;
    engine::ObjectRef CostContainer;
    engine::ButtonRef PurchaseBtn;

    void Refresh();
    void PurchaseClicked();

private:
    void Build() override;
    void PlaceClearOf(const engine::Object& cell);
    void MouseDown();

    KelvPanelHost& _root;
    std::shared_ptr<const KelvTech> _tech;
    std::string _name;
    engine::Handle<engine::Object> _centerOn;
    Dictionary<KelvResourceType, engine::LabelRef> _costLabels;
};

}  // namespace quorvel
