#include "tests/server/server_fixture.hpp"

#include <png.h>

#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/test_database.hpp"

namespace quorvel::test {

Bytes PngOf(int width, int height) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 200;
        pixels[i + 1] = static_cast<std::uint8_t>(i / 4 % 256);
        pixels[i + 3] = 128;
    }
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes encoded(size);
    png_image_write_to_memory(&png, encoded.data(), &size, 0, pixels.data(), 0, nullptr);
    encoded.resize(size);
    return encoded;
}

ServerTest::ServerTest() {
    Settings.DataDir = Data.Path();
    Settings.Database = TestDatabase(Data.Path());
    Settings.Hashing = server::HashCost::Least;
    Settings.Workers = 4;
    Settings.FileRoots = {Data.Path() / "files"};
    Restart();
}

ServerTest::~ServerTest() = default;

void ServerTest::Restart() {
    RestartAfter([] {});
}

void ServerTest::RestartAfter(const std::function<void()>& meanwhile) {
    Client.reset();
    _server.reset();
    meanwhile();
    _server = std::make_unique<server::GameServer>(Settings);
    _server->Start();
    Client = std::make_unique<PostClient>(_server->Port());
}

void ServerTest::RestartOnSamePort() {
    Settings.Port = Port();
    Restart();
}

ServerTest::Account ServerTest::MakeAccount(const std::string& email, const std::string& name,
                                            const std::string& password) {
    auto reply = Client->Ask(Message::SignUpAsync, email, std::optional<std::string>(), name, GameColor{3}, password,
                             std::optional<std::string>(), Platform::VantorStandalone, std::optional<std::string>(),
                             std::optional<std::string>(), std::optional<Bytes>());
    const SignUpReturn& made = reply.Require();
    return {email, password, made.AuthToken, made.PlayerInstance.value().ID};
}

ServerTest::Account ServerTest::MakeSilent() {
    auto reply = Client->Ask(Message::CreateSilentAccountAsync, std::optional<std::string>(),
                             std::optional<GameColor>(), Platform::VantorStandalone, std::optional<std::string>(),
                             std::optional<std::string>(), std::optional<Bytes>());
    const SignUpReturn& made = reply.Require();
    const PlayerIDType id = made.PlayerInstance.value().ID;
    return {fmt::format("Silent_{}", id), "", made.AuthToken, id};
}

std::optional<SignInReturn> ServerTest::SignIn(const Auth& auth) {
    return Client
        ->Ask(Message::SignInAsync, auth, false, false, false, Platform::VantorStandalone,
              std::optional<PlayerIDType>())
        .Value;
}

Auth ServerTest::OtherDevice(const Account& account) {
    return EncodedAuth(account.Email, SignIn(EncodedAuth(account.Email, account.Password)).value().Token);
}

bool ServerTest::Works(const Auth& auth) {
    return !Client->Ask(Message::ChangeTimezoneAsync, auth, 0).Error;
}

std::vector<std::string> ServerTest::NoticeSubjects(const Account& player) {
    auto reply = Client->Ask(Message::GetInAppNotificationsAsync, player.Login(), 0, 100);
    std::vector<std::string> subjects;
    for (const InAppNotification& notice : reply.Require().Notifications) {
        subjects.push_back(notice.Subject);
    }
    return subjects;
}

std::vector<std::pair<AchievementEnum, int>> ServerTest::AchievementsTold(const Account& player) {
    const auto signedIn = Client
                              ->Ask(Message::SignInAsync, player.Login(), false, false, true, Platform::Tests,
                                    std::optional<PlayerIDType>())
                              .Require();
    std::vector<std::pair<AchievementEnum, int>> told;
    for (const Toast& toast : signedIn.Toasts.value().UnseenToasts) {
        const auto* award = toast.Data ? std::get_if<ToastDataPointAward>(&*toast.Data) : nullptr;
        if (const auto* earned = award ? award->Award.Find<PointsAwardedMetadataAchievement>() : nullptr) {
            told.emplace_back(earned->Achievement, award->Award.NumPoints);
        }
    }
    return told;
}

std::optional<nlohmann::json> ServerTest::NextGenericDown(SocketClient& socket, std::chrono::milliseconds wait) {
    while (const std::optional<Bytes> pushed = socket.NextPush(wait)) {
        OpenedFrame frame(*pushed);
        if (frame.Header.Type == MessageTypes::GenericDown) {
            MessageExtrasUp extras;
            frame.Reader.Bare(extras);
            return nlohmann::json::parse(std::get<0>(Message::HandleGenericDown.ReadArguments(frame.Reader)));
        }
    }
    return std::nullopt;
}

std::optional<nlohmann::json> ServerTest::NextNotice(SocketClient& socket, std::chrono::milliseconds wait) {
    while (std::optional<nlohmann::json> pushed = NextGenericDown(socket, wait)) {
        if (pushed->at("command") == "Notified") {
            return pushed;
        }
    }
    return std::nullopt;
}

}  // namespace quorvel::test
