/*
 * Plays a scripted UDP peer on the loopback interface. The constructor binds two sockets and
 * starts a thread that records each datagram, remembers its sender and runs the handler, whose
 * replies go back to that sender.
 */
#include "UdpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace vx::test {

namespace {

// The port stays 0 from the zeroed address, so the system picks a free one.
int boundSocket()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot bind a UDP socket on 127.0.0.1");
    return s;
}

} // namespace

UdpTestServer::UdpTestServer(Handler handler) : m_handler(std::move(handler))
{
    m_socket = boundSocket();
    m_otherSocket = boundSocket();
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&bound), &length);
    m_port = ntohs(bound.sin_port);
    // Started last, because run() reads m_socket at once.
    m_thread = std::thread([this] { run(); });
}

UdpTestServer::~UdpTestServer()
{
    // The loop sees the flag after at most one 20 ms poll, or once a running handler returns;
    // joining first keeps the sockets open while the thread uses them.
    m_stop = true;
    m_thread.join();
    ::close(m_socket);
    ::close(m_otherSocket);
}

std::vector<std::string> UdpTestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void UdpTestServer::run()
{
    char buffer[65536];
    int index = 0;
    while (!m_stop) {
        pollfd waiting{m_socket, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0)
            continue;
        std::string request(buffer, static_cast<std::size_t>(n));
        {
            // Released before the handler runs, so a handler may call requests() without deadlock.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        // Not locked: reply() must be called from within the handler, on this thread.
        m_peer.assign(reinterpret_cast<const char *>(&from), reinterpret_cast<const char *>(&from) + fromLength);
        m_handler(*this, request, index++);
    }
}

void UdpTestServer::reply(std::string_view datagram)
{
    ::sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr *>(m_peer.data()),
             static_cast<socklen_t>(m_peer.size()));
}

void UdpTestServer::replyFromOtherPort(std::string_view datagram)
{
    ::sendto(m_otherSocket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr *>(m_peer.data()),
             static_cast<socklen_t>(m_peer.size()));
}

std::string UdpTestServer::replyDatagram(std::string_view text, bool fixed)
{
    std::string datagram = "\xFF\xFF\xFF\xFF\x01print\n";
    datagram += text;
    datagram += '\0';
    // What a real server leaves in its buffer after the NUL.
    static constexpr std::string_view kLeftOver = "^1stale \\n text\xE9 ";
    // For "x" the datagram is 11 + 1 + 1 = 13 bytes here, so 1155 are added, starting at index 13
    // of kLeftOver.
    while (fixed && datagram.size() < 1168)
        datagram += kLeftOver[datagram.size() % kLeftOver.size()];
    return datagram;
}

std::string UdpTestServer::requestDatagram(std::string_view bytes)
{
    // The explicit length keeps the NUL, which would otherwise end the literal after four bytes.
    std::string datagram("\xFF\xFF\xFF\xFF\x00", 5);
    datagram += bytes;
    datagram += '\0';
    return datagram;
}

} // namespace vx::test
