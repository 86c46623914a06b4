// The application kit's questions in a real window: a message box waits for its answer while the
// message loop runs (the view keeps drawing and the box is drawn over it), returns the button the
// user chose, and only then does the caller go on; "Save changes?" before New; the window's title
// with the unsaved mark; the program ending while a box waits.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/appkit.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/appkit/appkit_ui.h"
#include "platform/d3d/d3d.h"
#include "platform/debugout.h"
#include "support/support.h"

namespace {

namespace appkit = plat::appkit;
namespace d3d = plat::d3d;

// A view that shows a plain target in the window on every paint (the menus and boxes are drawn
// over each presented frame), then lets the test play the user.
class PresentingView : public appkit::View {
public:
    ~PresentingView() override {
        if (target_) target_->Release();
        if (primary_) primary_->Release();
        if (driver_) driver_->Release();
    }
    void OnDraw() override {
        ++draws;
        if (!primary_ && !Start()) return;
        primary_->Blt(nullptr, target_, nullptr, d3d::kBltWait);
        if (user) user();
    }
    void OnMessage(const plat::WindowMessage& m) override {
        if (m.kind == plat::WindowMessageKind::KeyDown) keys += static_cast<char>(m.key_char);
        View::OnMessage(m);
    }
    int draws = 0;
    std::string keys;  // the keys that reached the view, by their characters
    std::function<void()> user;

private:
    bool Start() {
        if (d3d::failed(d3d::create_driver(&driver_))) return false;
        driver_->SetCooperativeLevel(GetWindowHandle(), d3d::kCoopNormal);
        d3d::SurfaceDesc p;
        p.caps = d3d::kCapsPrimarySurface;
        d3d::SurfaceDesc t;
        t.width = static_cast<uint32_t>(ClientWidth());
        t.height = static_cast<uint32_t>(ClientHeight());
        t.caps = d3d::kCapsOffscreenPlain;
        return !d3d::failed(driver_->CreateSurface(p, &primary_)) && !d3d::failed(driver_->CreateSurface(t, &target_));
    }
    d3d::Driver* driver_ = nullptr;
    d3d::Surface* primary_ = nullptr;
    d3d::Surface* target_ = nullptr;
};

class SavingDoc : public appkit::Document {
public:
    bool DoFileSave() override {
        ++saves;
        return saveWorks;
    }
    int saves = 0;
    bool saveWorks = true;
};

// Ctrl+S runs a command that asks for a name in a dialog, as a program's Save As does.
class NamingFrame : public appkit::Frame {
public:
    static constexpr int kNameCommand = 40001;
    bool OnCreate() override {
        Accelerators().push_back({SDLK_s, appkit::Accelerator::Ctrl, kNameCommand});
        Accelerators().push_back({SDLK_k, 0, kNameCommand});  // a plain letter, as the editor's I and T
        return true;
    }
    bool OnCommand(int id) override {
        if (id != kNameCommand) return false;
        appkit::Dialog d("Name it");
        d.AddText(1000, "Name:", &named);
        ++asked;
        result = d.DoModal();
        return true;
    }
    bool OnUpdateCommand(appkit::CmdUI& ui) override { return ui.id == kNameCommand; }
    std::string named;
    int asked = 0;
    int result = 0;
};

class BoxApp : public appkit::App {
public:
    BoxApp() : App("appkit_boxes") {
        appkit::DocTemplate t;
        t.document = [] { return std::make_unique<SavingDoc>(); };
        t.frame = [] { return std::make_unique<NamingFrame>(); };
        t.view = [] { return std::make_unique<PresentingView>(); };
        AddDocTemplate(std::move(t));
    }
    bool InitInstance() override { return ProcessShellCommand(); }
};

// The user's answer: SDL events pushed once the box is on screen.
struct Answer {
    const char* name;
    std::vector<SDL_Event> events;
};

SDL_Event key(SDL_Window* w, bool down, SDL_Keycode sym, SDL_Scancode code) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(w);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    return e;
}

