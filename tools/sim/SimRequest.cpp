/*
 * Splits one datagram into the password and command of a SimRequest, after checking its size and
 * header.
 */
#include "SimRequest.h"

namespace vx {

SimRequest simParseRequest(std::string_view datagram)
{
    SimRequest request;
    if (datagram.size() < SimRequest::kMinPacket || datagram.size() >= SimRequest::kMaxPacket) {
        request.kind = SimRequest::Kind::BadSize;
        return request;
    }
    // The explicit length keeps the trailing NUL in the comparison.
    if (datagram.substr(0, 5) != std::string_view("\xFF\xFF\xFF\xFF\x00", 5))
        return request;
    request.kind = SimRequest::Kind::Rcon;
    std::string line;
    for (std::size_t i = 5; i < datagram.size() && line.size() < SimRequest::kMaxLine; ++i) {
        const char c = datagram[i];
        if (c == '\n' || c == '\0')
            break;
        line += c == '%' ? '.' : c;
    }
    request.lineLength = line.size();
    const auto blank = line.find(' ');
    // Without a blank, npos makes the whole line the password and the command stays empty.
    request.password = line.substr(0, blank);
    if (blank != std::string::npos)
        request.command = line.substr(blank + 1);
    return request;
}

} // namespace vx
