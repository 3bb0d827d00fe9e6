#pragma once

#include "transport/RConResult.h"
#include "transport/ReceiveLimits.h"

#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx {

// A reply of one or more datagrams and how many datagrams it took.
struct MultiReply {
    RConReply reply;
    std::uint32_t packetsReceived = 0;
    bool socketFailure = false; // the operating system refused a wait, not the server
};

// When the first datagram of a reply came, and to which of the channels.
struct FirstArrival {
    std::chrono::steady_clock::time_point at;
    std::size_t channel = 0;
};

// One UDP socket aimed at one game server for one exchange: frames a request,
// sends it, and collects and checks the reply datagrams. Never reused.
class DatagramPacket final {
public:
    static constexpr std::size_t kMaxDatagramLength = 1500; // longer datagrams are cut
    static constexpr std::size_t kPayloadOffset = 11;      // header, 0x01, 6-byte reply word
    // The reply text when the host said no one listens on the port (the
    // game server has stopped): the server is not answering.
    static constexpr std::string_view kPortRefusedText = "Unable to connect to server";

    // `host` must be a dotted-decimal IPv4 address; no name is looked up
    // here (RCon resolves a name once per exchange, before its first
    // channel). Otherwise there is no channel and `error` says "No such host
    // is known.".
    static std::optional<DatagramPacket> create(const std::string &host, std::uint16_t port,
                                                std::string *error = nullptr, ReceiveLimits limits = {});
    ~DatagramPacket();
    DatagramPacket(DatagramPacket &&other) noexcept;
    DatagramPacket &operator=(DatagramPacket &&other) noexcept;
    DatagramPacket(const DatagramPacket &) = delete;
    DatagramPacket &operator=(const DatagramPacket &) = delete;

    // Sends the UTF-8 text as Windows-1252, framed; true when the whole
    // datagram went out. Each send lengthens the timeouts (see timeout()).
    bool send(const std::string &text);
    // Exactly one datagram.
    RConReply receive();
    // One datagram, then every further one until the server falls silent.
    MultiReply receiveMulti();
    // The reply that reaches any of the channels first, whole, from that
    // channel alone: its first datagram within `firstWait`, then every further
    // one until `silence` passes without one. Datagrams carry no request
    // identity, so keeping transmissions on channels of their own is what
    // keeps their replies apart.
    // `arrival`, when given, learns when and where a first datagram came.
    static MultiReply receiveMultiFromAny(std::span<DatagramPacket> channels, std::chrono::milliseconds firstWait,
                                          std::chrono::milliseconds silence,
                                          std::optional<FirstArrival> *arrival = nullptr);

    // 0 for a reply datagram, 2 for the password refusal, 3 for anything else.
    static RConResult validateDataPacket(std::string_view datagram);
    // The datagram's text with escaped newlines made real. Colour codes stay:
    // they are part of what the server holds (a host name's colours), and
    // come off only where text is shown or compared.
    static RConReply getString(std::string_view datagram);
    // Bytes from `start` up to the first NUL or the end; 0 when start is past it.
    static std::size_t getDataPacketPayloadLength(std::string_view data, std::size_t start);
    // The send and receive timeout after `attempt` sends: 250, 500, 750 ms.
    static std::chrono::milliseconds timeout(unsigned attempt);

    void close();

    int socket() const { return m_socket; }
    unsigned sendAttemptNum() const { return m_sendAttemptNum; }
    // A channel for a later transmission starts at that transmission's count,
    // so that its timeouts are the ones of its place in the exchange.
    void setSendAttemptNum(unsigned count) { m_sendAttemptNum = std::min(count, 2u); }

private:
    enum class Wait { Datagram, TimedOut, Failed };
    using Clock = std::chrono::steady_clock;

    DatagramPacket(const sockaddr_in &address, ReceiveLimits limits);
    void setTimeout(int option);
    Wait waitForDatagram(char *buffer, std::size_t &length, int &error, Clock::time_point deadline);
    // A datagram from the server on any of the channels before `deadline`;
    // `index` says which channel it reached.
    static Wait waitForAny(std::span<DatagramPacket> channels, char *buffer, std::size_t &length, int &error,
                           std::size_t &index, Clock::time_point deadline);
    // What a first datagram, or the wait for it, gives: the payload still as
    // it came off the wire.
    static MultiReply firstResult(Wait wait, std::string_view datagram, int error);
    // receive() with the payload still as it came off the wire.
    RConReply receiveRaw();
    // The datagrams after a reply's first, then the whole text decoded once.
    MultiReply receiveRest(RConReply first, std::chrono::milliseconds silence);
    // getString() without the decoding: the checked payload's bytes.
    static RConReply checkedPayload(std::string_view datagram);

    sockaddr_in m_address{};
    int m_socket = -1;
    unsigned m_sendAttemptNum = 0;
    int m_createError = 0; // errno of a failed socket creation
    ReceiveLimits m_limits;
};

} // namespace vx