// The editor framework's settings go to a temporary folder of the test's own for as long as it
// lives; the environment is put back as it was.
class ConfigHome {
public:
    ConfigHome() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        had_ = old != nullptr;
        saved_ = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    ~ConfigHome() {
        if (had_) ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    testsupport::TempDir dir_;
    std::string saved_;
    bool had_ = false;
};

class AppKitBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        old_handler_ = appkit::SetMessageHandler(nullptr);  // the real boxes
        app_ = std::make_unique<BoxApp>();
        ASSERT_TRUE(app_->InitInstance());
        app_->ShowMainWindow();
        for (int i = 0; i < 3; ++i) app_->PumpOnce(false);
    }
    void TearDown() override {
        app_.reset();
        d3d::set_driver_factory(nullptr);
        appkit::SetMessageHandler(old_handler_);
    }
    PresentingView& view() { return *static_cast<PresentingView*>(app_->ActiveView()); }
    SavingDoc& doc() { return *static_cast<SavingDoc*>(app_->ActiveDocument()); }
    SDL_Window* window() { return app_->MainWindow()->sdl(); }

    Answer press(const char* name, SDL_Keycode sym, SDL_Scancode code) {
        return {name, {key(window(), true, sym, code), key(window(), false, sym, code)}};
    }
    // Keys typed as a typist does: each letter's key down, its text, its key up (letters and
    // digits only).
    Answer typed_keys(const char* text) {
        Answer a{text, {}};
        for (const char* c = text; *c; ++c) {
            const bool digit = *c >= '0' && *c <= '9';
            const SDL_Keycode sym = digit ? SDLK_0 + (*c - '0') : SDLK_a + (*c - 'a');
            const SDL_Scancode code = digit ? (*c == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (*c - '1')))
                                            : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (*c - 'a'));
            const char one[2] = {*c, 0};
            a.events.push_back(key(window(), true, sym, code));
            a.events.push_back(type(one, one).events[0]);
            a.events.push_back(key(window(), false, sym, code));
        }
        return a;
    }
    static void push(const std::vector<Answer>& answers) {
        for (const Answer& a : answers)
            for (SDL_Event e : a.events) SDL_PushEvent(&e);
    }
    // Occurrences of a debugger line so far.
    size_t lines(const std::string& line) {
        return testsupport::count_of(capture_.text(), line + "\n");
    }
    Answer type(const char* name, const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(window());
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        return {name, {e}};
    }
    // Sends the keys at once, as a fast typist or xdotool does, to the frame whose dialog one of
    // them opens, and runs the loop until the dialog has ended. A dialog still open some frames
    // after every key has been taken lost its Enter: Esc ends it.
    const NamingFrame& type_at_once(const std::vector<Answer>& keys) {
        auto& frame = *static_cast<NamingFrame*>(app_->MainFrame());
        view().keys.clear();
        push(keys);
        int idle_draws = 0;
        view().user = [this, &idle_draws] {
            if (lines("dialog shown: Name it") == 0 || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) > 0) return;
            if (++idle_draws == 10) push({press("Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)});
        };
        // The loop draws at the display's pace, and each key the dialog takes waits for a frame:
        // the bound is a time far beyond that, not a count of passes.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (frame.result == 0 && std::chrono::steady_clock::now() < give_up) app_->PumpOnce(false);
        view().user = nullptr;
        return frame;
    }
    // Plays the user of the box whose first line is `shown`: once it is on screen the answer's
    // events go in; the number of paints while it waited is counted.
    void answer_when_shown(const std::string& shown, const Answer& a) {
        sent_ = false;
        waiting_draws_ = 0;
        view().user = [this, shown, a] {
            if (sent_) return;
            ++waiting_draws_;
            if (capture_.text().find("message shown: " + shown + "\n") == std::string::npos) return;
            for (SDL_Event e : a.events) SDL_PushEvent(&e);
            sent_ = true;
        };
    }

    ConfigHome config_;
    std::unique_ptr<BoxApp> app_;
    appkit::MessageHandler old_handler_;
    plat::DebugOutputCapture capture_;
    bool sent_ = false;
    int waiting_draws_ = 0;
};

TEST_F(AppKitBoxes, EachKindOfBoxWaitsForTheButtonTheUserChooses) {
    struct Case {
        int kind;
        Answer answer;
        int expected;
    };
    const std::vector<Case> cases = {
        {appkit::MB_OK | appkit::MB_ICONERROR, press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN), appkit::IDOK},
        {appkit::MB_OK, press("Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), appkit::IDOK},
        {appkit::MB_OKCANCEL, press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN), appkit::IDOK},
        {appkit::MB_OKCANCEL, press("Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), appkit::IDCANCEL},
        {appkit::MB_YESNOCANCEL, press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN), appkit::IDYES},
        {appkit::MB_YESNOCANCEL, type("n", "n"), appkit::IDNO},
        {appkit::MB_YESNOCANCEL, press("Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), appkit::IDCANCEL},
        {appkit::MB_YESNO, type("y", "Y"), appkit::IDYES},
        {appkit::MB_YESNO, press("Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), appkit::IDNO},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + c.answer.name);
        const std::string text = "Question " + std::to_string(i) + "?";
        answer_when_shown(text, c.answer);
        const int answer = appkit::MessageBox(text + "\nSecond line", "Boxes", c.kind);
        // The caller goes on only now: the box was drawn over the running view first.
        EXPECT_TRUE(sent_);
        EXPECT_GE(waiting_draws_, 2);
        EXPECT_EQ(answer, c.expected);
        EXPECT_NE(capture_.text().find("message closed: " + text + "\n"), std::string::npos);
    }
}

// The window losing the keyboard to another window just before a key is taken does not lose the
// key: the box still takes the Enter that followed (a window opened beside the program as its
// question was answered left the box waiting for ever).
TEST_F(AppKitBoxes, AKeyRightAfterTheWindowLostTheFocusStillAnswersTheBox) {
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = SDL_GetWindowID(window());
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_Event gained = lost;
    gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Answer a = press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN);
    a.events.insert(a.events.begin(), lost);
    a.events.push_back(gained);  // and the keyboard comes back, for the cases after this one
    sent_ = false;
    int after = 0;
    view().user = [this, a, &after] {
        if (sent_) {
            if (++after == 30) push({press("Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)});
            return;
        }
        if (lines("message shown: Focus?") == 0) return;
        push({a});
        sent_ = true;
    };
    EXPECT_EQ(appkit::MessageBox("Focus?", "Boxes", appkit::MB_OKCANCEL), appkit::IDOK);
    view().user = nullptr;
}

// A box's long text wraps to the window: the box stays inside it, and a short text keeps its box
// narrow.
TEST_F(AppKitBoxes, ALongTextWrapsInsideTheWindow) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window(), &width, &height);
    std::string reason;
    while (reason.size() < 600) reason += "the instance of the scene holds a number that is not finite ";
    std::vector<appkit::Rect> boxes;
    for (const std::string& text : {std::string("Short."), "Cannot save " + reason}) {
        appkit::Rect shown;
        sent_ = false;
        view().user = [&] {
            if (sent_ || capture_.text().find("message shown: " + text + "\n") == std::string::npos) return;
            shown = appkit::ui::message_rect();
            push({press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN)});
            sent_ = true;
        };
        EXPECT_EQ(appkit::MessageBox(text, "Boxes", appkit::MB_OK), appkit::IDOK);
        view().user = nullptr;
        EXPECT_GT(shown.Width(), 0);
        EXPECT_GE(shown.left, 0);
        EXPECT_LE(shown.right, width);
        boxes.push_back(shown);
    }
    EXPECT_LT(boxes[0].Width(), width / 2) << "a short text keeps its box narrow";
    // The long text's lines: the box is taller than the one-line box by at least three lines.
    EXPECT_GT(boxes[1].Height(), boxes[0].Height() + 3 * 13) << boxes[1].Height();
}

// A key let go and pressed again before the next frame is pressed again: the Enter that closed a
// dialog is still down when the question it opened shows, and its release comes with the next
// Enter, the question's answer.
TEST_F(AppKitBoxes, AKeyLetGoAndPressedAgainBetweenTwoFramesIsAPress) {
    SDL_Event down = key(window(), true, SDLK_RETURN, SDL_SCANCODE_RETURN);
    SDL_Event up = key(window(), false, SDLK_RETURN, SDL_SCANCODE_RETURN);
    push({{"Enter held", {down}}});
    // Frames go by with the key down, as when it closed a dialog.
    int frames = 0;
    view().user = [&frames] { ++frames; };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (frames < 3 && std::chrono::steady_clock::now() < give_up) app_->PumpOnce(false);
    ASSERT_GE(frames, 3);
    sent_ = false;
    int after = 0;
    view().user = [this, up, down, &after] {
        if (sent_) {
            if (++after == 30) push({press("Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)});
            return;
        }
        if (lines("message shown: Again?") == 0) return;
        push({{"Enter again", {up, down, up}}});
        sent_ = true;
    };
    EXPECT_EQ(appkit::MessageBox("Again?", "Boxes", appkit::MB_OKCANCEL), appkit::IDOK);
    view().user = nullptr;
}

TEST_F(AppKitBoxes, NewAsksBeforeUnsavedChangesAreDropped) {
    doc().SetModifiedFlag();
    for (int i = 0; i < 3; ++i) app_->PumpOnce(false);
    EXPECT_EQ(SDL_GetWindowTitle(window()), std::string("Untitled* - appkit_boxes"));
    // Cancel: nothing happens, the changes stay.
    answer_when_shown("Save changes to Untitled?", press("Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    EXPECT_TRUE(app_->OnFileNew());
    EXPECT_TRUE(sent_);
    EXPECT_TRUE(doc().IsModified());
    EXPECT_EQ(doc().saves, 0);
    // Yes with a save that fails: the changes stay too.
    doc().saveWorks = false;
    answer_when_shown("Save changes to Untitled?", press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN));
    EXPECT_FALSE(app_->SaveModified());
    EXPECT_EQ(doc().saves, 1);
    EXPECT_TRUE(doc().IsModified());
    // No: the new document, unmodified, and the title says so.
    answer_when_shown("Save changes to Untitled?", type("n", "n"));
    EXPECT_TRUE(app_->OnFileNew());
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(doc().saves, 1);
    for (int i = 0; i < 3; ++i) app_->PumpOnce(false);
    EXPECT_EQ(SDL_GetWindowTitle(window()), std::string("Untitled - appkit_boxes"));
}

// A key typed right after Enter has closed a dialog belongs to the view, even before a frame has
// been drawn without the dialog's text field (the typist is a frame ahead of the screen).
TEST_F(AppKitBoxes, AKeyTypedRightAfterADialogClosesReachesTheView) {
    std::string name;
    appkit::Dialog d("Name it");
    d.AddText(1000, "Name:", &name);
    view().user = [this] {
        if (sent_ || capture_.text().find("dialog shown: Name it\n") == std::string::npos) return;
        const Answer typed = type("ab", "ab");
        const Answer enter = press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN);
        const Answer next = press("l", SDLK_l, SDL_SCANCODE_L);
        for (const Answer* a : {&typed, &enter, &next})
            for (SDL_Event e : a->events) SDL_PushEvent(&e);
        sent_ = true;
    };
    EXPECT_EQ(d.DoModal(), appkit::kIdOk);
    EXPECT_TRUE(sent_);
    EXPECT_EQ(name, "ab");
    view().keys.clear();
    for (int i = 0; i < 3; ++i) app_->PumpOnce(false);
    EXPECT_EQ(view().keys, "l");
}

// Keys typed right after the key that opens a dialog, before the dialog is on screen, are the
// dialog's: none goes to the view and none is lost.
TEST_F(AppKitBoxes, KeysTypedWhileADialogOpensReachIt) {
    SDL_Event ctrl_s = key(window(), true, SDLK_s, SDL_SCANCODE_S);
    ctrl_s.key.keysym.mod = KMOD_LCTRL;
    SDL_Event ctrl_s_up = key(window(), false, SDLK_s, SDL_SCANCODE_S);
    ctrl_s_up.key.keysym.mod = KMOD_LCTRL;
    const NamingFrame& frame = type_at_once({{"Ctrl+S", {ctrl_s, ctrl_s_up}}, typed_keys("abc2"), press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN)});
    EXPECT_EQ(frame.asked, 1);
    EXPECT_EQ(frame.result, appkit::kIdOk);
    EXPECT_EQ(frame.named, "abc2");
    EXPECT_EQ(view().keys, "");
}

// The letter that opens a dialog brings its own text with its key down: that text is the key's,
// not the dialog's, so only what is typed after it lands in the field.
TEST_F(AppKitBoxes, TheLetterThatOpensADialogIsNotTypedIntoIt) {
    const NamingFrame& frame = type_at_once({typed_keys("k"), typed_keys("abc2"), press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN)});
    EXPECT_EQ(frame.asked, 1);
    EXPECT_EQ(frame.result, appkit::kIdOk);
    EXPECT_EQ(frame.named, "abc2");
}

// A dialog opened again shows its field's text selected, whatever happened to the field when it
// was last used: typing replaces the text instead of adding to it.
TEST_F(AppKitBoxes, ADialogOpenedAgainShowsItsFieldSelected) {
    std::string name = "first";
    appkit::Dialog d("Name it");
    d.AddText(1000, "Name:", &name);
    for (const char* typed : {"abc", "xy"}) {
        SCOPED_TRACE(typed);
        const size_t shown = lines("dialog shown: Name it");
        sent_ = false;
        view().user = [this, shown, typed] {
            if (sent_ || lines("dialog shown: Name it") == shown) return;
            push({typed_keys(typed), press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN)});
            sent_ = true;
        };
        EXPECT_EQ(d.DoModal(), appkit::kIdOk);
        EXPECT_TRUE(sent_);
        EXPECT_EQ(name, typed);
    }
}

// After No to "... already exists. Do you want to replace it?" the file name field has the
// keyboard again with its text selected: a name typed at once replaces it and Enter takes it.
TEST_F(AppKitBoxes, AfterNoToReplacingAFileTheNameFieldTakesTheKeysAgain) {
    testsupport::TempDir dir;
    const std::string taken = dir.path() + "/taken.txt";
    std::FILE* f = std::fopen(taken.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
    appkit::FileDialog d(false, "txt", taken, appkit::OFN_OVERWRITEPROMPT, "Text|*.txt||");
    const std::string question = "message shown: " + taken + " already exists.";
    bool gave_up = false;
    view().user = [this, question, &gave_up] {
        if (lines("dialog shown: Save As") == 1 && lines("message shown: ") == 0 && !sent_) {
            push({press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN)});
            sent_ = true;
        } else if (lines(question) == 1 && lines("message closed: ") == 0 && sent_) {
            // No, then at once another name and Enter.
            push({typed_keys("n"), typed_keys("fresh"), press("Enter", SDLK_RETURN, SDL_SCANCODE_RETURN)});
            sent_ = false;
        } else if (lines(question) >= 2 && !gave_up) {
            // Asked again about the same file: No, and the dialog is cancelled.
            push({typed_keys("n"), press("Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)});
            gave_up = true;
        }
    };
    EXPECT_EQ(d.DoModal(), appkit::kIdOk);
    EXPECT_EQ(lines(question), 1u);
    EXPECT_EQ(d.GetPathName(), dir.path() + "/fresh.txt");
}

TEST_F(AppKitBoxes, ClosingTheWindowWhileABoxWaitsEndsTheLoopAsCancel) {
    view().user = [this] {
        if (sent_ || capture_.text().find("message shown: Replace it?\n") == std::string::npos) return;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(window());
        SDL_PushEvent(&e);
        sent_ = true;
    };
    EXPECT_EQ(appkit::MessageBox("Replace it?", "", appkit::MB_OKCANCEL), appkit::IDCANCEL);
    EXPECT_TRUE(sent_);
    EXPECT_TRUE(app_->QuitRequested());
}

// --- The menu bar in a narrow window ---

// Eight menus whose titles need two rows at 320 pixels; the first is taller than a 240-pixel
// window, so it opens over the pointer that clicked its title. Chosen items are noted.
class MenuFrame : public appkit::Frame {
public:
    static constexpr int kFirstItem = 41000;
    static inline const std::vector<std::string> kTitles = {"File", "View", "Model", "Animations",
                                                            "Draw", "Effects", "Lights", "Help"};
    bool OnCreate() override {
        int id = kFirstItem;
        for (const std::string& title : kTitles) {
            std::vector<appkit::MenuItem> items;
            const int count = title == "File" ? 30 : 3;
            for (int i = 0; i < count; ++i) items.push_back(appkit::MenuItem::Command(title + " item " + std::to_string(i), id++));
            Menu().push_back(appkit::MenuItem::Popup("&" + title, items));
        }
        return true;
    }
    bool OnCommand(int id) override {
        if (id < kFirstItem || id >= kFirstItem + 100) return false;
        chosen.push_back(id);
        return true;
    }
    bool OnUpdateCommand(appkit::CmdUI& ui) override { return ui.id >= kFirstItem && ui.id < kFirstItem + 100; }
    std::vector<int> chosen;
};

// The view notes the mouse buttons that reach it.
class ClickedView : public PresentingView {
public:
    void OnLButtonDown(int, int, int) override { ++buttons; }
    void OnLButtonUp(int, int, int) override { ++buttons; }
    int buttons = 0;
};

class MenuApp : public appkit::App {
public:
    MenuApp() : App("appkit_menus") {
        appkit::DocTemplate t;
        t.document = [] { return std::make_unique<appkit::Document>(); };
        t.frame = [] { return std::make_unique<MenuFrame>(); };
        t.view = [] { return std::make_unique<ClickedView>(); };
        AddDocTemplate(std::move(t));
    }
    bool InitInstance() override { return ProcessShellCommand(); }
};

class AppKitMenus : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<MenuApp>();
        ASSERT_TRUE(app_->InitInstance());
        app_->ShowMainWindow();
        pump(3);
    }
    void TearDown() override {
        app_.reset();
        d3d::set_driver_factory(nullptr);
    }
    SDL_Window* window() { return app_->MainWindow()->sdl(); }
    MenuFrame& frame() { return *static_cast<MenuFrame*>(app_->MainFrame()); }
    ClickedView& view() { return *static_cast<ClickedView*>(app_->ActiveView()); }
    void pump(int times) {
        for (int i = 0; i < times; ++i) app_->PumpOnce(false);
    }
    // Runs the loop until the debugger output holds `line` `count` times (at most 10 s).
    bool pump_until(const std::string& line, size_t count = 1) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (testsupport::count_of(capture_.text(), line + "\n") < count) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            app_->PumpOnce(false);
        }
        return true;
    }
    void resize(int width, int height) {
        app_->MainWindow()->resize_client(width, height);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int w = 0, h = 0;
        do {
            app_->PumpOnce(false);
            SDL_GetWindowSize(window(), &w, &h);
        } while ((w != width || h != height) && std::chrono::steady_clock::now() < give_up);
        // Two frames drawn at the new size (frames come at the display's pace).
        for (int i = 0; i < 2; ++i) {
            app_->RequestPaint();
            ASSERT_TRUE(pump_until("view drawn", testsupport::count_of(capture_.text(), "view drawn\n") + 1));
        }
    }
    ConfigHome config_;
    std::unique_ptr<MenuApp> app_;
    plat::DebugOutputCapture capture_;
};

// Wide, the titles stand on one row; at 320 x 240 the bar wraps onto a second row (asked ahead
// of the resize too, as View > Resolution asks), the view starts under it, every title is inside
// the window, the second row among them.
TEST_F(AppKitMenus, ANarrowWindowWrapsTheMenuBarAndEveryTitleIsInside) {
    ASSERT_NO_FATAL_FAILURE(resize(800, 600));
    EXPECT_EQ(appkit::ui::menu_bar_height(), 19);
    for (const std::string& t : MenuFrame::kTitles) EXPECT_LT(appkit::ui::menu_title_rect(t).top, 19) << t;
    EXPECT_EQ(appkit::ui::menu_bar_height(320), 38);
    EXPECT_EQ(appkit::ui::menu_bar_height(2000), 19);
    ASSERT_NO_FATAL_FAILURE(resize(320, 240));
    const int bar = appkit::ui::menu_bar_height();
    EXPECT_EQ(bar, 38);
    EXPECT_EQ(app_->ViewTop(), bar);
    EXPECT_EQ(view().ClientHeight(), 240 - app_->ViewTop() - app_->ViewBottomMargin());
    int second_row = 0;
    for (const std::string& t : MenuFrame::kTitles) {
        const appkit::Rect r = appkit::ui::menu_title_rect(t);
        ASSERT_GT(r.Width(), 0) << t << " is not drawn";
        EXPECT_LE(r.right, 320) << t;
        EXPECT_LE(r.bottom, bar) << t;
        if (r.top >= 19) ++second_row;
    }
    EXPECT_GT(second_row, 0);
    // A click on a second-row title opens its menu: the e2e case `narrow` clicks one in the real
    // editor (a click here would need the pointer of a display other tests' windows share).
    EXPECT_GE(appkit::ui::menu_title_rect("Help").top, 19);
}

// A file dialog that checks where its parts were drawn once it is on screen, then closes.
class MeasuredFileDialog : public appkit::FileDialog {
public:
    MeasuredFileDialog() : FileDialog(true, ".3d", "", 0, "Model Files (*.3d)|*.3d||") { SetPreviewSize(222, 221); }
    void OnIdleDialog() override {
        FileDialog::OnIdleDialog();
        if (++passes < 12) return;
        for (const char* part : {"window", "name", "button"}) rects.push_back(appkit::ui::dialog_part_rect(part));
        EndDialog(appkit::IDCANCEL);
    }
    int passes = 0;
    std::vector<appkit::Rect> rects;
};

// In the smallest window the editor offers, the Open dialog (with its preview panel) stays inside
// the window and shows its name field and its Open button whole.
TEST_F(AppKitMenus, TheOpenDialogFitsA320By240Window) {
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{320, 240}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        ASSERT_NO_FATAL_FAILURE(resize(w, h));
        MeasuredFileDialog dialog;
        dialog.DoModal();
        ASSERT_EQ(dialog.rects.size(), 3u);
        for (size_t k = 0; k < dialog.rects.size(); ++k) {
            const appkit::Rect& r = dialog.rects[k];
            SCOPED_TRACE(k);
            EXPECT_GT(r.Width(), 0);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, w);
            EXPECT_LE(r.bottom, h);
        }
        EXPECT_GE(dialog.rects[1].Width(), 60) << "the name field has room to type in";
    }
}

// A laid-out dialog larger than the window, its first field far to the right of its label and
// given the keyboard at opening (as an effect's settings are), closing after it has been shown.
class WideSettingsDialog : public appkit::Dialog {
public:
    WideSettingsDialog() : Dialog("Settings") {
        AddStatic(kLabel, "Spray Size");
        AddNumber(kField, "", &size);
        AddNumber(kOther, "", &rate);
        SetLayout(420, 330, false);
        SetControlRect(kLabel, appkit::Rect{8, 30, 120, 46});
        SetControlRect(kField, appkit::Rect{250, 28, 400, 48});
        SetControlRect(kOther, appkit::Rect{250, 290, 400, 310});
    }
    void OnIdleDialog() override {
        if (++passes < 12) return;
        for (const char* part : {"window", "first"}) rects.push_back(appkit::ui::dialog_part_rect(part));
        EndDialog(appkit::IDCANCEL);
    }
    static constexpr int kLabel = 1000, kField = 1001, kOther = 1002;
    float size = 1, rate = 100;
    int passes = 0;
    std::vector<appkit::Rect> rects;
};

// A dialog larger than the smallest window opens scrolled to its top left corner: the keyboard
// given to its first field does not scroll it sideways, so its labels show whole.
TEST_F(AppKitMenus, ADialogLargerThanTheWindowOpensWithItsLabelsWhole) {
    ASSERT_NO_FATAL_FAILURE(resize(320, 240));
    WideSettingsDialog dialog;
    dialog.DoModal();
    ASSERT_EQ(dialog.rects.size(), 2u);
    const appkit::Rect& window = dialog.rects[0];
    const appkit::Rect& label = dialog.rects[1];
    EXPECT_LE(window.right, 320);
    ASSERT_GT(label.Width(), 0);
    EXPECT_GE(label.left, window.left) << "the label starts left of the dialog's window: scrolled sideways";
    EXPECT_LE(label.left, window.left + 16);
}

// The same dialog with the keyboard given at opening to its field at the bottom, below the
// smallest window's height: it opens at its top left corner all the same, its first label in
// view (the field is reached by scrolling or Tab).
class TallSettingsDialog : public WideSettingsDialog {
public:
    bool OnInitDialog() override {
        SetFocus(kOther);
        return WideSettingsDialog::OnInitDialog();
    }
};

TEST_F(AppKitMenus, ADialogTallerThanTheWindowOpensAtItsTop) {
    ASSERT_NO_FATAL_FAILURE(resize(320, 240));
    TallSettingsDialog dialog;
    dialog.DoModal();
    ASSERT_EQ(dialog.rects.size(), 2u);
    const appkit::Rect& window = dialog.rects[0];
    const appkit::Rect& label = dialog.rects[1];
    EXPECT_LE(window.bottom, 240);
    ASSERT_GT(label.Width(), 0);
    EXPECT_GE(label.top, window.top) << "the first label lies above the dialog's window: scrolled down";
    EXPECT_LE(label.top, window.top + 60);
    EXPECT_GE(label.left, window.left);
}

// A resizable laid-out dialog 520 x 380 that keeps its place as Model Information does: at
// opening it puts itself where it was last closed (MoveWindow), or stays where it opens. It notes
// the sizes it is told of, and where its window and its first label show once drawn.
class KeptPlaceDialog : public appkit::Dialog {
public:
    explicit KeptPlaceDialog(const appkit::Rect* place) : Dialog("Kept Place"), place_(place) {
        AddStatic(kLabel, "Polygons:");
        AddStatic(kValue, "0");
        AddButton(appkit::kIdOk, "Close", {});
        SetLayout(520, 380, true);
        SetControlRect(kLabel, appkit::Rect{10, 30, 80, 46});
        SetControlRect(kValue, appkit::Rect{85, 30, 150, 46});
        SetControlRect(appkit::kIdOk, appkit::Rect{425, 340, 505, 362});
    }
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        if (place_) MoveWindow(*place_);
        sizes.clear();
        return true;
    }
    void OnSize(int width, int height) override { sizes.push_back({width, height}); }
    void OnIdleDialog() override {
        if (++passes < 12) return;
        for (const char* part : {"window", "first"}) rects.push_back(appkit::ui::dialog_part_rect(part));
        EndDialog(appkit::IDOK);
    }
    static constexpr int kLabel = 1067, kValue = 1001;
    std::vector<std::pair<int, int>> sizes;
    std::vector<appkit::Rect> rects;
    int passes = 0;

private:
    const appkit::Rect* place_;
};

// The dialog opens inside the program's window at any size: at 800 x 600 where it was kept; at
// 320 x 240 moved in, its first label at its top left (the rest through its scroll bars), also
// when kept at a place of a larger window. Cut to fit, it keeps its own size, which is what it
// would store: the window's smaller one is never told as its size.
TEST_F(AppKitMenus, ADialogThatKeepsItsPlaceOpensInsideTheWindowAtItsOwnSize) {
    const appkit::Rect kept{140, 110, 660, 490};  // centred in 800 x 600
    const struct {
        int w, h;
        const appkit::Rect* place;
    } cases[] = {{800, 600, &kept}, {320, 240, &kept}, {320, 240, nullptr}, {800, 600, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + (c.place ? ", kept place" : ""));
        ASSERT_NO_FATAL_FAILURE(resize(c.w, c.h));
        KeptPlaceDialog dialog(c.place);
        EXPECT_EQ(dialog.DoModal(), appkit::IDOK);
        ASSERT_EQ(dialog.rects.size(), 2u);
        const appkit::Rect& window = dialog.rects[0];
        const appkit::Rect& label = dialog.rects[1];
        EXPECT_GE(window.left, 0);
        EXPECT_GE(window.top, 0);
        EXPECT_LE(window.right, c.w);
        EXPECT_LE(window.bottom, c.h);
        if (c.w == 800 && c.place) { EXPECT_EQ(window, kept); }
        ASSERT_GT(label.Width(), 0);
        EXPECT_GE(label.left, window.left);
        EXPECT_LE(label.left, window.left + 20);
        EXPECT_GE(label.top, window.top);
        EXPECT_LE(label.top, window.top + 60);
        EXPECT_EQ(dialog.WindowRect().Width(), 520);
        EXPECT_EQ(dialog.WindowRect().Height(), 380);
        EXPECT_TRUE(dialog.sizes.empty()) << "told of a size " << dialog.sizes[0].first << " x " << dialog.sizes[0].second;
    }
}

}  // namespace
