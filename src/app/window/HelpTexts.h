#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// What About tells: the program's version and the commit it was built from
// (the build writes them), the Qt it was built with and runs on.
struct AboutFacts {
    std::string version;
    std::string commit;
    std::string qtBuilt;
    std::string qtRunning;
};

std::string aboutText(const AboutFacts &facts);

// The documents the Help menu opens, by the name they are installed under.
struct HelpDocument {
    const char *title;    // the menu item
    const char *fileName; // "README.md"
};
const std::vector<HelpDocument> &helpDocuments();

// The first folder holding the file, in the order given.
std::optional<std::filesystem::path> findHelpDocument(const std::string &fileName,
                                                      const std::vector<std::filesystem::path> &folders);
std::string helpDocumentNotFoundText(const std::string &fileName, const std::vector<std::filesystem::path> &folders);

} // namespace vx
