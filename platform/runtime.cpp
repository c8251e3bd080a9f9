#include "platform/runtime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::mutex exit_mutex;
std::vector<void (*)()>& ExitHandlers() {
  static std::vector<void (*)()> handlers;
  return handlers;
}

std::string& Title() {
  static std::string title;
  return title;
}

std::string FileNameOf(const char* path) {
  std::string p = path ? path : "";
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Each handler runs once: it is taken off the list before it runs, so a
// handler that ends the program itself does not run again.
void RunExitHandlers() {
  for (;;) {
    void (*handler)() = nullptr;
    {
      std::lock_guard lock(exit_mutex);
      auto& handlers = ExitHandlers();
      if (handlers.empty()) break;
      handler = handlers.back();
      handlers.pop_back();
    }
    try {
      handler();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
    }
  }
}

[[noreturn]] void DieWith(const char* text) {
  RunExitHandlers();
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(-1);
}

}  // namespace

int RunProgram(int argc, char** argv, void (*main_routine)()) {
  Title() = FileNameOf(argc > 0 ? argv[0] : nullptr);
  try {
    main_routine();
  } catch (const std::exception& e) {  // a RuntimeError, or any other
    DieWith(e.what());
  } catch (...) {
    DieWith("Unhandled exception");
  }
  // The main routine normally ends the program itself; returning ends it too.
  RunExitHandlers();
  std::fflush(stdout);
  return 0;
}

void EndProgram() {
  RunExitHandlers();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(0);
}

void AddExitHandler(void (*handler)()) {
  if (handler == nullptr) return;
  std::lock_guard lock(exit_mutex);
  ExitHandlers().push_back(handler);
}

std::int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int32_t Milliseconds() {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(MonotonicNanoseconds() / 1'000'000));
}

const std::string& AppTitle() {
  std::string& title = Title();
  // A program that did not start through RunProgram (a test) still has a name.
  if (title.empty()) title = program_invocation_short_name;
  return title;
}

}  // namespace platform
