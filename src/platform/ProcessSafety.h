#pragma once

namespace vx {

// What the program and its tools do first, before they hold a password:
// a write past the process's file size limit then fails like a full disk
// (the system's default for that signal ends the process mid-save), and the
// process writes no core dump, which would hold the passwords in clear.
void protectProcess();

} // namespace vx
