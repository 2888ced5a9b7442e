#include "server/net/proxy_header.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

#include <boost/asio/ip/address.hpp>
#include <fmt/format.h>

namespace quorvel::server {
namespace {

namespace ip = boost::asio::ip;

constexpr std::string_view kTextSignature = "PROXY ";
constexpr std::array<std::uint8_t, 12> kBinarySignature{0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                                        0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
/// A version 1 header, its line end included.
constexpr std::size_t kLongestText = 107;

ProxyHeader Invalid() {
    return {.Of = ProxyHeader::Outcome::Invalid};
}

ProxyHeader NeedMore() {
    return {.Of = ProxyHeader::Outcome::NeedMore};
}

/// Whether what was received so far is the start of `signature`, or begins with it whole.
bool MayBe(ByteSpan received, ByteSpan signature) {
    const std::size_t n = std::min(received.size(), signature.size());
    return std::ranges::equal(received.first(n), signature.first(n));
}

ByteSpan TextBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsPort(std::string_view text) {
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Written as the header writes it: digits only, no leading zero but for 0 itself.
    return error == std::errc() && end == text.data() + text.size() && port <= 65535 &&
           (text.size() == 1 || text.front() != '0');
}

/// "PROXY TCP4 <client> <server> <client port> <server port>\r\n", or "PROXY UNKNOWN ...\r\n".
ProxyHeader ReadText(ByteSpan received) {
    const std::string_view text(reinterpret_cast<const char*>(received.data()),
                                std::min(received.size(), kLongestText));
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
        return received.size() >= kLongestText ? Invalid() : NeedMore();
    }
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= end;) {
        const std::size_t next = std::min(text.find(' ', at), end);
        words.push_back(text.substr(at, next - at));
        at = next + 1;
    }
    const ProxyHeader read{.Of = ProxyHeader::Outcome::Read, .Length = end + 2};
    if (words.size() >= 2 && words[1] == "UNKNOWN") {
        return read;
    }
    if (words.size() != 6 || (words[1] != "TCP4" && words[1] != "TCP6") || !IsPort(words[4]) || !IsPort(words[5])) {
        return Invalid();
    }
    boost::system::error_code clientError;
    boost::system::error_code serverError;
    const ip::address client = ip::make_address(std::string(words[2]), clientError);
    const ip::address server = ip::make_address(std::string(words[3]), serverError);
    if (clientError || serverError || client.is_v4() != (words[1] == "TCP4") || server.is_v4() != client.is_v4()) {
        return Invalid();
    }
    return {.Of = ProxyHeader::Outcome::Read, .Length = read.Length, .Client = client.to_string()};
}

/// The signature, a byte of version and command, a byte of family and transport, the length of what follows, and
/// then the addresses, the ports and the balancer's extras.
ProxyHeader ReadBinary(ByteSpan received) {
    constexpr std::size_t kFixed = 16;
    if (received.size() < kFixed) {
        return NeedMore();
    }
    const std::uint8_t versionAndCommand = received[12];
    const std::uint8_t family = received[13];
    const std::size_t length = (std::size_t{received[14]} << 8) | received[15];
    const int command = versionAndCommand & 0x0F;
    if ((versionAndCommand >> 4) != 2 || command > 1 || kFixed + length > ProxyHeader::kLongest) {
        return Invalid();
    }
    if (received.size() < kFixed + length) {
        return NeedMore();
    }
    ProxyHeader read{.Of = ProxyHeader::Outcome::Read, .Length = kFixed + length};
    const ByteSpan addresses = received.subspan(kFixed, length);
    constexpr std::uint8_t kTcpOverIPv4 = 0x11;
    constexpr std::uint8_t kTcpOverIPv6 = 0x21;
    if (command == 0) {
        // The balancer's own connection, such as a health check: whatever follows is not a client's.
        return read;
    }
    if (family == kTcpOverIPv4) {
        if (length < 12) {
            return Invalid();
        }
        ip::address_v4::bytes_type bytes;
        std::copy_n(addresses.begin(), bytes.size(), bytes.begin());
        read.Client = ip::address_v4(bytes).to_string();
    } else if (family == kTcpOverIPv6) {
        if (length < 36) {
            return Invalid();
        }
        ip::address_v6::bytes_type bytes;
        std::copy_n(addresses.begin(), bytes.size(), bytes.begin());
        read.Client = ip::address_v6(bytes).to_string();
    } else if ((family & 0x0F) != 1 || (family >> 4) > 3) {
        // Not a stream: the balancer passes only TCP on to this server.
        return Invalid();
    }
    // A stream over another family (unspecified, or a local socket) leaves the balancer's own address.
    return read;
}

/// Sixteen bytes, an IPv4 address as it is mapped into IPv6.
std::vector<unsigned char> Mapped(const ip::address& address) {
    const ip::address_v6 v6 = address.is_v4() ? ip::make_address_v6(ip::v4_mapped, address.to_v4()) : address.to_v6();
    const ip::address_v6::bytes_type bytes = v6.to_bytes();
    return {bytes.begin(), bytes.end()};
}

}  // namespace

ProxyHeader ProxyHeader::Read(ByteSpan received) {
    if (MayBe(received, TextBytes(kTextSignature))) {
        return received.size() < kTextSignature.size() ? NeedMore() : ReadText(received);
    }
    if (MayBe(received, kBinarySignature)) {
        return ReadBinary(received);
    }
    return Invalid();
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& networks) {
    for (const std::string& network : networks) {
        const std::size_t slash = network.find('/');
        boost::system::error_code error;
        const ip::address address = ip::make_address(network.substr(0, slash), error);
        const int most = address.is_v4() ? 32 : 128;
        int bits = most;
        if (slash != std::string::npos) {
            const std::string_view written = std::string_view(network).substr(slash + 1);
            const auto [end, failed] = std::from_chars(written.data(), written.data() + written.size(), bits);
            if (failed != std::errc() || end != written.data() + written.size() || written.empty()) {
                bits = -1;
            }
        }
        if (error || bits < 0 || bits > most) {
            throw std::invalid_argument(
                fmt::format("{} is neither an address nor a network such as 10.0.0.0/8", network));
        }
        _networks.push_back({Mapped(address), bits + (128 - most)});
    }
}

bool TrustedProxies::Trusts(std::string_view address) const {
    boost::system::error_code error;
    const ip::address parsed = ip::make_address(address, error);
    if (error) {
        return false;
    }
    const std::vector<unsigned char> bytes = Mapped(parsed);
    return std::ranges::any_of(_networks, [&](const Network& network) {
        const int whole = network.Bits / 8;
        const int rest = network.Bits % 8;
        if (!std::equal(bytes.begin(), bytes.begin() + whole, network.Bytes.begin())) {
            return false;
        }
        const auto mask = static_cast<unsigned char>(0xFF << (8 - rest));
        return rest == 0 ||
               ((bytes[static_cast<std::size_t>(whole)] ^ network.Bytes[static_cast<std::size_t>(whole)]) & mask) == 0;
    });
}

}  // namespace quorvel::server
