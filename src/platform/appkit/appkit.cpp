// appkit: application, document, view and frame; command routing, the message loop and settings.
#include "platform/appkit/appkit.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/appkit/appkit_ui.h"
#include "platform/clock.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/debugout.h"
#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/profile.h"

namespace plat::appkit {

namespace {

App*& current_app() {
    static App* app = nullptr;
    return app;
}

MessageHandler& message_handler() {
    static MessageHandler handler;
    return handler;
}

constexpr const char* kRecentSection = "Recent File List";

}  // namespace

// --- Message boxes ---

int MessageBox(const std::string& text, const std::string& caption, int kind) {
    if (message_handler()) return message_handler()(text, caption, kind);
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    App* app = App::Current();
    if (ui::running() && app && app->MainWindow()) return app->DoMessageBox(text, caption, kind);
    const int buttons = kind & 0xF;
    return buttons == MB_YESNOCANCEL || buttons == MB_YESNO ? IDYES : IDOK;
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    MessageHandler old = std::move(message_handler());
    message_handler() = std::move(handler);
    return old;
}

// --- Document ---

bool Document::OnNewDocument() {
    path_.clear();
    modified_ = false;
    return true;
}

bool Document::DoFileSave() { return !path_.empty() && OnSaveDocument(path_); }

std::string Document::SaveQuestion() const { return "Save changes to " + GetTitle() + "?"; }

bool Document::OnOpenDocument(const std::string& path) {
    // Only a plain file: a pipe would hold the open for ever, a device would never end.
    std::string why;
    FILE* f = plat::fs_is_directory(path) ? nullptr : plat::fs_fopen_plain(path, "rb", &why);
    if (!f) {
        const bool there = plat::fs_exists(path) && !plat::fs_is_directory(path);
        MessageBox("Cannot open the file " + path + (there ? ": " + why : std::string()) + ".", "", MB_OK | MB_ICONERROR);
        return false;
    }
    std::fclose(f);
    return true;
}

bool Document::OnSaveDocument(const std::string&) { return true; }

void Document::SetPathName(const std::string& path, bool addToRecentFiles) {
    path_ = path;
    if (addToRecentFiles && App::Current()) App::Current()->AddToRecentFileList(path);
}

std::string Document::GetTitle() const {
    if (path_.empty()) return "Untitled";
    const size_t cut = path_.find_last_of("/\\");
    return cut == std::string::npos ? path_ : path_.substr(cut + 1);
}

// --- View ---

void View::Invalidate() {
    if (app_) app_->PostCommand(0);  // command 0 asks for a paint
}

bool View::SetTimer(int id, int periodMs) {
    if (!app_) return false;
    app_->SetTimer(id, periodMs);
    return true;
}

void View::KillTimer(int id) {
    if (app_) app_->KillTimer(id);
}

int MouseFlagsOf(const WindowMessage& m) {
    int flags = 0;
    if (m.buttons & 1) flags |= MK_LBUTTON;
    if (m.buttons & 2) flags |= MK_RBUTTON;
    if (m.shift) flags |= MK_SHIFT;
    if (m.ctrl) flags |= MK_CONTROL;
    return flags;
}

void View::OnMessage(const WindowMessage& m) {
    const int flags = MouseFlagsOf(m);
    switch (m.kind) {
    case WindowMessageKind::MouseMove: OnMouseMove(flags, m.x, m.y); break;
    case WindowMessageKind::MouseButtonDown:
        if (m.button == 0) {
            OnLButtonDown(flags, m.x, m.y);
            if (m.clicks >= 2) OnLButtonDblClk(flags, m.x, m.y);
        } else if (m.button == 1) {
            OnRButtonDown(flags, m.x, m.y);
        }
        break;
    case WindowMessageKind::MouseButtonUp:
        if (m.button == 0) OnLButtonUp(flags, m.x, m.y);
        else if (m.button == 1) OnRButtonUp(flags, m.x, m.y);
        break;
    default: break;
    }
}

void View::SetCursor(CursorShape shape) {
    cursor_ = shape;
    if (!window_ || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    // System cursors are made once and kept for the run.
    static SDL_Cursor* cursors[3] = {};
    const int k = static_cast<int>(shape);
    if (!cursors[k]) {
        const SDL_SystemCursor ids[3] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_CROSSHAIR};
        cursors[k] = SDL_CreateSystemCursor(ids[k]);
    }
    if (cursors[k]) SDL_SetCursor(cursors[k]);
}

void View::SetCursorPos(int x, int y) {
    if (!window_ || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    const int top = app_ ? app_->ViewTop() : 0;
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window_), x, y + top);
}

