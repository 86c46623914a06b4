// The application kit in a real window: command routing by number, menu item states, posted
// commands and paints, accelerator keys, timers, dropped files, the recent-file list kept in the
// settings file, the shell command and the window's close.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/appkit.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "support/support.h"

namespace {

namespace appkit = plat::appkit;

std::vector<std::string>* Journal = nullptr;
void note(const std::string& s) {
    if (Journal) Journal->push_back(s);
}

// Each target handles its own command and one command all four know (100).
class TestDoc : public appkit::Document {
public:
    bool OnCommand(int id) override { return (id == 2 || id == 100) && (note("doc " + std::to_string(id)), true); }
    bool OnNewDocument() override {
        note("new");
        return Document::OnNewDocument();
    }
    bool OnOpenDocument(const std::string& path) override {
        if (!Document::OnOpenDocument(path)) return false;
        note("open " + path.substr(path.find_last_of('/') + 1));
        return true;
    }
};
class TestView : public appkit::View {
public:
    bool OnCommand(int id) override { return (id == 1 || id == 100) && (note("view " + std::to_string(id)), true); }
    bool OnUpdateCommand(appkit::CmdUI& ui) override {
        if (ui.id != 1) return false;
        ui.checked = true;
        return true;
    }
    void OnDraw() override { note("draw"); }
    void OnSize(int type, int w, int h) override {
        note("size " + std::to_string(type) + " " + std::to_string(w) + "x" + std::to_string(h));
    }
    void OnInitialUpdate() override { note("initial update"); }
    void OnTimer(int id) override { note("timer " + std::to_string(id)); }
};
class TestFrame : public appkit::Frame {
public:
    bool OnCreate() override {
        Menu() = {appkit::MenuItem::Popup("&File", {appkit::MenuItem::Command("&New\tCtrl+N", appkit::ID_FILE_NEW),
                                                    appkit::MenuItem::Command("Three", 3)})};
        Accelerators() = {{SDLK_n, appkit::Accelerator::Ctrl, appkit::ID_FILE_NEW}, {SDLK_F2, 0, 3}, {SDLK_F3, 0, 9}};
        return true;
    }
    bool OnCommand(int id) override {
        return (id == 3 || id == 9 || id == 100) && (note("frame " + std::to_string(id)), true);
    }
    // Command 9 has a handler but no update rule: its item is greyed and its key does nothing.
    bool OnUpdateCommand(appkit::CmdUI& ui) override { return ui.id == 3; }
};
class TestApp : public appkit::App {
public:
    TestApp() : App("appkit_test") {
        appkit::DocTemplate t;
        t.document = [] { return std::make_unique<TestDoc>(); };
        t.frame = [] { return std::make_unique<TestFrame>(); };
        t.view = [] { return std::make_unique<TestView>(); };
        AddDocTemplate(std::move(t));
    }
    bool InitInstance() override { return ProcessShellCommand(); }
    int OnIdle(long) override {
        ++idle_calls;
        if (idle_again_in > 0) IdleAgainIn(idle_again_in);
        return idle_answer;
    }
    int idle_calls = 0;
    int idle_answer = 0;  // 1: something moves, call again
    int64_t idle_again_in = 0;  // above 0: call again after so many milliseconds
    bool OnCommand(int id) override {
        if (id == 4 || id == 100) {
            note("app " + std::to_string(id));
            return true;
        }
        return App::OnCommand(id);
    }
};

class AppKit : public ::testing::Test {
protected:
    void SetUp() override {
        Journal = &journal_;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved_ = old ? old : "";
        had_ = old != nullptr;
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        testsupport::write_file(config_ / "a.3d", "a");
        testsupport::write_file(config_ / "b.3d", "b");
        testsupport::write_file(config_ / "c.3d", "c");
        old_handler_ = appkit::SetMessageHandler([this](const std::string& t, const std::string&, int) {
            messages_.push_back(t);
            return appkit::IDOK;
        });
    }
    void TearDown() override {
        app_.reset();
        appkit::SetMessageHandler(old_handler_);
        if (had_) ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        Journal = nullptr;
    }
    // Starts the application with these arguments (the window is made).
    bool start(std::vector<std::string> args = {}) {
        app_ = std::make_unique<TestApp>();
        app_->SetArguments(std::move(args));
        app_->LoadStdProfileSettings(2);
        return app_->InitInstance();
    }
    void pump(int times = 3) {
        for (int i = 0; i < times; ++i) app_->PumpOnce(false);
    }
    bool noted(const std::string& s) const {
        for (const std::string& j : journal_)
            if (j == s) return true;
        return false;
    }
    testsupport::TempDir config_;
    std::vector<std::string> journal_, messages_;
    std::unique_ptr<TestApp> app_;
    appkit::MessageHandler old_handler_;
    std::string saved_;
    bool had_ = false;
};

TEST_F(AppKit, CommandsGoToTheViewThenTheDocumentTheFrameAndTheApplication) {
    ASSERT_TRUE(start());
    journal_.clear();
    for (int id : {1, 2, 3, 4, 100}) EXPECT_TRUE(app_->RouteCommand(id)) << id;
    EXPECT_EQ(journal_, (std::vector<std::string>{"view 1", "doc 2", "frame 3", "app 4", "view 100"}));
    EXPECT_FALSE(app_->RouteCommand(5));
    // Item states: the update rule's check mark; a command nobody knows is greyed.
    EXPECT_TRUE(app_->UpdateCommand(1).checked);
    EXPECT_FALSE(app_->UpdateCommand(5).enabled);
    EXPECT_TRUE(app_->UpdateCommand(appkit::ID_FILE_NEW).enabled);
    // A check mark set by a handler directly stays on the item.
    EXPECT_TRUE(app_->MainFrame()->CheckMenuItem(3, true));
    EXPECT_TRUE(app_->MainFrame()->FindMenuItem(3)->checked);
    EXPECT_FALSE(app_->MainFrame()->CheckMenuItem(77, true));
}

TEST_F(AppKit, StartingWithoutAFileMakesANewDocumentSizedToTheView) {
    ASSERT_TRUE(start({"-switch"}));
    EXPECT_TRUE(noted("new"));
    EXPECT_TRUE(noted("initial update"));
    // The view lies between the menu bar and the status bar of the 800 x 600 window.
    EXPECT_TRUE(noted("size 0 800x562"));
    EXPECT_EQ(app_->ActiveDocument()->GetTitle(), "Untitled");
}

TEST_F(AppKit, AFileOnTheCommandLineIsOpenedOrTheStartFails) {
    ASSERT_TRUE(start({config_ / "a.3d"}));
    EXPECT_TRUE(noted("open a.3d"));
    EXPECT_EQ(app_->ActiveDocument()->GetTitle(), "a.3d");
    EXPECT_FALSE(start({config_ / "none.3d"}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("none.3d"), std::string::npos);
}

TEST_F(AppKit, PostedCommandsPaintsAndKeysRunInTheLoop) {
    ASSERT_TRUE(start());
    pump(6);
    journal_.clear();
    app_->PostCommand(4);
    app_->ActiveView()->Invalidate();
    app_->PumpOnce(false);
    EXPECT_EQ(journal_, (std::vector<std::string>{"app 4", "draw"}));
    journal_.clear();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(app_->MainWindow()->sdl());
    e.key.keysym.sym = SDLK_F2;
    e.key.keysym.scancode = SDL_SCANCODE_F2;
    SDL_PushEvent(&e);
    e.key.keysym.sym = SDLK_F3;
    e.key.keysym.scancode = SDL_SCANCODE_F3;
    SDL_PushEvent(&e);
    e.key.keysym.sym = SDLK_n;
    e.key.keysym.scancode = SDL_SCANCODE_N;
    e.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&e);
    pump();
    EXPECT_TRUE(noted("frame 3"));
    EXPECT_FALSE(noted("frame 9"));
    EXPECT_TRUE(noted("new"));
}

// While OnIdle asks for more, its calls are frames: one per refresh of the display, and a paint
// asked for between them waits for the refresh as well.
TEST_F(AppKit, IdleFramesAndPaintsKeepTheDisplaysPace) {
    ASSERT_TRUE(start());
    pump(10);
    plat::TestClock clock(100000);
    const int64_t period = app_->FramePeriodMs();
    if (period == 0) GTEST_SKIP() << "unpaced (KVL_UNPACED=1)";
    app_->idle_answer = 1;
    app_->idle_calls = 0;
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);  // input starts idle processing again
    pump(10);           // the paints owed to the menus after input (this view presents nothing), then idle
    EXPECT_EQ(app_->idle_calls, 1);
    clock.advance(period - 1);
    pump(3);
    EXPECT_EQ(app_->idle_calls, 1) << "held until a refresh has passed";
    clock.advance(1);
    pump(3);
    EXPECT_EQ(app_->idle_calls, 2);

