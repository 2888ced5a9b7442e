/*
 * Lists the distribution modes of the map being designed, and adds, renames, selects and deletes
 * them in the scene's in-memory map. The list and its rows open the same form, which writes to the
 * map, marks the scene dirty and then calls its opener back to redraw. Adding, editing and
 * deleting all end with RefreshDistributionModes, so that the designer's panel follows the map. A
 * delete starts in a row but is finished by the list, because the row itself is among the things
 * rebuilt.
 */
#include "client/screens/maps/designer/distributions_dialogs.hpp"

#include <algorithm>

#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/web/links.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kDistributionsPopupFontSize = 20;

// A mode is either normal or scenario, so a null Normal() means that Scenario() can be
// dereferenced. DeleteClicked relies on this answer to refuse a mode that still holds territories.
bool HasTerritories(const DistributionMode& mode) {
    if (const NormalDistribution* normal = mode.Normal()) {
        return !normal->Territories.empty();
    }
    return !mode.Scenario()->Territories.empty();
}

}  // namespace

// The list.

DistributionsDialog& DistributionsDialog::Init(Object& container, DesignerScene& root) {
    return ShowDialog<DistributionsDialog>(container, root.Stack(), root);
}

DistributionsDialog::DistributionsDialog(StackRef stack, DesignerScene& root) : Dialog(std::move(stack)), _root(root) {}

void DistributionsDialog::Build() {
    DialogWindow("Distribution Modes",
                 Caption("Put territories into a mode or scenario with its check box in the designer's panel."),
                 List().As(DistributionsContainer),
                 Actions(PrimaryButton(AddBtn, "Add Distribution Mode").WithIcon("add")));
    AddBtn->Clicked.Add(*this, [this] { AddClicked(); });
    RefreshRows();
}

// Rebuilds the whole list from the map, for the first display and after an add or a delete. The
// collected pointers lead into the map's own modes and hold because nothing is added or erased
// while the rows are made; each row then keeps just the ID.
void DistributionsDialog::RefreshRows() {
    DistributionsContainer->DestroyChildren();
    std::vector<const DistributionMode*> modes;
    for (const DistributionMode& mode : Values(_root.Map->DistributionModes)) {
        modes.push_back(&mode);
    }
    // Names are compared with plain <, which goes by character code, so "Zeta" comes before
    // "alpha". Modes with equal names keep the dictionary's order.
    std::ranges::stable_sort(modes,
                             [](const DistributionMode* a, const DistributionMode* b) { return a->Name < b->Name; });
    for (const DistributionMode* mode : modes) {
        CreateView<DistributionsDialogRow>(DistributionsContainer.Get(), _root, mode->ID, [this] { PostDelete(); });
    }
    if (modes.empty()) {
        Node(EmptyState("groups", "No distribution modes yet", "Games on this map can still use the built-in ones."))
            .AddTo(*DistributionsContainer);
    }
}

std::vector<DistributionsDialogRow*> DistributionsDialog::Rows() const {
    return DistributionsContainer->GetAllInChildren<DistributionsDialogRow>();
}

// Passing no ID puts the form in its add mode. PostAdd runs after a successful submit, not when
// the form is cancelled.
void DistributionsDialog::AddClicked() {
    DistributionDialog::Init(_root.GenericContainer(), _root, std::nullopt, Bind([this] { PostAdd(); }));
}

void DistributionsDialog::PostAdd() {
    _root.SetDirty();
    RefreshRows();
    _root.RefreshDistributionModes();
}

// The scene is not marked dirty here, because the row has already done that when it erased the
// mode.
void DistributionsDialog::PostDelete() {
    RefreshRows();
    _root.RefreshDistributionModes();
}

// A row.

DistributionsDialogRow::DistributionsDialogRow(DesignerScene& root, DistributionIDType modeID,
                                               std::function<void()> postDelete)
    : _root(root), _modeID(modeID), _postDelete(std::move(postDelete)) {}

void DistributionsDialogRow::Build() {
    Content(ListRow(Line(NameLabel, "").Grow(), IconButton(SelectBtn, "select_all"), IconButton(EditBtn, "edit"),
                    IconButton(DeleteBtn, "delete")));
    EditBtn->Clicked.Add(*this, [this] {
        DistributionDialog::Init(_root.GenericContainer(), _root, _modeID, Bind([this] { DistEdited(); }));
    });
    DeleteBtn->Clicked.Add(*this, [this] { DeleteClicked(); });
    SelectBtn->Clicked.Add(*this, [this] { SelectClicked(); });
    Refresh();
}

// Looks the mode up by its ID each time, so the mode must still be in the map. The name is free
// text from the form and therefore passes through Literal on its way to the label.
void DistributionsDialogRow::Refresh() {
    NameLabel->SetText(RichTextUtility::Literal(_root.Map->DistributionModes.at(_modeID).Name));
}

void DistributionsDialogRow::SelectClicked() {
    const DistributionMode& mode = _root.Map->DistributionModes.at(_modeID);
    std::vector<TerritoryIDType> territories;
    if (const NormalDistribution* normal = mode.Normal()) {
        territories.assign(normal->Territories.begin(), normal->Territories.end());
    } else {
        // Scenario territories are keyed by territory ID, so the keys alone make the selection,
        // whichever scenario each one belongs to.
        for (const TerritoryIDType id : Keys(mode.Scenario()->Territories)) {
            territories.push_back(id);
        }
    }
    _root.SelectTerritories(territories);
}

// Redraws this row in place. A renamed mode keeps its position until the list is next rebuilt.
void DistributionsDialogRow::DistEdited() {
    _root.SetDirty();
    Refresh();
    _root.RefreshDistributionModes();
}

