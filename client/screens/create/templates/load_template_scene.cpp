#include "client/screens/create/templates/load_template_scene.hpp"

#include <fmt/format.h>

#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;
using RichTextUtility::Literal;

namespace {

constexpr const char* kDeleted = "Sorry, that template has been deleted.";
constexpr float kThumbnailWidth = 96;
constexpr float kThumbnailAspect = 1.6f;

/// In the order the category prompt offers them.
constexpr std::array kOffered = {ChooseTemplateCategory::MyMP, ChooseTemplateCategory::MySPE,
                                 ChooseTemplateCategory::AllMPBuiltIn, ChooseTemplateCategory::QuickmatchTemplates,
                                 ChooseTemplateCategory::SPEBuiltIn};

std::vector<GameTemplateInfo> BuiltIns(TemplateCategoryType category) {
    std::vector<GameTemplateInfo> infos;
    for (const LazyLoadGameTemplate& lazy : BuiltInTemplate::All()) {
        const GameTemplate& builtIn = lazy.Template();
        if (builtIn.TemplateCategory == category) {
            infos.push_back(GameTemplateInfo::CreateFromExisting(
                builtIn, std::nullopt, BuiltInTemplate::IsPureSkillDistribution, BuiltInTemplate::IsBlacklistedMap,
                BuiltInTemplate::OverriddenBonusesIsPureSkill, builtIn.FogLevel,
                builtIn.TeamGame() != TeamConfiguration::NoTeams));
        }
    }
    return infos;
}

}  // namespace

void LoadTemplateScene::Open(StackRef stack, CreateMode mode, MyTemplates myTemplates, TemplateLoaded templateLoaded) {
    auto& screen = MakeScreen<LoadTemplateScene>(stack, mode, std::move(myTemplates), std::move(templateLoaded));
    screen.RefreshTemplates(screen.Bind([&screen, mode](bool hadAny) {
        if (hadAny) {
            return screen.Push();
        }
        // Rather than an empty page, the templates that come with the game.
        screen._category = mode == CreateMode::CustomSinglePlayerGame ? ChooseTemplateCategory::SPEBuiltIn
                                                                      : ChooseTemplateCategory::AllMPBuiltIn;
        screen.RefreshCategoryLabel();
        screen.RefreshTemplates(screen.Bind([&screen](bool) {
            screen.NoOwnTemplatesNotice->SetActive(true);
            screen.Push();
        }));
    }));
}

LoadTemplateScene::LoadTemplateScene(StackRef stack, CreateMode mode, MyTemplates myTemplates,
                                     TemplateLoaded templateLoaded)
    : Screen(std::move(stack), "Load Template"),
      _mode(mode),
      _myTemplates(std::move(myTemplates)),
      _templateLoaded(std::move(templateLoaded)),
      _category(mode == CreateMode::CustomSinglePlayerGame ? ChooseTemplateCategory::MySPE
                                                           : ChooseTemplateCategory::MyMP) {}

void LoadTemplateScene::Build() {
    ScreenPage(Subheader(engine::Split(SearchField(FilterBox, "Filter by name"),
                                       SecondaryButton(TempateCategoryBtn).WithIcon("folder_open"))
                             .Gap(Theme::kItemGap)),
               Notice("You have no saved templates of this kind yet, so here are the ones that come with the game.")
                   .As(NoOwnTemplatesNotice)
                   .Hidden(),
               Column().Gap(Theme::kItemGap).As(TemplatesContainer), Embed(PagingContainer));
    RefreshCategoryLabel();
    TempateCategoryBtn->Clicked.Add([this] { TemplateCategoryClicked(); });
    FilterBox->ValueChanged.Add([this](const std::string&) { RefreshTemplates(); });
}

void LoadTemplateScene::RefreshCategoryLabel() {
    TempateCategoryBtn->SetText(ChooseTemplateUtility::CategoryFriendlyString(_category));
}

void LoadTemplateScene::TemplateCategoryClicked() {
    std::vector<std::string> buttons;
    for (ChooseTemplateCategory category : kOffered) {
        buttons.push_back(ChooseTemplateUtility::CategoryFriendlyString(category));
    }
    buttons.emplace_back("Cancel");
    AlertVM::DoPrompt(Stack(), "Select template category", buttons, Bind([this](int chosen) {
                          if (chosen < 0 || chosen >= static_cast<int>(kOffered.size())) {
                              return;
                          }
                          _category = kOffered[static_cast<std::size_t>(chosen)];
                          RefreshCategoryLabel();
                          RefreshTemplates();
                      }));
}