void View::TrackPopupMenu(const MenuItem& popup, int x, int y) {
    if (app_) app_->OpenPopup(popup, x, y + app_->ViewTop());
}

void View::Attach(Document* document, App* app, void* window) {
    document_ = document;
    app_ = app;
    window_ = window;
}

void View::SetClientSize(int width, int height) {
    width_ = width;
    height_ = height;
}

// --- Frame ---

namespace {

MenuItem* find_item(std::vector<MenuItem>& items, int id) {
    for (MenuItem& m : items) {
        if (!m.separator && m.items.empty() && m.id == id) return &m;
        if (MenuItem* found = find_item(m.items, id)) return found;
    }
    return nullptr;
}

bool check_items(std::vector<MenuItem>& items, int id, bool checked) {
    bool any = false;
    for (MenuItem& m : items) {
        if (m.items.empty() && !m.separator && m.id == id) {
            m.checked = checked;
            any = true;
        }
        any = check_items(m.items, id, checked) || any;
    }
    return any;
}

bool delete_items(std::vector<MenuItem>& items, int id) {
    bool any = false;
    for (size_t i = 0; i < items.size();) {
        MenuItem& m = items[i];
        if (m.items.empty() && !m.separator && m.id == id) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            any = true;
            continue;
        }
        any = delete_items(m.items, id) || any;
        ++i;
    }
    return any;
}

// The list holding the command item `id` and the item's index in it.
std::vector<MenuItem>* find_list(std::vector<MenuItem>& items, int id, size_t& index, MenuItem** popup,
                                 MenuItem* parent) {
    for (size_t i = 0; i < items.size(); ++i) {
        MenuItem& m = items[i];
        if (!m.separator && m.items.empty() && m.id == id) {
            index = i;
            if (popup) *popup = parent;
            return &items;
        }
        if (std::vector<MenuItem>* found = find_list(m.items, id, index, popup, &m)) return found;
    }
    return nullptr;
}

}  // namespace

void GetUsableDisplayArea(int& width, int& height) {
    width = 640;
    height = 480;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0) {
        width = r.w;
        height = r.h;
    }
}

MenuItem* Frame::FindMenuItem(int id) { return find_item(menu_, id); }

bool Frame::DeleteMenuItem(int id) { return delete_items(menu_, id); }

MenuItem* Frame::FindPopupOf(int id) {
    size_t index = 0;
    MenuItem* popup = nullptr;
    return find_list(menu_, id, index, &popup, nullptr) ? popup : nullptr;
}

bool Frame::InsertMenuItem(int beforeId, MenuItem item, bool columns) {
    size_t index = 0;
    std::vector<MenuItem>* list = find_list(menu_, beforeId, index, nullptr, nullptr);
    if (!list) return false;
    if (columns) {
        int before = 0;
        for (size_t i = 0; i < index; ++i)
            if (!(*list)[i].separator) ++before;
        item.columnBreak = before > 0 && before % kMenuColumnItems == 0;
    }
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    return true;
}

bool Frame::CheckMenuItem(int id, bool checked) { return check_items(menu_, id, checked); }

void Frame::SetStatusText(int pane, const std::string& text) {
    if (pane < 0) return;
    if (static_cast<size_t>(pane) >= status_.size()) status_.resize(static_cast<size_t>(pane) + 1);
    status_[static_cast<size_t>(pane)] = text;
}

// --- Hidden render window ---

