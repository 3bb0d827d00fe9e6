#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vx {

// A place outside the program's files that keeps secrets by a key: the
// system keyring. Every call returns at once; `done` runs later, on the main
// thread, exactly once (an implementation bounds how long it waits for the
// keyring and then answers Unavailable).
class PasswordVault {
public:
    enum class Status {
        Ok,
        NotFound,    // the keyring answered and holds nothing under the key
        Unavailable, // no keyring answered: none running, locked, access refused, no answer in time
    };
    struct Answer {
        Status status = Status::Unavailable;
        std::string error; // why, for Unavailable
        bool ok() const { return status == Status::Ok; }
    };

    virtual ~PasswordVault() = default;

    virtual void store(const std::string &key, const std::string &secret, std::function<void(Answer)> done) = 0;
    // The secret comes with Ok only.
    virtual void read(const std::string &key, std::function<void(Answer, std::optional<std::string>)> done) = 0;
    // Removing a key that holds nothing answers Ok.
    virtual void remove(const std::string &key, std::function<void(Answer)> done) = 0;
};

} // namespace vx