    journal_.clear();
    app_->ActiveView()->Invalidate();
    pump(3);
    EXPECT_FALSE(noted("draw"));
    EXPECT_EQ(app_->idle_calls, 2) << "the paint comes first";
    clock.advance(period);
    pump(1);
    EXPECT_TRUE(noted("draw"));

    // An idle call that asks for nothing more is not held: it only waits for the refresh when the
    // one before asked for more.
    app_->idle_answer = 0;
    clock.advance(period);
    pump(1);
    EXPECT_EQ(app_->idle_calls, 3);
}

// An idle handler that has nothing to do until a later time is not called again before it (the
// loop sleeps meanwhile), then called once it has come.
TEST_F(AppKit, IdleCallsWaitForTheTimeTheHandlerNames) {
    ASSERT_TRUE(start());
    pump(10);
    plat::TestClock clock(100000);
    app_->idle_again_in = 100;
    app_->idle_calls = 0;
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);  // input starts idle processing again
    pump(10);
    EXPECT_EQ(app_->idle_calls, 1);
    clock.advance(99);
    pump(5);
    EXPECT_EQ(app_->idle_calls, 1) << "called before its time";
    app_->idle_again_in = 0;  // the next call names no time
    clock.advance(1);
    pump(1);
    EXPECT_EQ(app_->idle_calls, 2);
    clock.advance(100);
    pump(5);
    EXPECT_EQ(app_->idle_calls, 2) << "no time named: no further call without a message";
}

