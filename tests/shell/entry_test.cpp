// The game entry: the input rings, the window procedure's key handling, the option letters and
// the install settings of [setup].
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "player/setup_paths.h"
#include "shell/upkeep.h"
#include "shell/winmain.h"
#include "shell/zqmain.h"
#include "support/gamefix.h"
#include "support/support.h"

using testsupport::ScopedCwd;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

using K = plat::WindowMessageKind;

plat::WindowMessage key(K kind, uint8_t scan, uint8_t ch = 0) {
    plat::WindowMessage m;
    m.kind = kind;
    m.scan = scan;
    m.key_char = ch;
    return m;
}

plat::WindowMessage character(uint32_t c) {
    plat::WindowMessage m;
    m.kind = K::Char;
    m.character = c;
    return m;
}

std::vector<int32_t> drain(InputRing& r) {
    std::vector<int32_t> out;
    while (!r.empty()) out.push_back(r.pop());
    return out;
}

struct Rings : ::testing::Test {
    void SetUp() override {
        KeyRing.reset();
        ScanRing.reset();
        ShiftFlag = AltFlag = CtrlFlag = CharConsumed = 0;
    }
};

}  // namespace

TEST(InputRing, KeepsOrderAcrossTheWrapAndDropsNewEntriesWhenFull) {
    InputRing r;
    EXPECT_EQ(r.pop(), 0);
    for (int round = 0; round < 3; ++round) {  // several trips round the 16 slots
        for (int i = 1; i <= 15; ++i) EXPECT_TRUE(r.push(round * 100 + i));
        EXPECT_FALSE(r.push(999)) << "a full ring must not overwrite unread entries";
        for (int i = 1; i <= 15; ++i) EXPECT_EQ(r.pop(), round * 100 + i);
        EXPECT_TRUE(r.empty());
        EXPECT_EQ(r.pop(), 0);
    }
    // Half full, then more: nothing lost, still in order.
    for (int i = 1; i <= 7; ++i) r.push(i);
    EXPECT_EQ(r.pop(), 1);
    for (int i = 8; i <= 20; ++i) r.push(i);
    std::vector<int32_t> got = drain(r);
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got.front(), 2);
    EXPECT_EQ(got.back(), 16);
}

TEST_F(Rings, LettersGoToTheScanRingAndTheirCharacterToTheKeyRing) {
    window_message(key(K::KeyDown, 30, 'a'));  // A
    window_message(character('a'));
    EXPECT_EQ(drain(ScanRing), (std::vector<int32_t>{30 * 256 + 'a'}));
    EXPECT_EQ(drain(KeyRing), (std::vector<int32_t>{'a'}));

    window_message(key(K::KeyDown, 42));  // left Shift: only the flag
    EXPECT_TRUE(ScanRing.empty());
    window_message(key(K::KeyDown, 30, 'a'));
    window_message(character('A'));
    window_message(key(K::KeyUp, 42));
    EXPECT_EQ(drain(ScanRing), (std::vector<int32_t>{(1 << 16) | (30 * 256 + 'A')}));
    EXPECT_EQ(drain(KeyRing), (std::vector<int32_t>{'A'}));
    EXPECT_EQ(ShiftFlag, 0);
}

TEST_F(Rings, CtrlIsKeptWithTheKeysPressedUnderItEvenWhenReleasedFirst) {
    window_message(key(K::KeyDown, 29));
    window_message(key(K::KeyDown, 34, 'g'));
    window_message(key(K::KeyUp, 34, 'g'));
    window_message(key(K::KeyUp, 29));
    window_message(key(K::KeyDown, 34, 'g'));
    EXPECT_EQ(drain(ScanRing), (std::vector<int32_t>{29 * 256, (1 << 18) | (34 * 256 + 'g'), 34 * 256 + 'g'}));
    window_message(key(K::KeyDown, 29));
    window_message(key(K::KillFocus, 0));
    window_message(key(K::KeyDown, 34, 'g'));
    EXPECT_EQ(drain(ScanRing), (std::vector<int32_t>{29 * 256, 34 * 256 + 'g'})) << "focus loss ends the chord";
}

