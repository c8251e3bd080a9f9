// The main thread's event pump as a process: what it sets up at start.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/events.h"

namespace {

// The X server going away under the card: a write to its connection must come
// back as an error for Xlib to report, not kill the process with SIGPIPE.
TEST(EventsTest, AWriteToAClosedConnectionFailsInsteadOfEndingTheProcess) {
  platform::StartEventsModule();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  errno = 0;
  EXPECT_EQ(write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);
}

}  // namespace
