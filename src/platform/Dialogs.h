#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// The sheets that logic opens on the main window. None of them blocks: each
// call returns at once and the sheet reports through its callbacks, the last
// of which (`ended`) runs once when the sheet has closed. A store can so open
// a sheet and carry on from its end. Alerts stay synchronous (Alerts).

// Asks for one name. The button is enabled while the field holds a character.
struct NameSheet {
    std::string title;
    std::string prompt;
    std::string button; // "Add", "Save"
};

// Lists names to pick from. `multiple` allows several selected rows.
struct ListSheet {
    std::string title;
    std::string button; // "Open", "Delete"
    std::vector<std::string> names;
    bool multiple = false;
};

// Collects message/duration pairs; Add is enabled while both hold a character.
struct MessageSheet {
    std::string title;
};

// The map/gametype picker. The modes are the picker's own numbers.
enum class PairPickerMode { PlaylistExclusion = 1, AddToMapRotation = 2 };

struct PairPickerSheet {
    PairPickerMode mode = PairPickerMode::AddToMapRotation;
    std::vector<std::string> maps;      // display names, in catalog order
    std::vector<std::string> gametypes; // display names, in catalog order
};

// A file to open or to save to.
struct FileSheet {
    std::string title;
    bool forSaving = false;
    std::string suggestedName;
    std::string nameFilter; // e.g. "Config files (*.cfg)"; empty for every file
};

// A question with a third answer that leaves everything as it is.
struct QuestionSheet {
    std::string title;
    std::string text;
    std::string yesButton = "Yes";
    std::string noButton = "No";
    std::string cancelButton = "Cancel";
};

enum class QuestionAnswer { Yes, No, Cancel };

// A progress sheet that logic updates and closes; dropping the handle closes it.
class ProgressSheet {
public:
    virtual ~ProgressSheet() = default;
    virtual void setText(const std::string &text) = 0;
    // 0 to `total`; a total of 0 shows an indeterminate bar.
    virtual void setProgress(std::size_t done, std::size_t total) = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // `accept` gets the name as typed; false keeps the sheet open (it has told
    // the administrator why). `ended` gets whether a name was accepted.
    virtual void askForName(const NameSheet &sheet, std::function<bool(const std::string &typed)> accept,
                            std::function<void(bool accepted)> ended) = 0;

    // `ended` gets the names chosen with the button, none when closed.
    virtual void chooseNames(const ListSheet &sheet, std::function<void(const std::vector<std::string> &chosen)> ended) = 0;

    // `add` runs for every Add, with both texts as typed; the sheet stays open
    // and clears the message field when `add` returns true.
    virtual void askForMessages(const MessageSheet &sheet,
                                std::function<bool(const std::string &message, const std::string &duration)> add,
                                std::function<void()> ended) = 0;

    // `picked` runs for every Add with the chosen titles; the sheet stays open.
    virtual void pickMapAndGametype(const PairPickerSheet &sheet,
                                    std::function<void(const std::string &map, const std::string &gametype)> picked,
                                    std::function<void()> ended) = 0;

    // `ended` gets the chosen path, none when cancelled.
    virtual void chooseFile(const FileSheet &sheet, std::function<void(std::optional<std::string> path)> ended) = 0;

    virtual void askQuestion(const QuestionSheet &sheet, std::function<void(QuestionAnswer)> ended) = 0;

    // Open until the handle goes. `cancelled` (may be empty: no Cancel button)
    // runs when the administrator presses Cancel.
    virtual std::unique_ptr<ProgressSheet> showProgress(const std::string &title, std::function<void()> cancelled) = 0;
};

// The picker's first item of both pop-ups in a mode: "<any map>" and
// "<any gametype>" for exclusions, the empty text when adding to a rotation.
inline std::string pairPickerFirstMap(PairPickerMode mode)
{
    return mode == PairPickerMode::PlaylistExclusion ? "<any map>" : "";
}
inline std::string pairPickerFirstGametype(PairPickerMode mode)
{
    return mode == PairPickerMode::PlaylistExclusion ? "<any gametype>" : "";
}

// Whether the picker's Add button is enabled for the chosen titles.
inline bool pairPickerAddEnabled(PairPickerMode mode, const std::string &map, const std::string &gametype)
{
    if (mode == PairPickerMode::PlaylistExclusion)
        return !(map == "<any map>" && gametype == "<any gametype>");
    return !map.empty() && !gametype.empty();
}

} // namespace vx
