#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/bytes.hpp"

// Behind a load balancer every connection comes from the balancer. The balancer says whose connection it passes on in
// a PROXY header before the connection's first byte, in text (version 1) or in binary (version 2), as HAProxy sends
// them; the server takes the client's address from it, and only from the balancers that the operator names
// (`--trusted-proxy`), since anyone else could name any address and so escape every limit kept by address.

namespace quorvel::server {

/// What the start of a connection from a trusted balancer says.
struct ProxyHeader {
    enum class Outcome {
        /// Nothing wrong so far, but the header is not whole yet.
        NeedMore,
        /// Not a PROXY header, or a broken one: the connection closes.
        Invalid,
        Read,
    };
    Outcome Of = Outcome::NeedMore;
    /// The bytes that the header took, once read.
    std::size_t Length = 0;
    /// The client's address, once read; nothing when the balancer speaks for itself (a health check, `LOCAL` or
    /// `UNKNOWN`), and the connection keeps the balancer's own.
    std::optional<std::string> Client;

    /// The longest header of either version that is read: version 1 is at most 107 bytes; version 2 carries the
    /// addresses and the balancer's extras, which the server reads past.
    static constexpr std::size_t kLongest = 16 + 2048;

    /// Reads the header at the start of what the connection sent so far.
    static ProxyHeader Read(ByteSpan received);
};

/// The balancers whose connections begin with a PROXY header, each an address or a network ("10.0.0.0/8",
/// "2001:db8::/32"). An IPv4 address that comes as an IPv6 one is taken as itself.
class TrustedProxies {
public:
    TrustedProxies() = default;
    /// Throws `std::invalid_argument`, naming it, for a text that is neither.
    explicit TrustedProxies(const std::vector<std::string>& networks);

    bool Trusts(std::string_view address) const;
    bool Empty() const { return _networks.empty(); }

private:
    struct Network {
        /// Sixteen bytes, an IPv4 network mapped into IPv6.
        std::vector<unsigned char> Bytes;
        int Bits = 0;
    };
    std::vector<Network> _networks;
};

}  // namespace quorvel::server
