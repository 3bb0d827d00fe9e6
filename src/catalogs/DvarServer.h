#pragma once

#include "transport/RConResult.h"

#include <map>
#include <optional>
#include <string>

namespace vx {

// What the catalogs need of the server connection: its dvar cache, setting a
// dvar, re-reading one, and whether the server is ranked.
class DvarServer {
public:
    virtual ~DvarServer() = default;

    virtual RConReply setDvar(const std::string &name, const std::string &value) = 0;
    // Drops the dvar from the cache and queries the server for it again.
    virtual void updateDvarFromServer(const std::string &name) = 0;
    virtual std::map<std::string, std::string> dvarList() const = 0;
    virtual bool isRanked() const = 0;

    // The cached value, none when the cache has no entry for the dvar.
    virtual std::optional<std::string> dvarValue(const std::string &name) const
    {
        const auto dvars = dvarList();
        const auto found = dvars.find(name);
        if (found == dvars.end())
            return std::nullopt;
        return found->second;
    }
};

} // namespace vx
