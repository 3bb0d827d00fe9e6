#pragma once

#include <string>
#include <string_view>

namespace vx {

// Game servers of this family print and read Windows-1252; the program keeps
// text as UTF-8. The five bytes that Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same number, as
// Windows and web browsers read them, so every byte survives a round trip.

// Characters that Windows-1252 cannot hold, and every byte of invalid UTF-8,
// become "?".
std::string utf8ToWindows1252(std::string_view utf8);

std::string windows1252ToUtf8(std::string_view bytes);
// Appends the UTF-8 form of one byte above 127.
void appendWindows1252HighByte(std::string &out, unsigned char byte);

} // namespace vx
