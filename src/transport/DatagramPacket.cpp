#include "transport/DatagramPacket.h"

#include "base/TextUtils.h"
#include "transport/HostResolution.h"
#include "base/Windows1252.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace vx {

namespace {

// Room for about 3,500 full-size reply datagrams.
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

constexpr std::string_view kRefusals[] = {
    "The server must set 'rcon_password' for clients to use 'rcon'.\n",
    "Invalid password.\n",
    "You must log in with 'rcon login <password>' before using 'rcon'.\n",
};

std::string errorText(int error) { return std::system_category().message(error); }

// Bytes that the copy of a payload cannot take over as they are.
constexpr auto kSpecialBytes = [] {
    std::array<bool, 256> special{};
    special['\\'] = true;
    for (int b = 0x80; b < 0x100; ++b)
        special[b] = true;
    return special;
}();

// Whether any of the eight bytes at `p` is special, a word at a time.
bool hasSpecialByte(const unsigned char *p)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t x = word ^ (kOnes * '\\');
    const std::uint64_t backslash = (x - kOnes) & ~x & kHighBits;
    return ((word & kHighBits) | backslash) != 0;
}

// The payload as UTF-8 text, with escaped line ends made real: servers write
// both a doubled and a single backslash before the n. Escapes are ASCII and
// every byte above 127 becomes non-ASCII UTF-8, so doing both in one copy
// gives what doing them one after the other would.
std::string decodePayload(std::string_view payload)
{
    std::string out;
    out.reserve(payload.size() + payload.size() / 8);
    const auto *const bytes = reinterpret_cast<const unsigned char *>(payload.data());
    const std::size_t size = payload.size();
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t run = pos;
        while (run + 8 <= size && !hasSpecialByte(bytes + run))
            run += 8;
        while (run < size && !kSpecialBytes[bytes[run]])
            ++run;
        out.append(payload.data() + pos, run - pos);
        if (run == size)
            break;
        if (bytes[run] >= 0x80) {
            appendWindows1252HighByte(out, bytes[run]);
            pos = run + 1;
        } else if (payload.substr(run, 3) == "\\\\n") {
            out += '\n';
            pos = run + 3;
        } else if (payload.substr(run, 2) == "\\n") {
            out += '\n';
            pos = run + 2;
        } else {
            out += '\\';
            pos = run + 1;
        }
    }
    return out;
}

// A checked reply with its payload made text; failures pass unchanged.
RConReply decoded(RConReply reply)
{
    if (reply.ok())
        reply.text = decodePayload(reply.text);
    return reply;
}

} // namespace

DatagramPacket::DatagramPacket(const sockaddr_in &address, ReceiveLimits limits)
    : m_address(address), m_limits(limits)
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (m_socket < 0) {
        const int error = errno;
        m_createError = error;
        syslog(LOG_ERR, "Couldn't create socket, errno=%d (%s)", error, errorText(error).c_str());
        return;
    }
    // A server prints a long reply (a dump of thousands of dvars) as one burst of
    // datagrams. The default receive buffer holds only about ninety of them, so
    // the rest would be dropped by the kernel before we read them. Ask for room
    // for a large burst; the kernel caps it at its own limit, and a refusal only
    // leaves the default, so the result is not checked.
    const int receiveBuffer = kReceiveBufferBytes;
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
}

std::optional<DatagramPacket> DatagramPacket::create(const std::string &host, std::uint16_t port, std::string *error,
                                                     ReceiveLimits limits)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        if (error)
            *error = kNoSuchHostText;
        return std::nullopt;
    }
    address.sin_port = htons(port);
    return DatagramPacket(address, limits);
}

DatagramPacket::~DatagramPacket() { close(); }

DatagramPacket::DatagramPacket(DatagramPacket &&other) noexcept
    : m_address(other.m_address),
      m_socket(std::exchange(other.m_socket, -1)),
      m_sendAttemptNum(other.m_sendAttemptNum),
      m_createError(other.m_createError),
      m_limits(other.m_limits)
{
}

DatagramPacket &DatagramPacket::operator=(DatagramPacket &&other) noexcept
{
    if (this != &other) {
        close();
        m_address = other.m_address;
        m_socket = std::exchange(other.m_socket, -1);
        m_sendAttemptNum = other.m_sendAttemptNum;
        m_createError = other.m_createError;
        m_limits = other.m_limits;
    }
    return *this;
}

