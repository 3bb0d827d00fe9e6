/*
 * Carries the connection area's buttons and field changes to the server link and the saved-server
 * store, and writes the outcome back to the view. Typed and saved connections both end in
 * connectToServerWithLabel, which runs the guard, the participants and the attempt in a fixed
 * order; the callers then note which password field belongs to the connection. The saved servers
 * are a working copy, edited here, handed to the store, and replaced when the store reports a
 * different list. Server notices are followed from construction, but the saved list and the
 * store's notices only from start().
 */
#include "servers/ConnectionController.h"

#include "servers/ConnectionAreaView.h"
#include "connection/ConnectionParticipants.h"
#include "connection/ConnectionViews.h"
#include "connection/ServerLink.h"
#include "platform/Preferences.h"
#include "servers/SavedServerStore.h"

#include <ctime>

namespace vx {

ConnectionController::ConnectionController(ConnectionAreaView &view, ServerLink &server, SavedServerStore &store,
                                           Preferences &preferences)
    : m_view(view), m_server(server), m_store(store), m_preferences(preferences),
      m_passwordSubscription(server.passwordChanges().subscribe([this](const std::string &password) {
          // Null until a connect has been tried from one of the two password fields; until then a
          // changed password is shown nowhere.
          if (m_passwordField)
              m_passwordField->setText(password);
      })),
      m_answeringSubscription(server.answeringChanges().subscribe([this] { showAnswering(); }))
{
}

ConnectionController::~ConnectionController()
{
    // The subscribed callbacks capture this, so they must be gone before the object is.
    m_server.passwordChanges().unsubscribe(m_passwordSubscription);
    m_server.answeringChanges().unsubscribe(m_answeringSubscription);
    m_store.passwordsRead().unsubscribe(m_passwordsReadSubscription);
    m_store.listChanged().unsubscribe(m_listSubscription);
}

std::string ConnectionController::connectingStatus(const std::string &label)
{
    return "Connecting to " + label + "...";
}

std::string ConnectionController::connectedStatus(const std::string &label, bool ranked)
{
    return "Connected to " + label + (ranked ? " (Ranked)" : " (Unranked)");
}

std::string ConnectionController::notAnsweringStatus(std::chrono::system_clock::time_point since)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(since);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // "HH:MM:SS" takes nine characters with its terminator, so 16 is enough.
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    return std::string("Not answering since ") + clock;
}

// While connected the status line says whether the server answers; the
// other texts belong to the attempts and the disconnect.
void ConnectionController::showAnswering()
{
    // Without this check, a notice outside a connection would replace "Not connected" or the
    // connecting text with the label of an earlier connection.
    if (!m_server.isConnected())
        return;
    const auto since = m_server.notAnsweringSince();
    m_view.setStatusText(since ? notAnsweringStatus(*since) : connectedStatus(m_connectedLabel, m_server.isRanked()));
}

void ConnectionController::start()
{
    // Subscribed ahead of the load, so that a password notice following it is not missed.
    m_passwordsReadSubscription = m_store.passwordsRead().subscribe(
        [this](const std::string &label, const std::string &password) { savedPasswordRead(label, password); });
    // The store is the program's: a window opened later shows the list it
    // holds, and every window follows what another saved.
    m_savedServers = m_store.loaded() ? m_store.latest() : m_store.loadAtStart();
    m_view.showSavedServers(m_savedServers);
    m_listSubscription = m_store.listChanged().subscribe([this] {
        // A notice for a list this controller already holds ends here and spares the table a
        // redraw.
        if (m_savedServers == m_store.latest())
            return;
        m_savedServers = m_store.latest();
        m_view.showSavedServers(m_savedServers);
    });
    m_view.setStatusText(kNotConnectedStatus);
    webPageAddressChanged();
    showConnectionButtons();
}

void ConnectionController::webPageAddressChanged()
{
    m_view.setWebPageButtonVisible(!m_preferences.stringValue(kWebPageKey).empty());
}

// Connect follows the fields, also after an attempt (whatever field it came
// from); Disconnect is there only while connected.
void ConnectionController::showConnectionButtons()
{
    controlTextDidChange();
    m_view.setDisconnectEnabled(m_server.isConnected());
}

bool ConnectionController::connectToServerWithLabel(const std::string &label, const std::string &host,
                                                    const std::string &port, const std::string &password)
{
    // A new attempt leaves the server connected now, as Disconnect does.
    if (m_server.isConnected() && m_disconnectGuard && !m_disconnectGuard())
        return false;
    // Reached only once the guard has agreed, and run even if the attempt then fails; afterConnect
    // runs only on success.
    m_server.participants().beforeConnect();

    // The text and the disabled button must be set before processPendingEvents, the last chance to
    // draw them before the blocking call.
    m_view.setStatusText(connectingStatus(label));
    m_view.setConnectEnabled(false);
    m_view.processPendingEvents();

    m_view.setBusy(true);
    m_server.connectToHost(host, port, password);
    m_view.setBusy(false);
    showConnectionButtons();

    if (!m_server.isConnected()) {
        m_view.setStatusText(kNotConnectedStatus);
        // True says that an attempt was made, not that it succeeded.
        return true;
    }
    // Stored before afterConnect, so a participant that asks for connectedLabel() gets the new
    // label.
    m_connectedLabel = label;
    m_view.setStatusText(connectedStatus(label, m_server.isRanked()));
    m_server.participants().afterConnect();
    return true;
}

