#pragma once

#include "platform/PasswordVault.h"

#include <deque>
#include <functional>
#include <map>
#include <string>

namespace vx::test {

// A keyring in memory. Calls queue until the test lets them answer, as the
// real keyring answers later; `answering = false` makes it a keyring that
// does not answer (every call comes back Unavailable).
class FakePasswordVault final : public PasswordVault {
public:
    void store(const std::string &key, const std::string &secret, std::function<void(Answer)> done) override
    {
        m_pending.push_back([this, key, secret, done = std::move(done)] {
            if (!answering)
                return done(unavailable());
            secrets[key] = secret;
            done({Status::Ok, {}});
        });
    }

    void read(const std::string &key, std::function<void(Answer, std::optional<std::string>)> done) override
    {
        m_pending.push_back([this, key, done = std::move(done)] {
            if (!answering)
                return done(unavailable(), std::nullopt);
            const auto it = secrets.find(key);
            if (it == secrets.end())
                return done({Status::NotFound, {}}, std::nullopt);
            done({Status::Ok, {}}, it->second);
        });
    }

    void remove(const std::string &key, std::function<void(Answer)> done) override
    {
        m_pending.push_back([this, key, done = std::move(done)] {
            if (!answering)
                return done(unavailable());
            secrets.erase(key);
            done({Status::Ok, {}});
        });
    }

    // Answers every call, also those made by the answers; the count answered.
    std::size_t answerAll()
    {
        std::size_t answered = 0;
        while (!m_pending.empty()) {
            auto next = std::move(m_pending.front());
            m_pending.pop_front();
            next();
            ++answered;
        }
        return answered;
    }
    std::size_t waiting() const { return m_pending.size(); }

    std::map<std::string, std::string> secrets;
    bool answering = true;

private:
    static Answer unavailable() { return {Status::Unavailable, "no keyring is running"}; }

    std::deque<std::function<void()>> m_pending;
};

} // namespace vx::test
