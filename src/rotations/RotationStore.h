#pragma once

#include "base/Observers.h"
#include "base/TextUtils.h"
#include "platform/Alerts.h"
#include "platform/Dialogs.h"
#include "platform/FileWriter.h"
#include "platform/KeepFileAside.h"
#include "platform/Preferences.h"
#include "rotations/RotationFile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vx {

// The named rotations of one kind: the set read from the kind's file, the
// current rotation (remembered in the preferences), the editing list (a copy
// of the current rotation's entries that only Save writes back) and whether
// the editing list has changes that are not saved. It also opens the sheets
// of its commands (New, Open, Save As, Delete) through Dialogs.
template <typename Traits>
class RotationStore {
public:
    using Entry = typename Traits::Entry;
    using File = RotationFile<Traits>;
    using RotationType = typename File::RotationType;
    using RotationSet = typename File::RotationSet;

    RotationStore(std::filesystem::path file, FileWriter &writer, Preferences &preferences, Alerts &alerts,
                  Dialogs &dialogs)
        : m_file(std::move(file)), m_writer(writer), m_preferences(preferences), m_alerts(alerts), m_dialogs(dialogs)
    {
    }
    virtual ~RotationStore() = default;
    RotationStore(const RotationStore &) = delete;
    RotationStore &operator=(const RotationStore &) = delete;

    const RotationSet &rotationList() const { return m_rotations; }
    const std::vector<Entry> &editingList() const { return m_editingList; }
    const std::string &version() const { return m_version; }
    const std::filesystem::path &filePath() const { return m_file; }

    // The remembered name; empty when none (or never set).
    std::string currentRotation() const { return m_preferences.stringValue(Traits::kCurrentNameKey); }

    // A name the set does not hold becomes the empty name.
    void setCurrentRotation(const std::string &name)
    {
        const std::string kept = m_rotations.count(name) ? name : std::string();
        m_preferences.setString(Traits::kCurrentNameKey, kept);
        m_changed.notify();
    }

    std::string labelText() const
    {
        const std::string name = currentRotation();
        return "Rotation: " + (name.empty() ? std::string("Unnamed") : name);
    }

    bool unsavedChanges() const { return m_unsavedChanges; }
    void setUnsavedChanges(bool unsaved)
    {
        m_unsavedChanges = unsaved;
        m_changed.notify();
    }

    // Reads the file. A missing or unreadable file changes nothing (the
    // latter after an alert, and the next write keeps the file aside first).
    // While the editing list has unsaved changes only the set is replaced:
    // the list and its mark stay for the administrator.
    void loadRotation()
    {
        auto read = File::read(m_file);
        m_unreadableOnDisk = read.status == File::ReadResult::Status::Unreadable;
        if (read.status == File::ReadResult::Status::Missing)
            return;
        if (read.status == File::ReadResult::Status::Unreadable) {
            m_alerts.showAlert("Unable to Read " + std::string(Traits::kKind) + "s",
                               "The file '" + m_file.string() + "' could not be read: " + read.error);
            return;
        }
        if (read.version)
            m_version = *read.version;
        m_rotations = std::move(read.rotations);
        if (m_unsavedChanges)
            setCurrentRotation(currentRotation());
        else
            openRotationNamed(currentRotation());
        entriesChanged();
    }

    // Replaces the editing list with the named rotation's entries (none when
    // the set does not hold it). Asks nothing and leaves the mark alone.
    void openRotationNamed(const std::string &name)
    {
        m_selection.clear();
        m_editingList.clear();
        if (const auto found = m_rotations.find(name); found != m_rotations.end())
            m_editingList = found->second.rotationList;
        setCurrentRotation(name);
        entriesChanged();
    }

    void newRotationNamed(const std::string &name)
    {
        if (m_rotations.count(name)) {
            m_alerts.showAlert("Unable to Create " + std::string(Traits::kKind),
                               "The " + std::string(Traits::kKindLower) + " named '" + name + "' already exists!");
            return;
        }
        m_rotations[name] = RotationType{name, {}};
        m_unsavedChanges = false;
        openRotationNamed(name);
    }

