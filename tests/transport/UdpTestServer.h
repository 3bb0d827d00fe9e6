#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vx::test {

// A game server on 127.0.0.1 (port chosen by the system) whose answers a test
// scripts. The handler runs on the server's thread for every request, with
// the request's number from 0, and answers through reply().
class UdpTestServer final {
public:
    using Handler = std::function<void(UdpTestServer &server, const std::string &request, int index)>;

    explicit UdpTestServer(Handler handler);
    ~UdpTestServer();
    UdpTestServer(const UdpTestServer &) = delete;
    UdpTestServer &operator=(const UdpTestServer &) = delete;

    std::uint16_t port() const { return m_port; }
    // Every request datagram received so far, whole.
    std::vector<std::string> requests() const;

    // To the sender of the request being handled.
    void reply(std::string_view datagram);
    // The same from a second socket, i.e. from another port.
    void replyFromOtherPort(std::string_view datagram);
    // True once the server is being torn down; a flooding handler stops then.
    bool stopping() const { return m_stop; }

    // A reply datagram as a real server sends it: header, "print\n", the text,
    // a NUL, and left-over bytes up to 1,168 bytes in all (none when `fixed`
    // is false or the text is longer).
    static std::string replyDatagram(std::string_view text, bool fixed = true);
    // The request datagram that a request text should give on the wire.
    static std::string requestDatagram(std::string_view bytes);

private:
    void run();

    Handler m_handler;
    int m_socket = -1;
    int m_otherSocket = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<char> m_peer; // address of the request being handled
    std::thread m_thread;
};

} // namespace vx::test