struct HiddenRenderWindow::Scope::Saved {
    plat::d3d::DriverFactory factory;
};

HiddenRenderWindow::HiddenRenderWindow() = default;
HiddenRenderWindow::~HiddenRenderWindow() = default;

bool HiddenRenderWindow::Create(int width, int height) {
    if (window_) return true;
    plat::WindowOptions o;
    o.title = "preview";
    o.width = std::max(1, width);
    o.height = std::max(1, height);
    o.hidden = true;
    std::string error;
    window_ = plat::Window::create(o, &error);
    return window_ != nullptr;
}

void* HiddenRenderWindow::Handle() const { return window_ ? window_->sdl() : nullptr; }

HiddenRenderWindow::Scope::Scope(HiddenRenderWindow& window) : saved_(std::make_unique<Saved>()) {
    saved_->factory = plat::d3d::driver_factory();
    if (SDL_Window* w = window.window_ ? window.window_->sdl() : nullptr)
        plat::d3d::set_driver_factory([w](plat::d3d::Driver** out) { return plat::d3d::create_gl_driver(w, out); });
}

HiddenRenderWindow::Scope::~Scope() { plat::d3d::set_driver_factory(std::move(saved_->factory)); }

// --- App ---

App::App(std::string name) : name_(std::move(name)) { current_app() = this; }

App::~App() {
    ui::shutdown();
    if (window_) plat::d3d::set_gl_present_hook(window_->sdl(), nullptr);
    // The view goes first: it owns the renderer, which draws into the window.
    view_.reset();
    frame_.reset();
    document_.reset();
    window_.reset();
    if (current_app() == this) current_app() = nullptr;
}

App* App::Current() { return current_app(); }

int App::Run(int argc, char** argv) {
    args_.clear();
    command_line_.clear();
    for (int i = 1; i < argc; ++i) {
        args_.emplace_back(argv[i]);
        if (i > 1) command_line_ += ' ';
        command_line_ += argv[i];
    }
    if (!InitInstance()) {
        if (exit_code_ == 0) exit_code_ = 1;
        ExitInstance();
        return exit_code_;
    }
    while (PumpOnce(true)) {
    }
    return ExitInstance();
}

int App::OnIdle(long) {
    // Menu items take their states from the update rules as the menus are drawn, so there is
    // nothing to bring up to date here.
    return 0;
}

std::string App::ProfilePath() const {
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
    else base = ".";
    return base + "/" + name_ + "/" + name_ + ".ini";
}

std::string App::GetProfileString(const std::string& section, const std::string& key, const std::string& def) const {
    return plat::profile_get_string(ProfilePath(), section, key, def);
}

int App::GetProfileInt(const std::string& section, const std::string& key, int def) const {
    return plat::profile_get_int(ProfilePath(), section, key, def);
}

namespace {

// A settings file that cannot be read or written is named with the reason and what is lost (on
// standard error and through the refusal hook: the editor's log).
bool profile_refused(const std::string& path, const std::string& why, const std::string& lost) {
    plat::file_refusal_report(path, why + "; " + lost);
    return false;
}

// Writes profile to path; a failure is named.
bool profile_save(const plat::ProfileFile& profile, const std::string& path, const std::string& lost) {
    std::string why;
    if (!profile.ok()) return profile_refused(path, "it cannot be read (" + profile.error() + ")", lost);
    if (!profile.save(path, &why)) return profile_refused(path, "it cannot be written (" + why + ")", lost);
    return true;
}

}  // namespace

bool App::WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
    std::error_code ec;
    const std::string path = ProfilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    plat::ProfileFile profile(path);
    if (profile.ok()) profile.set(section, key, value);
    return profile_save(profile, path, "the setting " + key + " is not kept");
}

bool App::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    return WriteProfileString(section, key, std::to_string(value));
}

void App::LoadStdProfileSettings(int n) {
    recent_max_ = std::clamp(n, 0, ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1);
    recent_.clear();
    const plat::ProfileFile profile(ProfilePath());
    for (int i = 1; i <= recent_max_; ++i) {
        const std::string path = profile.get_string(kRecentSection, "File" + std::to_string(i), "");
        if (!path.empty()) recent_.push_back(path);
    }
}

