#pragma once

#include "platform/ReadFile.h"

#include "base/TextUtils.h"
#include "base/XmlReading.h"
#include "rotations/RotationEntries.h"

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

namespace vx {

// The XML form of one kind of rotation file, read into a rotation set and
// written back from one. A set maps each rotation's name to the rotation.
template <typename Traits>
class RotationFile final {
public:
    using Entry = typename Traits::Entry;
    using RotationType = Rotation<Entry>;
    using RotationSet = std::map<std::string, RotationType>;

    static constexpr const char *kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
    static constexpr const char *kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

    struct ReadResult {
        enum class Status { Missing, Unreadable, Read };
        Status status = Status::Missing;
        RotationSet rotations;
        std::optional<std::string> version;
        std::string error; // why the file could not be read
    };

    // Far beyond any real set of rotations (1,000 rotations of 50 entries take 4.5 MB).
    static constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

    static ReadResult read(const std::filesystem::path &path)
    {
        ReadResult result;
        // Only a regular file of a sane size is read, so a pipe or a device at
        // the path can neither stall nor flood the window.
        const ReadFileResult file = readRegularFile(path, kMaxFileBytes);
        if (file.status == ReadFileResult::Status::Missing)
            return result;
        if (!file.ok()) {
            result.status = ReadResult::Status::Unreadable;
            result.error = file.error;
            return result;
        }
        pugi::xml_document document;
        // A text of blanks alone is the administrator's: a name of blanks is
        // not the empty name, and a message of one blank is not empty.
        const pugi::xml_parse_result parsed = document.load_buffer(file.contents.data(), file.contents.size(),
                                                                   pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!parsed) {
            result.status = ReadResult::Status::Unreadable;
            result.error = std::string(parsed.description()) + " (at byte " + std::to_string(parsed.offset) + ")";
            return result;
        }
        result.status = ReadResult::Status::Read;
        result.version = documentVersion(document);
        // Rotation elements count at any depth and under any root.
        const std::string query = std::string("//") + Traits::kRotationElement;
        for (const pugi::xpath_node &node : document.select_nodes(query.c_str())) {
            RotationType rotation = readRotation(node.node());
            const std::string name = rotation.name;
            result.rotations.insert_or_assign(name, std::move(rotation)); // a later one of a name wins
        }
        return result;
    }

    // A rotation element; without a "name" child it is keyed by the empty name.
    static RotationType readRotation(const pugi::xml_node &element)
    {
        RotationType rotation;
        rotation.name = childText(element, "name").value_or("");
        for (pugi::xml_node container = element.child("Rotation"); container;
             container = container.next_sibling("Rotation"))
            for (pugi::xml_node entry = container.child(Traits::kEntryElement); entry;
                 entry = entry.next_sibling(Traits::kEntryElement))
                rotation.rotationList.push_back(readEntry(entry));
        return rotation;
    }

    // An entry element; a missing field reads as the empty text.
    static Entry readEntry(const pugi::xml_node &element)
    {
        Entry entry;
        for (const auto &field : Traits::kFields)
            entry.*field.member = childText(element, field.element).value_or("");
        return entry;
    }

    // The whole file's text: rotations in case-insensitive name order, compact.
    static std::string write(const RotationSet &rotations)
    {
        pugi::xml_document document;
        pugi::xml_node declaration = document.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "utf-8";
        pugi::xml_node root = document.append_child(Traits::kRootElement);
        root.append_attribute("xmlns:xsi") = kXsiNamespace;
        root.append_attribute("xmlns:xsd") = kXsdNamespace;
        root.append_child("version").text() = "1.0";
        for (const std::string &name : sortedKeys(rotations))
            appendRotation(root, rotations.at(name));
        std::ostringstream out;
        document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
        return out.str() + "\n";
    }

    static void appendRotation(pugi::xml_node &parent, const RotationType &rotation)
    {
        pugi::xml_node element = parent.append_child(Traits::kRotationElement);
        element.append_child("name").text() = rotation.name.c_str();
        pugi::xml_node container = element.append_child("Rotation");
        for (const Entry &entry : rotation.rotationList) {
            pugi::xml_node entryElement = container.append_child(Traits::kEntryElement);
            for (const auto &field : Traits::kFields)
                entryElement.append_child(field.element).text() = (entry.*field.member).c_str();
        }
    }
};

} // namespace vx
