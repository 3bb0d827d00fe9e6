/*
 * Puts together the text of the About box and finds the documents of the Help menu on disk.
 * helpDocuments gives the fixed list of titles and file names, findHelpDocument looks for one of
 * those names in the folders it is given, and helpDocumentNotFoundText words the message for a
 * search that found nothing.
 */
#include "app/window/HelpTexts.h"

#include "base/TextUtils.h"

#include <system_error>

namespace vx {

std::string aboutText(const AboutFacts &facts)
{
    // An empty fact reads "unknown", so the sentence stays whole when a fact was not filled in.
    const auto known = [](const std::string &text) { return text.empty() ? std::string("unknown") : text; };
    std::string qt = "Qt " + known(facts.qtBuilt);
    if (!facts.qtRunning.empty() && facts.qtRunning != facts.qtBuilt)
        qt += formatText(" (running on Qt %@)", facts.qtRunning);
    return formatText("Vantorelix Console\n"
                      "Version %@, built from commit %@ with %@.\n\n"
                      "Remote administration of game servers over their rcon protocol.\n\n"
                      "Released under the MIT License, whose text comes with the program (LICENSE, or the "
                      "copyright file of its package).",
                      known(facts.version), known(facts.commit), qt);
}

const std::vector<HelpDocument> &helpDocuments()
{
    static const std::vector<HelpDocument> documents{
        {"Read Me", "README.md"},
        {"Architecture", "architecture.md"},
        {"Performance", "performance.md"},
        {"Simulator", "simulator.md"},
    };
    return documents;
}

std::optional<std::filesystem::path> findHelpDocument(const std::string &fileName,
                                                      const std::vector<std::filesystem::path> &folders)
{
    for (const auto &folder : folders) {
        // With an error code the check does not throw: a folder that is missing or cannot be read
        // counts as not holding the file, and the search goes on.
        std::error_code ec;
        const auto candidate = folder / fileName;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

std::string helpDocumentNotFoundText(const std::string &fileName, const std::vector<std::filesystem::path> &folders)
{
    std::string searched;
    for (const auto &folder : folders)
        searched += "\n" + folder.string();
    // With no folders the sentence ends "looked for in no folder"; otherwise a colon follows "in"
    // and each folder stands on its own line.
    return formatText("The document '%@' is not installed: it was looked for in%@", fileName,
                      searched.empty() ? std::string(" no folder") : ":" + searched);
}

} // namespace vx
