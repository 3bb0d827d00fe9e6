#include "catalogs/CoDGametype.h"

#include "catalogs/DataFileLoader.h"
#include "base/XmlReading.h"

namespace vx {

CoDGametype::CoDGametype(DataFileLoader &loader) : m_loader(loader) {}

bool CoDGametype::loadGametypeList()
{
    const auto document = m_loader.open(data_files::gametypes());
    if (!document)
        return false;

    m_gametypeListChanges.notify(ChangePhase::AboutToChange);
    m_gametypes.clear();
    if (auto version = documentVersion(*document))
        m_version = std::move(*version);
    static const pugi::xpath_query gametypeElements("//Gametype");
    auto nodes = gametypeElements.evaluate_node_set(*document);
    nodes.sort();
    for (const auto &node : nodes)
        if (auto gametype = DvarSettingList::fromXml(node.node()))
            m_gametypes.push_back(std::move(gametype));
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
    for (const auto &gametype : m_gametypes)
        if (gametype->dvarName() == dvarName)
            return gametype->name();
    return dvarName;
}

CoDGametype::Gametype CoDGametype::findGametypeByName(const std::string &name) const
{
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
