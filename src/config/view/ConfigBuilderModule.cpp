/*
 * Joins the configuration page to its writer and loader, the connection's phases and the tab bar.
 * A load's job passes from the loader through the runner given here to the worker, and m_running
 * brackets it so that the destructor can wait for its end.
 */
#include "config/view/ConfigBuilderModule.h"

#include "catalogs/Catalogs.h"
#include "config/view/ConfigBuilderView.h"
#include "modules/ModuleServices.h"
#include "platform/BackgroundWorker.h"
#include "widgets/LocaleDateText.h"

#include <QCoreApplication>

namespace vx {

ConfigBuilderModule::ConfigBuilderModule(const ModuleServices &services, Catalogs &catalogs, ModuleWindow &window,
                                         std::function<void()> loaded)
    : m_window(window), m_worker(services.worker), m_view(new ConfigBuilderView),
      m_writer(services.server, services.files, services.alerts, &localeDateText),
      m_loader(services.server, services.scheduler, services.alerts, m_view->progressWindow(),
               [this](std::function<void()> job) {
                   // Raised before the hand-over, not inside the job, so a job still waiting in
                   // the worker's queue already counts as running.
                   m_running = true;
                   m_worker.runInBackground([this, job = std::move(job)] {
                       job();
                       // The loader's own loading flag falls earlier, in the job's last step on
                       // the main thread, while the job still has to return; this one falls after
                       // that.
                       m_running = false;
                   });
               })
{
    window.setTabPage(MainTab::ConfigBuilder, m_view);
    m_view->attach(catalogs.settings, catalogs.gametypes, m_writer, m_loader);
    // The loader calls this after closing its progress window and before showing its end alert.
    m_loader.setCompletionHook([loaded = std::move(loaded)](const ConfigLoadResult &) {
        if (loaded)
            loaded();
    });
    m_beforeConnect.before = [this] { m_view->setConnected(false); };
    m_afterConnect.after = [this] { m_view->setConnected(true); };
    m_onDisconnect.disconnect = [this] { m_view->setConnected(false); };
    m_tabShown = window.tabShown().subscribe([this](std::optional<MainTab> tab, int) {
        m_view->configBuilderTabShown(tab == MainTab::ConfigBuilder);
    });
}

ConfigBuilderModule::~ConfigBuilderModule()
{
    // Goes first because the loop below handles events, and a tab notice must not reach a module
    // being torn down.
    m_window.tabShown().unsubscribe(m_tabShown);
    // The job's last steps run on this thread: let them, so that the job
    // is over before the loader goes.
    m_loader.cancelLoad();
    while (m_running)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace vx
