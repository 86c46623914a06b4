// Hot-spot layers, the event loop's firing and auto-repeat, bound keys, the world step and the
// masked text fields.
#include "fe_fixture.h"

#include <functional>

#include "player/player.h"
#include "shell/mainloop.h"

namespace {

using HotSpotTest = fetest::FrontEndTest;

// Spots take layer, top, left, bottom, right, value and callback. At (45, 45) all four spots
// overlap: layer 0 beats layer 1, and the newer full-screen spot in layer 0 is passed over because
// of its every-pass flag.
TEST_F(HotSpotTest, LayerZeroFirstNewestFirstEveryPassNeverHit) {
    HotSpot* low = hotspot_add(1, 0, 0, 100, 100, 11, {});
    HotSpot* newer = hotspot_add(1, 0, 0, 50, 50, 12, {});
    HotSpot* top = hotspot_add(0, 40, 40, 60, 60, 13, {});
    HotSpot* every = hotspot_add(0, 0, 0, 479, 639, 14, {});
    every->flags |= kHotEveryPass;
    EXPECT_EQ(HitTestHotSpots(45, 45), top);
    EXPECT_EQ(HitTestHotSpots(10, 10), newer);
    EXPECT_EQ(HitTestHotSpots(100, 100), low) << "edges are inside";
    EXPECT_EQ(HitTestHotSpots(101, 100), nullptr);
    EXPECT_EQ(hotspot_call_at(10, 10), 12);
    // A layer number of 8 is refused with a null result, so a caller that computes the layer has
    // to check the pointer before setting flags.
    EXPECT_EQ(hotspot_add(8, 0, 0, 1, 1, 0, {}), nullptr);
    hotspots_clear(1, false);
    EXPECT_EQ(hotspot_count(1), 0);
    EXPECT_EQ(hotspot_count(0), 2);
    hotspots_clear(0, true);
    EXPECT_EQ(hotspot_count(0), 0);
}

TEST_F(HotSpotTest, PressReturnsTheValueWithoutACallbackOnPressNotRelease) {
    hotspot_add(1, 10, 10, 20, 20, 77, {});
    mouse(15, 15, 0, 2);
    mouse(15, 15, 1, 1);
    EXPECT_EQ(screen_loop_run(kLoopOnePass), -1);
    EXPECT_EQ(screen_loop_run(0), 77);
    // Two reads a pass make three passes: one in the first call, then one with the button up and
    // one with it down. Waiting for a release would never end, since the last scripted state stays
    // in force.
    EXPECT_EQ(reads_, 6) << "decided on the first pass with the button down";
}

TEST_F(HotSpotTest, CallbackEndsTheLoopOnlyWithFlag8) {
    int calls = 0;
    HotSpot* a = hotspot_add(1, 0, 0, 10, 10, 5, [&](HotSpot h) {
        ++calls;
        EXPECT_EQ(h.event, 1);
        return 42;
    });
    mouse(5, 5, 1, 1000);
    // These 20 passes contain the press, whose result 42 is ignored, so the loop keeps reporting
    // -1.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(screen_loop_run(kLoopOnePass), -1);
    EXPECT_GT(calls, 0);
    // The flag is set on the live spot and takes effect at its next firing, here the first
    // auto-repeat of the button still held. The callback's 42 is then returned, not the spot's
    // value 5.
    a->flags |= kHotReturnResult;
    EXPECT_EQ(screen_loop_run(0), 42);
}

TEST_F(HotSpotTest, HoverCallbackMayClearItsOwnLayer) {
    // A page menu's hover shows another page, which replaces the layer's hot spots (the menu's own
    // button among them); the loop goes on with what is under the mouse then.
    int shown = 0;
    // Declared before it is assigned because the function and the hover callback it installs call
    // each other.
    std::function<void()> show_page;
    show_page = [&] {
        hotspots_clear(2, true);
        HotSpot* h = hotspot_add(2, 0, 0, 10, 10, 9, [&](HotSpot) {
            // Counting comes before show_page, which removes the very spot this callback belongs
            // to; nothing captured is used after that call.
            ++shown;
            show_page();
            return 0;
        });
        h->flags |= kHotHover;
    };
    show_page();
    mouse(5, 5, 0, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen_loop_run(kLoopOnePass), -1);
    EXPECT_GT(shown, 0);
    // Each page clears the layer before adding its spot, so replacements don't pile up however
    // often the hover fires.
    EXPECT_EQ(hotspot_count(2), 1);
}

// The spot covers the whole screen, yet stays silent for the three passes over the layer 1 button.
// On the two passes over empty screen it runs once each, with event 0 because no press is
// involved.
TEST_F(HotSpotTest, EveryPassCallbackRunsOnlyWithNothingUnderTheMouse) {
    int every = 0;
    HotSpot* e = hotspot_add(2, 0, 0, 479, 639, 0, [&](HotSpot h) {
        EXPECT_EQ(h.event, 0);
        ++every;
        return 0;
    });
    e->flags |= kHotEveryPass;
    hotspot_add(1, 0, 0, 10, 10, 1, [](HotSpot) { return 0; });
    mouse(5, 5, 0, 3);
    for (int i = 0; i < 3; ++i) screen_loop_run(kLoopOnePass);
    EXPECT_EQ(every, 0);
    mouse(200, 200, 0, 2);
    for (int i = 0; i < 2; ++i) screen_loop_run(kLoopOnePass);
    EXPECT_EQ(every, 2);
}

TEST_F(HotSpotTest, HeldButtonRepeatsAtTheRampedTickSteps) {
    struct Fire {
        int32_t tick;
        int pass;
    };
    std::vector<Fire> fires;
    int pass = 0;
    hotspot_add(1, 0, 0, 20, 20, 0, [&](HotSpot) {
        fires.push_back({FrontEndTicks(), pass});
        return 0;
    });
    mouse(10, 10, 1, 100000);
    // The callback reads this loop's counter by reference to record the pass of each firing. The
    // upper bound ends the test if repeats stop coming.
    for (pass = 0; fires.size() < 70 && pass < 20000; ++pass) screen_loop_run(kLoopOnePass);
    ASSERT_EQ(fires.size(), 70u);
    // Needs firing 2 or later, as it looks one firing back; the first span therefore starts at 2.
    auto gap = [&](size_t firing) { return fires[firing - 1].tick - fires[firing - 2].tick; };  // firing counted from 1
    struct Span {
        size_t first, last;
        int32_t ticks;
    };
    for (const Span& s : {Span{2, 2, kFirstRepeatTicks}, Span{3, 5, 5}, Span{6, 10, 4}, Span{11, 20, 3}, Span{21, 30, 2}, Span{31, 40, 1}})
        for (size_t f = s.first; f <= s.last; ++f) EXPECT_EQ(gap(f), s.ticks) << "firing " << f;
    // Ticks are too coarse here: a pass counts 8 ms and a tick is 32 ms, so firings on
    // neighbouring passes often share a tick. Passes are compared instead.
    for (size_t f = 41; f <= 70; ++f)
        EXPECT_EQ(fires[f - 1].pass - fires[f - 2].pass, 1) << "firing " << f << " comes on the next pass";
}

// A click is one firing however long the button stays down within the first repeat's wait; a
// button held a second fires at the press, after 13 ticks and then every 5. (The ticks count the
// whole 4 ms steps between two readings of the clock: a pass of 10 ms counts 8.)
TEST_F(HotSpotTest, AClickFiresOnceAndAHeldButtonRepeatsAfterTheFirstWait) {
    struct Case {
        int held_ms;
        int firings;
    };
    // Held 1000 ms, the button is down for 100 passes of 8 counted ms, or 25 ticks: it fires at 0,
    // 13, 18 and 23. Held 400 ms it reaches only 10 ticks, short of the first repeat.
    for (const Case c : {Case{40, 1}, Case{120, 1}, Case{150, 1}, Case{400, 1}, Case{1000, 4}}) {
        // Drops the previous case's spot, whose callback refers to a counter that no longer
        // exists.
        hotspots_reset();
        int fired = 0;
        hotspot_add(1, 0, 0, 20, 20, 0, [&](HotSpot) { return ++fired, 0; });
        mouse(10, 10, 1, c.held_ms / 10);  // the loop sleeps 10 ms a pass
        mouse(10, 10, 0, 3);
        for (int i = 0; i < c.held_ms / 10 + 3; ++i) screen_loop_run(kLoopOnePass);
        EXPECT_EQ(fired, c.firings) << "button held " << c.held_ms << " ms";
        script_.clear();
    }
}

TEST_F(HotSpotTest, ReleasingRestartsTheRamp) {
    int fired = 0;
    hotspot_add(1, 0, 0, 20, 20, 0, [&](HotSpot) { return ++fired, 0; });
    mouse(10, 10, 1, 1);
    mouse(10, 10, 0, 1);
    mouse(10, 10, 1, 1);
    // Three passes last 30 ms, far less than the first repeat's wait, so the second firing can
    // only come from the new press.
    for (int i = 0; i < 3; ++i) screen_loop_run(kLoopOnePass);
    EXPECT_EQ(fired, 2) << "a new press fires at once";
}

TEST_F(HotSpotTest, BoundKeysSwitchScreensExceptToTheScreenShowing) {
    const uint16_t keep = ActiveScreen;
    mouse(300, 300, 0, 100);
    ActiveScreen = 11;
    // One key is pushed for all five runs: the scripted next_command hands out commands_ without
    // taking anything from the kit's key queue.
    plat::kit2d().push_key(256 + 66);
    commands_ = {8};
    EXPECT_EQ(screen_loop_run(kLoopOnePass), 7) << "F8 from the roster opens the options";
    // The loop only returns the number of the screen wanted; the test makes it current itself, as
    // the next check depends on which screen is showing.
    ActiveScreen = 7;
    commands_ = {8};
    EXPECT_EQ(screen_loop_run(kLoopOnePass), -1) << "F8 on the options screen stays";
    commands_ = {6};
    EXPECT_EQ(screen_loop_run(kLoopOnePass), 11);
    commands_ = {11};
    EXPECT_EQ(screen_loop_run(kLoopOnePass), 98);
    commands_ = {15};
    EXPECT_EQ(screen_loop_run(kLoopOnePass), 20);
    // The base fixture doesn't restore this global, so the test does it.
    ActiveScreen = keep;
}

TEST_F(HotSpotTest, WorldStepsEvery12SecondsOfScreenTimeWithAPlayer) {
    PlayerRecord player;
    PlayerRecord* keep = gamer;
    gamer = &player;
    Clock.world_step_countdown = 100;
    mouse(300, 300, 0, 100000);
    for (int i = 0; i < 10; ++i) screen_loop_run(kLoopOnePass);  // 100 ms
    // Ten passes use up exactly the 100 ms left, and the step comes only on the next pass.
    EXPECT_EQ(player.TimeStepsRun, 0);
    screen_loop_run(kLoopOnePass);
    EXPECT_EQ(player.TimeStepsRun, 1);
    // The overshoot is carried into the next period: 100 - 110 + 12000 = 11990. Steps therefore
    // don't drift later by a pass each time.
    EXPECT_EQ(Clock.world_step_countdown, 12000 - 10);
    for (int i = 0; i < 1200; ++i) screen_loop_run(kLoopOnePass);
    EXPECT_EQ(player.TimeStepsRun, 2);
    // The global must stop pointing at the local record before that goes out of scope.
    gamer = keep;
}

TEST_F(HotSpotTest, TimeAdvanceKeysRunPlayerSteps) {
    PlayerRecord player;
    PlayerRecord* keep = gamer;
    gamer = &player;
    mouse(300, 300, 0, 100);
    plat::kit2d().push_key(1);
    commands_ = {13};
    EXPECT_EQ(screen_loop_run(kLoopOnePass), -1);
    // One command runs five steps within a single pass, and the loop carries on with the same
    // screen.
    EXPECT_EQ(player.TimeStepsRun, 5);
    gamer = keep;
}

class TextFieldTest : public fetest::FrontEndTest {
protected:
    void type(const std::string& keys) {
        // The cast keeps characters above 127 from turning into negative key codes where char is
        // signed.
        for (char c : keys) plat::kit2d().push_key(static_cast<unsigned char>(c));
    }
    // Runs passes until the keys are used up; the loop's result, or -1.
    int32_t run_keys() {
        int32_t r = -1;
        // Stops early once the loop returns a result, leaving later keys queued; the limit of 64
        // passes guards against keys that are never taken.
        for (int i = 0; i < 64 && r == -1 && key_waiting(); ++i) r = screen_loop_run(kLoopOnePass);
        return r;
    }
};

TEST_F(TextFieldTest, MaskDecidesWhatIsAccepted) {
    struct Case {
        const char* mask;
        const char* keys;
        const char* text;
    };
    // A refused key leaves the position where it was: with "999", the 'a' is skipped and '2' still
    // fills the second place. The mask's length is also the limit, so '4' and '5' are dropped.
    const Case cases[] = {
        {"999", "1a2345", "123"},
        {"AAA", "a1B!c", "aBc"},
        {"XXXX", "a 1!\x01", "a 1!"},
        {"9A-", "1b2", "1b"},  // '-' refuses everything
    };
    mouse(400, 400, 0, 1000);
    for (const Case& c : cases) {
        hotspots_clear(0, true);
        std::string text;
        text_field_add(100, 100, c.mask, &text, 1, 5, {});
        TextField& f = *active_text_field()->field;
        // Keys go straight to the field without the event loop, so focus changes and bound keys
        // play no part.
        for (const char* k = c.keys; *k; ++k) TextFieldKey(f, static_cast<unsigned char>(*k));
        EXPECT_EQ(text, c.text) << c.mask;
        EXPECT_EQ(f.length, static_cast<int>(text.size()));
    }
}

TEST_F(TextFieldTest, BackspaceRemovesFromTheScreenToo) {
    // A blue background tells a restored background from one merely painted black, which is the
    // colour of the erased page.
    set_colour_rgb(0, 0, 90);
    plat::kit2d().fill_rect(0, 639, 0, 479);
    set_colour_rgb(255, 255, 255);
    std::string text = "ab";
    text_field_add(100, 100, "XXXX", &text, 1, 5, {});
    TextField& f = *active_text_field()->field;
    EXPECT_EQ(rgb_at(106, 101), 0xFFFFFFu) << "the buffer's text is shown";
    // Column 100 plus two characters of 6 pixels; each Backspace moves the cursor back by 6.
    EXPECT_EQ(f.cursor_column, 112);
    TextFieldKey(f, 8);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(f.cursor_column, 106);
    EXPECT_EQ(rgb_at(113, 101), 0x00005Au) << "the old cursor is painted over";
    EXPECT_EQ(rgb_at(107, 111), 0xAAAAAAu) << "the cursor moved back";
    EXPECT_EQ(rgb_at(101, 101), 0xFFFFFFu) << "the first character stays";
    TextFieldKey(f, 8);
    // The first of these two empties the field, and the second shows that Backspace on an empty
    // field changes nothing.
    TextFieldKey(f, 8);
    EXPECT_EQ(text, "");
}

TEST_F(TextFieldTest, EnterInTheLastFieldEndsTheLoopEarlierFieldsMoveTheFocus) {
    // Fields follow list order, newest first: the age field (added last) comes before the name.
    std::string name, age;
    HotSpot* name_field = text_field_add(100, 100, "AAAA", &name, 1, 21, {});
    HotSpot* age_field = text_field_add(130, 100, "99", &age, 1, 22, {});
    EXPECT_EQ(active_text_field(), age_field) << "the newest field is active";
    mouse(400, 400, 0, 1000);
    type("42\r");
    // Enter in the age field only moves the focus, so the loop reports -1. The name field is last
    // in the list, and Enter there returns its value, 21.
    EXPECT_EQ(run_keys(), -1);
    EXPECT_EQ(active_text_field(), name_field);
    type("Ann\r");
    EXPECT_EQ(run_keys(), 21);
    EXPECT_EQ(name, "Ann");
    EXPECT_EQ(age, "42");
}

TEST_F(TextFieldTest, PressingAFieldMovesTheFocusThere) {
    std::string a, b;
    HotSpot* fa = text_field_add(100, 100, "XX", &a, 1, 1, {});
    text_field_add(130, 100, "XX", &b, 1, 2, {});
    // The position is taken from the field's own rectangle, which text_field_add works out. The
    // other field is newer and so has the focus before the press.
    mouse(fa->top + 2, fa->left + 2, 1, 1);
    EXPECT_EQ(screen_loop_run(kLoopOnePass), -1) << "pressing a field does not fire it";
    EXPECT_EQ(active_text_field(), fa);
}

TEST_F(TextFieldTest, EscCancelsTheFieldAndNeverCommitsIt) {
    set_colour_rgb(0, 0, 90);
    plat::kit2d().fill_rect(0, 639, 0, 479);
    set_colour_rgb(255, 255, 255);
    mouse(400, 400, 0, 1000);
    int committed = 0;
    std::string text;
    // Callback and flag are set so that a commit would both count and end the loop with 9; a
    // result of -1 after Esc thus rules out either.
    HotSpot* f = text_field_add(100, 100, "XXXX", &text, 1, 9, [&](HotSpot) { return ++committed, 9; });
    f->flags |= kHotReturnResult;
    type("ab\x1b");
    EXPECT_EQ(run_keys(), -1) << "Esc does not end the loop with the field";
    EXPECT_EQ(committed, 0);
    EXPECT_EQ(text, "");
    // Column 107 lies in the second character's cell, where 'b' stood; column 101 lies in the
    // first, where the cursor is drawn again.
    EXPECT_EQ(rgb_at(107, 101), 0x00005Au) << "the cancelled text is gone from the screen";
    EXPECT_EQ(rgb_at(101, 101), 0xAAAAAAu) << "the cursor is back at the start";
    EXPECT_EQ(active_text_field(), f);
    // The cancelled field keeps the focus and starts empty, so new text can be typed and committed
    // without pressing it again.
    type("c\r");
    EXPECT_EQ(run_keys(), 9);
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(text, "c");
}

TEST_F(TextFieldTest, ClearingTheActiveFieldsLayerActivatesTheFirstRemainingField) {
    std::string a, b;
    HotSpot* fa = text_field_add(10, 10, "XX", &a, 0, 1, {});
    text_field_add(40, 10, "XX", &b, 3, 2, {});
    // The newer field in layer 3 has the focus, and clearing its layer hands the focus to the one
    // left in layer 0. With no field left, the active field is null, so callers must check before
    // using it.
    hotspots_clear(3, false);
    EXPECT_EQ(active_text_field(), fa);
    hotspots_clear(0, true);
    EXPECT_EQ(active_text_field(), nullptr);
}

TEST(FrontEndTicks, Count32MsUnitsFromTheFirstCall) {
    plat::TestClock clock(5000);
    // Makes the next call the zero point, so the clock's starting value of 5000 doesn't matter.
    frontend_ticks_reset();
    EXPECT_EQ(FrontEndTicks(), 0);
    clock.advance(32);
    EXPECT_EQ(FrontEndTicks(), 1);
    clock.advance(31);  // 7 units of 4 ms; the 3 ms left over are dropped
    // The total is now 32 + 28 = 60 ms, still one tick. Had the 3 ms been kept, the next advance
    // of 3 would have completed another 4 ms and reached tick 2 too early.
    EXPECT_EQ(FrontEndTicks(), 1);
    clock.advance(3);   // below 4 ms: nothing counted
    EXPECT_EQ(FrontEndTicks(), 1);
    clock.advance(4);
    EXPECT_EQ(FrontEndTicks(), 2);
    clock.advance(32 * 100);
    EXPECT_EQ(FrontEndTicks(), 102);
}

}  // namespace
