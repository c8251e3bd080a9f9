// Key hits as the card sees them: pushed SDL key events, counted by the pump.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/events.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/keys.h"

namespace {

using namespace platform;

using support::Hit;
using support::KeyFor;
using support::Press;
using support::Release;
using support::Repeat;

constexpr support::Key kSpace{SDLK_SPACE, SDL_SCANCODE_SPACE};

class KeyboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartEventsModule();
    StartKeyboardModule();
  }
  void SetUp() override { detail::StartKeyboard(); }
  void TearDown() override {
    detail::StopKeyboard();
    PollSystem();
  }
};

TEST_F(KeyboardTest, HeldKeyCountsOnceAndItsRepeatsAddNone) {
  Press(kSpace);
  for (int i = 0; i < 5; ++i) Repeat(kSpace);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 1);
  EXPECT_EQ(KeyDown(KEY_SPACE), 1);

  for (int i = 0; i < 5; ++i) Repeat(kSpace);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 0) << "still held: no new hit";

  Release(kSpace);
  EXPECT_EQ(KeyDown(KEY_SPACE), 0);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 0);
}

TEST_F(KeyboardTest, EachPressOfAKeyThatWasUpIsAHitAndAQueryTakesThemAll) {
  Hit(KeyFor('a'));
  Hit(KeyFor('a'));
  Hit(KeyFor('b'));
  EXPECT_EQ(KeyHitCount(KEY_A), 2);
  EXPECT_EQ(KeyHitCount(KEY_A), 0);
  EXPECT_EQ(KeyHitCount(KEY_A + 1), 1) << "each key keeps its own count";
}

TEST_F(KeyboardTest, KeyCodesAreWindowsVirtualKeys) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode sc;
    Uint16 mod;
    int code;
  };
  const Case cases[] = {
      {"letter", SDLK_k, SDL_SCANCODE_K, KMOD_NONE, 'K'},
      {"letter with Shift", SDLK_k, SDL_SCANCODE_K, KMOD_LSHIFT, 'K'},
      {"letter with Caps Lock", SDLK_k, SDL_SCANCODE_K, KMOD_CAPS, 'K'},
      {"letter with Shift and Caps Lock", SDLK_k, SDL_SCANCODE_K, KMOD_RSHIFT | KMOD_CAPS, 'K'},
      {"letter where the layout puts it (AZERTY A)", SDLK_a, SDL_SCANCODE_Q, KMOD_NONE, 'A'},
      {"letter key of another script", 0x0439, SDL_SCANCODE_Q, KMOD_NONE, 'Q'},
      {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, 32},
      {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, 27},
      {"enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, 13},
      {"digit", SDLK_5, SDL_SCANCODE_5, KMOD_NONE, '5'},
      {"digit row of a layout typing other characters", SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_NONE, '1'},
      {"arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, 37},
      {"function key", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Press({c.sym, c.sc}, c.mod);
    Release({c.sym, c.sc});
    for (int key = 0; key < 256; ++key) {
      EXPECT_EQ(KeyHitCount(key), key == c.code ? 1 : 0) << "key code " << key;
    }
  }
}

TEST_F(KeyboardTest, KeyCodesOutsideTheTableGiveNoHits) {
  Hit(kSpace);
  EXPECT_EQ(KeyHitCount(-1), 0);
  EXPECT_EQ(KeyHitCount(256), 0);
  EXPECT_EQ(KeyDown(100000), 0);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 1);
}

TEST_F(KeyboardTest, FlushKeyboardHandlesPendingEventsThenClearsCountsAndDownState) {
  Press(KeyFor('h'));  // held through the flush
  Hit(KeyFor('p'));
  EXPECT_EQ(KeyDown('H'), 1);
  Hit(KeyFor('y'));  // still queued when the flush comes

  FlushKeyboard();
  EXPECT_EQ(KeyHitCount('H'), 0);
  EXPECT_EQ(KeyHitCount('P'), 0);
  EXPECT_EQ(KeyHitCount('Y'), 0) << "a press queued before the flush must not survive it";
  EXPECT_EQ(KeyDown('H'), 0);

  Repeat(KeyFor('h'));
  EXPECT_EQ(KeyHitCount('H'), 0) << "the held key counts only after release and a new press";
  Release(KeyFor('h'));
  Press(KeyFor('h'));
  EXPECT_EQ(KeyHitCount('H'), 1);
}

TEST_F(KeyboardTest, NothingIsCountedBeforeTheStartAndAKeyHeldAcrossItCountsAfterANewPress) {
  detail::StopKeyboard();
  Hit(kSpace);
  PollSystem();
  Hit(KeyFor('a'));  // queued, not yet handled, when counting starts
  Press(kSpace);     // held across the start
  detail::StartKeyboard();

  EXPECT_EQ(KeyHitCount('A'), 0);
  Repeat(kSpace);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 0);
  EXPECT_EQ(KeyDown(KEY_SPACE), 0);
  Release(kSpace);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 0);
  Press(kSpace);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 1);
}

