#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace {

// A client socket connected to the server; the handshake is over when this returns.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// The count a test relies on to prove that nothing was sent: every connection, whether a request followed,
// whether the server has got round to accepting it yet.
TEST(LoopbackServer, CountsEveryConnectionWithOrWithoutARequest) {
    test_http::LoopbackServer server;
    server.route("/x", test_http::Answer::text(200, "ok"));
    EXPECT_EQ(server.connectionCount(), 0u);

    std::vector<int> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(connectTo(server.port()));
        EXPECT_EQ(server.connectionCount(), silent.size());
    }
    int asking = connectTo(server.port());
    const std::string request = "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(::send(asking, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    ASSERT_TRUE(server.waitForRequests(1, 30));
    EXPECT_EQ(server.connectionCount(), 4u);
    EXPECT_EQ(server.requests().size(), 1u);

    for (int fd : silent) ::close(fd);
    ::close(asking);
    // Closed connections still count: they were made.
    EXPECT_EQ(server.connectionCount(), 4u);
}

}  // namespace
