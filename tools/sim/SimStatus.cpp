/*
 * Prints the status table of a simulated server: a map line, a two-line header, one row per player
 * and a closing empty line. Rows are built from many small print calls instead of one formatted
 * line, because the boundaries between calls matter to the output. Names and addresses are padded
 * by hand, the name by its length on screen and the address by its printed form.
 */
#include "SimStatus.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vx {

namespace {

void printf1(SimOutput &out, const char *format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    out.print(text);
}

// One call per space; a text that already fills the width gets none.
void pad(SimOutput &out, std::size_t used, std::size_t width)
{
    for (std::size_t i = used; i < width; ++i)
        out.print(" ");
}

} // namespace

std::string simStripColours(const std::string &name)
{
    std::string plain;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A caret without a digit after it is kept as text. "^1Ann^7" becomes "Ann".
        if (name[i] == '^' && i + 1 < name.size() && name[i + 1] >= '0' && name[i + 1] <= '9') {
            ++i;
            continue;
        }
        plain += name[i];
    }
    return plain;
}

std::string simPrintedAddress(const std::string &address)
{
    const auto colon = address.rfind(':');
    if (colon == std::string::npos)
        return address;
    const std::string portText = address.substr(colon + 1);
    char *end = nullptr;
    const long port = std::strtol(portText.c_str(), &end, 10);
    if (portText.empty() || *end != '\0')
        return address;
    // Ports above 32767 wrap to negative: 40000 is printed as -25536, while 28960 stays as it is.
    // An address without a colon or with a non-numeric port is returned unchanged above.
    return address.substr(0, colon + 1) + std::to_string(static_cast<std::int16_t>(port));
}

void simPrintStatusRow(const SimPlayer &player, SimOutput &out, bool withTeam)
{
    printf1(out, "%3i ", player.slot);
    printf1(out, "%5i ", player.score);
    if (player.state == SimClientState::Connecting)
        out.print("CNCT ");
    else if (player.state == SimClientState::Zombie)
        out.print("ZMBI ");
    else
        printf1(out, "%4i ", player.ping < 9999 ? player.ping : 9999);
    printf1(out, "%6i ", player.guid);
    out.print(player.name);
    out.print("^7");
    // Colour codes take no room on screen, so they must not count: "^1Ann" is padded with 13
    // spaces, as "Ann" is.
    pad(out, simStripColours(player.name).size(), 16);
    if (withTeam)
        printf1(out, "%4i ", player.team);
    printf1(out, "%7i ", player.lastMsg);
    const std::string address = simPrintedAddress(player.address);
    out.print(address);
    pad(out, address.size(), 22);
    printf1(out, "%6i", player.qport);
    printf1(out, " %5i", player.rate);
    out.print("\n");
}

void simPrintStatus(const SimState &state, SimOutput &out, bool withTeam)
{
    if (state.value("sv_running") == "0") {
        out.print("Server is not running.\n");
        return;
    }
    out.print("map: " + state.value("mapname") + "\n");
    if (withTeam) {
        out.print("num score ping guid       name            team lastmsg address               qport  rate\n");
        out.print("--- ----- ---- ---------- --------------- ---- ------- --------------------- ------ -----\n");
    } else {
        out.print("num score ping guid   name            lastmsg address               qport rate\n");
        out.print("--- ----- ---- ---------- --------------- ------- --------------------- ------ -----\n");
    }
    for (const auto &[slot, player] : state.players())
        simPrintStatusRow(player, out, withTeam);
    out.print("\n");
}

} // namespace vx
