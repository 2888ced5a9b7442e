#pragma once

#include <string>

#include <boost/asio/ip/tcp.hpp>

namespace quorvel::test {

/// Opens `socket` on the address `from` of 127.0.0.0/8, its port left to the connect that follows. A port taken at
/// the bind must be free of every other socket on the address, those that wait out their close included; one taken
/// at the connect need only differ from those joined to the same server, and may be one whose wait is over. A crowd
/// of thousands that connects again within the minute after another would otherwise find no port to bind.
void OpenFrom(boost::asio::ip::tcp::socket& socket, const std::string& from);

}  // namespace quorvel::test
