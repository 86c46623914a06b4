// appkit: the desktop-application framework of the editor (application, document, view, frame,
// command routing by number, menus, status bar, message boxes, settings), drawn with Dear ImGui
// over the program's one SDL window.
//
// Shape: one application object makes one frame (menu bar at the top, status bar at the
// bottom), one view filling the space between them, and one document. The view's 3D frames are
// drawn by the program's renderer into the view area of the window (plat::d3d::set_gl_view_area);
// the menus and bars are drawn over the window after every presented frame.
//
// Commands are 16-bit numbers. A command from a menu, an accelerator key or PostCommand goes
// first to the active view, then to its document, the frame and the application; the first
// target whose OnCommand returns true has handled it. A menu item's state (greyed, checked) comes
// from the same route through OnUpdateCommand; a command nobody knows is shown greyed.
//
// The message loop pumps SDL events, runs posted commands and due timers, paints the view when it
// was invalidated, and otherwise calls OnIdle with a rising count until it returns 0; it then
// sleeps until the next event or timer. Paints, and idle calls while OnIdle asks for more, keep
// the display's pace (platform/pacing.h): each waits until one refresh has passed since the
// window's last present or the last such idle call, sleeping until then unless an event comes.
//
// Settings (the framework's profile) live in an INI file: $XDG_CONFIG_HOME/<program>/<program>.ini
// ($HOME/.config when XDG_CONFIG_HOME is not set).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pacing.h"
#include "platform/window.h"

namespace plat::appkit {

// Command numbers of the framework.
enum StandardCommand : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE_AS = 57603,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_MRU_FIRST = 57616,  // recent files: ID_FILE_MRU_FIRST + n
    ID_FILE_MRU_LAST = 57631,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_TOOLBAR = 59392,     // shows or hides the toolbar (also the toolbar's window id)
    ID_VIEW_STATUS_BAR = 59393,  // shows or hides the status bar (also the status bar's window id)
};

// Message-box kinds and answers.
enum MessageBoxKind : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_ICONERROR = 0x10,
    MB_ICONINFORMATION = 0x40,
};
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The state of a command's menu item while the menu is shown.
struct CmdUI {
    int id = 0;
    bool enabled = true;
    bool checked = false;
};

// Flags of the view's mouse handlers: buttons held and keys, compared as a whole (the right
// button with Shift is exactly 6).
enum MouseFlags : int { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8 };
// The flags of a mouse message (buttons held after it, Shift, Ctrl).
int MouseFlagsOf(const WindowMessage& message);

// The mouse cursor's shapes.
enum class CursorShape { Arrow, SizeAll, Cross };

struct MenuItem;

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Acts on a command: true when it was this target's.
    virtual bool OnCommand(int /*id*/) { return false; }
    // Fills in the state of a command's item: true when this target knows the command.
    virtual bool OnUpdateCommand(CmdUI& /*ui*/) { return false; }
};

class App;
class View;

class Document : public CommandTarget {
public:
    virtual ~Document() = default;
    // Starts an empty document: no path, not modified. True on success.
    virtual bool OnNewDocument();
    // Checks that the file can be opened for reading (it is opened and closed again); a file that
    // cannot be opened gets the message "Cannot open the file <path>." and false. The program's
    // document reads the file itself after calling this. Nothing of the document changes here
    // (the modified flag is cleared by OpenDocumentFile once the whole open has succeeded).
    virtual bool OnOpenDocument(const std::string& path);
    // True; the program's document writes the file.
    virtual bool OnSaveDocument(const std::string& path);
    // Saves the document where it belongs (asked before its changes would be lost): the base
    // writes its own path (false without one).
    virtual bool DoFileSave();
    // The question asked before unsaved changes would be lost: the base asks
    // "Save changes to <title>?"; a document may add what a save would not keep.
    virtual std::string SaveQuestion() const;

    const std::string& GetPathName() const { return path_; }
    // Sets the path (and puts it on the recent-file list when asked).
    void SetPathName(const std::string& path, bool addToRecentFiles = true);
    // The file name after the last '/' or '\\' of the path, "Untitled" without a path.
    std::string GetTitle() const;
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    // The view that shows this document (null before the frame is made).
    View* GetFirstView() const { return view_; }

private:
    friend class App;
    std::string path_;
    bool modified_ = false;
    View* view_ = nullptr;
};

class View : public CommandTarget {
public:
    virtual ~View() = default;
    Document* GetDocument() const { return document_; }

