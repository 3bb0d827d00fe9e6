/*
 * Keeps lines in memory and, when a file is open, writes them there too, replacing its earlier
 * contents.
 */
#include "SimTranscript.h"

namespace vx {

bool SimTranscript::open(const std::string &path)
{
    m_file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    return m_file.is_open();
}

void SimTranscript::write(const std::string &line)
{
    m_lines.push_back(line);
    if (m_file.is_open())
        m_file << line << '\n' << std::flush;
}

} // namespace vx
