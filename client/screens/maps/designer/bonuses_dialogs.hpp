#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

class ColorPicker;
class DesignerScene;
class Pager;
class Paging;

/// One bonus in the designer's list: edit, delete and select, and a warning when the drawing has no link for it.
class BonusesDialogRow final : public engine::View {
public:
    BonusesDialogRow(DesignerScene& root, BonusIDType bonusID, std::function<void(BonusIDType)> postDelete);

    engine::LabelRef NameLabel;
    engine::LabelRef MissingBonusLinkLabel;
    engine::ButtonRef EditBtn, DeleteBtn, SelectBtn;

    void Refresh();
    void BonusEdited(const BonusDetails& bonus);
    void DeleteClicked();

private:
    void Build() override;

    DesignerScene& _root;
    BonusIDType _bonusID;
    std::function<void(BonusIDType)> _postDelete;
};

/// The map's bonuses, a hundred to a page, with a button that adds one.
class BonusesDialog final : public Dialog {
public:
    static constexpr int kPageSize = 100;

    static BonusesDialog& Init(engine::Object& container, DesignerScene& root);

    BonusesDialog(StackRef stack, DesignerScene& root);

    engine::ButtonRef AddBonusBtn;
    engine::ObjectRef PagingContainer;
    engine::ObjectRef BonusesContainer;

    void RefreshRows();
    void PostAdd(const BonusDetails& bonus);
    void PostDelete(BonusIDType bonusID);
    void AddBonusClicked();
    std::vector<BonusesDialogRow*> Rows() const;

private:
    void Build() override;

    DesignerScene& _root;
    engine::Handle<Paging> _paging;
    /// Owned by `_paging`.
    Pager* _pager = nullptr;
    std::vector<BonusIDType> _sorted;
};

/// Creates a bonus, or edits the name, armies and colour of one. Which territories it holds is set on the map.
class BonusDialog final : public Dialog {
public:
    using Refresh = std::function<void(const BonusDetails&)>;

    static BonusDialog& Init(engine::Object& container, StackRef stack, MapDetails& map,
                             std::optional<BonusIDType> existingOpt, Refresh refreshOpt);

    BonusDialog(StackRef stack, MapDetails& map, std::optional<BonusIDType> existingOpt, Refresh refreshOpt);

    engine::InputFieldRef BonusName;
    engine::InputFieldRef ArmiesBox;
    engine::Handle<ColorPicker> ColorBox;
    engine::ButtonRef CancelBtn, SubmitBtn;

    void Submit();

private:
    void Build() override;

    MapDetails& _map;
    std::optional<BonusIDType> _existing;
    Refresh _refresh;
};

}  // namespace quorvel
