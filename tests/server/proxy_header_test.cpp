#include "server/net/proxy_header.hpp"

#include <chrono>
#include <optional>
#include <stdexcept>

#include <gmock/gmock.h>

#include "shared/protocol/requests/connection_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/hostile_clients.hpp"

// Behind a load balancer, the client's address comes from the PROXY header that the balancer sends first, in either
// version, and only from a balancer that the operator trusts.

namespace quorvel::test {
namespace {

using server::ProxyHeader;
using server::TrustedProxies;
using Outcome = ProxyHeader::Outcome;
using namespace std::string_literals;

/// The binary header's signature, then its version and command, family and transport, and length.
std::string Binary(unsigned char command, unsigned char family, const std::string& addresses) {
    return "\r\n\r\n\0\r\nQUIT\n"s + static_cast<char>(command) + static_cast<char>(family) +
           static_cast<char>(addresses.size() >> 8) + static_cast<char>(addresses.size() & 0xFF) + addresses;
}

/// 192.0.2.9 port 56324 to 10.0.0.1 port 443.
const std::string kIPv4Addresses = "\xC0\x00\x02\x09\x0A\x00\x00\x01\xDC\x04\x01\xBB"s;
/// 2001:db8::9 to 2001:db8::1, the same ports.
const std::string kIPv6Addresses = "\x20\x01\x0D\xB8"s + std::string(11, '\0') + "\x09" + "\x20\x01\x0D\xB8"s +
                                   std::string(11, '\0') + "\x01" + "\xDC\x04\x01\xBB"s;

struct HeaderCase {
    std::string Name;
    std::string Sent;
    Outcome Of;
    std::size_t Length = 0;
    std::optional<std::string> Client;
};

TEST(ProxyHeader, ReadsEitherVersionAsABalancerSendsItAndRefusesWhatIsNotOne) {
    const std::string v1 = "PROXY TCP4 203.0.113.9 10.0.0.1 56324 443\r\n";
    const std::vector<HeaderCase> cases{
        {"text, IPv4", v1 + "GET / HTTP/1.1\r\n", Outcome::Read, v1.size(), "203.0.113.9"},
        {"text, IPv6", "PROXY TCP6 2001:db8::9 2001:db8::1 56324 443\r\n", Outcome::Read, 46, "2001:db8::9"},
        {"text, a connection of the balancer's own", "PROXY UNKNOWN\r\n", Outcome::Read, 15, std::nullopt},
        {"text, not yet whole", v1.substr(0, 30), Outcome::NeedMore},
        {"text, only its start", "PROX", Outcome::NeedMore},
        {"text, an IPv6 client said to be IPv4", "PROXY TCP4 2001:db8::9 10.0.0.1 1 2\r\n", Outcome::Invalid},
        {"text, a port past 65535", "PROXY TCP4 203.0.113.9 10.0.0.1 65536 443\r\n", Outcome::Invalid},
        {"text, a word too few", "PROXY TCP4 203.0.113.9 10.0.0.1 56324\r\n", Outcome::Invalid},
        {"text, longer than a header may be", "PROXY TCP4 " + std::string(120, '1'), Outcome::Invalid},
        {"a request with no header", "GET / HTTP/1.1\r\n\r\n", Outcome::Invalid},
        {"binary, IPv4", Binary(0x21, 0x11, kIPv4Addresses) + "GET", Outcome::Read, 28, "192.0.2.9"},
        {"binary, IPv6", Binary(0x21, 0x21, kIPv6Addresses), Outcome::Read, 52, "2001:db8::9"},
        {"binary, with the balancer's extras after the addresses",
         Binary(0x21, 0x11, kIPv4Addresses + "\x05\x00\x04"s + "abcd"), Outcome::Read, 35, "192.0.2.9"},
        {"binary, a health check of the balancer's own", Binary(0x20, 0x00, ""), Outcome::Read, 16, std::nullopt},
        {"binary, not yet whole", Binary(0x21, 0x11, kIPv4Addresses).substr(0, 20), Outcome::NeedMore},
        {"binary, only part of its signature", "\r\n\r\n\0\r"s, Outcome::NeedMore},
        {"binary, another version", Binary(0x11, 0x11, kIPv4Addresses), Outcome::Invalid},
        {"binary, another command", Binary(0x22, 0x11, kIPv4Addresses), Outcome::Invalid},
        {"binary, datagrams", Binary(0x21, 0x12, kIPv4Addresses), Outcome::Invalid},
        {"binary, addresses shorter than their family", Binary(0x21, 0x21, kIPv4Addresses), Outcome::Invalid},
        {"binary, longer than a header may be", Binary(0x21, 0x11, std::string(4000, '\0')), Outcome::Invalid},
    };
    for (const HeaderCase& sent : cases) {
        const ProxyHeader read =
            ProxyHeader::Read(ByteSpan(reinterpret_cast<const std::uint8_t*>(sent.Sent.data()), sent.Sent.size()));
        EXPECT_EQ(read.Of, sent.Of) << sent.Name;
        if (sent.Of == Outcome::Read) {
            EXPECT_EQ(read.Length, sent.Length) << sent.Name;
            EXPECT_EQ(read.Client, sent.Client) << sent.Name;
        }
    }
}

TEST(TrustedProxies, TrustsTheAddressesAndNetworksNamedAndNoOthers) {
    const TrustedProxies trusted({"10.0.0.0/8", "192.0.2.7", "2001:db8::/32", "198.51.100.128/25"});
    for (const char* address : {"10.1.2.3", "::ffff:10.1.2.3", "192.0.2.7", "2001:db8:5::1", "198.51.100.200"}) {
        EXPECT_TRUE(trusted.Trusts(address)) << address;
    }
    for (const char* address : {"11.0.0.1", "192.0.2.8", "2001:db9::1", "198.51.100.127", "not an address", ""}) {
        EXPECT_FALSE(trusted.Trusts(address)) << address;
    }
    EXPECT_FALSE(TrustedProxies().Trusts("127.0.0.1"));
    for (const char* written : {"10.0.0.0/33", "10.0.0.0/", "10.0.0.0/x", "balancer", "2001:db8::/129"}) {
        EXPECT_THROW(TrustedProxies({written}), std::invalid_argument) << written;
    }
}

class BehindABalancer : public ServerTest {
protected:
    BehindABalancer() {
        Settings.TrustedProxies = {kBalancer};
        Settings.ConnectionsPerAddress = 2;
        Restart();
    }

