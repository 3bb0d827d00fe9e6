#include "app/qt/QtKeychainVault.h"

#include <qt6keychain/keychain.h>

#include <QPointer>
#include <QTimer>

#include <memory>

namespace vx {

namespace {

PasswordVault::Answer answerOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return {PasswordVault::Status::Ok, {}};
    case QKeychain::EntryNotFound:
        return {PasswordVault::Status::NotFound, {}};
    default:
        return {PasswordVault::Status::Unavailable, job.errorString().toStdString()};
    }
}

// Runs the job and hands `finished` the job, or nothing once the bound has
// passed; whichever comes first is the only one. `finished` runs from the
// event loop, never inside the call that started the job (a job may fail
// at once, inside start()).
template <typename JobType>
void runBounded(JobType *job, std::chrono::milliseconds bound, std::function<void(JobType *)> finished)
{
    QObject *vault = job->parent();
    auto answered = std::make_shared<bool>(false);
    auto *timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, vault, [answered, finished] {
        if (std::exchange(*answered, true))
            return;
        finished(nullptr);
    });
    // The job goes once it has finished, also after the bound; until then
    // the vault owns it.
    job->setAutoDelete(false);
    QObject::connect(
        job, &QKeychain::Job::finished, vault,
        [answered, finished, job = QPointer<JobType>(job)] {
            if (!job)
                return;
            job->deleteLater();
            if (std::exchange(*answered, true))
                return;
            finished(job);
        },
        Qt::QueuedConnection);
    job->setInsecureFallback(false);
    timer->start(bound);
    job->start();
}

PasswordVault::Answer timedOut()
{
    return {PasswordVault::Status::Unavailable, "the keyring did not answer in time"};
}

} // namespace

QtKeychainVault::QtKeychainVault(QString service, std::chrono::milliseconds bound, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_bound(bound)
{
}

void QtKeychainVault::store(const std::string &key, const std::string &secret, std::function<void(Answer)> done)
{
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(secret));
    runBounded<QKeychain::WritePasswordJob>(job, m_bound, [done](QKeychain::WritePasswordJob *finished) {
        done(finished ? answerOf(*finished) : timedOut());
    });
}

void QtKeychainVault::read(const std::string &key, std::function<void(Answer, std::optional<std::string>)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setKey(QString::fromStdString(key));
    runBounded<QKeychain::ReadPasswordJob>(job, m_bound, [done](QKeychain::ReadPasswordJob *finished) {
        if (!finished)
            return done(timedOut(), std::nullopt);
        const Answer answer = answerOf(*finished);
        done(answer, answer.ok() ? std::optional<std::string>(finished->textData().toStdString()) : std::nullopt);
    });
}

void QtKeychainVault::remove(const std::string &key, std::function<void(Answer)> done)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setKey(QString::fromStdString(key));
    runBounded<QKeychain::DeletePasswordJob>(job, m_bound, [done](QKeychain::DeletePasswordJob *finished) {
        Answer answer = finished ? answerOf(*finished) : timedOut();
        // Nothing there is what removing asked for.
        if (answer.status == Status::NotFound)
            answer = {Status::Ok, {}};
        done(answer);
    });
}

} // namespace vx
