/*
 * Keeps two lists of exclusions, the server's as last read from the dvar cache and a working copy,
 * and shows the working copy with a count of their differences. Adding and deleting change only
 * the working copy; Apply turns it into three dvar values and sends them. Reading the dvars goes
 * through refresh, which either replaces the working copy or carries its edits over to the new
 * server list. Rows are stored as dvar words and become display names only for showing, in the
 * same order, so row numbers from the view index the working copy directly.
 */
#include "playlists/PlaylistController.h"

#include "base/PlainNumber.h"
#include "base/TextUtils.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "playlists/PlaylistExclusions.h"
#include "playlists/PlaylistView.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vx {

PlaylistController::PlaylistController(GameServer &server, Alerts &alerts, CoDPlaylists &playlists, CoDMapList &maps,
                                       CoDGametype &gametypes, PlaylistView &view, PickExclusion pickExclusion)
    : m_server(server), m_alerts(alerts), m_playlists(playlists), m_maps(maps), m_gametypes(gametypes), m_view(view),
      m_pickExclusion(std::move(pickExclusion))
{
    m_playlistsSubscription = m_playlists.listsChanged().subscribe([this] { showPlaylists(); });
    // The dvar cache is not read here; both exclusion lists stay empty until the first refresh.
    showPlaylists();
    showRows();
}

// The subscribed callback captures this, so it must not outlive the controller.
PlaylistController::~PlaylistController() { m_playlists.listsChanged().unsubscribe(m_playlistsSubscription); }

void PlaylistController::showPlaylists() { m_view.showPlaylists(m_playlists.playlistList()); }

void PlaylistController::updateControls() { refresh(Rows::Replace); }

void PlaylistController::serverValuesChanged() { refresh(Rows::KeepUnapplied); }

// Built anew from the catalogs on each call, so a changed catalog shows in the next lookup.
ExclusionNames PlaylistController::names() const { return ExclusionNames::fromCatalogs(m_maps, m_gametypes); }

void PlaylistController::refresh(Rows rows)
{
    std::string current;
    // The bound lies just under 2^63, about 9.22e18, because casting a larger double to int64 is
    // undefined; a NaN fails the comparison too. Without a match the view gets an empty name.
    if (const auto value = m_server.dvarValue(kPlaylistDvar))
        if (const auto number = parsePlainNumber(*value); number && std::fabs(*number) < 9.2e18) {
            const auto id = static_cast<std::int64_t>(*number);
            for (const PlaylistInst &playlist : m_playlists.playlistList())
                if (playlist.ID == id) {
                    current = playlist.name;
                    break;
                }
        }
    m_view.showCurrentPlaylist(current);

    auto now = readExclusions(m_server.dvarValue(ExclusionDvars::kMapDvar),
                              m_server.dvarValue(ExclusionDvars::kGametypeDvar),
                              m_server.dvarValue(ExclusionDvars::kPairDvar));
    // Has to run before the next line: carryEdits finds the edits by comparing the working copy
    // with the old server list.
    m_rows = rows == Rows::KeepUnapplied ? carryEdits(m_serverRows, m_rows, now) : now;
    m_serverRows = std::move(now);
    showRows();
}

void PlaylistController::showRows()
{
    m_view.showExclusions(exclusions());
    const std::size_t count = unappliedCount();
    m_view.showUnapplied(unappliedNote(count), count > 0);
}

std::vector<ExclusionRow> PlaylistController::exclusions() const
{
    const ExclusionNames shownNames = names();
    std::vector<ExclusionRow> rows;
    rows.reserve(m_rows.size());
    for (const ExclusionWords &words : m_rows)
        rows.push_back(shownNames.shown(words));
    return rows;
}

std::optional<PlaylistInst> PlaylistController::selectedPlaylist() const
{
    const auto rows = m_view.selectedPlaylistRows();
    const auto &playlists = m_playlists.playlistList();
    // The last selected row counts, and it is checked against the catalog's current size before it
    // serves as an index.
    if (rows.empty() || rows.back() >= playlists.size())
        return std::nullopt;
    return playlists[rows.back()];
}

void PlaylistController::addExclusionWithMap(const std::string &map, const std::string &gametype)
{
    const ExclusionRow row{gametype, map};
    std::string why;
    const auto words = names().picked(row, why);
    if (!words) {
        m_alerts.showAlert("Exclusion Not Added", why);
        return;
    }
    if (holdsExclusion(m_rows, *words)) {
        // Names only the side that is not a wildcard; picked has already refused a row of two
        // wildcards.
        const std::string what = row.anyMap()        ? row.gametype
                                 : row.anyGametype() ? row.map
                                                     : formatText("%@ on %@", row.gametype, row.map);
        m_alerts.showAlert("Exclusion Not Added", formatText("The list already excludes %@.", what));
        return;
    }
    m_rows.push_back(*words);
    showRows();
}

