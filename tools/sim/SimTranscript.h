#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace vx {

// What the server received, one line per request, never the password: the
// command as it arrived, or a line starting with '#' for a request that was
// dropped ("#dropped <why>: ..."), refused ("#refused: ...") or read but not
// executed ("#not-executed ..."). Every line is flushed at once so that a
// test can read the file while the server runs.
class SimTranscript final {
public:
    bool open(const std::string &path);
    void write(const std::string &line);
    const std::vector<std::string> &lines() const { return m_lines; }

private:
    std::ofstream m_file;
    std::vector<std::string> m_lines;
};

} // namespace vx
