/*
 * Checks the platform's runtime: RunProgram calling a main routine, uncaught exceptions and
 * null-object access printing their text and exiting with 255, exit handlers running
 * last-added-first and only once, EndProgram exiting with 0, InitPlatform being callable twice,
 * and the millisecond counter. The death tests run each program in a child process so that its
 * exit code and stderr can be matched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/platform.h"

namespace {

using namespace platform;

// The last component of this path is the title that RunProgram is expected to give the
// application.
char kProgramPath[] = "/opt/card/kittycard-windowed";
char* kArgv[] = {kProgramPath, nullptr};

int RunCard(void (*main_routine)()) { return RunProgram(1, kArgv, main_routine); }

void SayFirst() { std::fputs("first handler\n", stderr); }
void SaySecond() { std::fputs("second handler\n", stderr); }

// The handler's line must come before the error text on stderr, and "(.|\n)*" allows any output
// between them.
TEST(RuntimeDeathTest, AnUncaughtRuntimeErrorPrintsItsTextAndExitsWith255) {
  EXPECT_EXIT(RunCard([] {
                AddExitHandler(SayFirst);
                throw RuntimeError("Unable to open the display");
              }),
              ::testing::ExitedWithCode(255), "first handler\n(.|\n)*Unable to open the display");
}

TEST(RuntimeDeathTest, ReachingThroughTheNullObjectEndsTheProgramTheSameWay) {
  EXPECT_EXIT(RunCard([] {
                Ref<TList> none;
                none->AddLast(nullptr);
              }),
              ::testing::ExitedWithCode(255), "Attempt to access field or method of Null object");
}

TEST(RuntimeDeathTest, AnyOtherUncaughtExceptionExitsWith255Too) {
  EXPECT_EXIT(RunCard([] { throw std::length_error("too long"); }), ::testing::ExitedWithCode(255), "too long");
}

TEST(RuntimeDeathTest, EndProgramRunsTheExitHandlersLastAddedFirstAndExitsWith0) {
  EXPECT_EXIT(RunCard([] {
                AddExitHandler(SayFirst);
                AddExitHandler(SaySecond);
                EndProgram();
              }),
              ::testing::ExitedWithCode(0), "second handler\nfirst handler\n");
}

// The second handler calls EndProgram again, yet the anchored pattern allows only one line from
// each handler, so the nested call must not run the handlers again.
TEST(RuntimeDeathTest, EachExitHandlerRunsOnceEvenWhenItEndsTheProgramItself) {
  EXPECT_EXIT(RunCard([] {
                AddExitHandler(SayFirst);
                AddExitHandler([] {
                  std::fputs("ending again\n", stderr);
                  EndProgram();
                });
                EndProgram();
              }),
              ::testing::ExitedWithCode(0), "^ending again\nfirst handler\n$");
}

TEST(RuntimeTest, RunProgramNamesTheApplicationAfterItsFileAndCallsTheMainRoutineOnce) {
  // The lambda must be captureless to convert to RunCard's function pointer, so the counter is
  // static.
  static int calls = 0;
  EXPECT_EQ(RunCard([] { ++calls; }), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(AppTitle(), "kittycard-windowed");
}

TEST(RuntimeTest, InitPlatformStartsTheModulesOnce) {
  InitPlatform();
  InitPlatform();
  EXPECT_EQ(FindType("TList"), &TListClass);
  EXPECT_EQ(FindType("TStream"), &TStreamClass);
}

TEST(RuntimeTest, MillisecondsCountsMilliseconds) {
  const std::int32_t before = Milliseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Unsigned difference: the counter may wrap between the two reads.
  const auto elapsed = static_cast<std::uint32_t>(Milliseconds()) - static_cast<std::uint32_t>(before);
  EXPECT_GE(elapsed, 30u);
  // The upper bound only catches a counter that is not in milliseconds, and leaves plenty of room
  // for a slow scheduler.
  EXPECT_LT(elapsed, 30'000u);
}

}  // namespace