void App::AddToRecentFileList(const std::string& path) {
    if (recent_max_ == 0 || path.empty()) return;
    std::string full = path;
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(path, ec);
    if (!ec) full = abs.lexically_normal().string();
    recent_.erase(std::remove(recent_.begin(), recent_.end(), full), recent_.end());
    recent_.insert(recent_.begin(), full);
    if (recent_.size() > static_cast<size_t>(recent_max_)) recent_.resize(static_cast<size_t>(recent_max_));
    std::error_code ec2;
    std::filesystem::create_directories(std::filesystem::path(ProfilePath()).parent_path(), ec2);
    const std::string file = ProfilePath();
    plat::ProfileFile profile(file);
    if (profile.ok()) {
        for (int i = 1; i <= recent_max_; ++i) {
            const size_t k = static_cast<size_t>(i - 1);
            if (k < recent_.size()) profile.set(kRecentSection, "File" + std::to_string(i), recent_[k]);
            else profile.remove_key(kRecentSection, "File" + std::to_string(i));
        }
    }
    profile_save(profile, file, "the recent files list is not kept");
}

bool App::MakeFrameObjects() {
    if (frame_) return true;
    if (!template_.frame || !template_.view || !template_.document) return false;
    document_ = template_.document();
    frame_ = template_.frame();
    view_ = template_.view();
    frame_->view_ = view_.get();
    document_->view_ = view_.get();
    if (!frame_->OnCreate()) {
        std::fprintf(stderr, "%s: cannot make the main frame\n", name_.c_str());
        view_.reset();
        frame_.reset();
        document_.reset();
        return false;
    }
    view_->Attach(document_.get(), this, nullptr);
    return true;
}

bool App::CreateFrame() {
    if (window_) return true;
    if (!MakeFrameObjects()) return false;

    CreateStruct cs;
    cs.cx = std::max(320, GetProfileInt("Settings", "WindowWidth", 800));
    cs.cy = std::max(240, GetProfileInt("Settings", "WindowHeight", 600));
    std::string error;
    if (!plat::video_start(&error)) {  // the display's size for the frame
        std::fprintf(stderr, "%s: %s\n", name_.c_str(), error.c_str());
        return false;
    }
    frame_->PreCreateWindow(cs);
    plat::WindowOptions o;
    o.title = template_.title.empty() ? name_ : template_.title;
    o.width = std::max(320, cs.cx);
    o.height = std::max(240, cs.cy);
    o.hidden = true;
    window_ = plat::Window::create(o, &error);
    if (!window_) {
        std::fprintf(stderr, "%s: cannot make the window: %s\n", name_.c_str(), error.c_str());
        return false;
    }
    pacer_ = FramePacer::for_window(window_->sdl());
    SDL_SetWindowResizable(window_->sdl(), SDL_TRUE);
    if (cs.x >= 0 && cs.y >= 0) SDL_SetWindowPosition(window_->sdl(), cs.x, cs.y);
    window_->events().set_handler([this](const WindowMessage& m) { DispatchMessage(m); });
    view_->Attach(document_.get(), this, window_->sdl());
    ui::init(window_->sdl(), this);
    plat::d3d::use_gl_driver(window_->sdl());
    LayoutView();
    return true;
}

void App::LayoutView() {
    if (!window_ || !view_) return;
    int w = 0, h = 0;
    window_->client_size(w, h);
    const int top = ViewTop(), bottom = ViewBottomMargin();
    const int vh = std::max(0, h - top - bottom);
    plat::d3d::set_gl_view_area(window_->sdl(), plat::d3d::Rect{0, top, w, top + vh});
    const bool minimised = (SDL_GetWindowFlags(window_->sdl()) & SDL_WINDOW_MINIMIZED) != 0;
    view_->SetClientSize(minimised ? 0 : w, minimised ? 0 : vh);
    view_->OnSize(minimised ? 1 : 0, minimised ? 0 : w, minimised ? 0 : vh);
    paint_ = true;
}

