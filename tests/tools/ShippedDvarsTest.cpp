// Connecting to the simulator must raise no "Unknown dvar" alert: its default
// state knows every dvar that the shipped data files name.
#include "SimState.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>

namespace vx {
namespace {

TEST(ShippedDvars, DefaultStateKnowsEveryDvarTheDataFilesName)
{
    const SimState state = SimState::makeDefault("pw");
    int checked = 0;
    for (const char *file : {"Vantorelix.default.gametypes", "Vantorelix.default.gameSettingsRanked",
                             "Vantorelix.default.gameSettingsUnranked"}) {
        const std::filesystem::path path = std::filesystem::path(VANTORELIX_SOURCE_RESOURCES) / file;
        if (!std::filesystem::exists(path))
            continue;
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(path.c_str())) << path;
        for (const auto &node : document.select_nodes("//dvar")) {
            std::string name = node.node().text().get();
            name.erase(0, name.find_first_not_of(" \t\r\n"));
            name.erase(name.find_last_not_of(" \t\r\n") + 1);
            EXPECT_NE(state.findDvar(name), nullptr) << name << " named in " << file;
            ++checked;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "no shipped data files yet";
}

} // namespace
} // namespace vx
