/*
 * Takes text out of pugixml documents by XPath and by child lookup; where several elements match,
 * the last one in the document wins.
 */
#include "base/XmlReading.h"

namespace vx {

std::string stringValue(const pugi::xpath_node &node)
{
    // Compiled once, at the first call, and then reused.
    static const pugi::xpath_query textContent("string(.)");
    return textContent.evaluate_string(node);
}

std::optional<std::string> documentVersion(const pugi::xml_document &document)
{
    static const pugi::xpath_query versions("//version");
    auto nodes = versions.evaluate_node_set(document);
    if (nodes.empty())
        return std::nullopt;
    nodes.sort(); // "last" means last in document order
    return stringValue(nodes[nodes.size() - 1]);
}

std::optional<std::string> childText(const pugi::xml_node &element, const char *name)
{
    pugi::xml_node last;
    // A processing instruction can carry the same name, so the node type is checked too.
    for (const pugi::xml_node child : element.children(name))
        if (child.type() == pugi::node_element)
            last = child;
    if (!last)
        return std::nullopt;
    return stringValue(last);
}

} // namespace vx
