#include "client/platform/settings/dev_configuration.hpp"

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/network/network_switches.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/xml/xml_document.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::DevConfiguration {
namespace {

constexpr TimeSpan kMarkerLife = TimeSpan::FromMinutes(5);

std::optional<XmlDocument> ReadIfPresent(const std::filesystem::path& path) {
    if (!exists(path)) {
        return std::nullopt;
    }
    return XmlDocument::Parse(AsText(engine::ReadWholeFile(path)));
}

std::string ServerRoot() {
    const auto config = ReadIfPresent(LocalStorage::DataDirectory() / "zk.config");
    if (!config) {
        return Deployment().Developer.Server;
    }
    std::vector<XmlElement> entries = config->Root().Children();
    std::erase_if(entries, [](XmlElement entry) { return entry.FindAttribute("key") != "HttpRoot"; });
    Assert::Fatal(entries.size() == 1, "zk.config has {} HttpRoot entries", entries.size());
    return std::string(entries[0].Attribute("value"));
}

/// "12/26/2026 14:05:09", in local time.
DateTime ParseDate(std::string_view text) {
    const auto match = Regex(R"(^(\d+)/(\d+)/(\d+) (\d+):(\d+):(\d+)$)").Match(text);
    if (!match) {
        throw FormatError(fmt::format("Not a date and time: {}", text));
    }
    const auto part = [&](int group) { return SharedUtility::ParseInt(match->Group(group)); };
    return DateTime::Local({part(3), part(1), part(2), part(4), part(5), part(6)});
}

/// A test harness leaves a marker just before it starts the game.
void CheckTestMarker() {
    const auto path = LocalStorage::DataDirectory() / "VantorTestComm.xml";
    const auto marker = ReadIfPresent(path);
    if (!marker) {
        return;
    }
    remove(path);
    if (TimeZk::Now() - ParseDate(marker->Root().Attribute("Created")) < kMarkerLife) {
        Logging::Log("DevConfiguration", "Automated test mode due to presense of {}", path.string());
        NetworkSwitches::Get().InternetDisabled =
            SharedUtility::ParseBool(marker->Root().Attribute("InternetDisabled"));
        ConfigurationVM::SetAutomatedTest(true);
    }
}

void UnlockEverything(Player& player) {
    player.DefaultColor = GameColor::FromIndex(7);
    player.Level = 58;
    player.LevelForMapUnlocks = player.Level;
    player.CreatePlayerLimit = 40;
    player.Reserved = true;
    player.TournamentLimit = 99;
    player.AgreedToRules = 3;
    player.CachedAvailableCoins = 5000;

    using enum PlayerFlags;
    for (const PlayerFlags flag : {CanUseStatisticsPanel,
                                   CanUseWastelands,
                                   CanUseLocalDeployments,
                                   CanUseCustomScenariosInMP,
                                   CanChangeKillRates,
                                   CanUseHighFog,
                                   CanOverrideBonuses,
                                   CanUseExtraArmiesForTerritories,
                                   CanUseOpenSeatPrerequisites,
                                   CanUseAbandonCard,
                                   CanUseAirliftCard,
                                   CanUseBlockadeCard,
                                   CanUseDiplomacyCard,
                                   CanUseGiftCard,
                                   CanUseOrderPriorityAndOrderDelayCards,
                                   CanUseSanctionsCard,
                                   CanUseSpyLikeCards,
                                   ModDevelopmentEnabled,
                                   CanJoinTournaments,
                                   GlobalChatModerator,
                                   FinishedAMultiPlayerGame,
                                   CanSeeTerritoryIDs,
                                   KelvDebugMode}) {
        player.Flags.Enable(flag);
    }
}

}  // namespace

void Init() {
    const std::string root = ServerRoot();
    if (Deployment().Developer.Enabled) {
        CheckTestMarker();
    }
    ConfigurationVM::Init(
        {.HttpRoot = root, .DynamicCDNHttpRoot = root, .StaticCDNHttpRoot = root, .LBCookieName = "AWSELB"});
}

void DevSignIn() {
    const auto& account = Deployment().Developer;
    Player player = Player::Create(PlayerIDType(account.PlayerID), std::nullopt, account.Name);
    UnlockEverything(player);
    SignIn::DoSignIn(std::move(player), EncodedAuth(account.Email, account.Password));
    ConfigurationVM::Settings().Email = account.Email;
    ConfigurationVM::Settings().SetBlackList({PlayerIDType(account.BlockedPlayerID)});
}

}  // namespace quorvel::DevConfiguration