bool App::ProcessShellCommand() {
    if (!CreateFrame()) return false;
    for (const std::string& a : args_)
        if (!a.empty() && a[0] != '-') return OpenDocumentFile(a) != nullptr;
    return OnFileNew();
}

bool App::SaveModified() {
    if (!document_ || !document_->IsModified()) return true;
    struct Asking {
        int& depth;
        explicit Asking(int& d) : depth(d) { ++depth; }
        ~Asking() { --depth; }
    } asking(asking_);
    const std::string text = document_->SaveQuestion();
    int answer = IDNO;  // without a window and a handler nothing is saved
    if (message_handler() || (ui::running() && window_)) answer = MessageBox(text, name_, MB_YESNOCANCEL);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) return document_ && document_->DoFileSave();
    return true;
}

void App::SaveModifiedThen(const std::function<void()>& proceed) {
    if (SaveModified()) proceed();
}

int App::DoMessageBox(const std::string& text, const std::string& caption, int kind) {
    // The box sets the answer when it is pressed; a loop that has ended by then leaves it to the
    // shared cell.
    auto answer = std::make_shared<int>(0);
    if (window_ && (SDL_GetWindowFlags(window_->sdl()) & SDL_WINDOW_SHOWN) == 0) ShowMainWindow();
    ui::queue_message(text, caption, kind, [answer](int a) { *answer = a; });
    paint_ = true;
    while (*answer == 0)
        if (!PumpOnce(true)) break;  // the program ends: the box counts as cancelled
    if (*answer != 0) return *answer;
    return (kind & 0xF) == MB_OK ? IDOK : IDCANCEL;
}

bool App::OnFileNew() {
    if (document_ && document_->IsModified()) {
        if (!SaveModified()) return true;
        document_->SetModifiedFlag(false);
    }
    if (!frame_ && !CreateFrame()) return false;
    if (!document_->OnNewDocument()) return false;
    document_->SetPathName("", false);
    view_->OnInitialUpdate();
    paint_ = true;
    return true;
}

Document* App::OpenDocumentFile(const std::string& path) {
    if (!frame_ && !CreateFrame()) return nullptr;
    if (!document_->OnOpenDocument(path)) return nullptr;
    document_->SetPathName(path, true);
    document_->SetModifiedFlag(false);
    view_->OnInitialUpdate();
    paint_ = true;
    return document_.get();
}

void App::ShowMainWindow() {
    if (!window_) return;
    UpdateFrameTitle();
    window_->show();
    paint_ = true;
}

std::string App::FrameTitle() const {
    const std::string program = template_.title.empty() ? name_ : template_.title;
    if (!document_) return program;
    return document_->GetTitle() + (document_->IsModified() ? "*" : "") + " - " + program;
}

void App::UpdateFrameTitle() {
    if (!window_ || !view_) return;
    const std::string title = FrameTitle();
    if (title == title_) return;
    title_ = title;
    window_->set_title(title);
}

int App::ViewTop(int windowWidth) const {
    int top = ui::menu_bar_height(windowWidth);
    if (frame_ && frame_->toolbarVisible && !frame_->toolbar_.empty()) top += ui::toolbar_height();
    return top;
}

int App::ViewBottomMargin() const { return frame_ && !frame_->statusBarVisible ? 0 : ui::status_bar_height(); }

bool App::RouteCommand(int id) {
    if (frame_ && frame_->PreRouteCommand(id)) return true;
    if (view_ && view_->OnCommand(id)) return true;
    if (document_ && document_->OnCommand(id)) return true;
    if (frame_ && frame_->OnCommand(id)) return true;
    return OnCommand(id);
}

