#include "server/templates/template_handlers.hpp"

#include "server/accounts/account_rules.hpp"
#include "server/maps/map_readers.hpp"
#include "server/net/handler_table.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/requests/template_requests.hpp"

namespace quorvel::server {
namespace {

constexpr int kLongestName = 100;
constexpr int kLongestDescription = 4000;
constexpr std::size_t kMostAskedAtOnce = 500;

bool IsLevel(const GameTemplate& gameTemplate) {
    return gameTemplate.TemplateCategory == TemplateCategoryType::SinglePlayerLevel;
}

/// What a player may store as a template of their own: a named one of a player's category, a level only with its
/// level data, in development. What the server keeps about a template is its own, never the sender's.
GameTemplate Checked(Caller& who, GameTemplate gameTemplate) {
    CheckShownName(gameTemplate.TemplateName);
    gameTemplate.TemplateName = SharedUtility::SmartTrim(gameTemplate.TemplateName);
    Require(!gameTemplate.TemplateName.empty(), ErrorTypes::TemplateMustHaveName);
    Require(Utf16Length(gameTemplate.TemplateName) <= kLongestName &&
                Utf16Length(gameTemplate.TemplateDescription) <= kLongestDescription,
            ErrorTypes::StringTooLong);
    const TemplateCategoryType category = gameTemplate.TemplateCategory;
    Require(category == TemplateCategoryType::PlayerOwnedMP || category == TemplateCategoryType::PlayerOwnedSPE ||
                IsLevel(gameTemplate),
            ErrorTypes::CannotCreateBuiltInTemplate);
    if (IsLevel(gameTemplate)) {
        Require(gameTemplate.SinglePlayerLevelData.has_value(), ErrorTypes::ArgumentError);
        Require(gameTemplate.SinglePlayerLevelData->State == SinglePlayerLevelState::Development,
                ErrorTypes::CannotChangeSinglePlayerLevelState);
        gameTemplate.SinglePlayerLevelData->DateWentPublic.reset();
    } else {
        // A template saved from a built-in level's rules carries that level's data, which only a level may hold.
        gameTemplate.SinglePlayerLevelData.reset();
    }
    gameTemplate.TemplateOwner = who.ID;
    gameTemplate.TemplateOwnerInfo = nullptr;
    gameTemplate.AllowWithoutPermission = false;
    return gameTemplate;
}

TemplateIDType CreateTemplate(Caller& who, const GameTemplate& gameTemplate) {
    GameTemplate created = Checked(who, gameTemplate);
    if (created.SinglePlayerLevelData) {
        created.SinglePlayerLevelData->ParentLevelID.reset();
    }
    return Templates(who.Db).Create(std::move(created));
}

/// The caller's own stored template, or `ServerException(error)` for one of somebody else's.
std::shared_ptr<const GameTemplate> OwnTemplate(Caller& who, TemplateIDType id, ErrorTypes error) {
    Require(!GameTemplate::IsBuiltIn(id), error);
    std::shared_ptr<const GameTemplate> stored = Templates(who.Db).FindStored(id);
    Require(stored != nullptr, ErrorTypes::GameTemplateKeyNotFound);
    Require(stored->TemplateOwner == who.ID, error);
    return stored;
}

void UpdateTemplate(Caller& who, const GameTemplate& gameTemplate) {
    const auto stored = OwnTemplate(who, gameTemplate.ID, ErrorTypes::CannotUpdateSomeoneElsesTemplate);
    GameTemplate updated = Checked(who, gameTemplate);
    Require(IsLevel(updated) == IsLevel(*stored), ErrorTypes::CannotChangeSinglePlayerLevelCategory);
    if (IsLevel(*stored)) {
        Require(stored->SinglePlayerLevelData->State == SinglePlayerLevelState::Development,
                ErrorTypes::CannotUpdateNonDevelopmentLevel);
        updated.SinglePlayerLevelData->ParentLevelID = stored->SinglePlayerLevelData->ParentLevelID;
    }
    updated.Created = stored->Created;
    updated.Modified = TimeZk::UtcNow();
    Templates(who.Db).Save(updated);
}

void DeleteTemplate(Caller& who, TemplateIDType id) {
    const auto stored = OwnTemplate(who, id, ErrorTypes::CannotDeleteSomeoneElsesTemplate);
    Require(!IsLevel(*stored) || stored->SinglePlayerLevelData->State == SinglePlayerLevelState::Development,
            ErrorTypes::CannotDeleteNonDevelopmentLevel);
    Templates(who.Db).Delete(id);
}

/// Whether `reader` may read the template: anyone, as a link to it shares it, but a level still in development,
/// which only its designer sees.
bool MayRead(const GameTemplate& gameTemplate, std::optional<PlayerIDType> reader) {
    const bool inDevelopment = IsLevel(gameTemplate) && gameTemplate.SinglePlayerLevelData &&
                               gameTemplate.SinglePlayerLevelData->State == SinglePlayerLevelState::Development;
    return !inDevelopment || (reader && gameTemplate.TemplateOwner == *reader);
}

/// A level is read only as one. The request carries no login record, so its designer is known by the socket or
/// the cookie that carried it; to anyone else a level in development is no template at all.
std::optional<GameTemplate> GetTemplate(Guest& guest, TemplateIDType id, bool speLevel) {
    const auto found = Templates(guest.Db).Get(id);
    Require(MayRead(*found, UnsignedReader(guest.Request, guest.Db)), ErrorTypes::GameTemplateKeyNotFound);
    Require(!IsLevel(*found) || speLevel, ErrorTypes::CannotGetSinglePlayerLevelAsTemplate);
    return *found;
}

std::vector<GameTemplateInfo> Infos(const std::vector<std::shared_ptr<const GameTemplate>>& templates) {
    std::vector<GameTemplateInfo> infos;
    for (const auto& gameTemplate : templates) {
        infos.push_back(InfoOf(*gameTemplate));
    }
    return infos;
}

std::optional<std::vector<GameTemplateInfo>> GetTemplates(Caller& who, GetTemplatesType type) {
    const auto level = std::int64_t{static_cast<int>(TemplateCategoryType::SinglePlayerLevel)};
    const std::int64_t owner = who.ID.GetValue();
    switch (type) {
        case GetTemplatesType::All: return Infos(Templates(who.Db).Where("owner = ? ORDER BY id", {owner}));
        case GetTemplatesType::SinglePlayerLevels:
            return Infos(Templates(who.Db).Where("owner = ? AND category = ? ORDER BY id", {owner, level}));
        case GetTemplatesType::Templates:
            return Infos(Templates(who.Db).Where("owner = ? AND category <> ? ORDER BY id", {owner, level}));
    }
    throw ServerException(ErrorTypes::ArgumentError);
}

/// Ids that name no template, or one that the caller may not read, are left out.
std::optional<std::vector<GameTemplateInfo>> GetTemplatesByID(Caller& who, const std::vector<TemplateIDType>& ids) {
    Require(ids.size() <= kMostAskedAtOnce, ErrorTypes::ArgumentError);
    std::vector<GameTemplateInfo> infos;
    Templates templates(who.Db);
    for (const TemplateIDType id : ids) {
        if (const auto found = templates.Find(id); found && MayRead(*found, who.ID)) {
            infos.push_back(InfoOf(*found));
        }
    }
    return infos;
}

}  // namespace

void AddTemplateHandlers(HandlerTable& table) {
    table.On(Message::CreateTemplateAsync, CreateTemplate);
    table.On(Message::UpdateTemplateAsync, UpdateTemplate);
    table.On(Message::DeleteTemplateAsync, DeleteTemplate);
    table.OnRead(Message::GetTemplateAsync, GetTemplate);
    table.OnRead(Message::GetTemplatesAsync, GetTemplates);
    table.OnRead(Message::GetTemplatesByIDAsync, GetTemplatesByID);
}

}  // namespace quorvel::server
