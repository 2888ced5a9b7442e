#pragma once

#include <functional>
#include <span>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/create/choose_template_category.hpp"

namespace quorvel {

class GameTemplate;
class Paging;
struct GameTemplateInfo;
enum class CreateMode;

/// Lists the templates of one category, filtered by name and fifty to a page, and hands the one chosen on.
class LoadTemplateScene final : public Screen {
public:
    /// The callback gets the template and what closes this screen, for after it is applied.
    using TemplateLoaded = std::function<void(const GameTemplate&, std::function<void()> closeScreen)>;
    /// The player's own templates, asked of the server once and kept by the caller.
    using MyTemplates = std::function<void(std::function<void(const std::vector<GameTemplateInfo>&)>)>;

    static constexpr int kTemplatesPerPage = 50;

    /// Shows the screen once its first list has arrived.
    static void Open(StackRef stack, CreateMode mode, MyTemplates myTemplates, TemplateLoaded templateLoaded);

    LoadTemplateScene(StackRef stack, CreateMode mode, MyTemplates myTemplates, TemplateLoaded templateLoaded);

    engine::ButtonRef TempateCategoryBtn;
    engine::InputFieldRef FilterBox;
    /// Shown when the player's own category was empty and the built-in one took its place.
    engine::ObjectRef NoOwnTemplatesNotice;
    engine::ObjectRef TemplatesContainer;
    engine::Handle<Paging> PagingContainer;

    ChooseTemplateCategory Category() const { return _category; }
    /// Lists the category again; the continuation learns whether it had any template before filtering.
    void RefreshTemplates(std::function<void(bool)> cont = {});
    void TemplateCategoryClicked();
    void LoadClicked(const GameTemplateInfo& info);

private:
    void Build() override;
    void RefreshCategoryLabel();
    void GetTemplates(ChooseTemplateCategory category, std::function<void(std::vector<GameTemplateInfo>)> cb);
    void ShowPage(std::span<const GameTemplateInfo> page);
    engine::Node TemplateRow(const GameTemplateInfo& info);

    CreateMode _mode;
    MyTemplates _myTemplates;
    TemplateLoaded _templateLoaded;
    ChooseTemplateCategory _category;
    std::vector<GameTemplateInfo> _shown;
};

}  // namespace quorvel