void LoadTemplateScene::RefreshTemplates(std::function<void(bool)> cont) {
    NoOwnTemplatesNotice->SetActive(false);
    GetTemplates(_category, Bind([this, cont](std::vector<GameTemplateInfo> all) {
                     TemplatesContainer->DestroyChildren();
                     _shown.clear();
                     PagingContainer->Owner().SetActive(!all.empty());
                     if (all.empty()) {
                         Node(EmptyState("folder_open", "You don't have any templates.").Named("NoTemplatesLabel"))
                             .AddTo(*TemplatesContainer);
                     } else {
                         const std::string filter = Trim(FilterBox->Text());
                         for (GameTemplateInfo& info : all) {
                             if (filter.empty() || ContainsIgnoreCase(info.Name, filter)) {
                                 _shown.push_back(std::move(info));
                             }
                         }
                         // One page needs no footer.
                         PagingContainer->Init<GameTemplateInfo>(
                             Stack(), "Templates", _shown, kTemplatesPerPage,
                             [this](std::span<const GameTemplateInfo> page) { ShowPage(page); }, true, true);
                     }
                     if (cont) {
                         cont(!all.empty());
                     }
                 }));
}

void LoadTemplateScene::GetTemplates(ChooseTemplateCategory category,
                                     std::function<void(std::vector<GameTemplateInfo>)> cb) {
    const auto ofCategory = [cb](TemplateCategoryType wanted) {
        return [cb, wanted](const std::vector<GameTemplateInfo>& mine) {
            std::vector<GameTemplateInfo> kept;
            std::ranges::copy_if(mine, std::back_inserter(kept),
                                 [wanted](const GameTemplateInfo& info) { return info.Category == wanted; });
            cb(std::move(kept));
        };
    };
    switch (category) {
        case ChooseTemplateCategory::AllMPBuiltIn: return cb(BuiltIns(TemplateCategoryType::BuiltInMP));
        case ChooseTemplateCategory::SPEBuiltIn: return cb(BuiltIns(TemplateCategoryType::BuiltInSPE));
        case ChooseTemplateCategory::MyMP: return _myTemplates(ofCategory(TemplateCategoryType::PlayerOwnedMP));
        case ChooseTemplateCategory::MySPE: return _myTemplates(ofCategory(TemplateCategoryType::PlayerOwnedSPE));
        case ChooseTemplateCategory::QuickmatchTemplates:
            return Message::GetQuickmatchTemplatesAsync(
                SignIn::AuthOpt(), true,
                WaitDialogVM::During(Stack(), "Getting quickmatch templates...", "GetQuickmatchTemplates",
                                     [cb](Reply<std::optional<GetQuickmatchTemplatesReturn>> reply) {
                                         reply.ThrowIfError();
                                         cb(reply.Value ? reply.Value->TemplateInfos : std::vector<GameTemplateInfo>());
                                     }));
        default: Assert::Fail("ChooseTemplateCategory");
    }
}

void LoadTemplateScene::ShowPage(std::span<const GameTemplateInfo> page) {
    TemplatesContainer->DestroyChildren();
    Node list = List();
    for (const GameTemplateInfo& info : page) {
        TemplateRow(info).AddTo(list.Get());
    }
    list.AddTo(*TemplatesContainer);
}

Node LoadTemplateScene::TemplateRow(const GameTemplateInfo& info) {
    ImageRef thumbnail;
    ButtonRef load;
    ObjectRef icons;
    std::string facts = ZkUtility::ToFriendlyStringGameFogLevel(info.FogLevel);
    if (info.HasTeams) {
        facts += " · Teams";
    }
    const Node row = ListRow(Picture(thumbnail).Width(kThumbnailWidth).Aspect(kThumbnailAspect),
                             Column(Titled(Literal(info.Name), facts), Wrap().Gap(Theme::kTightGap).As(icons))
                                 .Gap(Theme::kTightGap)
                                 .Grow(),
                             SecondaryButton(load, "Load"))
                         .Named("LoadTemplateTemplate");
    ShowFogMapImage(*thumbnail, info.MapID, info.MapRevision);
    const bool singlePlayer = _mode == CreateMode::CustomSinglePlayerGame || _mode == CreateMode::SinglePlayerLevel;
    const std::vector<SettingIcon> shown = SettingsIcons::IconsOf(info, singlePlayer);
    SettingsIcons::AddIcons(Stack(), *icons, shown, singlePlayer);
    icons->SetActive(!shown.empty());
    load->Clicked.Add([this, info] { LoadClicked(info); });
    return row;
}

void LoadTemplateScene::LoadClicked(const GameTemplateInfo& info) {
    const auto loaded = [this](const GameTemplate& chosen) { _templateLoaded(chosen, Bind([this] { Close(); })); };
    if (GameTemplate::IsBuiltIn(info.ID)) {
        if (const LazyLoadGameTemplate* builtIn = BuiltInTemplate::TryGetBuiltInTemplate(info.ID)) {
            loaded(builtIn->Template());
        } else {
            AlertVM::DoPopup(Stack(), kDeleted);
        }
        return;
    }
    Message::GetTemplateAsync(
        info.ID, false,
        WaitDialogVM::During(Stack(), "Getting template...", "GetTemplate",
                             Bind([this, loaded](Reply<std::optional<GameTemplate>> reply) {
                                 if (reply.Error && reply.Error->ErrorType == ErrorTypes::GameTemplateKeyNotFound) {
                                     AlertVM::DoPopup(Stack(), kDeleted);
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 if (reply.Value) {
                                     loaded(*reply.Value);
                                 } else {
                                     AlertVM::DoPopup(Stack(), kDeleted);
                                 }
                             })));
}

}  // namespace quorvel
