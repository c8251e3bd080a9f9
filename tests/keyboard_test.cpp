// Key hits as the card sees them: pushed SDL key events, counted by the pump.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "platform/events.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/keys.h"
#include "support/server_events.h"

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

// An X server and what SDL's X11 driver makes of its events, with no server:
// each event goes into SDL's queue as SDL passes it on, followed by the SDL
// events the driver makes of it. SDL sees a key go down only in its own
// focused window: a key held since before comes first by its auto-repeat,
// without the repeat flag, and a release SDL never saw go down is dropped.
class FakeServer {
 public:
  struct Key {
    unsigned keycode;
    support::Key sdl;
    bool modifier;
  };
  static constexpr Key kSpace{65, {SDLK_SPACE, SDL_SCANCODE_SPACE}, false};
  static constexpr Key kH{43, {SDLK_h, SDL_SCANCODE_H}, false};
  static constexpr Key kShift{50, {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT}, true};

  // `poll_each`: the card handles each event as it comes; otherwise they
  // wait in the queue until the card next looks, as when it is busy.
  explicit FakeServer(bool poll_each) : poll_each_(poll_each) { current = this; }
  ~FakeServer() { current = nullptr; }

  // A key goes down, or repeats while down (detectable auto-repeat).
  void Press(const Key& key) {
    down_.insert(key.keycode);
    if (!focused_) return;
    PushServer(Kind::kPress, key.keycode);
    support::PushKeyEvent(key.sdl, true, KMOD_NONE, sdl_down_.contains(key.keycode));
    sdl_down_.insert(key.keycode);
    Poll();
  }
  void Release(const Key& key) {
    down_.erase(key.keycode);
    if (!focused_) return;
    PushServer(Kind::kRelease, key.keycode);
    if (sdl_down_.erase(key.keycode) != 0) support::PushKeyEvent(key.sdl, false);
    Poll();
  }
  // Auto-repeat where the server has no detectable auto-repeat: a release
  // and a press at the same moment, of which SDL makes one repeat.
  void ReleaseAndPress(const Key& key) {
    PushServer(Kind::kRelease, key.keycode);
    time_ -= kTick;
    PushServer(Kind::kPress, key.keycode);
    support::PushKeyEvent(key.sdl, true, KMOD_NONE, true);
    Poll();
  }
  // Another window takes the focus: SDL lets go of every key it has down.
  void FocusOut() {
    focused_ = false;
    PushServer(Kind::kOther, 0);
    for (const unsigned keycode : sdl_down_) support::PushKeyEvent(KeyOf(keycode).sdl, false);
    sdl_down_.clear();
    Poll();
  }
  // The card's window gets it back: the server's keymap follows. At each,
  // SDL reports the modifiers held as pressed.
  void FocusIn() {
    focused_ = true;
    PushServer(Kind::kFocusIn, 0);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    PressHeldModifiers();
    PushServer(Kind::kKeymap, 0);
    PressHeldModifiers();
    Poll();
  }
  // Counting starts (the display opens) with a keymap query.
  static void StartCounting() {
    detail::SetKeymapSource([](ServerKeymapAt& keymap) {
      keymap = {.serial = ++current->handled_, .keymap = current->Keymap()};
      return true;
    });
    detail::StartKeyboard();
    detail::SetKeymapSource(nullptr);
  }

 private:
  using Kind = ServerKeyEvent::Kind;
  static constexpr unsigned long kTick = 40;  // ms between two key events
  static inline FakeServer* current = nullptr;

  static const Key& KeyOf(unsigned keycode) {
    for (const Key* key : {&kSpace, &kH, &kShift}) {
      if (key->keycode == keycode) return *key;
    }
    ADD_FAILURE() << "no key " << keycode;
    return kSpace;
  }

  ServerKeymap Keymap() const {
    ServerKeymap keymap{};
    for (const unsigned keycode : down_) keymap[keycode / 8] |= static_cast<std::uint8_t>(1u << (keycode % 8));
    return keymap;
  }

  void PushServer(ServerKeyEvent::Kind kind, unsigned keycode) {
    ServerKeyEvent event{.kind = kind, .serial = handled_, .keycode = keycode};
    if (kind == ServerKeyEvent::Kind::kPress || kind == ServerKeyEvent::Kind::kRelease) event.time = time_ += kTick;
    if (kind == ServerKeyEvent::Kind::kKeymap) event.keymap = Keymap();
    support::PushServerEvent(event);
  }

  void PressHeldModifiers() {
    for (const unsigned keycode : down_) {
      if (KeyOf(keycode).modifier && sdl_down_.insert(keycode).second) support::PushKeyEvent(KeyOf(keycode).sdl, true);
    }
  }

  void Poll() const {
    if (poll_each_) PollSystem();
  }

