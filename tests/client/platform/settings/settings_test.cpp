#include <fmt/format.h>
#include <sys/stat.h>

#include "client/platform/network/network_switches.hpp"
#include "client/platform/settings/dev_configuration.hpp"
#include "client/platform/settings/settings_file.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/client/platform/platform_fixture.hpp"

namespace quorvel::test {
namespace {

using Configuration = PlatformFixture;

TEST_F(Configuration, OneAddressIsEnoughAndTheCommandLineWins) {
    EXPECT_FALSE(ConfigurationVM::HasServer());
    WriteFile(Data.Path() / "settings.conf",
              "\xEF\xBB\xBF# A comment\r\n\r\n server = https://old.example\r\nwiki=https://wiki.example/w\r\n");
    Settings = SettingsFile::Load({Data.Path() / "settings.conf", "https://Play.example:8443"});
    Restart();
    EXPECT_EQ(ConfigurationVM::Settings().HttpRoot, "https://Play.example:8443/");
    EXPECT_EQ(ConfigurationVM::Settings().DynamicCDNHttpRoot, "https://Play.example:8443/s3/");
    EXPECT_EQ(ZkUtility::WikiURL("Fog of war"), "https://wiki.example/w/Fog_of_war");
    EXPECT_THAT(Deployment().OwnDomains, testing::ElementsAre("play.example"));
}

TEST_F(Configuration, AFaultIsReportedWithItsLineAndWithoutItsValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"\n\ns3cret", "my.conf:3: expected \"name = value\""},
        {"sever = s3cret", "my.conf:1: there is no setting \"sever\""},
        {"#\nserver = file:///etc", "my.conf:2: \"server\" must be an address that starts with http:// or https://"},
        {"server = http://[::1",
         "my.conf:1: \"server\" must be an address whose host is a name or an IP address, with "
         "a port from 1 to 65535 if it has one"},
        {"server = http://play.example:99999999999/",
         "my.conf:1: \"server\" must be an address whose host is a name or an IP address, with a port from 1 to "
         "65535 if it has one"},
        {"cipher.key = s3cret", "my.conf:1: \"cipher.key\" must be 16 ASCII characters"},
        {"developer.player-id = x", "my.conf:1: \"developer.player-id\" must be a whole number"},
        {"#\nown-domains = a\xFF"
         "b",
         "my.conf:2: holds bytes that are not UTF-8 text"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_THAT([text = text] { SettingsFile::Parse(text, "my.conf"); },
                    testing::ThrowsMessage<SettingsError>(testing::StrEq(message)));
    }
    EXPECT_THROW(SettingsFile::Load({.File = Data.Path() / "missing.conf"}), SettingsError);
    EXPECT_THROW(SettingsFile::Parse("", "my.conf", "example.org"), SettingsError);
    EXPECT_THAT(
        [] { SettingsFile::Parse(std::string_view("own-domains = a\0b", 17), "my.conf"); },
        testing::ThrowsMessage<SettingsError>(testing::StrEq("my.conf:1: holds bytes that are not UTF-8 text")));
    // A device that never ends is no settings file.
    EXPECT_THROW(SettingsFile::Load({.File = "/dev/zero"}), SettingsError);
    // A pipe that nothing writes to is refused rather than waited on.
    const auto pipe = Data.Path() / "pipe.conf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(SettingsFile::Load({.File = pipe}), SettingsError);
    for (const char* address : {"http://[::1]:8080/", "https://[2001:db8::7]/", "http://[::ffff:10.0.0.1]",
                                "http://127.0.0.1:65535/", "https://play.example/"}) {
        EXPECT_EQ(SettingsFile::Parse(fmt::format("server = {}", address), "my.conf").Server.substr(0, 8),
                  std::string(address).substr(0, 8));
    }
    for (const char* address : {"http://[1:2:3]/", "http://[::1::2]/", "http://a.example:0/", "http://a.example:/"}) {
        EXPECT_THROW(SettingsFile::Parse(fmt::format("server = {}", address), "my.conf"), SettingsError) << address;
    }
}

TEST_F(Configuration, OnlyADevelopersRunObeysAFreshMarker) {
    const auto marker = Data.Path() / "VantorTestComm.xml";
    const auto restartWithMarker = [&](int minutesOld) {
        WriteFile(marker, fmt::format(R"(<test Created="{}" InternetDisabled="true"/>)",
                                      ToString(TimeZk::Now() - TimeSpan::FromMinutes(minutesOld))));
        Restart();
        return ConfigurationVM::IsAutomatedTest() && NetworkSwitches::Get().InternetDisabled;
    };
    EXPECT_FALSE(restartWithMarker(1));
    EXPECT_TRUE(exists(marker));

    Settings.Developer = {.Enabled = true, .Server = "http://dev.example/", .Password = kSecret, .PlayerID = 3};
    EXPECT_FALSE(restartWithMarker(6));
    EXPECT_FALSE(exists(marker));
    EXPECT_TRUE(restartWithMarker(1));
    EXPECT_EQ(ConfigurationVM::Settings().StaticCDNHttpRoot, "http://dev.example/");

    WriteFile(Data.Path() / "zk.config", R"(<settings><add key="HttpRoot" value="http://mine.example/"/></settings>)");
    DevConfiguration::Init();
    DevConfiguration::DevSignIn();
    EXPECT_EQ(ConfigurationVM::Settings().HttpRoot, "http://mine.example/");
    EXPECT_EQ(SignIn::PlayerIDOrNull(), PlayerIDType(3));
    EXPECT_TRUE(SignIn::HasFlag(PlayerFlags::KelvDebugMode));
}

}  // namespace
}  // namespace quorvel::test
