/*
 * Declares the list of a map's distribution modes, its rows, and the form that adds or edits one.
 * The list makes a row for each mode, and both open the form with a callback that tells them to
 * redraw. All three keep a plain reference to the DesignerScene and edit its map directly, so the
 * scene has to outlive them.
 */
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

class DesignerScene;

/// One distribution mode in the designer's list, with edit, delete and select.
class DistributionsDialogRow final : public engine::View {
public:
    DistributionsDialogRow(DesignerScene& root, DistributionIDType modeID, std::function<void()> postDelete);

    engine::LabelRef NameLabel;
    engine::ButtonRef EditBtn, DeleteBtn, SelectBtn;

    void Refresh();
    void SelectClicked();
    void DistEdited();
    void DeleteClicked();

private:
    void Build() override;

    DesignerScene& _root;
    // An ID rather than a pointer, looked up in the scene's map on each use.
    DistributionIDType _modeID;
    // Tells the owning list that the mode is gone; the list then rebuilds its rows, this one
    // included.
    std::function<void()> _postDelete;
};

/// The map's own distribution modes, with a button that adds one.
class DistributionsDialog final : public Dialog {
public:
    static DistributionsDialog& Init(engine::Object& container, DesignerScene& root);

    DistributionsDialog(StackRef stack, DesignerScene& root);

    engine::ButtonRef AddBtn;
    engine::ObjectRef DistributionsContainer;

    void RefreshRows();
    void AddClicked();
    void PostAdd();
    void PostDelete();
    // Read from the container's children, so the result is out of date after RefreshRows.
    std::vector<DistributionsDialogRow*> Rows() const;

private:
    void Build() override;

    DesignerScene& _root;
};

/// Creates a normal or scenario distribution mode, or renames one; either can be made the map's default.
class DistributionDialog final : public Dialog {
public:
    static DistributionDialog& Init(engine::Object& container, DesignerScene& root,
                                    std::optional<DistributionIDType> existingOpt, std::function<void()> refreshOpt);

    DistributionDialog(StackRef stack, DesignerScene& root, std::optional<DistributionIDType> existingOpt,
                       std::function<void()> refreshOpt);

    engine::InputFieldRef NameBox;
    engine::ToggleRef IsDefault;
    engine::ObjectRef ScenarioDistributionContainer;
    engine::ToggleRef IsScenarioDistribution;
    engine::ButtonRef ScenarioDistributionWikiBtn;
    engine::ObjectRef ScenarioDistributionNamesContainer;
    engine::InputFieldRef ScenarioDistributionNamesBox;
    engine::ButtonRef CancelBtn, SubmitBtn;

    void Submit();

private:
    void Build() override;

    DesignerScene& _root;
    // Empty while adding; otherwise the mode being edited, which must be in the map.
    std::optional<DistributionIDType> _existing;
    // Called after a successful submit, before the form closes; may be empty.
    std::function<void()> _refresh;
};

}  // namespace quorvel
