#pragma once

#include "rotations/RotationEntries.h"

#include <array>

namespace vx {

// Everything that tells the two kinds of rotation apart: the entry type, the
// file's element names, the file name, the preference that remembers the
// current rotation and the words of the alerts. The document, the file, the
// store and its sheets are written once over these.
//
// kKind is the capitalised kind ("Map Rotation") used in titles and in the
// unsaved-changes text; kKindLower the lower-case one ("map rotation") used in
// "The map rotation named '%@' …".
struct MapRotationTraits {
    using Entry = MapRotationInst;

    static constexpr const char *kRootElement = "CoDMapRotation";
    static constexpr const char *kRotationElement = "MapRotation";
    static constexpr const char *kEntryElement = "RotationInst";
    static constexpr std::array<RotationField<Entry>, 2> kFields{{{"map", &Entry::map}, {"gametype", &Entry::gametype}}};

    static constexpr const char *kFileName = "Vantorelix.exe.maprotate";
    static constexpr const char *kCurrentNameKey = "currentMapRotationName";

    static constexpr const char *kKind = "Map Rotation";
    static constexpr const char *kKindLower = "map rotation";

    // Whether changing an entry in place (edited in the table) counts as an
    // unsaved change. Map entries are only added, removed and reordered.
    static constexpr bool kInPlaceEditsMarkUnsaved = false;
};

struct MessageRotationTraits {
    using Entry = MessageRotationInst;

    static constexpr const char *kRootElement = "CoDMessageRotation";
    static constexpr const char *kRotationElement = "MessageRotation";
    static constexpr const char *kEntryElement = "MessageRotationInst";
    static constexpr std::array<RotationField<Entry>, 2> kFields{
        {{"message", &Entry::message}, {"duration", &Entry::duration}}};

    static constexpr const char *kFileName = "Vantorelix.exe.msgrotate";
    static constexpr const char *kCurrentNameKey = "currentMessageRotationName";

    static constexpr const char *kKind = "Message Rotation";
    static constexpr const char *kKindLower = "message rotation";

    static constexpr bool kInPlaceEditsMarkUnsaved = true;
};

} // namespace vx
