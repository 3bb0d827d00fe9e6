#pragma once

#include "base/Observers.h"
#include "catalogs/PlaylistInst.h"
#include "playlists/ExclusionRow.h"
#include "playlists/PlaylistExclusions.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class Alerts;
class CoDGametype;
class CoDMapList;
class CoDPlaylists;
class GameServer;
class PlaylistView;

// The Playlists tab: the playlist the server plays, starting another, and the
// working copy of the server's playlist exclusions that Apply writes back.
class PlaylistController final {
public:
    // Opens the map/gametype picker for exclusions; it calls `add` with every
    // pair the administrator adds (display names or the wildcards), as often
    // as he adds one.
    using PickExclusion = std::function<void(std::function<void(const ExclusionRow &)> add)>;

    PlaylistController(GameServer &server, Alerts &alerts, CoDPlaylists &playlists, CoDMapList &maps,
                       CoDGametype &gametypes, PlaylistView &view, PickExclusion pickExclusion = {});
    ~PlaylistController();
    PlaylistController(const PlaylistController &) = delete;
    PlaylistController &operator=(const PlaylistController &) = delete;

    // The current playlist and the exclusions as the dvar cache holds them;
    // unapplied rows are replaced.
    void updateControls();
    // The same after the server's values changed behind the tab's back (a
    // config load): the additions and deletions not applied yet are carried
    // over to the server's new list.
    void serverValuesChanged();

    std::optional<PlaylistInst> selectedPlaylist() const;
    // The rows as the table shows them.
    std::vector<ExclusionRow> exclusions() const;
    // Display names or the wildcards, as the picker hands them. A name Apply
    // could not write, or an exclusion the list already holds, is refused
    // with an alert.
    void addExclusionWithMap(const std::string &map, const std::string &gametype);
    // The Delete key in the exclusion table.
    void deleteSelectedExclusions();

    void startPlaylistButtonPressed();
    void applyPlaylistChangesButtonPressed();
    void addPlaylistExclusion();

    // Rows added or removed since the list last matched the server.
    std::size_t unappliedCount() const;
    static std::string unappliedNote(std::size_t count);
    // Before the window leaves the tab or the server: true to go on. With
    // unapplied rows it asks; going on puts the server's list back.
    bool confirmLeavingUnappliedExclusions();
    // The same question without putting anything back, for a close that may
    // yet be abandoned.
    bool mayLeaveUnappliedExclusions();

    static constexpr const char *kPlaylistDvar = "playlist";

private:
    enum class Rows { Replace, KeepUnapplied };
    void refresh(Rows rows);
    void showRows();
    ExclusionNames names() const;
    void showPlaylists();

    GameServer &m_server;
    Alerts &m_alerts;
    CoDPlaylists &m_playlists;
    CoDMapList &m_maps;
    CoDGametype &m_gametypes;
    PlaylistView &m_view;
    PickExclusion m_pickExclusion;
    SubscriptionId m_playlistsSubscription = 0;
    // What the server's dvars held at the last refresh, and the working copy.
    std::vector<ExclusionWords> m_serverRows;
    std::vector<ExclusionWords> m_rows;
};

} // namespace vx
