#include "client/platform/settings/settings_file.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "engine/services/files.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::SettingsFile {
namespace {

/// A settings file is a few lines; anything longer is not one.
constexpr std::size_t kMostBytes = 1 << 20;

/// Takes a setting's value, or throws a `SettingsError` that says what was expected.
using Setter = std::function<void(const std::string& value)>;

void Expect(bool valid, std::string_view what) {
    if (!valid) {
        throw SettingsError(fmt::format("must be {}", what));
    }
}

Setter Text(std::string& field) {
    return [&field](const std::string& value) { field = value; };
}

Setter Matching(std::string& field, std::string_view pattern, std::string_view what) {
    return [&field, pattern, what](const std::string& value) {
        Expect(value.empty() || Regex(pattern).Match(value), what);
        field = value;
    };
}

/// Groups of up to four hexadecimal digits, eight of them or fewer with one "::" for the rest, the last two of
/// which may be written as an IPv4 address.
bool IsIPv6(std::string_view text) {
    static const Regex kGroups(
        R"(^(([0-9A-Fa-f]{1,4}:)*[0-9A-Fa-f]{1,4})?(::)?(([0-9A-Fa-f]{1,4}:)*[0-9A-Fa-f]{1,4})?$)");
    static const Regex kIPv4Tail(R"(^(.*:)((25[0-5]|2[0-4]\d|1?\d?\d)(\.(25[0-5]|2[0-4]\d|1?\d?\d)){3})$)");
    std::string groups(text);
    int count = 0;
    if (const auto tail = kIPv4Tail.Match(groups)) {
        groups = std::string(tail->Group(1)) + "0:0";
    }
    const std::size_t gap = groups.find("::");
    if (gap != std::string::npos && groups.find("::", gap + 1) != std::string::npos) {
        return false;
    }
    if (!kGroups.Match(groups)) {
        return false;
    }
    for (const std::string& group : SharedUtility::SplitOnChar(groups, ':')) {
        count += group.empty() ? 0 : 1;
    }
    return gap == std::string::npos ? count == 8 : count < 8;
}

/// The host of an address, a name or an IP address with an IPv6 one in brackets, and a port that a connection can
/// be made to, if one is given.
bool IsHostAndPort(std::string_view authority) {
    static const Regex kAuthority(R"(^(\[([^\]]*)\]|[A-Za-z0-9._~-]+)(:(\d*))?$)");
    const auto match = kAuthority.Match(authority);
    if (!match) {
        return false;
    }
    if (match->Group(1).starts_with('[') && !IsIPv6(match->Group(2))) {
        return false;
    }
    if (!match->HasGroup(3)) {
        return true;
    }
    const std::string_view port = match->Group(4);
    return !port.empty() && port.size() <= 5 && SharedUtility::ParseInt(port) >= 1 &&
           SharedUtility::ParseInt(port) <= 65535;
}

Setter Address(std::string& field) {
    return [&field](const std::string& value) {
        static const Regex kAddress(R"(^https?://([^\s/?#@]+)([/?#]\S*)?$)");
        const auto match = value.empty() ? std::nullopt : kAddress.Match(value);
        Expect(value.empty() || match, "an address that starts with http:// or https://");
        Expect(value.empty() || IsHostAndPort(match->Group(1)),
               "an address whose host is a name or an IP address, with a port from 1 to 65535 if it has one");
        field = value;
    };
}

/// An address that paths are appended to.
Setter Root(std::string& field) {
    return [&field](const std::string& value) {
        Address(field)(value);
        Expect(value.find_first_of("?#") == std::string::npos, "an address without \"?\" or \"#\"");
        if (!field.empty() && !field.ends_with('/')) {
            field += '/';
        }
    };
}

Setter Number(int& field) {
    return [&field](const std::string& value) {
        Expect(SharedUtility::WillParseToInt(value), "a whole number");
        field = SharedUtility::ParseInt(value);
    };
}

Setter Switch(bool& field) {
    return [&field](const std::string& value) {
        Expect(value == "true" || value == "false", "true or false");
        field = value == "true";
    };
}

Setter Hosts(std::vector<std::string>& field) {
    return [&field](const std::string& value) {
        field = SharedUtility::SplitOnChar(ToLower(ReplaceAll(value, ",", " ")), ' ');
    };
}

std::map<std::string, Setter> SettersOf(DeploymentSettings& s) {
    std::map<std::string, Setter> setters = {
        {"server", Root(s.Server)},
        {"static-files", Root(s.StaticFiles)},
        {"dynamic-files", Root(s.DynamicFiles)},
        {"web-site", Root(s.WebSite)},
        {"wiki", Root(s.Wiki)},
        {"load-balancer-cookie", Matching(s.LBCookieName, R"(^[\w.-]+$)", "a cookie's name")},
        {"server-without-sockets", Text(s.ServerWithoutSockets)},
        {"own-domains", Hosts(s.OwnDomains)},
        {"server-sends-mail", Switch(s.ServerSendsMail)},
        {"support-email", Matching(s.SupportEmail, R"(^[^\s@]+@[^\s@]+$)", "an e-mail address")},
        {"suggestions.name", Text(s.SuggestionsName)},
        {"suggestions.page", Address(s.SuggestionsPage)},
        {"streaming-site-name", Text(s.StreamingSiteName)},
        {"code-host", Text(s.CodeHost)},
        {"encyclopedia-search", Address(s.EncyclopediaSearch)},
        {"battle-status-page", Address(s.BattleStatusPage)},
        {"store.android", Address(s.Stores.Android)},
        {"store.ios", Address(s.Stores.IOS)},
        {"store.kindle", Address(s.Stores.Kindle)},
        {"store.idle-android", Address(s.Stores.IdleAndroid)},
        {"store.idle-ios", Address(s.Stores.IdleIOS)},
        {"adverts.test-device", Text(s.Adverts.TestDevice)},
        {"cipher.key", Matching(s.Cipher.Key, "^[ -~]{16}$", "16 ASCII characters")},
        {"cipher.iv", Matching(s.Cipher.InitializationVector, "^[0-9A-Fa-f]{16}$", "16 hexadecimal digits")},
        {"developer.enabled", Switch(s.Developer.Enabled)},
        {"developer.server", Root(s.Developer.Server)},
        {"developer.email", Text(s.Developer.Email)},
        {"developer.password", Text(s.Developer.Password)},
        {"developer.name", Text(s.Developer.Name)},
        {"developer.player-id", Number(s.Developer.PlayerID)},
        {"developer.blocked-player-id", Number(s.Developer.BlockedPlayerID)},
    };
    for (const std::string unit :
         {"android.banner", "android.interstitial", "android.rewarded", "android.idle-rewarded", "ios.banner",
          "ios.interstitial", "ios.rewarded", "ios.idle-rewarded", "test.banner", "test.interstitial-1",
          "test.interstitial-2", "test.rewarded-1", "test.rewarded-2", "test.rewarded-3"}) {
        setters["adverts." + unit] = [&s, unit](const std::string& value) { s.Adverts.Units[unit] = value; };
    }
    return setters;
}

void Apply(const Setter& setter, const std::string& value, std::string_view whoAndWhere) {
    try {
        setter(value);
    } catch (const SettingsError& error) {
        throw SettingsError(fmt::format("{} {}", whoAndWhere, error.what()));
    }
}

void ReadLines(std::string_view text, std::string_view fileName, DeploymentSettings& settings) {
    static const Regex kSetting(R"(^([\w.-]+)\s*=\s*(.*)$)");
    const auto setters = SettersOf(settings);
    int number = 0;
    for (const std::string& raw : Split(text, "\n")) {
        const std::string place = fmt::format("{}:{}:", fileName, ++number);
        // A value reaches addresses and host names as it stands, so it must be text.
        if (!IsValidUtf8(raw) || raw.find('\0') != std::string::npos) {
            throw SettingsError(place + " holds bytes that are not UTF-8 text");
        }
        const std::string line = Trim(raw);
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        const auto match = kSetting.Match(line);
        if (!match) {
            throw SettingsError(place + " expected \"name = value\"");
        }
        const std::string name(match->Group(1));
        if (!setters.contains(name)) {
            throw SettingsError(fmt::format("{} there is no setting \"{}\"", place, name));
        }
        Apply(setters.at(name), std::string(match->Group(2)), fmt::format("{} \"{}\"", place, name));
    }
}

/// A single host can serve everything, so the server's address is all that a small deployment needs to give.
void FillInRoots(DeploymentSettings& settings) {
    const auto orBelow = [](std::string& root, const std::string& parent, const char* path) {
        if (root.empty() && !parent.empty()) {
            root = parent + path;
        }
    };
    orBelow(settings.StaticFiles, settings.Server, "");
    orBelow(settings.DynamicFiles, settings.StaticFiles, "s3/");
    // The game's own server keeps no wiki: one lies below a web site only when the settings name that site.
    orBelow(settings.Wiki, settings.WebSite, "wiki/");
    orBelow(settings.WebSite, settings.Server, "");
    if (settings.OwnDomains.empty() && !settings.WebSite.empty()) {
        const std::string rest = SharedUtility::EverythingAfter(settings.WebSite, "://");
        settings.OwnDomains = {ToLower(rest.substr(0, rest.find_first_of(":/")))};
    }
}

}  // namespace

std::filesystem::path DefaultPath() {
    return engine::ConfigDirectory("quorvel") / "settings.conf";
}

DeploymentSettings Load(const Overrides& overrides) {
    const std::filesystem::path path = overrides.File ? *overrides.File : DefaultPath();
    Bytes text;
    try {
        text = engine::ReadWholeFile(path, kMostBytes);
    } catch (const std::system_error& error) {
        if (overrides.File || error.code() != std::errc::no_such_file_or_directory) {
            throw SettingsError(error.what());
        }
    }
    return Parse(AsText(text), path.string(), overrides.Server);
}

DeploymentSettings Parse(std::string_view text, std::string_view fileName,
                         const std::optional<std::string>& serverOverride) {
    FuzzSeeds::Keep("settings_file", text);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    DeploymentSettings settings;
    ReadLines(text.substr(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0), fileName, settings);
    if (serverOverride) {
        Apply(Root(settings.Server), *serverOverride, "The server");
    }
    FillInRoots(settings);
    return settings;
}

}  // namespace quorvel::SettingsFile
