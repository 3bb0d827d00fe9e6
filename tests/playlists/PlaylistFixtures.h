/*
 * Sets up what the playlist tests share: the shipped catalogs loaded over a fake server, and a
 * view that records what it is told. A controller under test reads dvars from the fake server and
 * passes its results to the view, where tests read them from public fields. In the other
 * direction, a test fills the two selection fields before it calls a button method, and the
 * controller asks the view for them.
 */
#pragma once

#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/CatalogData.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeServer.h"
#include "fakes/TempPaths.h"
#include "playlists/PlaylistView.h"

namespace vx::test {

// The shipped maps, gametypes and playlists over a fake server.
struct ShippedCatalogs {
    ShippedCatalogs()
    {
        maps.loadMapList();
        gametypes.loadGametypeList();
        playlists.loadPlaylists();
    }
    // The order of these members matters: data is built from paths and loadAlerts, and the
    // catalogs from data and server.
    TempPaths paths;
    FakeAlerts loadAlerts;
    FakeServer server;
    CatalogData data{paths, loadAlerts, [] {}};
    CoDMapList maps{data, server};
    CoDGametype gametypes{data};
    CoDPlaylists playlists{data};
};

// Records what the controller shows; the test picks the selected rows.
class FakePlaylistView final : public PlaylistView {
public:
    void showCurrentPlaylist(const std::string &name) override { current = name; }
    void showPlaylists(const std::vector<PlaylistInst> &shown) override { playlists = shown; }
    void showExclusions(const std::vector<ExclusionRow> &shown) override { rows = shown; }
    void showUnapplied(const std::string &shownNote, bool enabled) override
    {
        note = shownNote;
        applyEnabled = enabled;
    }
    std::vector<std::size_t> selectedPlaylistRows() const override { return playlistSelection; }
    std::vector<std::size_t> selectedExclusionRows() const override { return exclusionSelection; }

    // No playlist has this name, so a test can tell a view never called from one that was given an
    // empty name.
    std::string current = "(never shown)";
    std::vector<PlaylistInst> playlists;
    std::vector<ExclusionRow> rows;
    std::string note;
    // Starts as true, so a check for false passes only if the controller really turned Apply off.
    bool applyEnabled = true;
    std::vector<std::size_t> playlistSelection;
    std::vector<std::size_t> exclusionSelection;
};

} // namespace vx::test