    // Removes the rotation and writes the file. Only when the current
    // rotation went does the editing list change (it empties); a list with
    // unsaved edits of another rotation stays as it is.
    void deleteRotationNamed(const std::string &name)
    {
        if (!m_rotations.count(name)) {
            m_alerts.showAlert("Unable to Delete " + std::string(Traits::kKind),
                               "The " + std::string(Traits::kKindLower) + " named '" + name + "' does not exist!");
            return;
        }
        const bool wasCurrent = currentRotation() == name;
        m_rotations.erase(name);
        // The write holds no edits of the list, so it leaves the mark alone.
        saveRotationFile(false);
        if (wasCurrent)
            openRotationNamed(name); // gone: empties the list and forgets the name
        else
            setCurrentRotation(currentRotation());
        entriesChanged();
    }

    // Stores the editing list under `name` and writes the file; the name
    // becomes current. False when the write failed (the mark then stays).
    bool saveUIChanges(const std::string &name)
    {
        RotationType &rotation = m_rotations[name];
        rotation.name = name;
        rotation.rotationList = m_editingList;
        const bool written = saveRotationFile();
        setCurrentRotation(name);
        return written;
    }

    // Writes the whole set, or removes the file when the set is empty. A
    // successful write of the saved list clears the mark; a failed one shows
    // why and keeps it, so the next New, Open or quit still asks.
    bool saveRotationFile(bool clearsMark = true)
    {
        if (m_unreadableOnDisk && !keepUnreadableFileAside()) {
            m_changed.notify();
            return false;
        }
        if (m_rotations.empty()) {
            std::error_code ec;
            std::filesystem::remove(m_file, ec);
            return true;
        }
        const IoResult written = m_writer.write(m_file, File::write(m_rotations));
        if (!written) {
            m_alerts.showAlert("Unable to Save " + std::string(Traits::kKind) + "s",
                               "The file '" + m_file.string() + "' could not be written: " + written.error);
            m_changed.notify();
            return false;
        }
        if (clearsMark)
            setUnsavedChanges(false);
        return true;
    }

    // Settles pending changes, then runs `then`, which replaces the editing
    // list and so has to clear the mark itself. With changes it asks: "Yes"
    // saves under the current name or, without one, through the Save As
    // sheet, and `then` runs only once that sheet has saved; "No" runs
    // `then` and leaves the mark to it, so edits that a closed sheet left
    // in place are still asked about; Cancel (Escape, closing the question)
    // does nothing. A failed write or a cancelled Save As stops there too.
    void saveUnsavedChanges(std::function<void()> then)
    {
        if (!m_unsavedChanges) {
            if (then)
                then();
            return;
        }
        m_dialogs.askQuestion(unsavedChangesQuestion(), [this, then = std::move(then)](QuestionAnswer answer) {
            if (answer == QuestionAnswer::Cancel)
                return;
            if (answer == QuestionAnswer::Yes)
                return saveUnderCurrentOrAsk(then);
            if (then)
                then();
        });
    }

    // Closing the window: Yes saves (closing after it saved), No closes,
    // Cancel keeps the window. `mayClose` gets the outcome.
    void settleBeforeClose(std::function<void(bool mayClose)> mayClose)
    {
        if (!m_unsavedChanges) {
            mayClose(true);
            return;
        }
        m_dialogs.askQuestion(unsavedChangesQuestion(), [this, mayClose](QuestionAnswer answer) {
            if (answer == QuestionAnswer::Cancel)
                return mayClose(false);
            if (answer == QuestionAnswer::No)
                return mayClose(true);
            const std::string name = currentRotation();
            if (!name.empty())
                return mayClose(saveUIChanges(name));
            saveAsCommand([mayClose](bool saved) { mayClose(saved); });
        });
    }