// SDL sees a key go down only in a window of its own that has the focus: a
// key held since before the display opened, or since before the window got
// the focus back, first comes as its auto-repeat, without the repeat flag.
TEST_F(KeyboardTest, AKeyHeldSinceBeforeIsNoHitUntilReleasedAndPressedAgain) {
  const struct {
    const char* when;
    void (*held_since)();
  } cases[] = {
      {"the display opened",
       [] {
         detail::StopKeyboard();
         detail::StartKeyboard();
       }},
      {"the window got the focus",
       [] {
         SDL_Event focus{};
         focus.type = SDL_WINDOWEVENT;
         focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
         ASSERT_EQ(SDL_PushEvent(&focus), 1);
         PollSystem();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    detail::SetHeldKeysSource([] { return std::vector<int>{SDL_SCANCODE_SPACE, SDL_SCANCODE_H}; });
    c.held_since();
    detail::SetHeldKeysSource(nullptr);

    for (const support::Key key : {kSpace, KeyFor('h')}) {
      Press(key);  // the first auto-repeat, looking like a fresh press
      Repeat(key);
    }
    EXPECT_EQ(KeyHitCount(KEY_SPACE), 0);
    EXPECT_EQ(KeyHitCount('H'), 0);
    EXPECT_EQ(KeyDown(KEY_SPACE), 1);

    Release(kSpace);
    Release(KeyFor('h'));
    EXPECT_EQ(KeyHitCount(KEY_SPACE), 0);
    Hit(kSpace);
    Hit(KeyFor('h'));
    EXPECT_EQ(KeyHitCount(KEY_SPACE), 1);
    EXPECT_EQ(KeyHitCount('H'), 1);
  }
}

TEST_F(KeyboardTest, NothingIsCountedAfterTheStop) {
  Hit(KeyFor('a'));
  detail::StopKeyboard();
  EXPECT_EQ(KeyHitCount('A'), 0) << "stopping clears what was counted";
  Hit(KeyFor('a'));
  EXPECT_EQ(KeyHitCount('A'), 0);
}

TEST_F(KeyboardTest, KeysAreCountedWhileADisplayIsOpen) {
  detail::StopKeyboard();
  ASSERT_FALSE(OpenGraphics(640, 480, 0, 60, 0).IsNull());
  Hit(KeyFor('a'));
  EXPECT_EQ(KeyHitCount('A'), 1);
  CloseGraphics();
  Hit(KeyFor('a'));
  EXPECT_EQ(KeyHitCount('A'), 0);
}

TEST_F(KeyboardTest, CloseRequestsAndOtherEventsChangeNothing) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.text[0] = ' ';
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  PollSystem();
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 0);
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0)
      << "every pending event is handled";
}

}  // namespace
