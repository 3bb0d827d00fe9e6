#pragma once

#include "catalogs/DvarSettingList.h"
#include "base/Observers.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class CatalogData;

// The game's gametypes: display names, the dvar names the server knows them
// by, and each gametype's own settings. Reloaded at every connection, from
// the program's one reading of the file.
class CoDGametype final {
public:
    using Gametype = std::shared_ptr<DvarSettingList>;

    explicit CoDGametype(CatalogData &data);

    // Reads the gametypes file. False when it could not be opened or parsed
    // (an alert was shown); the catalog then keeps what it held.
    bool loadGametypeList();

    // The loaded gametypes in file order, as the gametype table lists them.
    const std::vector<Gametype> &gametypes() const { return m_gametypes; }
    // By display name; of two gametypes with one name the later wins.
    std::map<std::string, Gametype> gametypeList() const;
    // The display name for a gametype's dvar name; an unknown dvar name is
    // given back unchanged, so that it can be shown as it is.
    std::string findGametypeByDvar(const std::string &dvarName) const;
    // Exact, case-sensitive; none when no gametype has that name.
    Gametype findGametypeByName(const std::string &name) const;

    // The gametype whose settings the gametype settings outline shows.
    void setSelectedSettingList(Gametype gametype);
    const Gametype &selectedSettingList() const { return m_selectedSettingList; }
    std::vector<std::shared_ptr<DvarSettingCategory>> selectedSettings() const;

    // The row selected in the gametype table.
    void setSelectedGametypeList(Gametype gametype) { m_selectedGametypeList = std::move(gametype); }
    const Gametype &selectedGametypeList() const { return m_selectedGametypeList; }

    const std::string &version() const { return m_version; }

    // Around the replacement of the gametypes during a load.
    Observers<ChangePhase> &gametypeListChanges() { return m_gametypeListChanges; }
    // Around a change of `selectedSettings`; the outline then expands its rows.
    Observers<ChangePhase> &selectedSettingsChanges() { return m_selectedSettingsChanges; }

private:
    CatalogData &m_data;
    std::vector<Gametype> m_gametypes;
    Gametype m_selectedSettingList;
    Gametype m_selectedGametypeList;
    std::string m_version;
    Observers<ChangePhase> m_gametypeListChanges;
    Observers<ChangePhase> m_selectedSettingsChanges;
};

} // namespace vx
