/*
 * Edits the message rotation through the store's own operations, so additions, field edits, moves
 * and removals go by way of the base class. Changes of the rows come back through entriesChanged,
 * which passes them on to the subscribers of m_rowChanges.
 */
#include "rotations/CoDMessageRotation.h"

#include <set>

namespace vx {

void CoDMessageRotation::addMessage(const std::string &message, const std::string &duration)
{
    addEntry(MessageRotationInst{message, duration});
}

void CoDMessageRotation::addMessageToRotation()
{
    dialogs().askForMessages(
        MessageSheet{kAddMessageTitle},
        [this](const std::string &message, const std::string &duration) {
            // False means nothing was added: both texts must be non-empty before an entry is made.
            if (message.empty() || duration.empty())
                return false;
            addMessage(message, duration);
            return true;
        },
        [] {});
}

void CoDMessageRotation::setMessage(std::size_t index, const std::string &message)
{
    editField(index, &MessageRotationInst::message, message);
}

void CoDMessageRotation::setDuration(std::size_t index, const std::string &duration)
{
    editField(index, &MessageRotationInst::duration, duration);
}

void CoDMessageRotation::editField(std::size_t index, std::string MessageRotationInst::*field,
                                   const std::string &text)
{
    if (index >= count())
        return;
    // Works on a copy and hands the whole entry back, so the edit reaches the list through
    // replaceEntry.
    MessageRotationInst entry = row(index);
    // An editor closed without a change is no edit.
    if (entry.*field == text)
        return;
    entry.*field = text;
    replaceEntry(index, std::move(entry));
}

void CoDMessageRotation::moveRow(std::size_t from, std::size_t to)
{
    if (from >= count() || to >= count() || from == to)
        return;
    // The store places moved rows before a row of the old order.
    moveEntries({from}, to > from ? to + 1 : to);
}

void CoDMessageRotation::removeRows(const std::vector<std::size_t> &indexes)
{
    // The deletion acts on the selection, so this must come first; the set drops repeats.
    setSelection(std::set<std::size_t>(indexes.begin(), indexes.end()));
    deleteSelectedItems();
}

void CoDMessageRotation::entriesChanged()
{
    // The store does its own handling before the followers of the rows are told.
    RotationStore::entriesChanged();
    m_rowChanges.notify();
}

} // namespace vx
