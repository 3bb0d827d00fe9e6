#pragma once

#include <string>
#include <vector>

namespace vx {

enum class RecordsEngineKind { SQLite, PostgreSQL };

// What differs between the engines: a few column types and the index that
// finds part of a name. Everything else is the same SQL on both.
struct RecordsEngine {
    RecordsEngineKind kind;
    std::string idColumn;   // an integer key the database assigns
    std::string binaryText; // text compared byte by byte, for prefix ranges
    std::vector<std::string> nameSearchIndex;
    // Players (ids of names aliased "n") whose plain text holds the bound
    // :pattern, found through the index above: on SQLite a phrase of the
    // full-text index, on PostgreSQL a LIKE pattern with '\' as escape.
    std::string nameMatch;
    // The same for a text too short for the index (under three characters):
    // a LIKE pattern (escape '\') over the :window names seen last, read
    // through the index of the times they were seen.
    std::string shortNameMatch;
    // Empties the search's table of this connection, leaving no dead rows
    // behind that would make the planner think it large.
    std::string clearSearchHits;
    // The elements of the JSON array bound as :j, one row each, as "e.value".
    std::string jsonRows;

    static const RecordsEngine &sqlite();
    static const RecordsEngine &postgresql();
};

// The schema as a list of steps: step i takes a database at version i to
// version i + 1. Version 0 is an empty database.
std::vector<std::vector<std::string>> recordsMigrations(const RecordsEngine &engine);

inline constexpr int kRecordsSchemaVersion = 4;
// A search of one or two characters, which no index can serve, looks among
// this many names seen last, so that it answers at once however large the
// records grow; a third character searches them all.
inline constexpr int kShortSearchNames = 100000;

} // namespace vx