// The debug time skip (T under Shift, with the game log open) counts the presses the window
// reports, so a chord let go within one slow frame still skips, an auto-repeat never does, and
// the frame carries the skips out once (dropped while paused or off the flight).
TEST_F(Rings, EachTimeSkipChordCountsOnceEvenWhenLetGoWithinOneFrame) {
    const uint16_t screen = ActiveScreen;
    const FrameClock clock = Clock;
    ActiveScreen = kScreenFlight;
    auto chord = [](bool ctrl, bool alt, int repeats) {
        if (ctrl) window_message(key(K::KeyDown, 29));
        if (alt) window_message(key(K::SysKeyDown, 56));
        window_message(key(K::KeyDown, 42));
        const K down = alt ? K::SysKeyDown : K::KeyDown;
        plat::WindowMessage t = key(down, 20, 't');
        window_message(t);
        t.repeat = true;
        for (int i = 0; i < repeats; ++i) window_message(t);
        window_message(key(alt ? K::SysKeyUp : K::KeyUp, 20, 't'));
        window_message(key(K::KeyUp, 42));
        if (alt) window_message(key(K::SysKeyUp, 56));
        if (ctrl) window_message(key(K::KeyUp, 29));
    };
    struct Case {
        bool log, ctrl, alt, paused;
        uint16_t screen;
        int presses, repeats, minutes, steps;
    };
    const Case cases[] = {
        {true, false, true, false, kScreenFlight, 1, 0, 5, 0},     // Alt: the clock moves 5 minutes
        {true, true, true, false, kScreenFlight, 1, 0, 50, 0},     // with Ctrl, 50
        {true, false, true, false, kScreenFlight, 1, 30, 5, 0},    // held: its repeats are no presses
        {true, false, true, false, kScreenFlight, 3, 0, 15, 0},    // three quick presses in one frame
        {true, false, false, false, kScreenFlight, 2, 5, 0, 10},   // no Alt: world steps
        {true, true, false, false, kScreenFlight, 1, 0, 0, 50},
        {true, false, true, true, kScreenFlight, 1, 0, 0, 0},      // paused: dropped
        {true, false, true, false, 17, 1, 0, 0, 0},                // on a screen: not a flight key
        {false, false, true, false, kScreenFlight, 1, 0, 0, 0},    // no game log: nothing
    };
    for (const Case& c : cases) {
        SetUp();
        std::unique_ptr<testsupport::CapturedLog> log;
        if (c.log) log = std::make_unique<testsupport::CapturedLog>(1);
        ActiveScreen = c.screen;
        Clock.game_minutes = 1000;
        Clock.minute_countdown = 60000;
        for (int i = 0; i < c.presses; ++i) chord(c.ctrl, c.alt, c.repeats);
        ActiveScreen = kScreenFlight;
        debug_time_skip(c.paused);
        EXPECT_EQ(Clock.game_minutes, 1000 + c.minutes) << c.presses << " presses, ctrl " << c.ctrl << " alt " << c.alt;
        EXPECT_EQ(Clock.minute_countdown, 60000 - 12000 * c.steps) << c.presses << " presses, ctrl " << c.ctrl;
        debug_time_skip(false);  // carried out once
        EXPECT_EQ(Clock.game_minutes, 1000 + c.minutes);
        EXPECT_EQ(Clock.minute_countdown, 60000 - 12000 * c.steps);
    }
    ActiveScreen = screen;
    Clock = clock;
}

TEST_F(Rings, ExtendedKeysAreZeroThenTheScanCodeAndTheirCharacterIsIgnored) {
    struct Case { uint8_t scan; bool extended; };
    const Case cases[] = {{59, true}, {67, true}, {72, true}, {83, true}, {87, true}, {88, true},
                          {68, false}, {69, false}, {74, false}, {78, false}, {84, false}, {1, false}};
    for (const auto& c : cases) {
        SetUp();
        window_message(key(K::KeyDown, c.scan));
        window_message(character(27));  // whatever character the key also made
        std::vector<int32_t> keys = drain(KeyRing);
        if (c.extended)
            EXPECT_EQ(keys, (std::vector<int32_t>{0, c.scan})) << int(c.scan);
        else
            EXPECT_EQ(keys, (std::vector<int32_t>{27})) << int(c.scan);
        EXPECT_EQ(drain(ScanRing).size(), 1u);
    }
}

