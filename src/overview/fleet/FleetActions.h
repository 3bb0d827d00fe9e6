#pragma once

#include "maps/MapRotationText.h"
#include "overview/fleet/FleetRun.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// The four commands the overview gives to the servers selected in it, each a
// run not yet started (subscribe, then start it). The refusals are asked
// first, so that nothing goes out of a command that cannot go out whole.

// Send Message: one "say" to each, in the safe form of the message rotation
// (nothing in the text can leave its quotes or start a second command).
// Refused when empty or when the request would pass the server's limit.
std::optional<std::string> messageRefusal(const std::string &message, const std::vector<FleetTarget> &targets);
std::unique_ptr<FleetRun> sendMessageRun(FleetParts &parts, std::vector<FleetTarget> targets,
                                         const std::string &message);

// Run Command: one console command to each; its reply under the outcome rule.
std::optional<std::string> commandRefusal(const std::string &command, const std::vector<FleetTarget> &targets);
std::unique_ptr<FleetRun> runCommandRun(FleetParts &parts, std::vector<FleetTarget> targets,
                                        const std::string &command);

// Load Config: the configuration loader on each, the file's text read once;
// one progress line each, and at the end the load's summary with its
// problems. Cancel stops every load after the request being sent.
std::unique_ptr<FleetRun> loadConfigRun(FleetParts &parts, std::vector<FleetTarget> targets,
                                        const std::string &fileName, std::string text);

// Set Map Rotation: the Maps tab's Set of a named rotation on each. An entry
// the catalogs cannot name refuses it for all; a request over a server's
// limit refuses it on that server, before anything goes to it.
std::unique_ptr<FleetRun> setMapRotationRun(FleetParts &parts, std::vector<FleetTarget> targets,
                                            const std::string &rotationName, BuiltRotation built);

} // namespace vx
