#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vx::test {

// A bare UDP client for looking at the simulator's datagrams byte by byte.
class UdpProbe final {
public:
    UdpProbe() { m_fd = ::socket(AF_INET, SOCK_DGRAM, 0); }
    ~UdpProbe() { ::close(m_fd); }
    // A copy would close the same descriptor twice.
    UdpProbe(const UdpProbe &) = delete;
    UdpProbe &operator=(const UdpProbe &) = delete;

    void sendRaw(std::uint16_t port, const std::string &bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }

    void sendCommand(std::uint16_t port, const std::string &password, const std::string &command) const
    {
        // The explicit length keeps the NUL that ends the five-byte header.
        sendRaw(port, std::string("\xFF\xFF\xFF\xFF\x00", 5) + password + " " + command + std::string(1, '\0'));
    }

    struct Datagram {
        std::string bytes;
        std::uint16_t fromPort = 0;
    };

    // Every datagram until `silenceMs` pass without one.
    std::vector<Datagram> receive(int silenceMs = 150, std::size_t atMost = 100000) const
    {
        std::vector<Datagram> datagrams;
        // Larger than the simulator's 1,168-byte datagrams; recvfrom would cut off anything beyond
        // 2,048.
        char buffer[2048];
        while (datagrams.size() < atMost) {
            pollfd fd{m_fd, POLLIN, 0};
            if (::poll(&fd, 1, silenceMs) <= 0)
                break;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const auto size = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
            // Zero is not a failure but an empty datagram, and is kept.
            if (size < 0)
                break;
            datagrams.push_back({std::string(buffer, static_cast<std::size_t>(size)), ntohs(from.sin_port)});
        }
        return datagrams;
    }

    // The text of every datagram up to its NUL, joined.
    static std::string text(const std::vector<Datagram> &datagrams)
    {
        std::string joined;
        for (const auto &datagram : datagrams)
            joined += payload(datagram.bytes);
        return joined;
    }

    static std::string payload(const std::string &bytes)
    {
        if (bytes.size() < 11)
            return {};
        // Without a NUL, everything after the header counts as text.
        const auto end = bytes.find('\0', 11);
        return bytes.substr(11, end == std::string::npos ? std::string::npos : end - 11);
    }

private:
    int m_fd = -1;
};

} // namespace vx::test
