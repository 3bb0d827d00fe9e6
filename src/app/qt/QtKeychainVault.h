#pragma once

#include "platform/PasswordVault.h"

#include <QObject>
#include <QString>

#include <chrono>

namespace vx {

// The system keyring through QtKeychain: the Secret Service (libsecret) on
// Linux, the Keychain on macOS. Each call is one asynchronous job under the
// service name; an answer that takes longer than the bound comes back as
// Unavailable, and the job's own answer is then dropped. The keyring never
// falls back to a plain-text store.
class QtKeychainVault final : public QObject, public PasswordVault {
public:
    static constexpr std::chrono::seconds kAnswerBound{30};

    explicit QtKeychainVault(QString service, std::chrono::milliseconds bound = kAnswerBound,
                             QObject *parent = nullptr);

    void store(const std::string &key, const std::string &secret, std::function<void(Answer)> done) override;
    void read(const std::string &key, std::function<void(Answer, std::optional<std::string>)> done) override;
    void remove(const std::string &key, std::function<void(Answer)> done) override;

private:
    QString m_service;
    std::chrono::milliseconds m_bound;
};

} // namespace vx