    // Called after every New and Open, before the first paint of the document.
    virtual void OnInitialUpdate() {}
    // The view's client area is now width x height pixels (type 1: minimised, sizes 0).
    virtual void OnSize(int /*type*/, int /*width*/, int /*height*/) {}
    // Paints the view (its whole client area).
    virtual void OnDraw() {}
    // A timer started with SetTimer fired.
    virtual void OnTimer(int /*id*/) {}
    // True while a timer has nothing to do: the loop does not wake for it (it still fires when
    // due at the loop's next wake for anything else).
    virtual bool TimerIdle(int /*id*/) { return false; }
    // Mouse and key messages over the view that no menu or dialog took (mouse positions in view
    // client pixels). The base turns mouse messages into the handlers below.
    virtual void OnMessage(const WindowMessage& message);
    // Mouse handlers: flags (MouseFlags) and the cursor in client pixels, y downwards.
    virtual void OnMouseMove(int /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonDown(int /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonUp(int /*flags*/, int /*x*/, int /*y*/) {}
    // The second press of a double click (after its OnLButtonDown).
    virtual void OnLButtonDblClk(int /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnRButtonDown(int /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnRButtonUp(int /*flags*/, int /*x*/, int /*y*/) {}

    // The mouse cursor's shape over the view (kept when there is no window).
    void SetCursor(CursorShape shape);
    CursorShape Cursor() const { return cursor_; }
    // Moves the mouse cursor to client pixel (x, y) (nothing without a window).
    void SetCursorPos(int x, int y);
    // Opens a pop-up menu at client pixel (x, y); the chosen item's command is posted. Without a
    // window the menu waits in PendingPopup until a test takes it.
    void TrackPopupMenu(const MenuItem& popup, int x, int y);

    // Asks for a paint (OnDraw) on the next pass of the message loop.
    void Invalidate();
    // Starts (or restarts) a repeating timer; false when the view has no application to run it.
    bool SetTimer(int id, int periodMs);
    void KillTimer(int id);

    // The window the view draws into (null when there is none, as in tests).
    void* GetWindowHandle() const { return window_; }
    // Client-area size in pixels.
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    // Whether the mouse cursor is inside the client area.
    bool MouseInside() const { return mouse_inside_; }

    // For the application and for tests that drive a view without a window.
    void Attach(Document* document, App* app, void* window);
    void SetClientSize(int width, int height);

protected:
    App* app_ = nullptr;

private:
    friend class App;
    Document* document_ = nullptr;
    void* window_ = nullptr;
    int width_ = 0, height_ = 0;
    bool mouse_inside_ = false;
    CursorShape cursor_ = CursorShape::Arrow;
};

// One menu item: a command (id not 0), a separator, or a pop-up holding items.
struct MenuItem {
    std::string text;  // '&' marks the mnemonic; "\t" introduces the key shown on the right
    int id = 0;
    bool separator = false;
    bool checked = false;  // set directly by handlers (CheckMenuItem); update rules also check
    std::vector<MenuItem> items;
    bool columnBreak = false;  // the item starts a new column of its pop-up

    static MenuItem Command(std::string text, int id) { return MenuItem{std::move(text), id, false, false, {}}; }
    static MenuItem Separator() { return MenuItem{"", 0, true, false, {}}; }
    static MenuItem Popup(std::string text, std::vector<MenuItem> items) {
        return MenuItem{std::move(text), 0, false, false, std::move(items)};
    }
};

// Menu items made at run time: the maximum number of items in one column of a pop-up.
constexpr int kMenuColumnItems = 14;

// One toolbar button (or a separator, id 0) and its tooltip.
struct ToolbarButton {
    int id = 0;
    std::string tooltip;
    bool separator() const { return id == 0; }
};

// The toolbar's pictures: one row of equally wide button pictures, in the order of the
// toolbar's buttons (separators have none), ARGB pixels, top row first.
struct ToolbarImage {
    int buttonWidth = 16, buttonHeight = 15;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int buttons() const { return buttonWidth > 0 ? width / buttonWidth : 0; }
};

// The window's place and size before it is made (client size; x, y -1: the system places it).
struct CreateStruct {
    int x = -1, y = -1;
    int cx = 800, cy = 600;
};

// The usable area of the display the window starts on (without panels and docks), in pixels;
// 640 x 480 when no display can be asked.
void GetUsableDisplayArea(int& width, int& height);

// A key that runs a command (SDL key code and modifier flags).
struct Accelerator {
    enum : int { Shift = 1, Ctrl = 2, Alt = 4 };
    int key = 0;        // SDL_Keycode
    int modifiers = 0;  // Shift | Ctrl | Alt, exactly
    int id = 0;
};

class Frame : public CommandTarget {
public:
    virtual ~Frame() = default;
    // Builds the menus, accelerators, toolbar and status panes (called once when the frame is
    // made, before its window). False ends the frame's making.
    virtual bool OnCreate() { return true; }
    // May change the window's place and size before it is made.
    virtual void PreCreateWindow(CreateStruct& /*cs*/) {}
    // Offered every command before the routing: true when it was taken there.
    virtual bool PreRouteCommand(int /*id*/) { return false; }
    // The window moved to (x, y) on the screen.
    virtual void OnMove(int /*x*/, int /*y*/) {}
    // Before the menu bar is shown (every frame it is drawn): check marks kept by the frame.
    virtual void OnInitMenu() {}
    // Before the status bar is drawn: brings the panes' texts up to date.
    virtual void OnUpdateStatus() {}
    // A file dropped on the window, once no dialog or box is up: the base opens it as the
    // framework's File Open does (unsaved changes asked about first).
    virtual void OnDropFile(const std::string& path);

    std::vector<MenuItem>& Menu() { return menu_; }
    std::vector<Accelerator>& Accelerators() { return accelerators_; }
    // The first item of the menu bar with this command, or null.
    MenuItem* FindMenuItem(int id);
    // Sets the check mark of every item with this command; false when there is none.
    bool CheckMenuItem(int id, bool checked);
    // Removes every item with this command; false when there is none.
    bool DeleteMenuItem(int id);
    // Puts an item in front of the item with command beforeId (in that item's pop-up); with
    // columns, the item starts a new column when its pop-up's commands before it fill whole
    // columns of kMenuColumnItems. False when there is no item beforeId.
    bool InsertMenuItem(int beforeId, MenuItem item, bool columns = false);
    // The pop-up holding the item with this command (the menu bar's items are in no pop-up), or null.
    MenuItem* FindPopupOf(int id);

    // The toolbar: its buttons in order, its pictures, whether it shows.
    std::vector<ToolbarButton>& Toolbar() { return toolbar_; }
    ToolbarImage& ToolbarPictures() { return toolbar_image_; }
    bool toolbarVisible = true;
    bool statusBarVisible = true;
    // Texts of the status bar's panes (pane 0 is the message pane on the left).
    void SetStatusText(int pane, const std::string& text);
    const std::vector<std::string>& StatusTexts() const { return status_; }
    View* GetActiveView() const { return view_; }

private:
    friend class App;
    std::vector<MenuItem> menu_;
    std::vector<Accelerator> accelerators_;
    std::vector<ToolbarButton> toolbar_;
    ToolbarImage toolbar_image_;
    std::vector<std::string> status_{""};
    View* view_ = nullptr;
};

// A hidden window of its own for a renderer whose pictures are read back rather than shown (a
// dialog's preview panel). While a Scope lives, the renderers that start pick this window.
class HiddenRenderWindow {
public:
    HiddenRenderWindow();
    ~HiddenRenderWindow();
    HiddenRenderWindow(const HiddenRenderWindow&) = delete;
    HiddenRenderWindow& operator=(const HiddenRenderWindow&) = delete;
    // Makes the window (width x height pixels); false without a display.
    bool Create(int width, int height);
    void* Handle() const;

    class Scope {
    public:
        explicit Scope(HiddenRenderWindow& window);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        struct Saved;
        std::unique_ptr<Saved> saved_;
    };

private:
    std::unique_ptr<plat::Window> window_;
};

// The three classes one document template makes.
struct DocTemplate {
    std::function<std::unique_ptr<Document>()> document;
    std::function<std::unique_ptr<Frame>()> frame;
    std::function<std::unique_ptr<View>()> view;
    std::string title;  // window title
};

// Shows a message box and waits for the user's answer (IDOK, IDCANCEL, IDYES or IDNO by the box's
// kind): the application's message loop runs meanwhile (App::DoMessageBox), so the caller acts
// only on the answer. The text also goes to standard error. Without a running window the answer
// is IDOK (IDYES for the Yes/No kinds); tests may replace the handler.
int MessageBox(const std::string& text, const std::string& caption = "", int kind = MB_OK);
using MessageHandler = std::function<int(const std::string& text, const std::string& caption, int kind)>;
// Replaces the message-box handler (null restores the normal one); returns the previous one.
MessageHandler SetMessageHandler(MessageHandler handler);

class App : public CommandTarget {
public:
    explicit App(std::string name);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The program's start-up: true to run the message loop, false to end.
    virtual bool InitInstance() = 0;
    // The program's end; its result is the exit status.
    virtual int ExitInstance() { return exit_code_; }
    // Idle work while no message waits; the base does nothing and returns 0 (no more idle calls
    // wanted until the next message).
    virtual int OnIdle(long count);
    // Called from OnIdle: no more idle calls until `ms` milliseconds have passed (or a message
    // comes), instead of one each refresh; OnIdle then returns 0.
    void IdleAgainIn(int64_t ms);

    // Keeps the command line, runs InitInstance, the message loop and ExitInstance; the exit
    // status (1 when InitInstance failed).
    int Run(int argc, char** argv);
    // The arguments after the program's name joined by single blanks.
    const std::string& CommandLine() const { return command_line_; }
    const std::vector<std::string>& Arguments() const { return args_; }
    void SetArguments(std::vector<std::string> args) { args_ = std::move(args); }
    const std::string& Name() const { return name_; }

    void AddDocTemplate(DocTemplate t) { template_ = std::move(t); }
    // Makes the document, frame and view without a window (tests drive them so); true when they
    // exist. The program's ProcessShellCommand makes the window too.
    bool MakeFrameObjects();
    // Makes the window, frame, view and document, then either starts a new document (no file on
    // the command line) or opens the file named by the first argument that does not begin with
    // '-' (those are switches). False when the window cannot be made or the file cannot be opened.
    bool ProcessShellCommand();
    // Opens a file into the document (replacing it): the document, or null on failure.
    Document* OpenDocumentFile(const std::string& path);
    // File New: a new empty document (after the question below).
    bool OnFileNew();
    // Whether the document's changes are safe to drop: true at once when it is not modified, else
    // after the document's question (Document::SaveQuestion: Yes saves first and is true only
    // when the save succeeded, No is true, Cancel false). Without a window and without a message
    // handler nothing is saved and the answer is true.
    bool SaveModified();
    // Runs `proceed` when SaveModified is true.
    void SaveModifiedThen(const std::function<void()>& proceed);
    // Shows a message box over the window and runs the message loop until it is answered; the
    // answer (the program ending meanwhile answers IDCANCEL, or IDOK for a box with OK alone).
    // The window is shown first when it is still hidden (a message at start-up).
    int DoMessageBox(const std::string& text, const std::string& caption, int kind);
    // Work to run on the next pass of the message loop, outside any drawing.
    void Defer(std::function<void()> work) { deferred_.push_back(std::move(work)); }
    // The window's title: "<document title>[*] - <program>", the mark while the document has
    // unsaved changes. The loop keeps it up to date.
    std::string FrameTitle() const;

    // Framework settings: SetRegistryKey names the maker (kept in the file's [Settings]); the
    // profile file lives in the program's configuration folder.
    void SetRegistryKey(const std::string& key) { registry_key_ = key; }
    const std::string& RegistryKey() const { return registry_key_; }
    std::string ProfilePath() const;
    std::string GetProfileString(const std::string& section, const std::string& key, const std::string& def) const;
    int GetProfileInt(const std::string& section, const std::string& key, int def) const;
    // Writing a setting (or the recent files) through the replacing writer: a profile that cannot
    // be read or written (another program saving it, a read-only file) is named with the reason
    // on standard error and through the refusal hook (platform/file_open.h); false.
    bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    // Reads the recent-file list ([Recent File List] File1..FileN) and keeps up to n entries.
    void LoadStdProfileSettings(int n);
    void AddToRecentFileList(const std::string& path);
    const std::vector<std::string>& RecentFiles() const { return recent_; }

    void ShowMainWindow();
    void DragAcceptFiles(bool accept = true) { accept_drops_ = accept; }
    // A file dropped on the window (the message loop calls this for the window system's drops;
    // ignored unless drops are accepted). The frame's OnDropFile opens it on a later pass of
    // the loop, once no dialog or box is up: a drop made meanwhile waits for it to close.
    void DropFile(const std::string& path);
    // Dropped files still waiting for a dialog or box to close.
    size_t DropsWaiting() const { return drops_.size(); }
    // Counts the dialogs running (Dialog::DoModal, with or without a window).
    void DialogStarted() { ++dialogs_running_; }
    void DialogEnded() { --dialogs_running_; }
    Frame* MainFrame() const { return frame_.get(); }
    View* ActiveView() const { return view_.get(); }
    Document* ActiveDocument() const { return document_.get(); }
    plat::Window* MainWindow() const { return window_.get(); }

    // Routes a command (the frame's PreRouteCommand first, then the view, document, frame and
    // application): true when someone handled it.
    bool RouteCommand(int id);
    // The state of a command's item: greyed when nobody knows it.
    CmdUI UpdateCommand(int id);
    // Queues a command for the message loop.
    void PostCommand(int id) { posted_.push_back(id); }
    // Ends the message loop with this status.
    void PostQuit(int exitCode = 0);
    bool QuitRequested() const { return quit_; }

    // Timers of the view (the message loop calls View::OnTimer).
    void SetTimer(int id, int periodMs);
    void KillTimer(int id);
    bool HasTimer(int id) const { return timers_.count(id) != 0; }

    // One pass of the message loop (for tests): pumps events, runs commands and timers, paints
    // or idles. True while the loop should go on.
    bool PumpOnce(bool wait);
    // The shortest time between two frames of the window (its display's refresh; 0 unpaced).
    int64_t FramePeriodMs() const { return pacer_.period_ms(); }
    // Asks for a paint of the view on the next pass (the menus and dialogs are drawn with it).
    void RequestPaint() { paint_ = true; }
    // The pop-up menu opened at the mouse and its place in window pixels (TrackPopupMenu); the
    // menus draw it until an item is chosen or it is closed. Null when none is open.
    const MenuItem* PendingPopup() const { return popup_ ? popup_.get() : nullptr; }
    void OpenPopup(const MenuItem& popup, int x, int y);
    void ClosePopup() { popup_.reset(); }
    int PopupX() const { return popup_x_; }
    int PopupY() const { return popup_y_; }
    // Pixel rows of the window above the view (menu bar and toolbar) and below it (status bar).
    // The menu bar wraps onto more rows in a narrow window: ViewTop(width) gives the rows above
    // the view of a window that wide, ViewTop() of the window as it is.
    int ViewTop(int windowWidth = -1) const;
    int ViewBottomMargin() const;

    // The application object of the program (the last one made), or null.
    static App* Current();

protected:
    // Handles the framework commands New, Open (a file prompt), recent files and Exit.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(CmdUI& ui) override;

private:
    bool CreateFrame();
    void DispatchMessage(const WindowMessage& m);
    void LayoutView();
    void UpdateFrameTitle();
    void Paint();
    void RunTimers();
    // True while keys are to stay queued for a dialog a command or box is opening.
    bool KeysWait();

    std::string name_;
    std::string registry_key_;
    std::string command_line_;
    std::vector<std::string> args_;
    DocTemplate template_;
    std::unique_ptr<plat::Window> window_;
    std::unique_ptr<Frame> frame_;
    std::unique_ptr<View> view_;
    std::unique_ptr<Document> document_;
    std::vector<std::string> recent_;
    int recent_max_ = 0;
    bool accept_drops_ = false;
    std::deque<std::string> drops_;  // dropped files waiting for their open
    int dialogs_running_ = 0;
    std::deque<int> posted_;
    std::deque<std::function<void()>> deferred_;  // work an answered box or a drop started
    std::string title_;  // the title the window shows
    bool quit_ = false;
    int exit_code_ = 0;
    bool paint_ = false;
    int ui_frames_ = 0;  // presents still owed to the menus after input
    long idle_count_ = 0;
    bool idle_ = true;
    bool idle_more_ = false;      // the last OnIdle asked for more: its calls are frames
    FramePacer pacer_;            // the window's frames: presents and such idle calls
    int64_t present_seen_ = -1;   // the window's last present the pacer has taken
    bool queue_read_ = false;     // the last pass's wait found the window system's queue empty
    bool frame_owed_ = false;     // a key the menus took is still to be seen in a frame
    // SaveModified is running (its question, or the save it started): a close of the window then
    // adds no second question (the window system sends a close and a quit for one close).
    int asking_ = 0;
    // Keys typed ahead of a dialog that is opening wait in the window system's queue (KeysWait),
    // for at most kKeysWaitFrames frames.
    static constexpr int kKeysWaitFrames = 8;
    bool keys_held_ = false;      // this pass left a key queued for a dialog on its way
    bool view_key_ = false;       // the last event taken was a key down the view or a shortcut took
    int64_t idle_wake_at_ = -1;   // clock time idle calls start again (IdleAgainIn), -1 none
    int keys_held_frames_ = 0;    // frames drawn while keys waited
    struct Timer {
        int period = 0;
        std::chrono::steady_clock::time_point due;
    };
    std::map<int, Timer> timers_;
    std::unique_ptr<MenuItem> popup_;
    int popup_x_ = 0, popup_y_ = 0;
};

}  // namespace plat::appkit