TEST_F(Rings, KeypadDigitsArriveAsDigitCharacters) {
    plat::WindowMessage m = key(K::KeyDown, 71);
    m.keypad_digit = 7;
    window_message(m);
    window_message(character('7'));
    EXPECT_EQ(drain(KeyRing), (std::vector<int32_t>{'7'}));
}

TEST_F(Rings, AltKeysRaiseFunctionKeysAndF10IsAlwaysDelivered) {
    window_message(key(K::SysKeyDown, 68));  // F10 without Alt
    EXPECT_EQ(drain(KeyRing), (std::vector<int32_t>{0, 68}));
    EXPECT_EQ(drain(ScanRing), (std::vector<int32_t>{0x4400}));

    window_message(key(K::SysKeyDown, 30, 'a'));  // no Alt flag yet: nothing
    EXPECT_TRUE(KeyRing.empty());
    EXPECT_TRUE(ScanRing.empty());

    window_message(key(K::SysKeyDown, 56));  // Alt
    EXPECT_EQ(AltFlag, 8);
    window_message(key(K::SysKeyDown, 59));  // Alt+F1
    window_message(key(K::SysKeyDown, 16, 'q'));  // Alt+Q
    EXPECT_EQ(drain(KeyRing), (std::vector<int32_t>{0, 104, 0, 16}));
    EXPECT_EQ(drain(ScanRing), (std::vector<int32_t>{(1 << 17) | 59 * 256, (1 << 17) | (16 * 256 + 'q')}));
    window_message(key(K::SysKeyUp, 56));
    EXPECT_EQ(AltFlag, 0);
}

// A key pressed on a screen to leave it and held on when the flight takes the keyboard back
// (keyboard_open): its auto-repeats are no presses in flight, with or without Alt, nor are their
// characters; once let go, or pressed anew, the key counts again, repeats too. A key pressed in
// flight repeats as before.
TEST_F(Rings, AKeyHeldFromAScreenDoesNotRepeatIntoTheFlight) {
    auto repeat = [](K kind, uint8_t scan, uint8_t ch = 0) {
        plat::WindowMessage m = key(kind, scan, ch);
        m.repeat = true;
        return m;
    };
    // Alt+Q on the navigation computer, held past the return to flight.
    window_message(key(K::SysKeyDown, 56));
    window_message(key(K::SysKeyDown, 16, 'q'));
    keyboard_open();
    window_message(repeat(K::SysKeyDown, 56));
    window_message(repeat(K::SysKeyDown, 16, 'q'));
    window_message(repeat(K::SysKeyDown, 16, 'q'));
    EXPECT_TRUE(drain(KeyRing).empty()) << "Alt+Q's repeats would ask to leave the flight";
    EXPECT_TRUE(drain(ScanRing).empty());
    window_message(key(K::SysKeyUp, 16, 'q'));
    window_message(key(K::SysKeyDown, 16, 'q'));  // let go and pressed again: a press
    EXPECT_EQ(drain(KeyRing), (std::vector<int32_t>{0, 16}));
    window_message(key(K::SysKeyUp, 16, 'q'));
    window_message(key(K::SysKeyUp, 56));

    // A letter held from the screen: neither its repeats nor their characters; then a fresh
    // press with no release between (a lost release) counts, and so do its own repeats.
    drain(ScanRing);
    window_message(key(K::KeyDown, 30, 'a'));
    window_message(character('a'));
    keyboard_open();
    window_message(repeat(K::KeyDown, 30, 'a'));
    window_message(character('a'));
    EXPECT_TRUE(drain(KeyRing).empty());
    EXPECT_TRUE(drain(ScanRing).empty());
    window_message(key(K::KeyDown, 30, 'a'));
    window_message(character('a'));
    window_message(repeat(K::KeyDown, 30, 'a'));
    window_message(character('a'));
    EXPECT_EQ(drain(KeyRing), (std::vector<int32_t>{'a', 'a'}));
    window_message(key(K::KeyUp, 30, 'a'));

    // '.' pressed in flight after the return repeats as it always did.
    keyboard_open();
    window_message(key(K::KeyDown, 52, '.'));
    window_message(character('.'));
    window_message(repeat(K::KeyDown, 52, '.'));
    window_message(character('.'));
    EXPECT_EQ(drain(KeyRing), (std::vector<int32_t>{'.', '.'}));
    EXPECT_EQ(drain(ScanRing).size(), 2u);
    window_message(key(K::KeyUp, 52, '.'));
}