    /// A connection from `from` that begins with `header`.
    std::unique_ptr<RawConnection> Connect(const std::string& header, const std::string& from = kBalancer) {
        auto connection = std::make_unique<RawConnection>(Port(), from);
        EXPECT_TRUE(header.empty() || connection->Send(header));
        return connection;
    }

    static std::string Text(const std::string& client) {
        return fmt::format("PROXY TCP4 {} 127.0.0.1 40000 80\r\n", client);
    }

    static constexpr auto kWait = std::chrono::seconds(10);
    static constexpr const char* kBalancer = "127.0.0.7";
};

// The limits kept by address hold each client behind the balancer to its own share, and nobody else may name an
// address.
TEST_F(BehindABalancer, EachClientIsCountedByTheAddressThatItsHeaderNames) {
    // Two connections of one client, in either version, hold its share.
    const auto first = Connect(Text("192.0.2.9"));
    const auto second = Connect(Binary(0x21, 0x11, kIPv4Addresses));
    // The server reads the two headers in its own time, which on a busy machine may come after a third connection:
    // a third is refused once it has read them.
    const auto until = std::chrono::steady_clock::now() + kWait;
    std::optional<RawConnection::Response> third;
    do {
        third = Connect(Text("192.0.2.9"))->Get("/nothing-here", kWait);
    } while (third && third->Status != 503 && std::chrono::steady_clock::now() < until);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Status, 503);
    EXPECT_THAT(third->Body, testing::HasSubstr("Too many connections from your address"));
    // Another client behind the same balancer is served, and so is the balancer's own health check.
    for (const std::string& header : {Text("192.0.2.10"), Binary(0x20, 0x00, "")}) {
        const auto served = Connect(header)->Get("/nothing-here", kWait);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->Status, 404);
    }
    // From an address that is not a trusted balancer, a header is no request; and the balancer must send one.
    EXPECT_FALSE(Connect(Text("192.0.2.11"), "127.0.0.8")->Get("/nothing-here", kWait));
    EXPECT_FALSE(Connect(Binary(0x21, 0x11, kIPv4Addresses), "127.0.0.8")->Get("/nothing-here", kWait));
    EXPECT_FALSE(Connect("")->Get("/nothing-here", kWait));
    // A player who connects directly is served as ever.
    PostClient player(Port(), "127.0.0.8");
    EXPECT_FALSE(player.Ask(Message::GetServerTimeAsync).Error);
}

}  // namespace
}  // namespace quorvel::test
