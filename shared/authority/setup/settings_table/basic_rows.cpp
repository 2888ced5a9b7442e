#include "shared/authority/setup/settings_table/row_support.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel::CreateSettingRows {
namespace {

constexpr int kMaxPersonalMessageLength = 2048;

Outcome PersonalMessageRule(GameSettingsBase& settings, const CheckComplianceArgs&) {
    if (settings.PersonalMessage.IsNull()) {
        settings.PersonalMessage = std::string();
    }
    Require(Utf16Length(settings.PersonalMessage) <= kMaxPersonalMessageLength, ErrorTypes::StringTooLong);
    return std::nullopt;
}

// A real-time game never keeps vacations, whatever its template said.
Outcome AllowVacationsRule(GameSettingsBase& settings, const CheckComplianceArgs&) {
    if (settings.RealTimeGame) {
        settings.AllowVacations = false;
    }
    return std::nullopt;
}

Outcome PassesAlways(GameSettingsBase&, const CheckComplianceArgs&) {
    return std::nullopt;
}

Outcome FogRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    const int level = static_cast<int>(settings.FogLevel);
    Require(level >= 1 && level <= 6, ErrorTypes::FogLevelInvalid);
    const bool high = settings.FogLevel == GameFogLevel::ModerateFog || settings.FogLevel == GameFogLevel::VeryFoggy ||
                      settings.FogLevel == GameFogLevel::ExtremeFog;
    return LockedUnless(Skip(args) || !high || args.HasFlag(PlayerFlags::CanUseHighFog), ErrorTypes::HighFogLocked);
}

ComplianceRule FlagRule(bool GameSettingsBase::*field, PlayerFlags flag, ErrorTypes locked) {
    return [=](GameSettingsBase& settings, const CheckComplianceArgs& args) {
        return LockedUnless(!(settings.*field) || args.HasFlag(flag) || Skip(args), locked);
    };
}

Outcome MoveOrderRule(GameSettingsBase& settings, const CheckComplianceArgs&) {
    Require(static_cast<int>(settings.MoveOrder) < 3, ErrorTypes::InvalidMoveOrder);
    return std::nullopt;
}

CreateSettingInfo Row(std::string id, std::string name, Category category, ComplianceRule rule = {}) {
    return CreateSettingInfo(std::move(id), std::move(name), category, Everyone, std::move(rule));
}

/// Multi-player only: the single-player pages leave it off.
CreateSettingInfo MultiPlayerRow(std::string id, std::string name, Category category, ComplianceRule rule = {}) {
    CreateSettingInfo row = Row(std::move(id), std::move(name), category, std::move(rule));
    row.AddNA(CreateMode::CustomSinglePlayerGame).AddNA(CreateMode::SinglePlayerLevel);
    return row;
}

}  // namespace

void AddBasicSettings(std::vector<CreateSettingInfo>& rows) {
    rows.push_back(MultiPlayerRow("PersonalMessage", "Personal Message", Category::Basic, PersonalMessageRule));
    rows.push_back(MultiPlayerRow("Pace", "Game pace", Category::BootSurrender, PassesAlways));
    rows.push_back(MultiPlayerRow("BootSimplifier", "Boot Time", Category::BootSurrender, PassesAlways));
    rows.push_back(MultiPlayerRow("PrivateMessaging", "Private messaging allowed", Category::BootSurrender));
    rows.push_back(MultiPlayerRow("PracticeGame", "Practice or ranked game", Category::BootSurrender));

    rows.emplace_back("Fog", "Fog level", Category::Army, Everyone, FogRule,
                      [](GameTemplate& t) { t.FogLevel = GameFogLevel::Foggy; });
    const auto multiAttack = WithFlag(PlayerFlags::CanUseMultiAttackAndAttackByPercentage);
    rows.emplace_back("MultiAttack", "Multi-attack", Category::Army, multiAttack,
                      FlagRule(&GameSettingsBase::MultiAttack, PlayerFlags::CanUseMultiAttackAndAttackByPercentage,
                               ErrorTypes::MultiAttackAndAttackByPercentageLocked),
                      [](GameTemplate& t) { t.MultiAttack = false; });
    rows.emplace_back(
        "AllowPercentageAttacks", "Allow attacks by percentage", Category::Army, multiAttack,
        FlagRule(&GameSettingsBase::AllowPercentageAttacks, PlayerFlags::CanUseMultiAttackAndAttackByPercentage,
                 ErrorTypes::MultiAttackAndAttackByPercentageLocked),
        [](GameTemplate& t) { t.AllowPercentageAttacks = false; });
    const auto attackOnly = WithFlag(PlayerFlags::CanUseAttackOnlyTransferOnly);
    rows.emplace_back("AllowTransferOnly", "Allow transfer-only", Category::Army, attackOnly,
                      FlagRule(&GameSettingsBase::AllowTransferOnly, PlayerFlags::CanUseAttackOnlyTransferOnly,
                               ErrorTypes::AttackOnlyTransferOnlyLocked),
                      [](GameTemplate& t) { t.AllowTransferOnly = false; });
    rows.emplace_back("AllowAttackOnly", "Allow attack-only", Category::Army, attackOnly,
                      FlagRule(&GameSettingsBase::AllowAttackOnly, PlayerFlags::CanUseAttackOnlyTransferOnly,
                               ErrorTypes::AttackOnlyTransferOnlyLocked),
                      [](GameTemplate& t) { t.AllowAttackOnly = false; });
    rows.emplace_back("MoveOrder", "Move order", Category::Army, Everyone, MoveOrderRule,
                      [](GameTemplate& t) { t.MoveOrder = MoveOrderEnum::Random; });

    rows.push_back(MultiPlayerRow("InstantSurrender", "Instant surrender", Category::BootSurrender));
    rows.push_back(MultiPlayerRow("BootedPlayersTurnIntoAIs", "Booted players turn into AIs", Category::BootSurrender));
    rows.push_back(
        MultiPlayerRow("SurrenderedPlayersTurnIntoAIs", "Surrendered players turn into AIs", Category::BootSurrender));
    rows.push_back(MultiPlayerRow("TimesCanComeBackFromAI", "Number of times players can come back from being an AI",
                                  Category::BootSurrender));
    rows.push_back(MultiPlayerRow("AIsSurrenderWhenOneHumanRemains", "AI surrenders when one human remains",
                                  Category::BootSurrender));
    rows.push_back(
        MultiPlayerRow("AllowVacations", "Vacations are allowed", Category::BootSurrender, AllowVacationsRule));
}

void AddMapSettings(std::vector<CreateSettingInfo>& rows) {
    rows.push_back(Row("Map", "Map", Category::Map));
}

}  // namespace quorvel::CreateSettingRows