void DistributionsDialogRow::DeleteClicked() {
    MapDetails& map = *_root.Map;
    if (HasTerritories(map.DistributionModes.at(_modeID))) {
        AlertVM::DoPopup(_root.Stack(), "Before deleting a Distribution, you must remove all territories from it.",
                         kDistributionsPopupFontSize);
        return;
    }
    map.DistributionModes.erase(_modeID);
    // The map must not keep an erased ID as its default. If the default is mode 7, deleting 7
    // resets it to FullDistribution, while deleting 8 leaves it at 7.
    if (map.DefaultDistributionMode == _modeID) {
        map.DefaultDistributionMode = DistributionMode::FullDistribution;
    }
    _root.SetDirty();
    // The row goes with the list that the callback rebuilds.
    const auto postDelete = _postDelete;
    // Calling a local copy keeps the callable alive even if the row and its member are destroyed
    // during the call. Nothing after this point may touch the row.
    postDelete();
}

// The form.

DistributionDialog& DistributionDialog::Init(Object& container, DesignerScene& root,
                                             std::optional<DistributionIDType> existingOpt,
                                             std::function<void()> refreshOpt) {
    return ShowDialog<DistributionDialog>(container, root.Stack(), root, existingOpt, std::move(refreshOpt));
}

DistributionDialog::DistributionDialog(StackRef stack, DesignerScene& root,
                                       std::optional<DistributionIDType> existingOpt, std::function<void()> refreshOpt)
    : Dialog(std::move(stack)), _root(root), _existing(existingOpt), _refresh(std::move(refreshOpt)) {}

void DistributionDialog::Build() {
    DialogWindow(
        _existing ? "Edit Distribution Mode" : "Add Distribution Mode", FormRow("Name", TextField(NameBox)),
        SwitchRow(IsDefault, "Default", "Games on this map use it unless they choose another"),
        Column(SwitchRow(IsScenarioDistribution, "Scenario distribution",
                         "Each team starts from the territories of its own scenario"),
               Row(Spacer(),
                   GhostButton(ScenarioDistributionWikiBtn, "About scenario distributions").WithIcon("help").Small()),
               Column(Caption("Scenario names, one a line"), TextArea(ScenarioDistributionNamesBox, "", 4))
                   .Gap(Theme::kTightGap)
                   .As(ScenarioDistributionNamesContainer))
            .Gap(Theme::kItemGap)
            .As(ScenarioDistributionContainer),
        Actions(GhostButton(CancelBtn, "Cancel").Cancels(),
                PrimaryButton(SubmitBtn, _existing ? "Save" : "Add").Default()));
    // The kind of a mode is fixed once it is created, so editing hides the whole scenario part and
    // offers just the name and the default switch.
    if (_existing) {
        const DistributionMode& mode = _root.Map->DistributionModes.at(*_existing);
        NameBox->SetText(mode.Name);
        IsDefault->SetIsOnSilently(_root.Map->DefaultDistributionMode == mode.ID);
        ScenarioDistributionContainer->SetActive(false);
    }
    // The names box is hidden at first and then follows the scenario switch.
    ScenarioDistributionNamesContainer->SetActive(false);
    IsScenarioDistribution->ValueChanged.Add(*this,
                                             [this](bool on) { ScenarioDistributionNamesContainer->SetActive(on); });
    ScenarioDistributionWikiBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Scenario Distribution"));
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
    SubmitBtn->Clicked.Add(*this, [this] { Submit(); });
}

// Checks the input before it changes anything: the name first, then, for a new scenario mode, the
// scenario names. A refused form stays open and leaves the map as it was.
void DistributionDialog::Submit() {
    const std::string name = SharedUtility::SmartTrim(NameBox->Text());
    if (name.empty()) {
        AlertVM::DoPopup(Stack(), "You must enter a name", kDistributionsPopupFontSize);
        return;
    }
    MapDetails& map = *_root.Map;
    DistributionMode* mode = nullptr;
    if (_existing) {
        mode = &map.DistributionModes.at(*_existing);
    } else if (IsScenarioDistribution->IsOn()) {
        std::vector<std::string> names;
        const std::string text = SharedUtility::SmartTrim(ScenarioDistributionNamesBox->Text());
        std::size_t start = 0;
        // Splits the text at line breaks and skips empty lines. For "Red\n\nBlue" (9 characters)
        // the ranges are 0-3, 4-4 and 5-9, which gives "Red" and "Blue"; start then becomes 10 and
        // the loop ends. Without a further break, find returns npos and min turns that into the
        // end of the text.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            if (end > start) {
                names.push_back(text.substr(start, end - start));
            }
            start = end + 1;
        }
        if (names.size() < 2) {
            AlertVM::DoPopup(Stack(),
                             "You must provide at least two scenario names for scenario distributions.  Please consult "
                             "the wiki page for a full explaination.",
                             kDistributionsPopupFontSize);
            return;
        }
        ScenarioDistribution scenario;
        // Scenarios are numbered from 0 in the order typed, so "Red" gets 0 and "Blue" gets 1. The
        // number is the key, so two equal names still make two scenarios.
        for (std::size_t i = 0; i < names.size(); ++i) {
            scenario.Names.emplace(static_cast<std::uint16_t>(i), names[i]);
        }
        mode = &map.CreateDistributionMode(std::move(scenario));
    } else {
        mode = &map.CreateDistributionMode(NormalDistribution{});
    }
    mode->Name = name;
    if (IsDefault->IsOn()) {
        map.DefaultDistributionMode = mode->ID;
    }
    // The name and default are already in the map here, so the opener's callback redraws from the
    // final values.
    _root.SetDirty();
    if (_refresh) {
        _refresh();
    }
    Close();
}

}  // namespace quorvel
