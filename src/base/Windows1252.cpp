/*
 * Converts text between UTF-8 and Windows-1252. One table, kHighControls, serves both directions:
 * a byte from 0x80 to 0x9F is an index into it and gives a code point, while a code point is
 * searched for in it and gives the byte. Every other byte equals its code point.
 */
#include "base/Windows1252.h"

#include "base/TextUtils.h"

#include <array>
#include <cstdint>

namespace vx {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the upper half is
// Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here, as the largest value the table can pass in is 0x2122. For example,
// 0x20AC becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// U+0081 gives 0x81 because the table holds it, but U+0080 gives -1: byte 0x80 stands for U+20AC.
int windows1252Byte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}


} // namespace

std::string utf8ToWindows1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        // The position moves on even when decoding fails, so the loop ends and each invalid byte
        // yields its own "?".
        const int b = nextUtf8CodePoint(utf8, pos, cp) ? windows1252Byte(cp) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t run = pos;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80)
            ++run;
        out.append(bytes.data() + pos, run - pos);
        if (run == bytes.size())
            break;
        appendWindows1252HighByte(out, static_cast<unsigned char>(bytes[run]));
        pos = run + 1;
    }
    return out;
}

void appendWindows1252HighByte(std::string &out, unsigned char byte)
{
    appendUtf8(out, byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char32_t>(byte));
}

} // namespace vx
