#include "tests/support/game_server/client_socket.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

namespace quorvel::test {

void OpenFrom(boost::asio::ip::tcp::socket& socket, const std::string& from) {
    socket.open(boost::asio::ip::tcp::v4());
    const int deferred = 1;
    if (setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &deferred, sizeof(deferred)) != 0) {
        throw boost::system::system_error(errno, boost::system::system_category(), "IP_BIND_ADDRESS_NO_PORT");
    }
    socket.bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address(from), 0));
}

}  // namespace quorvel::test
