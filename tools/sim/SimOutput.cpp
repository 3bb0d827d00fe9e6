#include "SimOutput.h"

#include <algorithm>

namespace vx {

void SimOutput::print(std::string_view text)
{
    constexpr std::size_t capacity = kBufferSize - 1;
    if (m_buffer.size() + text.size() > capacity && !m_buffer.empty())
        flush();
    // A single print larger than the whole buffer goes out in buffer-sized
    // parts rather than being cut short.
    while (text.size() > capacity) {
        m_buffer.assign(text.substr(0, capacity));
        flush();
        text.remove_prefix(capacity);
    }
    m_buffer += text;
}

void SimOutput::flush()
{
    for (std::size_t at = 0; at < m_buffer.size(); at += kPieceSize)
        m_pieces.push_back(m_buffer.substr(at, kPieceSize));
    m_buffer.clear();
}

std::vector<std::string> SimOutput::finish()
{
    flush();
    if (m_pieces.empty())
        m_pieces.emplace_back();
    return std::move(m_pieces);
}

SimDatagramWriter::SimDatagramWriter()
{
    // Before the first reply the send buffer holds old bytes of every kind.
    const std::string_view leftovers = "garbage\xA7\x01~left over\xFF";
    m_buffer.resize(kDatagramSize);
    for (std::size_t i = 0; i < m_buffer.size(); ++i)
        m_buffer[i] = leftovers[i % leftovers.size()];
}

std::string SimDatagramWriter::frame(const std::string &piece)
{
    const std::string_view header("\xFF\xFF\xFF\xFF\x01print\n", kHeaderSize);
    const std::size_t length = std::min(piece.size(), kDatagramSize - kHeaderSize - 1);
    std::copy(header.begin(), header.end(), m_buffer.begin());
    std::copy_n(piece.begin(), length, m_buffer.begin() + kHeaderSize);
    m_buffer[kHeaderSize + length] = '\0';
    return m_buffer;
}

} // namespace vx
