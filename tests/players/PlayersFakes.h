/*
 * Holds an in-memory PlayerTable and a builder for player rows, shared by the player tests. Code
 * under test goes through the overridden methods, while tests read and change the public rows and
 * selection directly. The selection holds indices into rows, so a test that changes rows by hand
 * must keep the two in step.
 */
#pragma once

#include "fakes/FakeServer.h"
#include "players/PlayerTable.h"
#include "fakes/FileText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vx::test {

// A table shown in row order; the selection is a set of row indices.
class FakePlayerTable final : public PlayerTable {
public:
    std::vector<PlayerInst> arrangedRows() const override { return rows; }
    std::vector<PlayerInst> selectedRows() const override
    {
        std::vector<PlayerInst> result;
        // The set yields its indices in ascending order, so players come back in table order. An
        // index past the end makes at() throw.
        for (std::size_t i : selection)
            result.push_back(rows.at(i));
        return result;
    }
    void showRows(std::vector<PlayerInst> newRows, const std::vector<std::size_t> &selected) override
    {
        rows = std::move(newRows);
        selection = std::set<std::size_t>(selected.begin(), selected.end());
    }

    void selectByName(const std::set<std::string> &names)
    {
        selection.clear();
        // Selects every row with a matching name, duplicates included; names without a row are
        // ignored.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (names.count(rows[i].name) != 0)
                selection.insert(i);
    }
    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> result;
        for (const auto &row : selectedRows())
            result.push_back(row.name);
        return result;
    }

    std::vector<PlayerInst> rows;
    std::set<std::size_t> selection;
};

inline PlayerInst player(std::string identifier, std::string name, std::string ipaddress = "192.0.2.1:28960")
{
    PlayerInst p;
    p.identifier = std::move(identifier);
    // Copied here because the next line moves name away.
    p.name = name;
    p.rawName = std::move(name);
    p.guid = "1234";
    p.ipaddress = std::move(ipaddress);
    p.team = "1";
    p.score = "0";
    p.ping = "50";
    return p;
}

} // namespace vx::test