    // Entries of the editing list.
    void addEntry(Entry entry)
    {
        m_editingList.push_back(std::move(entry));
        m_unsavedChanges = true;
        entriesChanged();
    }
    // An edit in place; marks the list only for kinds whose entries are edited so.
    void replaceEntry(std::size_t index, Entry entry)
    {
        if (index >= m_editingList.size())
            return;
        m_editingList[index] = std::move(entry);
        if (Traits::kInPlaceEditsMarkUnsaved)
            m_unsavedChanges = true;
        entriesChanged();
    }
    // Moves the rows `rows` so that they stand, in their order, before the row
    // that was at `before` (the end when past it). Reordering is no change of
    // content and leaves the mark alone. The moved rows become the selection.
    void moveEntries(std::vector<std::size_t> rows, std::size_t before)
    {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        rows.erase(std::remove_if(rows.begin(), rows.end(), [this](std::size_t r) { return r >= m_editingList.size(); }),
                   rows.end());
        if (rows.empty())
            return;
        std::vector<Entry> moved;
        std::vector<Entry> rest;
        std::size_t insertAt = 0;
        for (std::size_t i = 0; i < m_editingList.size(); ++i) {
            if (std::binary_search(rows.begin(), rows.end(), i)) {
                moved.push_back(m_editingList[i]);
            } else {
                if (i < before)
                    ++insertAt;
                rest.push_back(m_editingList[i]);
            }
        }
        rest.insert(rest.begin() + std::ptrdiff_t(insertAt), moved.begin(), moved.end());
        m_editingList = std::move(rest);
        m_selection.clear();
        for (std::size_t i = 0; i < moved.size(); ++i)
            m_selection.insert(insertAt + i);
        entriesChanged();
    }
    // One row up or down (keyboard); false at the edge.
    bool moveEntry(std::size_t row, bool up)
    {
        if (row >= m_editingList.size() || (up && row == 0) || (!up && row + 1 >= m_editingList.size()))
            return false;
        moveEntries({row}, up ? row - 1 : row + 2);
        return true;
    }

    void setSelection(std::set<std::size_t> rows) { m_selection = std::move(rows); }
    const std::set<std::size_t> &selection() const { return m_selection; }

    // Both mark the list, also when nothing was removed.
    void deleteSelectedItems()
    {
        std::vector<Entry> kept;
        for (std::size_t i = 0; i < m_editingList.size(); ++i)
            if (!m_selection.count(i))
                kept.push_back(m_editingList[i]);
        m_editingList = std::move(kept);
        m_selection.clear();
        m_unsavedChanges = true;
        entriesChanged();
    }
    void deleteAllItems()
    {
        m_editingList.clear();
        m_selection.clear();
        m_unsavedChanges = true;
        entriesChanged();
    }
    // Empties the list without marking it (the entries added next mark it).
    void clearEditingList()
    {
        m_editingList.clear();
        m_selection.clear();
        entriesChanged();
    }

    // The window's commands.
    void newRotationCommand()
    {
        saveUnsavedChanges([this] {
            m_dialogs.askForName(NameSheet{"New " + std::string(Traits::kKind), "Name:", "Add"},
                                 [this](const std::string &typed) {
                                     const std::string name = trimmedName(typed);
                                     if (m_rotations.count(name)) {
                                         alertNameInUse(name);
                                         return false;
                                     }
                                     newRotationNamed(name);
                                     return true;
                                 },
                                 [](bool) {});
        });
    }
    void openRotationCommand()
    {
        saveUnsavedChanges([this] {
            m_dialogs.chooseNames(ListSheet{"Open " + std::string(Traits::kKind), "Open", sortedKeys(m_rotations), false},
                                  [this](const std::vector<std::string> &chosen) {
                                      // Closed without a choice: the list and its mark stay.
                                      if (chosen.size() != 1)
                                          return;
                                      openRotationNamed(chosen.front());
                                      setUnsavedChanges(false);
                                  });
        });
    }
    void saveCommand()
    {
        const std::string name = currentRotation();
        if (name.empty())
            saveAsCommand();
        else
            saveUIChanges(name);
    }
    // `ended` gets whether the list was saved and written.
    void saveAsCommand(std::function<void(bool saved)> ended = {})
    {
        auto written = std::make_shared<bool>(false);
        m_dialogs.askForName(NameSheet{"Save " + std::string(Traits::kKind) + " As", "Name:", "Save"},
                             [this, written](const std::string &typed) {
                                 const std::string name = trimmedName(typed);
                                 if (holdsNameWithoutEndBlanks(name)) {
                                     alertNameInUse(name);
                                     return false;
                                 }
                                 // Stored under the name as typed; only the look-up ignores blanks.
                                 if (!typed.empty())
                                     *written = saveUIChanges(typed);
                                 return true;
                             },
                             [written, ended](bool) {
                                 if (ended)
                                     ended(*written);
                             });
    }
    void deleteRotationCommand()
    {
        m_dialogs.chooseNames(ListSheet{"Delete " + std::string(Traits::kKind), "Delete", sortedKeys(m_rotations), true},
                              [this](const std::vector<std::string> &chosen) {
                                  for (const auto &name : chosen)
                                      deleteRotationNamed(name);
                              });
    }