std::chrono::milliseconds DatagramPacket::timeout(unsigned attempt)
{
    static constexpr int kTable[] = {250, 500, 750};
    return std::chrono::milliseconds(kTable[attempt < 2 ? attempt : 2]);
}

void DatagramPacket::setTimeout(int option)
{
    timeval value{};
    value.tv_sec = 0;
    value.tv_usec = static_cast<suseconds_t>(timeout(m_sendAttemptNum).count() * 1000);
    ::setsockopt(m_socket, SOL_SOCKET, option, &value, sizeof value);
}

bool DatagramPacket::send(const std::string &text)
{
    m_sendAttemptNum = std::min(m_sendAttemptNum + 1, 2u);
    std::string datagram("\xFF\xFF\xFF\xFF\x00", 5);
    datagram += utf8ToWindows1252(text);
    datagram += '\0';
    setTimeout(SO_SNDTIMEO);
    const ssize_t sent = ::sendto(m_socket, datagram.data(), datagram.size(), 0,
                                  reinterpret_cast<const sockaddr *>(&m_address), sizeof m_address);
    if (sent < 0) {
        const int error = errno;
        syslog(LOG_ERR, "errno=%d (%s)", error, errorText(error).c_str());
    }
    return sent == static_cast<ssize_t>(datagram.size());
}

// The wait ends at its deadline: datagrams from any other address or port are
// dropped and neither end it nor stretch it, so a stranger's flood cannot hold
// the exchange.
DatagramPacket::Wait DatagramPacket::waitForAny(std::span<DatagramPacket> channels, char *buffer, std::size_t &length,
                                                int &error, std::size_t &index, Clock::time_point deadline)
{
    static constexpr std::size_t kMaxChannels = 3; // an exchange sends at most three times
    pollfd waiting[kMaxChannels];
    const std::size_t count = std::min(channels.size(), kMaxChannels);
    for (std::size_t i = 0; i < count; ++i) {
        if (channels[i].m_socket < 0) {
            // Why the socket is missing says more than that it is.
            error = channels[i].m_createError ? channels[i].m_createError : EBADF;
            return Wait::Failed;
        }
        waiting[i] = {channels[i].m_socket, POLLIN, 0};
    }
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        const int ready = ::poll(waiting, count, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return Wait::Failed;
        }
        if (ready == 0)
            return Wait::TimedOut;

        // The earliest transmission that has something waiting goes first.
        for (std::size_t i = 0; i < count; ++i) {
            if (waiting[i].revents == 0)
                continue;
            const DatagramPacket &channel = channels[i];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(channel.m_socket, buffer, kMaxDatagramLength, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    continue;
                error = errno;
                return Wait::Failed;
            }
            if (from.sin_family != AF_INET || from.sin_addr.s_addr != channel.m_address.sin_addr.s_addr ||
                from.sin_port != channel.m_address.sin_port)
                continue;
            length = static_cast<std::size_t>(n);
            index = i;
            return Wait::Datagram;
        }
    }
}

DatagramPacket::Wait DatagramPacket::waitForDatagram(char *buffer, std::size_t &length, int &error,
                                                     Clock::time_point deadline)
{
    std::size_t index = 0;
    return waitForAny(std::span<DatagramPacket>(this, 1), buffer, length, error, index, deadline);
}

MultiReply DatagramPacket::firstResult(Wait wait, std::string_view datagram, int error)
{
    switch (wait) {
    case Wait::TimedOut:
        return {{RConResultTimedOut, "Timed out"}, 0};
    case Wait::Failed:
        if (error == ECONNRESET || error == ECONNREFUSED)
            return {{RConResultError, std::string(kPortRefusedText)}, 0, true};
        return {{RConResultError, errorText(error)}, 0, true};
    case Wait::Datagram:
        break;
    }
    if (datagram.empty())
        return {{RConResultNullReply, "The server replied with an empty packet."}, 0};
    return {checkedPayload(datagram), 1};
}

RConReply DatagramPacket::receive() { return decoded(receiveRaw()); }

RConReply DatagramPacket::receiveRaw()
{
    setTimeout(SO_RCVTIMEO);
    char buffer[kMaxDatagramLength];
    std::size_t length = 0;
    int error = 0;
    const Wait wait = waitForDatagram(buffer, length, error, Clock::now() + timeout(m_sendAttemptNum));
    return firstResult(wait, std::string_view(buffer, wait == Wait::Datagram ? length : 0), error).reply;
}

