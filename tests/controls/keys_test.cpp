// Key codes of the flight keys: the scan entry's modifier bits and the modifiers held add Shift,
// Alt and Ctrl; the key queue is read before the scan ring.
#include <gtest/gtest.h>

#include "controls/controls.h"
#include "controls/screen_shot.h"
#include "core/input_state.h"
#include "platform/input.h"
#include "support/sdl_events.h"

using testsupport::sdl_key;

namespace {

// The process's input devices with the focus and nothing held; the queue and rings empty.
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    void Reset() {
        plat::Input& in = plat::input_devices();
        in.focus_lost();  // releases every key
        in.focus_gained();
        keyboard_open();
    }
    static void Key(bool down, SDL_Scancode sc) { plat::input_devices().handle_event(sdl_key(down, sc)); }
    static void Typed(int scan, int flags = 0) { ScanRing.push(flags | scan << 8); }
};

TEST_F(KeysTest, ModifierBitsOfTheScanEntry) {
    struct Case {
        int32_t entry;
        int code;
    } const cases[] = {
        {0, 0},
        {34 * 256 + 'g', 34},
        {(1 << 16) | (34 * 256 + 'G'), 34 + kKeyShift},
        {(1 << 17) | (16 * 256 + 'q'), 16 + kKeyAlt},
        {(1 << 18) | (34 * 256 + 'g'), kKeyScreenShot},
        {(1 << 16) | (1 << 18) | (34 * 256 + 'G'), 34 + kKeyShift + kKeyCtrl},
    };
    for (const Case& c : cases) EXPECT_EQ(key_code_from_scan_entry(c.entry), c.code) << std::hex << c.entry;
}

TEST_F(KeysTest, ModifiersHeldAtReadTimeCountToo) {
    // Shift and Ctrl held now: A (30) reads 530; Alt alone 230.
    Key(true, SDL_SCANCODE_LSHIFT);
    Key(true, SDL_SCANCODE_RCTRL);
    Typed(30);
    EXPECT_EQ(key_next(), 530);
    Key(false, SDL_SCANCODE_LSHIFT);
    Key(false, SDL_SCANCODE_RCTRL);
    Key(true, SDL_SCANCODE_RALT);
    Typed(30);
    EXPECT_EQ(key_next(), 230);
    Key(false, SDL_SCANCODE_RALT);
    // A quick Ctrl+G: Ctrl already released when the frame reads the key; the entry kept it.
    Typed(34, 1 << 18);
    EXPECT_EQ(key_next(), kKeyScreenShot);
    Typed(30);
    EXPECT_EQ(key_next(), 30);
}

TEST_F(KeysTest, QueueKeepsTenInOrderBeforeTypedKeys) {
    Typed(2);  // typed before anything was posted
    for (int i = 1; i <= 11; ++i) key_post(100 + i);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(key_next(), 100 + i) << "posted code " << i;
    EXPECT_EQ(key_next(), 2) << "the eleventh post was dropped; the typed key follows";
    EXPECT_EQ(key_next(), 0);
    // The positions wrap around the ten slots.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 7; ++i) key_post(600 + round * 10 + i);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(key_next(), 600 + round * 10 + i);
    }
    EXPECT_EQ(key_next(), 0);
}

TEST_F(KeysTest, PostedCodesKeepTheirModifiers) {
    Key(true, SDL_SCANCODE_LCTRL);
    key_post(51);
    EXPECT_EQ(key_next(), 51) << "a posted code is returned unchanged";
}

TEST_F(KeysTest, FlushAndOpenEmptyQueueAndRing) {
    for (int i = 0; i < 4; ++i) key_post(59);
    Typed(30);
    Typed(31);
    key_flush();
    EXPECT_EQ(key_next(), 0);
    EXPECT_TRUE(ScanRing.empty());
    key_post(59);
    Typed(30);
    keyboard_open();
    EXPECT_EQ(PostedKeys.count, 0);
    EXPECT_EQ(key_next(), 0);
}

TEST_F(KeysTest, KeyDownOnlyWithTheFocus) {
    Key(true, SDL_SCANCODE_RIGHT);
    Key(true, SDL_SCANCODE_KP_4);
    EXPECT_TRUE(key_down(77)) << "grey Right reads as keypad 6's code";
    EXPECT_TRUE(key_down(75));
    EXPECT_FALSE(key_down(72));
    plat::input_devices().handle_event(testsupport::sdl_window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(key_down(77));
    Key(true, SDL_SCANCODE_RIGHT);  // held while another window has the focus
    EXPECT_FALSE(key_down(77));
}

}  // namespace
