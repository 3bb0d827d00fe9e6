#include "connection/ConsoleController.h"

#include "base/TextUtils.h"
#include "connection/CoDServer.h"
#include "connection/ConnectionViews.h"

#include <string_view>

namespace vx {

namespace {

constexpr std::string_view kPlaylistShortcut = "playlist_enabled ";

} // namespace

ConsoleController::ConsoleController(CoDServer &server, ConsoleOutputView &output, ConsoleInputView &input,
                                     HistoryStepperView &stepper, TabView *tabs)
    : m_server(server), m_output(output), m_input(input), m_stepper(stepper), m_tabs(tabs)
{
    ConsoleLog &log = server.console();
    m_appended = log.appended().subscribe([this](const ConsoleEntry &entry) { m_output.appendText(entry.text()); });
    m_cleared = log.cleared().subscribe([this] { m_output.clear(); });
    // Emptying the history leaves the stepper's upper bound as it was.
    m_historyChanged = log.historyChanged().subscribe([this] {
        const auto &history = m_server.console().history();
        if (!history.empty())
            m_stepper.setMaximum(static_cast<int>(history.size()) - 1);
    });
}

ConsoleController::~ConsoleController()
{
    ConsoleLog &log = m_server.console();
    log.appended().unsubscribe(m_appended);
    log.cleared().unsubscribe(m_cleared);
    log.historyChanged().unsubscribe(m_historyChanged);
}

void ConsoleController::consoleInputDidChange()
{
    if (m_suppressCommandSending)
        return;
    const std::string text = m_input.text();
    m_input.setText({});
    m_server.sendCommand(text);
    // The tabs follow what was typed, whether or not the server took it; the
    // engine takes the name in any case.
    if (sameName(std::string_view(text).substr(0, kPlaylistShortcut.size()), kPlaylistShortcut)) {
        m_server.applyPlaylistShortcut(text.substr(kPlaylistShortcut.size()));
        if (m_tabs && !m_tabs->tabs().empty())
            m_tabs->selectTab(m_tabs->tabs().back());
    }
    m_stepper.setValue(-1);
}

void ConsoleController::consoleHistoryStepperChanged()
{
    m_suppressCommandSending = true;
    const int back = m_stepper.value();
    const auto &history = m_server.console().history();
    std::string recalled;
    // Past the stored commands (after the history was cleared) nothing is recalled.
    if (back >= 0 && static_cast<std::size_t>(back) < history.size())
        recalled = history[history.size() - 1 - static_cast<std::size_t>(back)];
    m_input.setText(recalled);
    m_suppressCommandSending = false;
}

} // namespace vx
