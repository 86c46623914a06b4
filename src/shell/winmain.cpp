// The game's entry, its window procedure and the message pump.
#include "shell/winmain.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/AviTexture.h"
#include "gfx/GfxD3D.h"
#include "gfx/ParamFile.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqSpecialFX.h"
#include "hud/hud.h"
#include "hud/hud_cvd.h"
#include "platform/clock.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/file_open.h"
#include "platform/folder_lock.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/pacing.h"
#include "platform/window.h"
#include "resource/mfs.h"
#include "core/game_config.h"
#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "core/options.h"
#include "core/random.h"
#include "shell/game_hooks.h"
#include "shell/upkeep.h"
#include "shell/zqmain.h"
#include "sound/sndFXMgr.h"

const char* const kVersionText = "2.2.09.02";
const char* const kBuildDate = "Mar 15 2001";
const char* const kReleaseLabel = "";

plat::Window* GameWindow = nullptr;

namespace {

bool is_extended_key_scan(int scan) {
    return (scan >= 59 && scan <= 67) || (scan >= 71 && scan <= 73) || (scan >= 75 && scan <= 77) ||
           (scan >= 79 && scan <= 83) || scan == 87 || scan == 88;
}

int32_t scan_entry(int scan, uint8_t key_char, bool repeat) {
    int character = key_char;
    if (ShiftFlag) character = std::toupper(character);
    int32_t entry = (scan * 256 + character) & 0xFFFF;
    if (ShiftFlag) entry |= 1 << 16;
    if (AltFlag) entry |= 1 << 17;
    if (CtrlFlag) entry |= 1 << 18;
    if (repeat) entry |= kScanRepeat;
    return entry;
}

void frame_offsets_update() {
    FrameOffsetX = std::max(0, (ClientWidth - 640) / 2);
    FrameOffsetY = std::max(0, (ClientHeight - 480) / 2);
}
}  // namespace


void window_message(const plat::WindowMessage& m) {
    using K = plat::WindowMessageKind;
    switch (m.kind) {
    case K::KeyDown:
        if (!key_press_counts(m.scan, m.repeat)) {
            CharConsumed = 1;  // nor its character
            return;
        }
        if (m.scan == 42 || m.scan == 54) {
            ShiftFlag = 1;
            return;
        }
        ScanRing.push(scan_entry(m.scan, m.key_char, m.repeat));
        if (m.scan == 20 && ShiftFlag && !m.repeat) debug_time_skip_press(CtrlFlag != 0, false);
        // Ctrl is kept with each key pressed under it: a quick chord is often released before
        // the frame reads its key.
        if (m.scan == 29) CtrlFlag = 1;
        CharConsumed = 0;
        if (m.keypad_digit >= 0 && m.keypad_digit <= 9) {
            KeyRing.push('0' + m.keypad_digit);
            CharConsumed = 1;
            return;
        }
        if (is_extended_key_scan(m.scan)) {
            KeyRing.push(0);
            KeyRing.push(m.scan);
            CharConsumed = 1;
        }
        return;
    case K::KeyUp:
        key_released(m.scan);
        if (m.scan == 42 || m.scan == 54) ShiftFlag = 0;
        if (m.scan == 29) CtrlFlag = 0;
        if (m.scan == 56) AltFlag = 0;
        return;
    case K::Char:
        if (!CharConsumed && (m.character & 0xFF) != 0) KeyRing.push(static_cast<int32_t>(m.character & 0xFF));
        return;
    case K::SysKeyDown:
        if (!key_press_counts(m.scan, m.repeat)) return;
        if (m.scan == 56) {
            AltFlag = 8;
            return;
        }
        if (m.scan == 68) {  // F10
            KeyRing.push(0);
            KeyRing.push(68);
            ScanRing.push(0x4400 | (m.repeat ? kScanRepeat : 0));
            return;
        }
        if (AltFlag) {
            ScanRing.push(scan_entry(m.scan, m.key_char, m.repeat));
            if (m.scan == 20 && ShiftFlag && !m.repeat) debug_time_skip_press(CtrlFlag != 0, true);
            int code = m.scan;
            if ((code >= 59 && code <= 67) || code == 87 || code == 88) code += 45;
            KeyRing.push(0);
            KeyRing.push(code);
        }
        return;
    case K::SysKeyUp:
        key_released(m.scan);
        if (m.scan == 56) AltFlag = 0;
        return;
    case K::MouseMove:
        MouseX = m.x;
        MouseY = m.y;
        return;
    case K::MouseButtonDown:
    case K::MouseButtonUp:
        if (m.button == 0 || m.button == 1) mouse_button_event(m.button == 0 ? 1 : 2, m.kind == K::MouseButtonDown, m.time_ms);
        return;
    case K::MouseWheel:
        return;
    case K::SetFocus:
        ActiveFlag = 1;
        RepaintWanted = 1;
        if (!FullScreen) {
            FocusLost = 0;
            if (Renderer && GraphicsReady) Renderer->Flip();
        }
        return;
    case K::KillFocus:
        CtrlFlag = 0;  // its release goes to another window
        if (!FullScreen) FocusLost = 1;
        return;
    case K::Close:
        window_close_request();
        return;
    case K::Size:
        if (m.minimized) return;
        ClientWidth = m.x;
        ClientHeight = m.y;
        WindowResize(ClientWidth, ClientHeight);
        RepaintWanted = 1;
        return;
    case K::Paint:
        RepaintWanted = 1;
        if (!FrontEndDrawing && Renderer && GraphicsReady) Renderer->Flip();
        return;
    }
}

