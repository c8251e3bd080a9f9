#pragma once

// Start-up and end of the program, run-time errors, the millisecond clock.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// A run-time error. One that nobody catches prints its text on standard error
// and ends the process with exit code -1.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(const std::string& text) : std::runtime_error(text) {}
};

// The process entry: names the application after argv[0]'s file (AppTitle),
// calls `main_routine` once and turns an uncaught RuntimeError (or any other
// exception) into its text on stderr and exit code -1 (255).
int RunProgram(int argc, char** argv, void (*main_routine)());

// Runs the exit handlers (last added first), then ends the process with exit code 0.
[[noreturn]] void EndProgram();

// Registers `handler` to run at EndProgram and on the way out of an uncaught RuntimeError.
void AddExitHandler(void (*handler)());

// The system's monotonic clock, in nanoseconds from a fixed point: the one
// clock the timers, the flip pacing and Milliseconds read.
std::int64_t MonotonicNanoseconds();

// Milliseconds from a fixed point of the system's clock, wrapping as an Int.
std::int32_t Milliseconds();

// The default application title: the program's file name.
const std::string& AppTitle();

}  // namespace platform
