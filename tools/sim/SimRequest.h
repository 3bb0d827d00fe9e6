#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// One rcon request as the engine reads it from a datagram.
struct SimRequest {
    static constexpr std::size_t kMinPacket = 13;   // shorter packets are dropped
    static constexpr std::size_t kMaxPacket = 1264; // this long and longer too
    static constexpr std::size_t kMaxLine = 1024;   // the line is cut here

    enum class Kind { Rcon, BadSize, NotRcon };
    Kind kind = Kind::NotRcon;
    std::string password; // the first word, compared case-sensitively
    std::string command;  // everything after the blank that ends the password
    std::size_t lineLength = 0;

    // A line of 1,024 bytes or more is read but never executed.
    bool executable() const { return lineLength < kMaxLine; }
};

// Reads FF FF FF FF 00 <password> <command>: the line ends at a line feed, a
// NUL or 1,024 bytes, and every '%' becomes '.'.
SimRequest simParseRequest(std::string_view datagram);

} // namespace vx
