#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>

namespace vx {

// The reading rules every data file shares.

// The text content of the last "version" element anywhere in the document;
// none when there is no such element.
std::optional<std::string> documentVersion(const pugi::xml_document &document);

// The text content of the last direct child element called `name`; none when
// there is no such child, "" when it is empty. The text is not trimmed.
std::optional<std::string> childText(const pugi::xml_node &element, const char *name);

// The text content of a node, as XPath's string() gives it.
std::string stringValue(const pugi::xpath_node &node);

} // namespace vx