plat::WindowMessage mouse(K kind, int button) {
    plat::WindowMessage m;
    m.kind = kind;
    m.button = button;
    return m;
}

// Changes of a button that arrive together between two looks are spread over the following looks
// so that none is lost: each shows until a look's readers have read it. Pumps between two looks
// (a key reader pumps too) and a second read of one look show nothing new.
TEST(MouseButtons, ChangesBetweenLooksAreEachShownToALook) {
    struct Case {
        const char* what;
        bool held;                  // the left button is held before the events
        std::vector<bool> downs;    // the events, in order: true a press, false a release
        int pumps;                  // message pumps between two looks
        std::vector<int32_t> seen;  // the buttons each look's reads see
    } const cases[] = {
        {"a click", false, {true, false}, 1, {1, 0, 0}},
        {"a click, many pumps a look", false, {true, false}, 5, {1, 0, 0}},
        {"a release of a held button", true, {false}, 1, {0, 0}},
        {"a press, a release and a press", false, {true, false, true}, 1, {1, 0, 1, 1}},
        {"two clicks, many pumps a look", false, {true, false, true, false}, 4, {1, 0, 1, 0, 0}},
        {"a release and a new press", true, {false, true}, 1, {0, 1, 1}},
        {"a click while held", true, {false, true, false}, 3, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        mouse_buttons_clear();
        if (c.held) {
            window_message(mouse(K::MouseButtonDown, 0));
            ASSERT_EQ(mouse_buttons_read(), 1) << c.what;
        }
        for (const bool down : c.downs) window_message(mouse(down ? K::MouseButtonDown : K::MouseButtonUp, 0));
        for (size_t i = 0; i < c.seen.size(); ++i) {
            mouse_buttons_look();
            for (int p = 0; p < c.pumps; ++p) pump_messages();
            EXPECT_EQ(mouse_buttons_read(), c.seen[i]) << c.what << ", look " << i;
            for (int p = 0; p < c.pumps; ++p) pump_messages();
            EXPECT_EQ(mouse_buttons_read(), c.seen[i]) << c.what << ", look " << i << ", read again";
        }
    }
    // The right button is bit 1 and follows the same rule.
    mouse_buttons_clear();
    window_message(mouse(K::MouseButtonDown, 1));
    window_message(mouse(K::MouseButtonUp, 1));
    mouse_buttons_look();
    EXPECT_EQ(mouse_buttons_read(), 2);
    mouse_buttons_look();
    EXPECT_EQ(mouse_buttons_read(), 0);
    mouse_buttons_clear();
}

// The press's own event time goes with it: how long it was held counts to its release's time
// when the release has come, however late the reads come.
TEST(MouseButtons, AHeldPressKeepsItsEventTimes) {
    mouse_buttons_clear();
    plat::WindowMessage press = mouse(K::MouseButtonDown, 0), release = mouse(K::MouseButtonUp, 0);
    press.time_ms = 5000;
    release.time_ms = 5100;
    window_message(press);
    window_message(release);
    mouse_buttons_look();
    ASSERT_EQ(mouse_buttons_read(), 1);
    EXPECT_EQ(mouse_button_pressed_ms(1), 5000);
    EXPECT_EQ(mouse_button_held_ms(1, 9000), 100) << "held to its release, not to the late read";
    mouse_buttons_look();
    EXPECT_EQ(mouse_buttons_read(), 0);
    EXPECT_EQ(mouse_button_held_ms(1, 9000), -1);
    window_message(press);
    mouse_buttons_look();
    EXPECT_EQ(mouse_button_held_ms(1, 6000), 1000) << "still held: to now";
    mouse_buttons_clear();
}

TEST(WindowClose, IsRememberedAsARequestToQuit) {
    plat::WindowMessage m;
    m.kind = K::Close;
    window_message(m);
    EXPECT_TRUE(window_close_requested());
    window_close_forget();  // the screens end at once while it stands
    EXPECT_FALSE(window_close_requested());
}

TEST(GameOptions, LettersAndTheirNumbers) {
    auto parse = [](std::vector<std::string> args) {
        args.insert(args.begin(), "kvl");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return options_parse(static_cast<int>(argv.size()), argv.data());
    };
    EXPECT_TRUE(parse({"-L?"}).list_languages);
    EXPECT_EQ(parse({"-L3"}).language, 3);
    EXPECT_EQ(parse({"/l11"}).language, 11);
    EXPECT_FLOAT_EQ(parse({"-C5000"}).return_to_space_altitude, 1524.0f);
    EXPECT_EQ(parse({"-X2"}).sound_mode, 2);
    EXPECT_EQ(parse({"-X0"}).sound_mode, 0);
    EXPECT_EQ(parse({"-X7"}).sound_mode, 1);
    EXPECT_FALSE(parse({"-s"}).interactive);
    EXPECT_TRUE(parse({"-S"}).interactive) << "s is lower case only";
    EXPECT_FALSE(parse({"-J"}).jink);
    EXPECT_TRUE(parse({"-j"}).jink) << "J is upper case only";
    EXPECT_FALSE(parse({}).terrain_assist);
    EXPECT_TRUE(parse({"-a"}).terrain_assist);
    EXPECT_FALSE(parse({"-A", "/A"}).terrain_assist) << "A toggles";
    const GameOptions o = parse({"-rnqi", "/cheat", "-w"});
    EXPECT_TRUE(o.skip_menu && o.skip_intro && o.quiet_world && o.invulnerable && o.cheat && o.windowed);
    EXPECT_EQ(o.unknown, "");
    // Digits after a letter are its number, not further letters.
    const GameOptions f = parse({"-F2R"});
    EXPECT_EQ(f.fog_mode, 2);
    EXPECT_TRUE(f.skip_menu);
    // A number may follow as the next argument, as the usage writes it.
    const GameOptions spaced = parse({"-w", "-N", "-R", "-d", "2", "-L", "1", "-X", "3", "-C", "5000"});
    EXPECT_EQ(spaced.debug_level, 2);
    EXPECT_EQ(spaced.language, 1);
    EXPECT_EQ(spaced.sound_mode, 3);
    EXPECT_FLOAT_EQ(spaced.return_to_space_altitude, 1524.0f);
    EXPECT_TRUE(spaced.windowed && spaced.skip_intro && spaced.skip_menu);
    EXPECT_EQ(spaced.unknown, "");
    EXPECT_TRUE(parse({"-L", "?"}).list_languages);
    EXPECT_EQ(parse({"-d2"}).debug_level, 2);
    EXPECT_EQ(parse({"/d-3"}).debug_level, 3) << "the level is the number's absolute value";
    EXPECT_EQ(parse({"-N-d1"}).debug_level, 1);
    EXPECT_EQ(parse({"-d", "0"}).debug_level, 0);
}

// Any number after L is taken, signed too, so that the program can refuse one that names no
// language; without a number no language is given.
TEST(GameOptions, EveryLanguageNumberIsKeptToBeChecked) {
    auto parse = [](std::vector<std::string> args) {
        args.insert(args.begin(), "kvl");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return options_parse(static_cast<int>(argv.size()), argv.data());
    };
    struct Case { std::vector<std::string> args; bool given; int language; };
    const Case cases[] = {
        {{"-L", "0"}, true, 0},   {{"-L11"}, true, 11},    {{"-L", "-1"}, true, -1}, {{"-L-1"}, true, -1},
        {{"-L", "+3"}, true, 3},  {{"-L", "10"}, true, 10}, {{"-w"}, false, -1},     {{"-L"}, false, -1},
        {{"-L", "?"}, false, -1},
    };
    for (const Case& c : cases) {
        const GameOptions o = parse(c.args);
        EXPECT_EQ(o.language_given, c.given) << c.args.back();
        EXPECT_EQ(o.language, c.language) << c.args.back();
        EXPECT_EQ(o.unknown, "") << c.args.back();
    }
    // "-d -2" stays as it was: only L takes a signed next argument.
    EXPECT_EQ(parse({"-d", "-2"}).debug_level, 0);
}

// A language is chosen by a whole number: -L without one ("-L", "-L ''") or with one that runs on
// into other characters ("-L1x", which would also toggle the sound mode) is refused with a clear
// message, as is an empty argument; every proper form is not.
TEST(GameOptions, ALanguageOptionWithoutAWholeNumberIsRefused) {
    auto parse = [](std::vector<std::string> args) {
        args.insert(args.begin(), "kvl");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return options_parse(static_cast<int>(argv.size()), argv.data());
    };
    struct Case { std::vector<std::string> args; const char* refused; };
    const Case cases[] = {
        {{"-L"}, "-L: -L takes a language number (1 to 10), or ? to list the languages"},
        {{"-w", "-L"}, "-L: -L takes a language number (1 to 10), or ? to list the languages"},
        {{"-L", ""}, "-L '': -L takes a language number (1 to 10), or ? to list the languages"},
        {{"-NL"}, "-NL: -L takes a language number (1 to 10), or ? to list the languages"},
        {{"-L1x"}, "-L1x: a language number is a whole number (1 to 10), not 1x"},
        {{"/l2N"}, "/l2N: a language number is a whole number (1 to 10), not 2N"},
        {{"-N", ""}, "an empty argument ('') names no option"},
        {{"-L2"}, ""}, {{"-L", "2"}, ""}, {{"-L?"}, ""}, {{"-L", "?"}, ""}, {{"-L-1"}, ""}, {{"-NL3"}, ""},
        {{"-L3-N"}, ""}, {{"-d2N"}, ""}, {{"-X"}, ""},
    };
    for (const Case& c : cases) {
        const GameOptions o = parse(c.args);
        EXPECT_EQ(o.refused, c.refused) << c.args.front() << " " << c.args.back();
        EXPECT_EQ(o.unknown, "") << c.args.back();
    }
}

// An argument that names no option is refused as a whole (the program says so with its usage):
// a path or a long option is never read letter by letter as options.
TEST(GameOptions, AnArgumentThatNamesNoOptionIsTheUnknownOne) {
    auto parse = [](std::vector<std::string> args) {
        args.insert(args.begin(), "kvl");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return options_parse(static_cast<int>(argv.size()), argv.data());
    };
    struct Case { std::vector<std::string> args; const char* unknown; };
    const Case cases[] = {
        {{"/home/player/game"}, "/home/player/game"},  // would have been a server session (s)
        {{"--versions"}, "--versions"},
        {{"-w", "-Z"}, "-Z"},
        {{"-S"}, "-S"},                                // s is lower case only
        {{"-j"}, "-j"},                                // J is upper case only
        {{"-D2"}, "-D2"},                              // d is lower case only
        {{"-N", "game"}, "game"},                      // no option at all
        {{"-R", "2"}, "2"},                            // R takes no number
        {{"-L", "2x"}, "2x"},
        {{"-Nh", "-Q"}, "-Nh"},                        // the first one is named
        {{"cheat"}, "cheat"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.args).unknown, c.unknown) << c.args.back();
    EXPECT_TRUE(parse({"-w", "--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_EQ(parse({"--version"}).unknown, "");
    EXPECT_FALSE(parse({"/home/player/game"}).help);
    for (const char* known : {"-w", "/W", "-A", "-C5000", "-F1", "-I", "-J", "-L?", "-L3", "-N", "-Q", "-R", "-X2",
                              "-Y", "-s", "-d2", "/cheat", "-CHEAT", "-NR"})
        EXPECT_EQ(parse({known}).unknown, "") << known;
}

TEST(SetupPaths, HomeAndCdromOfTheSetupSection) {
    struct Case { const char* ini; int result; const char* home; };
    const Case cases[] = {
        {"[setup]\nhome=.\\\ncdrom=.\\\n", 0, ".\\"},
        {"[RESOURCE]\narchive=X\n[setup]\ncdrom=d:\\\nhome=c:\\kvl\n", 0, "c:\\kvl"},
        {"[setup]\nhome=.\\\n", 1, ""},          // no cdrom=
        {"[setup]\ncdrom=.\\\n[other]\nhome=x\n", 1, ""},  // home= of another section
        {"[RESOURCE]\nhome=x\ncdrom=y\n", 1, ""},  // no [setup]
    };
    for (const auto& c : cases) {
        TempDir dir;
        ScopedCwd cwd(dir.path());
        write_file(dir.path() + "/kvlsetup.ini", c.ini);
        EXPECT_EQ(setup_paths_load(), c.result) << c.ini;
        if (c.result == 0) {
            EXPECT_EQ(home_folder(), c.home);
        }
    }
    TempDir empty;
    ScopedCwd cwd(empty.path());
    EXPECT_EQ(setup_paths_load(), 1);
}