CmdUI App::UpdateCommand(int id) {
    CmdUI ui;
    ui.id = id;
    if (MenuItem* item = frame_ ? frame_->FindMenuItem(id) : nullptr) ui.checked = item->checked;
    if (view_ && view_->OnUpdateCommand(ui)) return ui;
    if (document_ && document_->OnUpdateCommand(ui)) return ui;
    if (frame_ && frame_->OnUpdateCommand(ui)) return ui;
    if (OnUpdateCommand(ui)) return ui;
    ui.enabled = false;  // nobody handles it
    return ui;
}

bool App::OnCommand(int id) {
    if (id == ID_FILE_NEW) return OnFileNew();
    if (id == ID_FILE_OPEN) {
        // The prompt answers while it is drawn; the open (and its messages) waits for the loop.
        ui::queue_prompt("Open", document_ ? document_->GetPathName() : "", [this](const std::string& path) {
            if (!path.empty()) Defer([this, path] { SaveModifiedThen([this, path] { OpenDocumentFile(path); }); });
        });
        return true;
    }
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        const size_t k = static_cast<size_t>(id - ID_FILE_MRU_FIRST);
        if (k < recent_.size()) {
            const std::string path = recent_[k];
            SaveModifiedThen([this, path] { OpenDocumentFile(path); });
        }
        return true;
    }
    if (id == ID_APP_EXIT) {
        SaveModifiedThen([this] { PostQuit(0); });
        return true;
    }
    if ((id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR) && frame_) {
        bool& shown = id == ID_VIEW_TOOLBAR ? frame_->toolbarVisible : frame_->statusBarVisible;
        shown = !shown;
        LayoutView();
        return true;
    }
    return false;
}

bool App::OnUpdateCommand(CmdUI& ui) {
    if (ui.id == ID_FILE_NEW || ui.id == ID_FILE_OPEN || ui.id == ID_APP_EXIT) return true;
    if (ui.id == ID_VIEW_TOOLBAR && frame_) {
        ui.checked = frame_->toolbarVisible;
        return true;
    }
    if (ui.id == ID_VIEW_STATUS_BAR && frame_) {
        ui.checked = frame_->statusBarVisible;
        return true;
    }
    if (ui.id >= ID_FILE_MRU_FIRST && ui.id <= ID_FILE_MRU_LAST) {
        ui.enabled = static_cast<size_t>(ui.id - ID_FILE_MRU_FIRST) < recent_.size();
        return true;
    }
    return false;
}

void App::IdleAgainIn(int64_t ms) { idle_wake_at_ = plat::clock_ms() + std::max<int64_t>(ms, 1); }

void App::PostQuit(int exitCode) {
    quit_ = true;
    exit_code_ = exitCode;
}

void App::SetTimer(int id, int periodMs) {
    Timer t;
    t.period = std::max(1, periodMs);
    t.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(t.period);
    timers_[id] = t;
}

void App::KillTimer(int id) { timers_.erase(id); }

void App::OpenPopup(const MenuItem& popup, int x, int y) {
    popup_ = std::make_unique<MenuItem>(popup);
    popup_x_ = x;
    popup_y_ = y;
    paint_ = true;
}

void Frame::OnDropFile(const std::string& path) {
    if (App* app = App::Current()) app->SaveModifiedThen([app, path] { app->OpenDocumentFile(path); });
}

void App::DropFile(const std::string& path) {
    if (!accept_drops_ || path.empty()) return;
    drops_.push_back(path);
    if (dialogs_running_ > 0 || asking_ > 0 || ui::modal_open())
        plat::debug_output("drop waits for the dialog to close: " + path + "\n");
}

void App::RunTimers() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<int> due;
    for (auto& [id, t] : timers_)
        if (t.due <= now) {
            due.push_back(id);
            t.due = now + std::chrono::milliseconds(t.period);
        }
    for (int id : due) {
        idle_ = true;  // a timer message starts idle processing again
        idle_count_ = 0;
        if (view_) view_->OnTimer(id);
    }
}