namespace {
// The frames of the main menu and the management screens, paced to the game window's display.
plat::FramePacer g_frame_pacer;

// The shell's pump (core/input_state.h runs it through pump_messages).
void shell_pump() {
    sndDevice::ServiceStreams();
    if (GameWindow) GameWindow->events().pump();
}
}  // namespace

void WindowResize(int32_t width, int32_t height) {
    width = std::max(width, 640);
    height = std::max(height, 480);
    if (!FullScreen) {
        if (GameWindow) {
            int cw = 0, ch = 0;
            GameWindow->client_size(cw, ch);
            if (cw != width || ch != height) GameWindow->set_client_size(width, height);
        }
        ClientWidth = ScreenWidth = width;
        ClientHeight = ScreenHeight = height;
        frame_offsets_update();
        if (Renderer && GraphicsReady) {
            plat::d3d::Rect r;
            r.right = width;
            r.bottom = height;
            Renderer->OnResize(r);
        }
        return;
    }
    if (width == DisplayWidth && height == DisplayHeight && ScreenWidth == width && ScreenHeight == height) return;
    DisplayWidth = ScreenWidth = ClientWidth = width;
    DisplayHeight = ScreenHeight = ClientHeight = height;
    frame_offsets_update();
    if (RunningFlag && Renderer) {
        gfx_stop();
        gfx_start();
        Renderer->ReloadTextures();
    }
}

void game_frame_pace() { plat::frame_pace(g_frame_pacer); }

void game_wait_input(int timeout_ms) {
    sndDevice::ServiceStreams();
    plat::wait_for_event(timeout_ms);
}

void window_graphics_start(plat::Window& window) {
    GameWindow = &window;
    g_frame_pacer = plat::FramePacer::for_window(window.sdl());
    window.events().set_handler(window_message);
    window.client_size(ClientWidth, ClientHeight);
    ScreenWidth = ClientWidth;
    ScreenHeight = ClientHeight;
    // Window creation starts the graphics.
    plat::d3d::use_gl_driver(window.sdl());
    // The renderer opens its two picture libraries as it is made.
    gfx_set_shell_services(gfx_resource_library_services([] { return kvl::rand(); }));
    Renderer = new GfxD3D(false);
    // Tag animations step with the game's tick counter; clips come from the start folder.
    TagTickSource = [] { return static_cast<int64_t>(Clock.tick_counter); };
    SetGfxStartFolder(plat::fs_current_directory());
    gfx_start();
    GraphicsReady = 1;
    ActiveFlag = 1;
    window.show();
    pump_messages();
}

void gfx_start() {
    if (!Renderer || !GameWindow) return;
    ScreenBitDepth = game_config().GetInt("ScreenBitDepth") == 1 ? 32 : 16;
    if (FullScreen)
        Renderer->SetDisplayMode(false, DisplayWidth, DisplayHeight, ScreenBitDepth, 2, false);
    else
        Renderer->SetDisplayMode(true, ClientWidth, ClientHeight, ScreenBitDepth, 2, false);
    if (Renderer->Initialize(nullptr, GameWindow->handle()) == -1) {
        GfxLog.Write("GFX Initialization failed");
        delete Renderer;
        Renderer = nullptr;
        throw GameExit("GFX Initialization failed\n", 1);
    }
    Renderer->SetDefaultTextureFormat(game_config().GetInt("TextureBitDepth") != 0 ? 6 : 4);
    // The special-effect presets; a missing file leaves them empty.
    ParamFileLoad("kvlsfx.ini");
    EffectListStart();
    frame_offsets_update();
    Renderer->Clear(1);
    Renderer->Flip();
}

