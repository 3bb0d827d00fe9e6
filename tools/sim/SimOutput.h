#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The engine's redirect of console output into rcon replies: print calls
// collect in a 2,032-byte buffer (2,031 characters and its NUL), which is
// flushed when the next whole print would not fit; every flush is cut into
// pieces of at most 1,156 bytes, one datagram each. A command that prints
// nothing still ends with one empty piece.
class SimOutput final {
public:
    static constexpr std::size_t kBufferSize = 2032;
    static constexpr std::size_t kPieceSize = 1156;

    void print(std::string_view text);
    // Flushes what is left and hands over the pieces in sending order.
    std::vector<std::string> finish();

private:
    void flush();

    std::string m_buffer;
    std::vector<std::string> m_pieces;
};

// Frames reply pieces the way the engine sends them: always 1,168 bytes,
// FF FF FF FF 01 "print\n", the piece, a NUL, and after it whatever the send
// buffer still held from before.
class SimDatagramWriter final {
public:
    static constexpr std::size_t kDatagramSize = 1168;
    static constexpr std::size_t kHeaderSize = 11;

    SimDatagramWriter();
    std::string frame(const std::string &piece);

private:
    std::string m_buffer;
};

} // namespace vx