std::string ConnectionController::connectedLabel() const
{
    // m_connectedLabel is not cleared on a disconnect, so the link's state decides whether it
    // still counts.
    return m_server.isConnected() ? m_connectedLabel : std::string();
}

void ConnectionController::connectButtonPressed()
{
    // When the guard refuses, the present connection keeps the field it was opened from.
    if (connectToServerWithLabel(kQuickConnectLabel, m_view.hostText(), m_view.portText(), m_view.passwordText()))
        m_passwordField = m_view.passwordField();
}

void ConnectionController::disconnectButtonPressed()
{
    if (m_disconnectGuard && !m_disconnectGuard())
        return;
    // Participants are told while the link is not yet closed. The buttons come last because they
    // read isConnected().
    m_server.participants().onDisconnect();
    m_view.setStatusText(kNotConnectedStatus);
    m_server.disconnect();
    showConnectionButtons();
}

void ConnectionController::harbinwellButtonPressed()
{
    const std::string address = m_preferences.stringValue(kWebPageKey);
    if (!address.empty())
        m_view.openWebPage(address);
}

void ConnectionController::saveToServerListButtonPressed()
{
    // An entry that already has this label is replaced whole, password included.
    m_savedServers[m_view.labelText()] = SavedServer{m_view.hostText(), m_view.portText(), m_view.passwordText()};
    saveSavedServersList();
}

void ConnectionController::controlTextDidChange()
{
    // Saving needs a label on top of what connecting needs: with host, port and password filled
    // but no label, Connect is enabled and Save is not.
    const bool connectEnabled =
        !m_view.hostText().empty() && !m_view.portText().empty() && !m_view.passwordText().empty();
    m_view.setConnectEnabled(connectEnabled);
    m_view.setSaveEnabled(connectEnabled && !m_view.labelText().empty());
}

void ConnectionController::deleteSelectedSavedServers()
{
    const auto selected = m_view.selectedSavedServers();
    if (selected.empty())
        return;
    for (const auto &label : selected)
        m_savedServers.erase(label);
    saveSavedServersList();
}

void ConnectionController::connectToSavedServerButtonPressed()
{
    const auto selected = m_view.selectedSavedServers();
    // Of several selected rows the lowest in the table is used, the same one whose password
    // savedServerSelectionChanged shows, so the typed password belongs to it.
    if (!selected.empty())
        connectToSaved(selected.back(), m_typedSavedPassword);
}

// Opened from elsewhere (the overview): the area shows what it connects to.
bool ConnectionController::connectToSavedServer(const std::string &label)
{
    const auto it = m_savedServers.find(label);
    if (it == m_savedServers.end())
        return false;
    m_view.showSavedServer(it->first, it->second);
    // No typed password is passed on, since text in the field may belong to another selected
    // server.
    return connectToSaved(label, {});
}

bool ConnectionController::connectToSaved(const std::string &label, const std::optional<std::string> &typedPassword)
{
    const auto it = m_savedServers.find(label);
    if (it == m_savedServers.end())
        return false;
    // Copied: the attempt may redraw the table, and the entry must not change under us.
    const std::string kept = it->first;
    const SavedServer server = it->second;
    // Typed text wins even when it is empty: a cleared field sends an empty password, not the
    // saved one. Only when nothing was typed does the saved password apply, and an empty string if
    // there is none.
    const std::string password = typedPassword.value_or(server.password.value_or(std::string()));
    if (connectToServerWithLabel(kept, server.host, server.port, password))
        m_passwordField = m_view.savedPasswordField();
    // True says only that the label was found, even if the guard refused the attempt.
    return true;
}

void ConnectionController::savedServerSelectionChanged()
{
    const auto selected = m_view.selectedSavedServers();
    const auto it = selected.empty() ? m_savedServers.end() : m_savedServers.find(selected.back());
    const bool known = it != m_savedServers.end();
    m_view.showSavedPassword(known ? it->second.password.value_or(std::string()) : std::string());
    // After showing it: filling the field is not the administrator typing.
    m_typedSavedPassword.reset();
}

void ConnectionController::savedPasswordRead(const std::string &label, const std::string &password)
{
    const auto it = m_savedServers.find(label);
    // The entry may have been deleted since, or already hold a password, for example one just
    // saved; that one is kept.
    if (it == m_savedServers.end() || it->second.password)
        return;
    it->second.password = password;
    const auto selected = m_view.selectedSavedServers();
    // Filling the field for another row, or over text being typed, would show the wrong password.
    if (!selected.empty() && selected.back() == label && !m_typedSavedPassword)
        m_view.showSavedPassword(password);
}

void ConnectionController::savedPasswordDidChange(const std::string &text) { m_typedSavedPassword = text; }

void ConnectionController::saveSavedServersList()
{
    // A failed write keeps the old file; the list in memory stays as edited.
    (void)m_store.save(m_savedServers);
    m_view.showSavedServers(m_savedServers);
}

} // namespace vx