void gfx_stop() {
    FrontEndDrawing = 0;
    g2d_shutdown();
    flight_view_free();
    tacops_viewport_free();
    cvd_camera_free();  // the CVD camera's viewport record
    if (Renderer) Renderer->Shutdown();
}

void resolution_setting(int32_t& width, int32_t& height) {
    width = 640;
    height = 480;
    const char* r = game_config().GetString("Resolution");
    if (!r || !*r) return;
    const char* x = std::strchr(r, 'x');
    if (!x) return;
    const int w = std::atoi(r), h = std::atoi(x + 1);
    if (w > 0 && h > 0) {
        width = w;
        height = h;
    }
    // A size the display cannot show falls back to the largest mode it offers.
    int display_w = 0, display_h = 0;
    if (!plat::display_largest_mode(display_w, display_h) || (width <= display_w && height <= display_h)) return;
    static std::string reported;
    if (reported != r) {
        reported = r;
        game_log_printf("Resolution %dx%d is larger than the display: using %dx%d\n", width, height, display_w,
                        display_h);
    }
    width = display_w;
    height = display_h;
}

namespace {
// The shell's repaint (core/display.h runs it through screen_repaint): a page drawn into the
// target is shown at the display's pace; an unchanged one is already on the window.
void shell_repaint(bool drawn) {
    sndDevice::ServiceStreams();
    if (drawn && Renderer && GraphicsReady && ActiveFlag) {
        game_frame_pace();
        Renderer->Flip();
    }
    pump_messages();
}
}  // namespace

void shell_window_hooks_install() {
    pump_messages_install(shell_pump);
    screen_repaint_install(shell_repaint);
}

namespace {

// Opens a log for writing, empty. Never through a symbolic link (whatever it leads to would be
// overwritten), and only a plain file (a FIFO would stop the game until something reads it);
// null, with a line on standard error saying why, when it is something else or cannot be made.
// While another game running in the same folder writes it, the log is the next numbered name
// (kvldebug2.log, ...), said on standard error, and the other's is left whole.
std::FILE* log_file_open(const char* name) {
    std::string why, taken;
    std::FILE* file = plat::log_file_fopen(name, &why, &taken);
    if (!file) std::fprintf(stderr, "kvl: %s: %s; the game runs without it\n", name, why.c_str());
    else if (taken != name)
        std::fprintf(stderr, "kvl: %s: another program running in this folder writes it; this one writes %s\n", name,
                     taken.c_str());
    return file;
}

// The game log at the level of the -d option.
void debug_log_open(int level) {
    if (game_log() || level == 0) return;
    std::FILE* log = log_file_open("kvldebug.log");
    if (!log) return;
    std::setvbuf(log, nullptr, _IONBF, 0);
    game_log_set(log, level);
    if (level > 1) {
        GfxLog.Close();
        GraphicsLoggingFlag = 1;
        ThreeDLogFlag = 1;
        GfxLog.Reopen();
        setenv("O3DLOG", "1", 1);
        setenv("PTELOG", "1", 1);
    }
}

}  // namespace

namespace {
// The locks of the game folder and, when it lies elsewhere, of the home folder.
plat::FolderLock g_game_folder_lock, g_home_folder_lock;
constexpr const char* kLockFileName = "kvl.lock";

// The folder's real path (links and "." resolved); the name as given when it cannot be resolved.
std::string real_folder(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(folder.empty() ? "." : folder, ec);
    return ec ? folder : real.string();
}

bool folder_lock_take(plat::FolderLock& lock, const std::string& folder, std::string* message) {
    std::string holder, error;
    switch (lock.take(folder, kLockFileName, "kvl", &holder, &error)) {
    case plat::FolderLock::Take::Taken: return true;
    case plat::FolderLock::Take::NoLock:
        // A folder the game cannot write to cannot be spoilt by a second copy either.
        std::fprintf(stderr, "kvl: cannot lock the game folder: %s\n", error.c_str());
        return true;
    case plat::FolderLock::Take::Unusable:
        *message = "kvl: cannot lock the game folder: " + error + "; delete it, and kvl makes a new one";
        return false;
    case plat::FolderLock::Take::Held: break;
    }
    const size_t blank = holder.rfind(' ');
    const std::string process = blank == std::string::npos ? std::string() : holder.substr(blank + 1);
    *message = "kvl: " + folder + " is in use by another running copy of kvl" +
               (process.empty() ? std::string() : " (process " + process + ")") +
               "; only one copy at a time may use a game folder's settings and saved games";
    return false;
}
}  // namespace

