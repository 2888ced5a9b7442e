#include "client/screens/maps/designer/bonuses_dialogs.hpp"

#include <algorithm>

#include "client/map/view/map_render_root.hpp"
#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/color_picker.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kPopupFontSize = 20;

}  // namespace

// The list.

BonusesDialog& BonusesDialog::Init(Object& container, DesignerScene& root) {
    return ShowDialog<BonusesDialog>(container, root.Stack(), root);
}

BonusesDialog::BonusesDialog(StackRef stack, DesignerScene& root) : Dialog(std::move(stack)), _root(root) {}

void BonusesDialog::Build() {
    DialogWindow("Bonuses", Caption("Put territories into a bonus with its check box in the designer's panel."),
                 Column().Named("PagingContainer").As(PagingContainer), List().As(BonusesContainer),
                 Actions(PrimaryButton(AddBonusBtn, "Add Bonus").WithIcon("add")));
    AddBonusBtn->Clicked.Add(*this, [this] { AddBonusClicked(); });
    RefreshRows();
}

void BonusesDialog::RefreshRows() {
    const int offset = _paging && _pager ? _pager->Offset() : 0;
    PagingContainer->DestroyChildren();
    _sorted.clear();
    std::vector<const BonusDetails*> bonuses;
    for (const BonusDetails& bonus : Values(_root.Map->Bonuses)) {
        bonuses.push_back(&bonus);
    }
    std::ranges::stable_sort(bonuses, [](const BonusDetails* a, const BonusDetails* b) { return a->Name < b->Name; });
    for (const BonusDetails* bonus : bonuses) {
        _sorted.push_back(bonus->ID);
    }
    Paging& paging = CreateView<Paging>(PagingContainer.Get());
    _paging = paging;
    _pager = &paging.Init<BonusIDType>(
        Stack(), "Bonuses", _sorted, kPageSize,
        [this](std::span<const BonusIDType> page) {
            BonusesContainer->DestroyChildren();
            for (const BonusIDType id : page) {
                CreateView<BonusesDialogRow>(BonusesContainer.Get(), _root, id,
                                             [this](BonusIDType deleted) { PostDelete(deleted); });
            }
            if (page.empty()) {
                Node(EmptyState("stars", "No bonuses yet", "Add one, then give it territories on the map."))
                    .AddTo(*BonusesContainer);
            }
        },
        true, false, std::nullopt, offset);
    // An empty list says so in its own words; the pager's "No bonuses" below would say it twice.
    PagingContainer->SetActive(!_sorted.empty());
}

std::vector<BonusesDialogRow*> BonusesDialog::Rows() const {
    return BonusesContainer->GetAllInChildren<BonusesDialogRow>();
}

void BonusesDialog::AddBonusClicked() {
    BonusDialog::Init(_root.GenericContainer(), Stack(), *_root.Map, std::nullopt,
                      Bind([this](const BonusDetails& bonus) { PostAdd(bonus); }));
}

void BonusesDialog::PostAdd(const BonusDetails& bonus) {
    _root.SetDirty();
    _root.BonusEdited(bonus);
    RefreshRows();
}

void BonusesDialog::PostDelete(BonusIDType) {
    _root.SetDirty();
    // The bonus is gone, so only its links and the check boxes are redrawn.
    BonusDetails gone;
    gone.Color = {0, 0, 0, 0};
    _root.BonusEdited(gone);
    RefreshRows();
}

// A row.

BonusesDialogRow::BonusesDialogRow(DesignerScene& root, BonusIDType bonusID,
                                   std::function<void(BonusIDType)> postDelete)
    : _root(root), _bonusID(bonusID), _postDelete(std::move(postDelete)) {}

void BonusesDialogRow::Build() {
    Content(ListRow(Column(Line(NameLabel, ""), Caption(MissingBonusLinkLabel, "").Tint(Theme::kDanger))
                        .Gap(Theme::kTightGap)
                        .Grow(),
                    IconButton(SelectBtn, "select_all"), IconButton(EditBtn, "edit"), IconButton(DeleteBtn, "delete")));
    EditBtn->Clicked.Add(*this, [this] {
        BonusDialog::Init(_root.GenericContainer(), _root.Stack(), *_root.Map, _bonusID,
                          Bind([this](const BonusDetails& bonus) { BonusEdited(bonus); }));
    });
    DeleteBtn->Clicked.Add(*this, [this] { DeleteClicked(); });
    SelectBtn->Clicked.Add(*this, [this] { _root.SelectTerritories(_root.Map->Bonuses.at(_bonusID).Territories); });
    Refresh();
}