void App::DispatchMessage(const WindowMessage& m) {
    switch (m.kind) {
    case WindowMessageKind::Close:
        // One question per close: a close that comes while the question (or the save its Yes
        // started) is up is the same close, or one the open question already answers.
        if (asking_ == 0) SaveModifiedThen([this] { PostQuit(0); });
        return;
    case WindowMessageKind::Size: LayoutView(); return;
    case WindowMessageKind::Paint: paint_ = true; return;
    default: break;
    }
    if (!view_) return;
    WindowMessage v = m;
    if (m.kind == WindowMessageKind::MouseMove || m.kind == WindowMessageKind::MouseButtonDown ||
        m.kind == WindowMessageKind::MouseButtonUp || m.kind == WindowMessageKind::MouseWheel) {
        v.y -= ViewTop();
        view_->mouse_inside_ = v.x >= 0 && v.y >= 0 && v.x < view_->width_ && v.y < view_->height_;
    }
    view_->OnMessage(v);
}

bool App::KeysWait() {
    // A command or work already asked for (an accelerator's, a menu's, an answered box's) may
    // open a dialog: the keys typed after it are the dialog's. A dialog that is opening takes
    // them once it is on screen. A dialog that never says so is waited for a few frames only.
    const bool opening = ui::keys_wait() ||
                         std::any_of(posted_.begin(), posted_.end(), [](int id) { return id != 0; }) || !deferred_.empty();
    if (!opening) keys_held_frames_ = 0;
    return opening && keys_held_frames_ < kKeysWaitFrames;
}