bool game_folder_lock(std::string* message) {
    return folder_lock_take(g_game_folder_lock, real_folder(plat::fs_current_directory()), message);
}

bool home_folder_lock(const std::string& home, std::string* message) {
    if (!g_game_folder_lock.held()) return true;
    const std::optional<std::string> native = plat::fs_resolve(home);
    if (!native) return true;
    const std::string folder = real_folder(*native);
    if (folder == real_folder(plat::fs_current_directory())) return true;
    return folder_lock_take(g_home_folder_lock, folder, message);
}

int kvl_entry(int argc, char** argv) {
    // The arguments first: a mistyped one is named before anything starts.
    const GameOptions options = options_parse(argc, argv);
    if (!options.unknown.empty()) {
        std::fprintf(stderr, "kvl: unknown argument '%s'\n%s", options.unknown.c_str(), options_usage());
        return 2;
    }
    if (!options.refused.empty()) {
        std::fprintf(stderr, "kvl: %s\n", options.refused.c_str());
        return 2;
    }
    // A language number outside 1..10 chooses nothing: said, rather than starting in English.
    if (options.language_given && (options.language < 1 || options.language > 10)) {
        std::fprintf(stderr, "kvl: there is no language %d: -L takes 1 to 10 (-L? lists the languages of the game folder)\n",
                     options.language);
        return 2;
    }
    if (options.help) {
        std::fputs(options_usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kvl %s%s of %s\n", kVersionText, kReleaseLabel, kBuildDate);
        return 0;
    }
    // Without a display there is nothing to play on: say so at once.
    std::string error;
    if (!plat::video_start(&error)) {
        std::fprintf(stderr, "kvl: %s\n", error.c_str());
        return 1;
    }
    game_hooks_install();
    // Static initialisation: the settings object, then the library definitions.
    game_config();
    if (!MFSinit("kvlsetup.ini", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    // Before anything in the folder is written (the log opens below): a second copy would delete
    // and replace the running copy's career files under it.
    std::string refused;
    if (!game_folder_lock(&refused)) {
        std::fprintf(stderr, "%s\n", refused.c_str());
        return 1;
    }

    // The argument vector: "kvl", then at most 30 tokens of up to 255 characters.
    std::vector<std::string> args{"kvl"};
    for (int i = 1; i < argc && args.size() <= 30; ++i) args.emplace_back(std::string(argv[i]).substr(0, 255));
    if (options.windowed) FullScreen = 0;
    if (options.cheat) CheatFlag = 1;
    debug_log_open(options.debug_level);
    KeyRing.reset();
    ScanRing.reset();

    char title[160];
    std::snprintf(title, sizeof title, "Korvane Quelith %s(Beta Version %s%s of %s)", "", kVersionText, kReleaseLabel,
                  kBuildDate);

    int status = 0;
    std::unique_ptr<plat::Window> window;
    try {
        game_config().Load();
        int32_t width = 640, height = 480;
        resolution_setting(width, height);
        plat::WindowOptions o;
        o.title = title;
        o.full_screen = FullScreen != 0;
        o.width = FullScreen ? DisplayWidth : width;
        o.height = FullScreen ? DisplayHeight : height;
        window = plat::Window::create(o, &error);
        if (!window) {
            std::fprintf(stderr, "Cannot create the game window: %s\n", error.c_str());
            game_shutdown();
            return -2;
        }
        window_graphics_start(*window);
        for (int i = 0; i < 105; ++i) elapsed_ms();
        RunningFlag = 1;
        std::vector<char*> argp;
        for (auto& a : args) argp.push_back(a.data());
        argp.push_back(nullptr);
        status = game_main(static_cast<int>(args.size()), argp.data());
        RunningFlag = 0;
    } catch (const GameExit& e) {
        RunningFlag = 0;
        if (!e.message.empty() && !e.logged) game_log_printf("%s", e.message.c_str());
        game_shutdown();
        if (!e.message.empty()) std::fputs(e.message.c_str(), stderr);
        status = e.exit_code;
    }
    gfx_stop();
    // Effects hold textures of the renderer: they go first.
    GlobalEffectList().Clear();
    delete Renderer;
    Renderer = nullptr;
    GraphicsReady = 0;
    GameWindow = nullptr;
    window.reset();
    return status;
}
