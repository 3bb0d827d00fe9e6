/*
 * Evaluates XPath queries with pugixml and gives the text of the last match in document order, or
 * none without a match.
 */
#include "catalogs/XmlReading.h"

namespace vx {

namespace {

std::optional<std::string> lastStringValue(const pugi::xpath_node_set &nodes)
{
    // Keeps size() - 1 below from wrapping around on an empty set.
    if (nodes.empty())
        return std::nullopt;
    return stringValue(nodes[nodes.size() - 1]);
}

} // namespace

std::string stringValue(const pugi::xpath_node &node)
{
    // Compiled on the first call and reused by later ones.
    static const pugi::xpath_query textContent("string(.)");
    return textContent.evaluate_string(node);
}

std::optional<std::string> documentVersion(const pugi::xml_document &document)
{
    static const pugi::xpath_query versions("//version");
    auto nodes = versions.evaluate_node_set(document);
    nodes.sort(); // "last" means last in document order
    return lastStringValue(nodes);
}

std::optional<std::string> childText(const pugi::xml_node &element, const pugi::xpath_query &childQuery)
{
    // A node set may come back unsorted, so its last entry means nothing until sorted.
    auto nodes = childQuery.evaluate_node_set(element);
    nodes.sort();
    return lastStringValue(nodes);
}

} // namespace vx
