#include "platform/pacing.h"

#include <utility>

namespace platform {

FlipPacer::FlipPacer(int hertz, Clock now, Sleeper sleep)
    : hertz_(hertz), now_(std::move(now)), sleep_(std::move(sleep)) {}

void FlipPacer::Pace() {
  if (hertz_ <= 0) return;
  if (!started_) {
    // No flip came before the first, so there is nothing to keep apart from:
    // it goes at once, and its time is where the pacing starts.
    started_ = true;
    target_ = now_();
    return;
  }
  target_ += 1000 / hertz_;
  accumulator_ += 1000 % hertz_;
  if (accumulator_ >= hertz_) {
    accumulator_ -= hertz_;
    ++target_;
  }
  const std::int64_t now = now_();
  if (target_ > now) {
    sleep_(target_ - now);
  } else {
    // Late: start again from now rather than hurry the next flips.
    target_ = now;
  }
}

}  // namespace platform
