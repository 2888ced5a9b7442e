#include "shared/protocol/quickmatch/quickmatch_records.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {
namespace {

/// A setting is stored as its number, or as a Boolean for plain on and off.
QuickmatchPlayerTemplateSetting SettingFromJson(const JsonValue& value) {
    if (value.is_number()) {
        return static_cast<QuickmatchPlayerTemplateSetting>(JsonValueUtility::AsIntOrThrow(value));
    }
    return JsonValueUtility::AsBoolOrFalse(value) ? QuickmatchPlayerTemplateSetting::On
                                                  : QuickmatchPlayerTemplateSetting::Off;
}

}  // namespace

Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> QuickmatchPlayerSettings::TemplatesDict() const {
    const JsonValue object = JsonValueUtility::Parse(Templates);
    Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> templates;
    for (const auto& [key, value] : JsonValueUtility::AsObjectOrThrow(object).items()) {
        if (const std::optional<int> id = SharedUtility::TryParseInt(key)) {
            templates[TemplateIDType(*id)] = SettingFromJson(value);
        }
    }
    return templates;
}

void QuickmatchPlayerSettings::SetTemplatesDict(
    const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>& templates) {
    JsonValue object = JsonValue::object();
    for (const auto& [id, setting] : templates) {
        object[id.ToString()] = static_cast<int>(setting);
    }
    Templates = JsonValueUtility::Print(object);
}

Dictionary<std::string, TrueSkillRating> QuickmatchPlayerSettings::RatingsDict() const {
    const JsonValue object = JsonValueUtility::Parse(Ratings);
    Dictionary<std::string, TrueSkillRating> ratings;
    for (const auto& [category, rating] : JsonValueUtility::AsObjectOrThrow(object).items()) {
        if (QuickmatchRatingCategory::IsValidCategory(category)) {
            ratings[category] = TrueSkillRating::Deserialize(JsonValueUtility::AsObjectOrThrow(rating));
        }
    }
    return ratings;
}

void QuickmatchPlayerSettings::SetRatingsDict(const Dictionary<std::string, TrueSkillRating>& ratings) {
    JsonValue object = JsonValue::object();
    for (const auto& [category, rating] : ratings) {
        Assert::Fatal(QuickmatchRatingCategory::IsValidCategory(category), "Invalid category: {}", category);
        object[category] = rating.Serialize();
    }
    Ratings = JsonValueUtility::Print(object);
}

std::string QuickmatchPlayerSettings::ToString() const {
    return fmt::format("PlayerID={} MinCoins={} MaxCoins={} MDGamesAtOnce={} Templates={} Ratings={} Priority={}",
                       PlayerID, MinCoins, MaxCoins, MDMaxGamesAtOnce, Templates, Ratings, LogText(Priority));
}

}  // namespace quorvel