TEST_F(AppKit, TimersFireUntilKilled) {
    ASSERT_TRUE(start());
    app_->SetTimer(7, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pump(1);
    EXPECT_TRUE(noted("timer 7"));
    app_->KillTimer(7);
    journal_.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pump(2);
    EXPECT_FALSE(noted("timer 7"));
}

// The window system's drop of a file, as a file manager sends it.
void push_drop(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = static_cast<char*>(SDL_malloc(path.size() + 1));
    std::memcpy(e.drop.file, path.c_str(), path.size() + 1);
    SDL_PushEvent(&e);
}

TEST_F(AppKit, DroppedFilesOpenOnlyWhenAccepted) {
    ASSERT_TRUE(start());
    push_drop(config_ / "b.3d");
    pump();
    EXPECT_FALSE(noted("open b.3d"));
    app_->DragAcceptFiles();
    push_drop(config_ / "b.3d");
    pump();
    EXPECT_TRUE(noted("open b.3d"));
}

// A dialog that runs `pass` on each pass of its message loop.
class PassingDialog : public appkit::Dialog {
public:
    explicit PassingDialog(std::function<void(PassingDialog&)> pass) : Dialog("Passing"), pass_(std::move(pass)) {}
    void OnIdleDialog() override { pass_(*this); }
    int passes = 0;

private:
    std::function<void(PassingDialog&)> pass_;
};

// A file dropped while a dialog is up is not opened behind it: it waits until the dialog has
// closed, then opens.
TEST_F(AppKit, AFileDroppedUnderADialogOpensOnceTheDialogHasClosed) {
    ASSERT_TRUE(start());
    app_->DragAcceptFiles();
    pump();
    bool opened_under = false;
    size_t waiting = 0;
    PassingDialog dialog([&](PassingDialog& d) {
        if (++d.passes == 1) push_drop(config_ / "b.3d");
        if (d.passes == 8) {
            opened_under = noted("open b.3d");
            waiting = app_->DropsWaiting();
            d.EndDialog(appkit::IDCANCEL);
        }
    });
    dialog.DoModal();
    ASSERT_EQ(dialog.passes, 8) << "the dialog ran its own loop";
    EXPECT_FALSE(opened_under);
    EXPECT_EQ(waiting, 1u);
    pump();
    EXPECT_TRUE(noted("open b.3d"));
    EXPECT_EQ(app_->DropsWaiting(), 0u);
}

TEST_F(AppKit, TheRecentFileListIsKeptNewestFirstInTheSettingsFile) {
    ASSERT_TRUE(start());
    for (const char* f : {"a.3d", "b.3d", "a.3d", "c.3d"}) ASSERT_NE(app_->OpenDocumentFile(config_ / f), nullptr);
    EXPECT_EQ(app_->RecentFiles(), (std::vector<std::string>{config_ / "c.3d", config_ / "a.3d"}));
    EXPECT_EQ(app_->ProfilePath(), config_ / "appkit_test/appkit_test.ini");
    const plat::ProfileFile ini(app_->ProfilePath());
    EXPECT_EQ(ini.get_string("Recent File List", "File1", ""), config_ / "c.3d");
    EXPECT_EQ(ini.get_string("Recent File List", "File2", ""), config_ / "a.3d");
    EXPECT_FALSE(ini.get("Recent File List", "File3"));
    // A new run reads it back; the first entry opens through its command.
    ASSERT_TRUE(start());
    EXPECT_EQ(app_->RecentFiles().size(), 2u);
    journal_.clear();
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_MRU_FIRST));
    EXPECT_TRUE(noted("open c.3d"));
    EXPECT_FALSE(app_->UpdateCommand(appkit::ID_FILE_MRU_FIRST + 2).enabled);
    EXPECT_TRUE(app_->WriteProfileInt("Section", "Key", 42));
    EXPECT_EQ(app_->GetProfileInt("Section", "Key", 0), 42);
}

TEST_F(AppKit, ClosingTheWindowEndsTheLoop) {
    ASSERT_TRUE(start());
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(app_->MainWindow()->sdl());
    SDL_PushEvent(&e);
    bool more = true;
    for (int i = 0; i < 5 && more; ++i) more = app_->PumpOnce(false);
    EXPECT_FALSE(more);
    EXPECT_TRUE(app_->QuitRequested());
}

}  // namespace
