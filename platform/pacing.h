#pragma once

// Software pacing of Flip to a refresh rate: the target advances by 1000 / hz
// whole milliseconds a flip, plus 1 ms whenever an accumulator raised by
// 1000 % hz a flip reaches hz (60 Hz: 16, 17, 17 ms, 1000 / 60 on average). The
// pacer sleeps only when the target lies ahead; when it has passed, it takes
// the present time as the new target and never catches up.

#include <cstdint>
#include <functional>

namespace platform {

class FlipPacer {
 public:
  using Clock = std::function<std::int64_t()>;        // milliseconds
  using Sleeper = std::function<void(std::int64_t)>;  // sleep so many milliseconds

  FlipPacer(int hertz, Clock now, Sleeper sleep);
  // Called right before each present.
  void Pace();

 private:
  int hertz_;
  Clock now_;
  Sleeper sleep_;
  std::int64_t target_ = 0;
  int accumulator_ = 0;
  bool started_ = false;
};

}  // namespace platform