    // After anything that the window shows changed: the list, the label, the mark.
    Observers<> &changed() { return m_changed; }

    static std::string trimmedName(const std::string &typed)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
        std::size_t begin = 0;
        std::size_t end = typed.size();
        while (begin < end && blank(typed[begin]))
            ++begin;
        while (end > begin && blank(typed[end - 1]))
            --end;
        return typed.substr(begin, end - begin);
    }

    static std::string unsavedChangesText()
    {
        return "You have made changes in the " + std::string(Traits::kKind) +
               " which have not been saved.\n\nDo you want to save them?";
    }
    static QuestionSheet unsavedChangesQuestion()
    {
        return QuestionSheet{"Unsaved Changes to " + std::string(Traits::kKind), unsavedChangesText()};
    }

protected:
    // After the editing list or the set changed: the place for a kind's own
    // follow-up (the message player refreshes its buttons).
    virtual void entriesChanged() { m_changed.notify(); }
    // For a kind's own sheets.
    Dialogs &dialogs() { return m_dialogs; }

private:
    // Saves under the current name, or asks for one; `then` runs once the
    // list was written.
    void saveUnderCurrentOrAsk(std::function<void()> then)
    {
        const std::string name = currentRotation();
        if (!name.empty()) {
            if (saveUIChanges(name) && then)
                then();
            return;
        }
        saveAsCommand([then](bool saved) {
            if (saved && then)
                then();
        });
    }

    // The file that the last load could not read may hold rotations the set
    // lacks: it is renamed before anything replaces it. False when it could
    // not be, so nothing may be written.
    bool keepUnreadableFileAside()
    {
        const KeepAsideResult kept = vx::keepUnreadableFileAside(m_file);
        if (!kept.ok()) {
            m_alerts.showAlert("Unable to Save " + std::string(Traits::kKind) + "s",
                               "The file '" + m_file.string() + "' could not be read and could not be kept aside (" +
                                   kept.error + "), so nothing was saved.");
            return false;
        }
        m_unreadableOnDisk = false;
        if (kept.status == KeepAsideResult::Status::Kept)
            m_alerts.showAlert("Unable to Read " + std::string(Traits::kKind) + "s",
                               "The file '" + m_file.string() + "' could not be read. It was kept as '" +
                                   kept.keptName + "' before the " + std::string(Traits::kKindLower) +
                                   "s were saved again.");
        return true;
    }

    // Whether a rotation's name, its end blanks aside, is `trimmed`: Save As
    // stores the name as typed, so " Day" would otherwise replace " Day".
    bool holdsNameWithoutEndBlanks(const std::string &trimmed) const
    {
        return std::any_of(m_rotations.begin(), m_rotations.end(),
                           [&trimmed](const auto &rotation) { return trimmedName(rotation.first) == trimmed; });
    }

    void alertNameInUse(const std::string &name)
    {
        m_alerts.showAlert("Unable to Add New " + std::string(Traits::kKind),
                           std::string(Traits::kKind) + " '" + name + "' already exists!");
    }

    std::filesystem::path m_file;
    FileWriter &m_writer;
    Preferences &m_preferences;
    Alerts &m_alerts;
    Dialogs &m_dialogs;
    RotationSet m_rotations;
    std::vector<Entry> m_editingList;
    std::set<std::size_t> m_selection;
    bool m_unsavedChanges = false;
    bool m_unreadableOnDisk = false; // the last load found the file but could not read it
    std::string m_version;
    Observers<> m_changed;
};

} // namespace vx