void PlaylistController::deleteSelectedExclusions()
{
    const auto selected = m_view.selectedExclusionRows();
    const std::set<std::size_t> doomed(selected.begin(), selected.end());
    if (doomed.empty())
        return;
    std::vector<ExclusionWords> kept;
    // The selected indexes refer to the list before any removal, so the kept rows are copied out;
    // erasing in place would shift the later ones.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!doomed.count(i))
            kept.push_back(m_rows[i]);
    m_rows = std::move(kept);
    showRows();
}

void PlaylistController::startPlaylistButtonPressed()
{
    const auto playlist = selectedPlaylist();
    if (!playlist)
        return;
    const RConReply set = m_server.setDvar(kPlaylistDvar, std::to_string(playlist->ID));
    if (!set.ok()) {
        showCommandFailure(m_alerts, returnedAnErrorText(kPlaylistDvar, set));
        refresh(Rows::KeepUnapplied);
        return;
    }
    // Starting a playlist leaves the exclusion dvars alone, so rows the
    // administrator has not applied yet stay in the list.
    refresh(Rows::KeepUnapplied);
    // A ranked server gets only the notice and no map_rotate; any other is told to rotate right
    // away.
    if (m_server.isRanked()) {
        m_alerts.showAlert("Playlist Has Been Queued",
                           formatText("The \"%@\" playlist will begin as soon as the current map completes.",
                                      playlist->name));
        return;
    }
    const RConReply rotate = m_server.sendCommand("map_rotate");
    if (!rotate.ok())
        showCommandFailure(m_alerts, returnedAnErrorText("map_rotate", rotate));
}

void PlaylistController::applyPlaylistChangesButtonPressed()
{
    // Every word goes back as it stands: the server's own exactly as it held
    // them, the picker's as the catalogs named them when they were added.
    const ExclusionDvars values = exclusionDvarValues(m_rows);
    // The three in one request when they fit; each result its own.
    const std::vector<std::pair<std::string, std::string>> sets{
        {ExclusionDvars::kMapDvar, values.maps},
        {ExclusionDvars::kGametypeDvar, values.gametypes},
        {ExclusionDvars::kPairDvar, values.pairs},
    };
    const auto replies = m_server.setDvars(sets);
    for (std::size_t i = 0; i < sets.size() && i < replies.size(); ++i)
        if (!replies[i].ok())
            showCommandFailure(m_alerts, returnedAnErrorText(sets[i].first, replies[i]));
    // Replaces the working copy with the cache's values, so afterwards both lists are equal and
    // the unapplied note is empty.
    updateControls();
}

void PlaylistController::addPlaylistExclusion()
{
    // The picker may call back more than once, so this controller must outlive it.
    if (m_pickExclusion)
        m_pickExclusion([this](const ExclusionRow &row) { addExclusionWithMap(row.map, row.gametype); });
}

std::size_t PlaylistController::unappliedCount() const
{
    // Rows in one list and not the other, counting repeated rows one by one.
    auto working = m_rows;
    auto server = m_serverRows;
    // The set operation needs sorted ranges, and sorting copies leaves the shown order alone. A
    // mere change of order is therefore no difference.
    std::sort(working.begin(), working.end());
    std::sort(server.begin(), server.end());
    std::vector<ExclusionWords> differing;
    // A server list of A, A, B against a working copy of A, C leaves A, B and C, so the count is
    // 3. Swapping one row for another counts as two.
    std::set_symmetric_difference(working.begin(), working.end(), server.begin(), server.end(),
                                  std::back_inserter(differing));
    return differing.size();
}

std::string PlaylistController::unappliedNote(std::size_t count)
{
    if (count == 0)
        return {};
    return formatText(count == 1 ? "%@ exclusion not applied" : "%@ exclusions not applied", count);
}

bool PlaylistController::mayLeaveUnappliedExclusions()
{
    const std::size_t count = unappliedCount();
    if (count == 0)
        return true;
    return m_alerts.askYesNo(
        "Unapplied Exclusions",
        formatText("%@. Leave them unapplied? The server keeps its own list; Apply writes yours.",
                   unappliedNote(count)),
        "Discard Changes", "Keep Editing");
}

bool PlaylistController::confirmLeavingUnappliedExclusions()
{
    if (!mayLeaveUnappliedExclusions())
        return false;
    // Sends nothing: the working copy simply goes back to the list last read.
    m_rows = m_serverRows;
    showRows();
    return true;
}

} // namespace vx