MultiReply DatagramPacket::receiveMulti()
{
    setTimeout(SO_RCVTIMEO);
    return receiveMultiFromAny(std::span<DatagramPacket>(this, 1), timeout(m_sendAttemptNum),
                               timeout(m_sendAttemptNum));
}

MultiReply DatagramPacket::receiveMultiFromAny(std::span<DatagramPacket> channels, std::chrono::milliseconds firstWait,
                                               std::chrono::milliseconds silence, std::optional<FirstArrival> *arrival)
{
    char buffer[kMaxDatagramLength];
    std::size_t length = 0;
    int error = 0;
    std::size_t index = 0;
    const Wait wait = waitForAny(channels, buffer, length, error, index, Clock::now() + firstWait);
    if (arrival && wait == Wait::Datagram)
        *arrival = FirstArrival{Clock::now(), index};
    MultiReply first = firstResult(wait, std::string_view(buffer, wait == Wait::Datagram ? length : 0), error);
    if (!first.reply.ok())
        return {{first.reply.code, std::move(first.reply.text)}, 0, first.socketFailure};
    return channels[index].receiveRest(std::move(first.reply), silence);
}

// The server cuts its text into datagrams wherever a piece is full, also
// between the caret and the digit of a colour code or inside an escaped line
// end, so the payloads are joined first and decoded once.
MultiReply DatagramPacket::receiveRest(RConReply first, std::chrono::milliseconds silence)
{
    const auto start = Clock::now();
    MultiReply result{{RConResultSuccess, std::move(first.text)}, 1};
    char buffer[kMaxDatagramLength];
    for (;;) {
        std::size_t length = 0;
        int error = 0;
        const Wait wait = waitForDatagram(buffer, length, error, Clock::now() + silence);
        if (wait == Wait::TimedOut || (wait == Wait::Datagram && length == 0))
            break; // the server fell silent: the reply is complete
        if (wait == Wait::Failed)
            return {{RConResultError, errorText(error)}, 0, true};

        RConReply piece = checkedPayload(std::string_view(buffer, length));
        if (!piece.ok())
            return {std::move(piece), 0};
        result.reply.text += piece.text;
        ++result.packetsReceived;
        if (result.reply.text.size() > m_limits.maxReplyBytes || Clock::now() - start > m_limits.maxReceiveTime)
            return {{RConResultError, "The server did not stop sending; its reply was dropped."}, 0};
    }
    result.reply.text = decodePayload(result.reply.text);
    return result;
}

RConResult DatagramPacket::validateDataPacket(std::string_view datagram)
{
    const auto isHeader = [&] { return datagram.substr(0, 4) == "\xFF\xFF\xFF\xFF"; };
    if (datagram.size() == 5 && isHeader() && datagram[4] == '\x0A')
        return RConResultInvalidPassword;
    if (datagram.size() < 10 || !isHeader())
        return RConResultInvalidPacket;
    return datagram[4] == '\x01' ? RConResultSuccess : RConResultInvalidPacket;
}

std::size_t DatagramPacket::getDataPacketPayloadLength(std::string_view data, std::size_t start)
{
    if (start >= data.size())
        return 0;
    const void *nul = std::memchr(data.data() + start, '\0', data.size() - start);
    return nul ? static_cast<std::size_t>(static_cast<const char *>(nul) - data.data()) - start : data.size() - start;
}

RConReply DatagramPacket::getString(std::string_view datagram) { return decoded(checkedPayload(datagram)); }

RConReply DatagramPacket::checkedPayload(std::string_view datagram)
{
    switch (validateDataPacket(datagram)) {
    case RConResultInvalidPacket:
        return {RConResultInvalidPacket, "An invalid packet was returned from the server."};
    case RConResultInvalidPassword:
        return {RConResultInvalidPassword, "Invalid password."};
    default:
        break;
    }
    const std::size_t length = getDataPacketPayloadLength(datagram, kPayloadOffset);
    const std::string_view payload = length ? datagram.substr(kPayloadOffset, length) : std::string_view();
    for (const std::string_view refusal : kRefusals)
        if (payload == refusal)
            return {RConResultInvalidPassword, {}};
    return {RConResultSuccess, std::string(payload)};
}

void DatagramPacket::close()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

} // namespace vx