  bool poll_each_;
  bool focused_ = true;
  std::set<unsigned> down_;      // the server's keys down
  std::set<unsigned> sdl_down_;  // the keys SDL has seen go down
  unsigned long handled_ = 1000;  // the last request the server handled
  unsigned long time_ = 5000;
};

// Which keys are held is decided in the order in which the server delivers
// its events, never by when the card reads them: each case runs with every
// event handled as it comes, and with all of them waiting until the card
// next looks.
TEST_F(KeyboardTest, HeldKeysFollowTheServersOrderWhateverTheTiming) {
  using S = FakeServer;
  const struct {
    const char* what;
    void (*events)(S&);
    int space_hits;
    int h_hits;
    int shift_hits;
  } cases[] = {
      {"Space held while the focus comes back",
       [](S& x) {
         x.FocusOut();
         x.Press(S::kSpace);
         x.Press(S::kSpace);
         x.FocusIn();
         for (int i = 0; i < 3; ++i) x.Press(S::kSpace);  // its auto-repeat, now to the card
         x.Release(S::kSpace);
       },
       0, 0, 0},
      {"Space held elsewhere, released right after the focus comes back",
       [](S& x) {
         x.FocusOut();
         x.Press(S::kSpace);
         x.FocusIn();
         x.Release(S::kSpace);
       },
       0, 0, 0},
      {"Space pressed right after the focus comes back",
       [](S& x) {
         x.FocusOut();
         x.FocusIn();
         x.Press(S::kSpace);
         x.Release(S::kSpace);
       },
       1, 0, 0},
      {"Space hit elsewhere, then pressed right after the focus comes back",
       [](S& x) {
         x.FocusOut();
         x.Press(S::kSpace);
         x.Release(S::kSpace);
         x.FocusIn();
         x.Press(S::kSpace);
       },
       1, 0, 0},
      {"Space hit in the card, held while the focus goes and comes back",
       [](S& x) {
         x.Press(S::kSpace);
         x.FocusOut();
         x.FocusIn();
         x.Press(S::kSpace);
         x.Release(S::kSpace);
       },
       1, 0, 0},
      {"Shift held while the focus comes back",
       [](S& x) {
         x.FocusOut();
         x.Press(S::kShift);
         x.FocusIn();
         x.Press(S::kSpace);
         x.Release(S::kShift);
       },
       1, 0, 0},
      {"auto-repeat",
       [](S& x) {
         for (int i = 0; i < 6; ++i) x.Press(S::kSpace);
         x.Release(S::kSpace);
       },
       1, 0, 0},
      {"auto-repeat as a release and a press at the same moment",
       [](S& x) {
         x.Press(S::kSpace);
         for (int i = 0; i < 3; ++i) x.ReleaseAndPress(S::kSpace);
         x.Release(S::kSpace);
       },
       1, 0, 0},
      {"a letter held across the bonus event's flush",
       [](S& x) {
         x.Press(S::kH);
         FlushKeyboard();
         x.Press(S::kH);
         x.Press(S::kH);
         x.Release(S::kH);
       },
       0, 0, 0},
      {"Space held when counting starts",
       [](S& x) {
         detail::StopKeyboard();
         x.Press(S::kSpace);
         S::StartCounting();
         x.Press(S::kSpace);
         x.Press(S::kSpace);
         x.Release(S::kSpace);
       },
       0, 0, 0},
      {"Space released right after counting starts",
       [](S& x) {
         detail::StopKeyboard();
         x.Press(S::kSpace);
         S::StartCounting();
         x.Release(S::kSpace);
       },
       0, 0, 0},
      {"Space pressed right after counting starts",
       [](S& x) {
         detail::StopKeyboard();
         S::StartCounting();
         x.Press(S::kSpace);
       },
       1, 0, 0},
      {"a hit made before counting starts, read after",
       [](S& x) {
         detail::StopKeyboard();
         x.Press(S::kH);
         x.Release(S::kH);
         S::StartCounting();
       },
       0, 0, 0},
  };
  for (const bool poll_each : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (poll_each ? ", each event handled as it comes" : ", the card busy"));
      detail::StopKeyboard();
      PollSystem();
      {
        FakeServer server(poll_each);
        FakeServer::StartCounting();
        c.events(server);
        EXPECT_EQ(KeyHitCount(KEY_SPACE), c.space_hits);
        EXPECT_EQ(KeyHitCount('H'), c.h_hits);
        EXPECT_EQ(KeyHitCount(160), c.shift_hits);

        // Nothing is stuck: the next press of each key is a hit.
        for (const FakeServer::Key& key : {S::kSpace, S::kH}) {
          server.Release(key);
          server.Press(key);
          server.Release(key);
        }
        EXPECT_EQ(KeyHitCount(KEY_SPACE), 1);
        EXPECT_EQ(KeyHitCount('H'), 1);
      }
    }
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
