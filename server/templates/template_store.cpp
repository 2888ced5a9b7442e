#include "server/templates/template_store.hpp"

#include "server/store/row_ids.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"

namespace quorvel::server {
namespace {

constexpr std::string_view kColumns = "record, version";
/// Of a template's stored form, in bytes: many times what a custom scenario on the largest map takes.
constexpr std::size_t kLargestRecord = 1 << 20;

std::string TemplatesWhere(std::string_view condition) {
    return fmt::format("SELECT {} FROM templates WHERE {}", kColumns, condition);
}

std::shared_ptr<const GameTemplate> ReadRecord(const Transaction& db, Rows& rows) {
    auto gameTemplate = std::make_shared<GameTemplate>();
    ReadStored(db, rows.getColumn(0).getSpan(), rows.getColumn(1), *gameTemplate);
    return gameTemplate;
}

std::vector<SqlValue> ColumnsOf(const Transaction& db, const GameTemplate& gameTemplate) {
    const auto& level = gameTemplate.SinglePlayerLevelData;
    const auto optionalID = [](const std::optional<TemplateIDType>& id) {
        return id ? SqlValue(std::int64_t{id->GetValue()}) : SqlValue(nullptr);
    };
    const auto optionalTime = [](const std::optional<DateTime>& time) {
        return time ? SqlValue(time->Ticks()) : SqlValue(nullptr);
    };
    const StoredRecord record = Stored(db, gameTemplate);
    Require(record.Record.size() <= kLargestRecord, ErrorTypes::StringTooLong);
    return {std::int64_t{gameTemplate.TemplateOwner.value_or(PlayerIDType(0)).GetValue()},
            std::int64_t{static_cast<int>(gameTemplate.TemplateCategory)},
            gameTemplate.TemplateName,
            level ? SqlValue(std::int64_t{static_cast<int>(level->State)}) : SqlValue(nullptr),
            level ? optionalID(level->ParentLevelID) : SqlValue(nullptr),
            std::int64_t{gameTemplate.MapID.GetValue()},
            level ? optionalTime(level->DateWentPublic) : SqlValue(nullptr),
            record.Record,
            record.Version};
}

}  // namespace

std::shared_ptr<const GameTemplate> Templates::Find(TemplateIDType id) {
    if (GameTemplate::IsBuiltIn(id)) {
        const LazyLoadGameTemplate* builtIn = BuiltInTemplate::TryGetBuiltInTemplate(id);
        return builtIn ? std::make_shared<const GameTemplate>(builtIn->Template()) : nullptr;
    }
    if (std::shared_ptr<const GameTemplate> stored = FindStored(id)) {
        return stored;
    }
    const LazyLoadGameTemplate* pathLevel = BuiltInTemplate::PathLevel::TryGet(id);
    return pathLevel ? std::make_shared<const GameTemplate>(pathLevel->Template()) : nullptr;
}

std::shared_ptr<const GameTemplate> Templates::Get(TemplateIDType id) {
    std::shared_ptr<const GameTemplate> found = Find(id);
    Require(found != nullptr, ErrorTypes::GameTemplateKeyNotFound);
    return found;
}

std::shared_ptr<const GameTemplate> Templates::FindStored(TemplateIDType id) {
    Rows rows = _db.Query("SELECT record, version FROM templates WHERE id = ?", {std::int64_t{id.GetValue()}});
    return rows.executeStep() ? ReadRecord(_db, rows) : nullptr;
}

TemplateIDType Templates::Create(GameTemplate gameTemplate) {
    if (gameTemplate.TemplateOwner && _db.Integer("SELECT COUNT(*) FROM templates WHERE owner = ?",
                                                  {std::int64_t{gameTemplate.TemplateOwner->GetValue()}})
                                              .value_or(0) >= kMostOfAPlayer) {
        throw ServerException(ErrorTypes::DenialOfService,
                              ServerRefusals::ListIsFull(kMostOfAPlayer, "templates and levels of yours"));
    }
    const std::int64_t next = NewRowId(_db, "templates", kFirstID);
    gameTemplate.ID = TemplateIDType(static_cast<int>(next));
    gameTemplate.Created = gameTemplate.Modified = TimeZk::UtcNow();
    std::vector<SqlValue> values{next};
    std::ranges::move(ColumnsOf(_db, gameTemplate), std::back_inserter(values));
    values.emplace_back(gameTemplate.Created.Ticks());
    _db.Execute(
        "INSERT INTO templates (id, owner, category, name, level_state, parent, map, published, record, version, "
        "created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        values);
    return gameTemplate.ID;
}

void Templates::Save(const GameTemplate& gameTemplate) {
    std::vector<SqlValue> values = ColumnsOf(_db, gameTemplate);
    values.emplace_back(std::int64_t{gameTemplate.ID.GetValue()});
    Require(_db.Execute("UPDATE templates SET owner = ?, category = ?, name = ?, level_state = ?, parent = ?, map = ?, "
                        "published = ?, record = ?, version = ? WHERE id = ?",
                        values) == 1,
            ErrorTypes::GameTemplateKeyNotFound);
}

void Templates::Delete(TemplateIDType id) {
    _db.Execute("DELETE FROM templates WHERE id = ?", {std::int64_t{id.GetValue()}});
}

void Templates::WhereAhead(std::string_view condition, const std::vector<SqlValue>& values) {
    _db.Ahead(TemplatesWhere(condition), values);
}

std::vector<std::shared_ptr<const GameTemplate>> Templates::Where(std::string_view condition,
                                                                  const std::vector<SqlValue>& values) {
    Rows rows = _db.Query(TemplatesWhere(condition), values);
    std::vector<std::shared_ptr<const GameTemplate>> found;
    while (rows.executeStep()) {
        found.push_back(ReadRecord(_db, rows));
    }
    return found;
}

GameTemplateInfo InfoOf(const GameTemplate& gameTemplate) {
    const bool builtIn = GameTemplate::IsBuiltIn(gameTemplate.ID);
    return GameTemplateInfo::CreateFromExisting(
        gameTemplate, GameInfoSettings::Create(gameTemplate, nullptr),
        builtIn ? BuiltInTemplate::IsPureSkillDistribution : false, false,
        builtIn ? BuiltInTemplate::OverriddenBonusesIsPureSkill : gameTemplate.CachedOverriddenBonusesArePureSkill,
        gameTemplate.FogLevel, gameTemplate.TeamGame() != TeamConfiguration::NoTeams);
}

}  // namespace quorvel::server
