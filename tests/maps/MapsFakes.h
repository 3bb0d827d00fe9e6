/*
 * Stands in for the map catalogs and the Maps tab's view, so that tests run without real data or a
 * window. Names go from dvar to display form when a server value is read and back when a rotation
 * is built. The view keeps just the last value it was given, which tests compare after an action
 * or sample while a command is being sent.
 */
#pragma once

#include "maps/MapNames.h"
#include "maps/MapsView.h"

#include <map>

namespace vx::test {

// Three gametypes and three maps, display name by dvar name.
class FakeMapNames final : public MapNames {
public:
    std::map<std::string, std::string> gametypes{{"tdm", "Team Deathmatch"}, {"dm", "Free-for-all"}, {"sd", "Search and Destroy"}};
    // Display names must stay unique within a table: the way back takes the first match in key
    // order.
    std::map<std::string, std::string> maps{{"mp_a", "Array"}, {"mp_b", "Berlin Wall"}, {"mp_c", "Cracked"}};

    std::string gametypeNameForDvar(const std::string &d) const override { return find(gametypes, d); }
    std::string mapNameForDvar(const std::string &d) const override { return find(maps, d); }
    std::optional<std::string> gametypeDvarForName(const std::string &n) const override { return reverse(gametypes, n); }
    std::optional<std::string> mapDvarForName(const std::string &n) const override { return reverse(maps, n); }
    std::vector<std::string> gametypeNames() const override { return values(gametypes); }
    std::vector<std::string> mapNames() const override { return values(maps); }

private:
    using Table = std::map<std::string, std::string>;
    // An unknown dvar name comes back unchanged, so mp_zz is shown as mp_zz.
    static std::string find(const Table &t, const std::string &d) { return t.count(d) ? t.at(d) : d; }
    // Unlike the lookup by dvar name, this one can fail, which is how a test gets an entry that
    // cannot be written.
    static std::optional<std::string> reverse(const Table &t, const std::string &n)
    {
        for (const auto &[d, name] : t)
            if (name == n)
                return d;
        return std::nullopt;
    }
    static std::vector<std::string> values(const Table &t)
    {
        std::vector<std::string> v;
        for (const auto &[d, name] : t)
            v.push_back(name);
        return v;
    }
};

class FakeMapsView final : public MapsView {
public:
    void showCurrentGametype(const std::string &g) override { gametype = g; }
    void showCurrentMap(const std::string &m) override { map = m; }
    void showNextMap(const std::string &n) override { next = n; }
    void showServerRotation(const std::vector<ServerRotationRow> &r) override { rows = r; }
    void showValuesOld(bool o) override { old = o; }
    void setMapCommandsEnabled(bool e) override { commandsEnabled = e; }

    // "unset" tells a label that was never written from one set to an empty string.
    std::string gametype = "unset";
    std::string map = "unset";
    std::string next = "unset";
    std::vector<ServerRotationRow> rows;
    bool old = false;
    bool commandsEnabled = true;
};

} // namespace vx::test
