#pragma once

#include <array>
#include <string>
#include <vector>

namespace vx {

// One field of a rotation entry: the element that carries it in the file and
// the member that holds it.
template <typename Entry>
struct RotationField {
    const char *element;
    std::string Entry::*member;
};

// One map rotation entry: a map and a gametype, both by display name.
struct MapRotationInst {
    std::string map;
    std::string gametype;

    // "map=… gametype=…", for logs.
    std::string text() const { return "map=" + map + " gametype=" + gametype; }
    friend bool operator==(const MapRotationInst &, const MapRotationInst &) = default;
};

// One message rotation entry: the text as broadcast and how many seconds it
// stays current, kept as typed (the player reads it as a number).
struct MessageRotationInst {
    std::string message;
    std::string duration;

    std::string text() const { return "message=" + message + " duration=" + duration; }
    friend bool operator==(const MessageRotationInst &, const MessageRotationInst &) = default;
};

// A named rotation: its entries in play order. A plain value, so copying it
// copies the entries and no two rotations ever share one.
template <typename Entry>
struct Rotation {
    std::string name;
    std::vector<Entry> rotationList;

    std::string text() const
    {
        std::string result = "name=" + name + " rotation=(";
        for (std::size_t i = 0; i < rotationList.size(); ++i)
            result += (i ? ", " : "") + rotationList[i].text();
        return result + ")";
    }
    friend bool operator==(const Rotation &, const Rotation &) = default;
};

using MapRotation = Rotation<MapRotationInst>;
using MessageRotation = Rotation<MessageRotationInst>;

} // namespace vx
