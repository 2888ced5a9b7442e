#include "shared/viewmodels/session/privacy_policy.hpp"

#include <fmt/format.h>

namespace quorvel::PrivacyPolicy {

std::string Text(std::string_view contactAddress, bool serverSendsMail) {
    // Without an address the questions and the deletion go where the game itself offers them.
    const std::string questions = contactAddress.empty() ? std::string("send them with Contact in the help")
                                                         : fmt::format("write to {}", contactAddress);
    const std::string deletion =
        contactAddress.empty()
            ? std::string("Choose Delete account in the settings")
            : fmt::format("Choose Delete account in the settings, or write to {} from your account's e-mail address",
                          contactAddress);
    return fmt::format(
        "This policy says what Quorvel learns about you and what it does with it. While no server is configured, "
        "nothing leaves your device. If you have questions, {0}.\r\n\r\n"
        "Log files. Like most online services, the server keeps logs. They hold your IP address, the kind of device "
        "and version of the game that you use, and the time and kind of each request. They are used to run the "
        "service, to find faults and to deal with cheating and abuse. An error report also carries the game's recent "
        "log, your player name and your e-mail address, but never your password.\r\n\r\n"
        "Cookies and web beacons. Cookies keep you signed in, remember your preferences and send your requests to the "
        "server that holds your game. The web site may also use web beacons, which are small images that tell it that "
        "a page was opened.\r\n\r\n"
        "Advertising. Where adverts are shown, the advertising network may set a cookie of its own to choose adverts "
        "from your visits to this and other services. You can opt out on that network's privacy page, which is linked "
        "from each of its adverts.\r\n\r\n"
        "Advertising partners receive your IP address when they deliver an advert, and may use cookies and web beacons "
        "to measure how well it works. We can neither read nor control those; each partner's own policy describes them "
        "and says how to opt out.\r\n\r\n"
        "You can turn cookies off in your browser's settings. Signing in to the web site does not work without "
        "them.\r\n\r\n"
        "Your e-mail address. It is what you sign in with{2}. It is not shown to other players.\r\n\r\n"
        "Your country. It is estimated from your IP address and shown on your public profile, where you can change "
        "it.\r\n\r\n"
        "Deleting your data. {1}, and the account and the data that belongs to it will be deleted.",
        questions, deletion, serverSendsMail ? ", and where the notifications that you ask for are sent" : "");
}

}  // namespace quorvel::PrivacyPolicy