void BonusesDialogRow::Refresh() {
    const BonusDetails& bonus = _root.Map->Bonuses.at(_bonusID);
    NameLabel->SetText(RichTextUtility::Literal(bonus.Name));
    bool hasLink = false;
    if (const MapRenderRoot* map = _root.MapRender(); map && map->VM().IsLoaded()) {
        hasLink =
            std::ranges::any_of(map->VM().BonusLinks(), [&](const auto& link) { return link->BonusID == _bonusID; });
    }
    MissingBonusLinkLabel->SetText(hasLink ? ""
                                           : RichTextUtility::Literal("Missing bonus link.  Link should be named "
                                                                      "BonusLink_" +
                                                                      ZkUtility::BonusLinkNameOfBonus(bonus.Name)));
    MissingBonusLinkLabel->Owner().SetActive(!hasLink);
}

void BonusesDialogRow::BonusEdited(const BonusDetails& bonus) {
    _root.SetDirty();
    _root.BonusEdited(bonus);
    Refresh();
}

void BonusesDialogRow::DeleteClicked() {
    const BonusDetails& bonus = _root.Map->Bonuses.at(_bonusID);
    if (!bonus.Territories.empty()) {
        AlertVM::DoPopup(_root.Stack(), "Before deleting a bonus, you must remove all territories from it.",
                         kPopupFontSize);
        return;
    }
    _root.Map->Bonuses.erase(_bonusID);
    _postDelete(_bonusID);
}

// The form.

BonusDialog& BonusDialog::Init(Object& container, StackRef stack, MapDetails& map,
                               std::optional<BonusIDType> existingOpt, Refresh refreshOpt) {
    return ShowDialog<BonusDialog>(container, stack, map, existingOpt, std::move(refreshOpt));
}

BonusDialog::BonusDialog(StackRef stack, MapDetails& map, std::optional<BonusIDType> existingOpt, Refresh refreshOpt)
    : Dialog(std::move(stack)), _map(map), _existing(existingOpt), _refresh(std::move(refreshOpt)) {}

void BonusDialog::Build() {
    DialogWindow(_existing ? "Edit Bonus" : "Add Bonus", FormRow("Name", TextField(BonusName)),
                 FormRow("Armies per turn", NumberField(ArmiesBox), "From -1000 to 1000"),
                 FormRow("Colour", Embed(ColorBox), "The border of its territories and its link"),
                 Actions(GhostButton(CancelBtn, _existing ? "Cancel" : "Close").Cancels(),
                         PrimaryButton(SubmitBtn, _existing ? "Save" : "Add").Default()));
    if (_existing) {
        const BonusDetails& bonus = _map.Bonuses.at(*_existing);
        BonusName->SetText(bonus.Name);
        ArmiesBox->SetText(std::to_string(bonus.Amount));
        ColorBox->SetColor(Color32{bonus.Color[1], bonus.Color[2], bonus.Color[3], 255});
    } else {
        ArmiesBox->SetText("3");
        ColorBox->SetColor(Color32{0, 0, 0, 255});
    }
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
    SubmitBtn->Clicked.Add(*this, [this] { Submit(); });
    BonusName->Submitted.Add(*this, [this](const std::string&) { Submit(); });
}

void BonusDialog::Submit() {
    const std::string name = SharedUtility::SmartTrim(BonusName->Text());
    const int armies = SharedUtility::ParseOrZero(ArmiesBox->Text());
    if (armies > BonusDetails::MaxBonusAmount) {
        AlertVM::DoPopup(Stack(),
                         fmt::format("Bonuses cannot award more than {} armies per turn", BonusDetails::MaxBonusAmount),
                         kPopupFontSize);
        return;
    }
    if (armies < BonusDetails::MinBonusAmount) {
        AlertVM::DoPopup(
            Stack(), fmt::format("Bonuses cannot award fewer than {} armies per turn", BonusDetails::MinBonusAmount),
            kPopupFontSize);
        return;
    }
    if (name.empty()) {
        AlertVM::DoPopup(Stack(), "You must enter a bonus name", kPopupFontSize);
        return;
    }
    BonusDetails& bonus = _existing ? _map.Bonuses.at(*_existing) : _map.CreateBonus();
    bonus.Name = name;
    bonus.Amount = armies;
    const Color32 color = ColorBox->Color();
    bonus.Color = {255, color.R, color.G, color.B};
    if (_refresh) {
        _refresh(bonus);
    }
    if (_existing) {
        Close();
        return;
    }
    BonusName->SetText("");
    BonusName->Focus();
}

}  // namespace quorvel
