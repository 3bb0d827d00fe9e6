/*
 * Holds the gametypes of the last successful load and two separate selections, one for the table
 * row and one for the settings outline. A load replaces the list between its two notifications and
 * only then resets both selections to the first gametype.
 */
#include "catalogs/CoDGametype.h"

#include "catalogs/CatalogData.h"

namespace vx {

CoDGametype::CoDGametype(CatalogData &data) : m_data(data) {}

bool CoDGametype::loadGametypeList()
{
    const auto data = m_data.gametypes();
    if (!data)
        return false;

    m_gametypeListChanges.notify(ChangePhase::AboutToChange);
    m_gametypes = data->gametypes;
    // A file without a version leaves the earlier version text in place.
    if (data->version)
        m_version = *data->version;
    m_gametypeListChanges.notify(ChangePhase::Changed);

    // With no gametype at all nothing is selected.
    const Gametype first = m_gametypes.empty() ? nullptr : m_gametypes.front();
    m_selectedGametypeList = first;
    setSelectedSettingList(first);
    return true;
}

std::map<std::string, CoDGametype::Gametype> CoDGametype::gametypeList() const
{
    std::map<std::string, Gametype> byName;
    for (const auto &gametype : m_gametypes)
        byName[gametype->name()] = gametype;
    return byName;
}

std::string CoDGametype::findGametypeByDvar(const std::string &dvarName) const
{
    // The first match wins here, and a gametype without a dvar name matches nothing, not even an
    // empty string.
    for (const auto &gametype : m_gametypes)
        if (gametype->dvarName() == dvarName)
            return gametype->name();
    return dvarName;
}

CoDGametype::Gametype CoDGametype::findGametypeByName(const std::string &name) const
{
    // Searched from the end so that the later of two equal names is found, the same one
    // `gametypeList` keeps.
    for (auto it = m_gametypes.rbegin(); it != m_gametypes.rend(); ++it)
        if ((*it)->name() == name)
            return *it;
    return nullptr;
}

void CoDGametype::setSelectedSettingList(Gametype gametype)
{
    m_selectedSettingsChanges.notify(ChangePhase::AboutToChange);
    m_selectedSettingList = std::move(gametype);
    m_selectedSettingsChanges.notify(ChangePhase::Changed);
}

std::vector<std::shared_ptr<DvarSettingCategory>> CoDGametype::selectedSettings() const
{
    if (!m_selectedSettingList)
        return {};
    return m_selectedSettingList->children();
}

} // namespace vx
