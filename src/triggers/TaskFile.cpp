/*
 * Turns a task list into JSON text and back, and names the file it is kept in. Reading is all or
 * nothing: parse hands each element to taskFromJson, and one that is wrong makes the whole file
 * Unreadable with an empty task list. taskJson and taskFromJson must agree on keys and types,
 * because what one writes the other has to take.
 */
#include "triggers/TaskFile.h"

#include "platform/ReadFile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>

namespace vx {

namespace {

using nlohmann::json;

json taskJson(const Task &task)
{
    // The weekdays become a list of day numbers from 0 for Sunday: Monday and Friday alone give
    // [1, 5].
    json days = json::array();
    for (int day = 0; day < 7; ++day)
        if (task.weekdays[static_cast<std::size_t>(day)])
            days.push_back(day);
    json warnings = json::array();
    for (const auto &warning : task.warnings)
        warnings.push_back({{"minutes", warning.minutes}, {"message", warning.message}});
    return {{"name", task.name},
            {"enabled", task.enabled},
            {"when", taskWhenName(task.when)},
            {"hour", task.hour},
            {"minute", task.minute},
            {"weekdays", days},
            {"everyMinutes", task.everyMinutes},
            {"action", taskActionName(task.action)},
            {"argument", task.argument},
            {"warnings", warnings}};
}

// Throws json's own exceptions on a field of the wrong type; the caller turns
// them into the file's error.
Task taskFromJson(const json &element, std::size_t index)
{
    // Counted from one for the reader: index 0 is "task 1".
    const std::string where = "task " + std::to_string(index + 1);
    if (!element.is_object())
        throw std::runtime_error(where + " is no object");
    Task task;
    // `at` throws when the key is missing, so name, when and action are required. `value` falls
    // back to a default for a missing key but still throws on a wrong type.
    task.name = element.at("name").get<std::string>();
    task.enabled = element.value("enabled", true);
    if (!taskWhenFromName(element.at("when").get<std::string>(), task.when))
        throw std::runtime_error(where + " has an unknown \"when\"");
    if (!taskActionFromName(element.at("action").get<std::string>(), task.action))
        throw std::runtime_error(where + " has an unknown \"action\"");
    task.hour = element.value("hour", 0);
    task.minute = element.value("minute", 0);
    // Without the key the task keeps all seven days. With it only the listed days count, so an
    // empty list means none, which taskProblem refuses for a TimeOfDay task.
    if (element.contains("weekdays")) {
        task.weekdays.fill(false);
        for (const auto &day : element.at("weekdays")) {
            const int number = day.get<int>();
            // Checked before the number is used as an index, which the array itself does not
            // check.
            if (number < 0 || number > 6)
                throw std::runtime_error(where + " names a weekday " + std::to_string(number));
            task.weekdays[static_cast<std::size_t>(number)] = true;
        }
    }
    task.everyMinutes = element.value("everyMinutes", 60);
    task.argument = element.value("argument", std::string());
    if (element.contains("warnings"))
        for (const auto &warning : element.at("warnings"))
            task.warnings.push_back({warning.at("minutes").get<int>(), warning.at("message").get<std::string>()});
    // A missing argument has become an empty string by now and is refused here.
    if (const std::string problem = taskProblem(task); !problem.empty())
        throw std::runtime_error(where + ": " + problem);
    return task;
}

// FNV-1a, 64 bits: stable across builds, unlike std::hash.
std::uint64_t stableHash(const std::string &text)
{
    // The FNV offset basis and prime. The product wraps at 64 bits, as the hash intends. Other
    // constants would give long identities a new file name, and their saved tasks would no longer
    // be found.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

std::string TaskFile::text(const std::vector<Task> &tasks)
{
    // An explicit array, so that no tasks are written as [] and not as null, which parse refuses
    // as no list.
    json tasksJson = json::array();
    for (const auto &task : tasks)
        tasksJson.push_back(taskJson(task));
    const json document = {{"version", kVersion}, {"tasks", tasksJson}};
    return document.dump(2) + "\n";
}

TaskFile::ReadResult TaskFile::parse(const std::string &text)
{
    ReadResult result;
    // Unreadable until the very end, so each early return below reports a failure.
    result.status = ReadResult::Status::Unreadable;
    // The last argument turns exceptions off for bad syntax, which shows as a discarded document
    // instead.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        result.error = "it is no JSON document";
        return result;
    }
    try {
        if (!document.is_object())
            throw std::runtime_error("it holds no object");
        const int version = document.at("version").get<int>();
        if (version < 1 || version > kVersion)
            throw std::runtime_error("its version " + std::to_string(version) + " is not one this console reads");
        const json &tasks = document.at("tasks");
        if (!tasks.is_array())
            throw std::runtime_error("its \"tasks\" is no list");
        for (std::size_t i = 0; i < tasks.size(); ++i)
            result.tasks.push_back(taskFromJson(tasks[i], i));
    } catch (const std::exception &error) {
        // Tasks read before the bad one are dropped too, so no caller takes part of a file for the
        // whole.
        result.tasks.clear();
        result.error = error.what();
        return result;
    }
    result.status = ReadResult::Status::Read;
    return result;
}

TaskFile::ReadResult TaskFile::read(const std::filesystem::path &path)
{
    const ReadFileResult file = readRegularFile(path, kMaxFileBytes);
    // No file is a state of its own, Missing with no error text, and not a failure.
    if (file.status == ReadFileResult::Status::Missing)
        return {};
    if (!file.ok()) {
        ReadResult result;
        result.status = ReadResult::Status::Unreadable;
        result.error = file.error;
        return result;
    }
    return parse(file.contents);
}

std::string TaskFile::fileName(const std::string &identity)
{
    constexpr std::size_t kMaxEscaped = 150;
    std::string escaped;
    // Read as unsigned char, so a byte above 127 gives two hex digits and fits the buffer. '_' is
    // escaped as well, to "_5F", which keeps it apart from the start of an escape. "host:28960"
    // becomes "host_3A28960".
    for (const unsigned char c : identity) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
            escaped += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02X", c);
            escaped += hex;
        }
    }
    // A longer name is cut to 150 characters and gets '_' and 16 hex digits, 167 in all. The hash
    // covers the whole identity, so it tells apart names that share their first 150 characters,
    // and the cut may fall inside an escape.
    if (escaped.size() > kMaxEscaped) {
        char hash[20];
        std::snprintf(hash, sizeof hash, "_%016llx", static_cast<unsigned long long>(stableHash(identity)));
        escaped = escaped.substr(0, kMaxEscaped) + hash;
    }
    return "Vantorelix.tasks." + escaped + ".json";
}

} // namespace vx