bool App::PumpOnce(bool wait) {
    if (quit_) return false;
    bool input = false;
    SDL_Event e;
    bool hold = false;
    // The window system's queue is read once a pass, unless the wait that ended the last pass
    // has just found it empty.
    if (window_ && !queue_read_) SDL_PumpEvents();
    queue_read_ = false;
    // A key the menus took waits for its frame before any further event is taken.
    while (!hold && !frame_owed_ && window_ && SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        // The text a key down brings comes right after it and belongs to that key: the text of
        // the key that opens a dialog (I, T, ...) is not typed into the dialog.
        const bool key_text = e.type == SDL_TEXTINPUT && view_key_;
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT) && !key_text && KeysWait()) {
            // Typed ahead of a dialog: the key stays queued until the dialog takes keys.
            hold = true;
            keys_held_ = true;
            break;
        }
        SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        input = true;
        const bool menus = !key_text && ui::take_event(e);
        view_key_ = e.type == SDL_KEYDOWN && !menus;
        // The menus see keys and buttons as held or not once a frame: a key or button they take
        // must be seen in a frame of its own before what follows it is taken, so the pass ends
        // here and a frame is drawn.
        // A release too: a key let go and pressed again before the next frame would read as still
        // held, and the press would be lost (the Enter that closed a dialog, still down as the box
        // it opened shows, then the Enter that answers the box).
        hold = menus && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONDOWN ||
                         e.type == SDL_MOUSEBUTTONUP);
        // The menus forget every key held when the window loses the keyboard, at their next
        // frame: a key taken before that frame would go with them. Another window taking the
        // focus just as a box's answer is typed lost the answer, and the box waited for ever.
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
            hold = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MOVED && frame_) {
            frame_->OnMove(e.window.data1, e.window.data2);
            continue;
        }
        if (e.type == SDL_DROPFILE) {
            if (e.drop.file) {
                const std::string path = e.drop.file;
                SDL_free(e.drop.file);
                DropFile(path);
            }
            continue;
        }
        if (e.type == SDL_KEYDOWN && !menus && frame_) {
            int held = 0;
            const Uint16 mod = e.key.keysym.mod;
            if (mod & KMOD_SHIFT) held |= Accelerator::Shift;
            if (mod & KMOD_CTRL) held |= Accelerator::Ctrl;
            if (mod & KMOD_ALT) held |= Accelerator::Alt;
            bool taken = false;
            for (const Accelerator& a : frame_->Accelerators())
                if (a.key == e.key.keysym.sym && a.modifiers == held) {
                    if (UpdateCommand(a.id).enabled) PostCommand(a.id);
                    taken = true;
                    break;
                }
            if (taken) continue;
        }
        const bool pointer = e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
                             e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL;
        const bool keys = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
        if (menus && (pointer || keys)) continue;
        window_->events().dispatch(e);
    }
    if (input) {
        idle_ = true;
        idle_count_ = 0;
        ui_frames_ = 4;  // the menus need a few frames to follow the input
    }
    if (hold) frame_owed_ = true;
    if (keys_held_) paint_ = true;  // the dialog the keys wait for comes with the frames
    while (!deferred_.empty() && !quit_) {
        const std::function<void()> work = std::move(deferred_.front());
        deferred_.pop_front();
        work();
    }
    // A dropped file opens once the events of this pass are through, and never under a dialog
    // or box (it would open behind it, and the dialog would go on with the old document): it
    // waits in the queue until the last one has closed.
    if (!drops_.empty() && !quit_ && dialogs_running_ == 0 && asking_ == 0 && !ui::modal_open()) {
        const std::string path = drops_.front();
        drops_.pop_front();
        plat::debug_output("drop opened: " + path + "\n");
        if (frame_) frame_->OnDropFile(path);
        else SaveModifiedThen([this, path] { OpenDocumentFile(path); });
        paint_ = true;
    }
    while (!posted_.empty() && !quit_) {
        const int id = posted_.front();
        posted_.pop_front();
        if (id == 0) paint_ = true;
        else RouteCommand(id);
    }
    if (quit_) return false;
    UpdateFrameTitle();
    RunTimers();
    // Every present of the window is a frame, whoever drew it (a command, the mouse, a paint).
    if (window_) {
        const int64_t shown = plat::d3d::gl_last_present_ms(window_->sdl());
        if (shown > present_seen_) {
            present_seen_ = shown;
            pacer_.frame_started(shown);
        }
    }
    const int64_t frame_wait = pacer_.wait_ms(plat::clock_ms());
    const bool paint = paint_ || ui_frames_ > 0;
    if (paint && frame_wait == 0) {
        if (ui_frames_ > 0) --ui_frames_;
        paint_ = false;
        frame_owed_ = false;
        if (keys_held_) ++keys_held_frames_;
        keys_held_ = false;
        if (view_ && view_->width_ > 0) {
            view_->OnDraw();
            // The debugger output tells when the view shows everything asked of it so far: the
            // last frame of a series, with no input, command or paint left waiting.
            if (!paint_ && ui_frames_ == 0 && posted_.empty() && deferred_.empty() && drops_.empty()) plat::debug_output("view drawn\n");
        }
        return !quit_;
    }
    if (idle_wake_at_ >= 0 && plat::clock_ms() >= idle_wake_at_) {
        idle_wake_at_ = -1;
        idle_ = true;
    }
    if (!paint && idle_ && (!idle_more_ || frame_wait == 0)) {
        idle_wake_at_ = -1;
        idle_more_ = OnIdle(idle_count_++) != 0;
        if (idle_more_) {
            pacer_.frame_started(plat::clock_ms());
            return !quit_;
        }
        idle_ = false;
        // Idle work done and nothing new asked for: the pass goes on to wait.
        if (quit_ || paint_ || !posted_.empty() || !deferred_.empty() || !drops_.empty()) return !quit_;
    }
    if (wait && window_) {
        int64_t ms = 100;
        const auto now = std::chrono::steady_clock::now();
        for (const auto& [id, t] : timers_)
            if (!view_ || !view_->TimerIdle(id))
                ms = std::min<int64_t>(ms, std::max<int64_t>(
                                               0, std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count()));
        if (idle_wake_at_ >= 0) ms = std::min<int64_t>(ms, std::max<int64_t>(0, idle_wake_at_ - plat::clock_ms()));
        if (paint || (idle_ && idle_more_)) ms = std::min(ms, frame_wait);
        if (frame_owed_) plat::clock_sleep_ms(ms);  // the waiting events are not to be taken yet
        else if (SDL_WaitEventTimeout(nullptr, static_cast<int>(ms))) idle_ = true;
        else queue_read_ = true;
    }
    return !quit_;
}

}  // namespace plat::appkit
