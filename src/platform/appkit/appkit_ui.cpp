// The menus, status bar, message boxes and prompts of appkit, drawn with Dear ImGui (its SDL2 and
// OpenGL 2 back ends) over every frame the renderer presents.
#include "platform/appkit/appkit_ui.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "platform/appkit/appkit.h"
#include "platform/d3d/gl/d3d_gl.h"

namespace plat::appkit::ui {

namespace {

struct Modal {
    std::string title;
    std::string text;
    int kind = MB_OK;
    bool prompt = false;
    char buffer[1024] = {};
    std::function<void(int)> done;
    std::function<void(const std::string&)> done_text;
    bool opened = false;
};

struct State {
    SDL_Window* window = nullptr;
    App* app = nullptr;
    ImGuiContext* context = nullptr;
    void* gl_context = nullptr;  // the OpenGL context the menus' font texture belongs to
    bool gl_ready = false;
    std::deque<Modal> modals;
};

State& state() {
    static State s;
    return s;
}

// Menu text without the '&' marks, and the key text after "\t" apart.
void split_text(const std::string& text, std::string& label, std::string& key) {
    label.clear();
    key.clear();
    const size_t tab = text.find('\t');
    const std::string head = text.substr(0, tab);
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '&' && i + 1 < head.size() && head[i + 1] != '&') continue;
        label += head[i];
    }
    if (tab != std::string::npos) key = text.substr(tab + 1);
}

// The item of the first recent file stands for the whole list.
void draw_recent_files(App& app) {
    const auto& files = app.RecentFiles();
    if (files.empty()) {
        ImGui::MenuItem("Recent File", nullptr, false, false);
        return;
    }
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string label = std::to_string(k + 1) + " " + files[k];
        if (ImGui::MenuItem(label.c_str())) app.PostCommand(ID_FILE_MRU_FIRST + static_cast<int>(k));
    }
}

void draw_items(App& app, const std::vector<MenuItem>& items) {
    int n = 0;
    for (const MenuItem& item : items) {
        ImGui::PushID(n++);
        std::string label, key;
        split_text(item.text, label, key);
        if (item.separator) {
            ImGui::Separator();
        } else if (!item.items.empty()) {
            if (ImGui::BeginMenu(label.c_str())) {
                draw_items(app, item.items);
                ImGui::EndMenu();
            }
        } else if (item.id == ID_FILE_MRU_FIRST) {
            draw_recent_files(app);
        } else {
            const CmdUI ui = app.UpdateCommand(item.id);
            if (ImGui::MenuItem(label.c_str(), key.empty() ? nullptr : key.c_str(), ui.checked, ui.enabled))
                app.PostCommand(item.id);
        }
        ImGui::PopID();
    }
}

void draw_status_bar(App& app, int width, int height) {
    const float h = static_cast<float>(status_bar_height());
    ImGui::SetNextWindowPos(ImVec2(0, static_cast<float>(height) - h));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), h));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 2));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_MenuBarBg));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("##status", nullptr, flags) && app.MainFrame()) {
        const auto& texts = app.MainFrame()->StatusTexts();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i == 0) {
                ImGui::TextUnformatted(texts[i].empty() ? "Ready" : texts[i].c_str());
                continue;
            }
            // The other panes stand at the right, the last one last.
            float right = 0;
            for (size_t k = i; k < texts.size(); ++k) right += ImGui::CalcTextSize(texts[k].c_str()).x + 16.0f;
            ImGui::SameLine(static_cast<float>(width) - right);
            ImGui::TextUnformatted(texts[i].c_str());
        }
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
}

void draw_modal() {
    State& s = state();
    if (s.modals.empty()) return;
    Modal& m = s.modals.front();
    const std::string id = (m.title.empty() ? std::string(s.app ? s.app->Name() : "Message") : m.title) + "##modal";
    if (!m.opened) {
        ImGui::OpenPopup(id.c_str());
        m.opened = true;
    }
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    bool finished = false;
    int answer = IDCANCEL;
    std::string text;
    if (ImGui::BeginPopupModal(id.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        if (m.prompt) {
            ImGui::TextUnformatted("File name:");
            ImGui::SetNextItemWidth(420);
            if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
            const bool enter =
                ImGui::InputText("##path", m.buffer, sizeof m.buffer, ImGuiInputTextFlags_EnterReturnsTrue);
            if (enter) {
                finished = true;
                answer = IDOK;
            }
        } else {
            ImGui::TextUnformatted(m.text.c_str());
        }
        ImGui::Spacing();
        if (ImGui::Button("OK", ImVec2(80, 0))) {
            finished = true;
            answer = IDOK;
        }
        if (m.prompt || (m.kind & 0xF) == MB_OKCANCEL) {
            ImGui::SameLine();
            if (ImGui::Button("Cancel", ImVec2(80, 0))) {
                finished = true;
                answer = IDCANCEL;
            }
        }
        if (finished) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    if (!finished) return;
    Modal done = std::move(s.modals.front());
    s.modals.pop_front();
    if (done.prompt) {
        if (answer == IDOK && done.done_text) done.done_text(done.buffer);
    } else if (done.done) {
        done.done(answer);
    }
}

// Draws the menus over the frame just copied into the window.
void present(int width, int height) {
    State& s = state();
    if (!s.context || !s.app) return;
    ImGui::SetCurrentContext(s.context);
    void* gl = SDL_GL_GetCurrentContext();
    if (!s.gl_ready) {
        ImGui_ImplOpenGL2_Init();
        s.gl_ready = true;
        s.gl_context = gl;
    } else if (gl != s.gl_context) {
        // The renderer started again with a new context: the font texture went with the old one.
        ImGui_ImplOpenGL2_CreateFontsTexture();
        s.gl_context = gl;
    }
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    App& app = *s.app;
    if (app.MainFrame() && ImGui::BeginMainMenuBar()) {
        draw_items(app, app.MainFrame()->Menu());
        ImGui::EndMainMenuBar();
    }
    draw_status_bar(app, width, height);
    draw_modal();
    ImGui::Render();

    // The device leaves its own states behind: other texture units on, alpha test, fog.
    using ActiveTextureFn = void (*)(GLenum);
    static auto active_texture = reinterpret_cast<ActiveTextureFn>(SDL_GL_GetProcAddress("glActiveTexture"));
    glPushAttrib(GL_ENABLE_BIT);
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (active_texture) {
        for (GLint u = units - 1; u > 0; --u) {
            active_texture(GL_TEXTURE0 + static_cast<GLenum>(u));
            glDisable(GL_TEXTURE_2D);
        }
        active_texture(GL_TEXTURE0);
    }
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glPopAttrib();
}

}  // namespace

bool init(SDL_Window* window, App* app) {
    State& s = state();
    if (s.context) return s.window == window;
    IMGUI_CHECKVERSION();
    s.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window placement of the menus is not kept
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Colors[ImGuiCol_PopupBg].w = 1.0f;
    ImGui_ImplSDL2_InitForOpenGL(window, nullptr);
    s.window = window;
    s.app = app;
    plat::d3d::set_gl_present_hook(window, [](int w, int h) { present(w, h); });
    return true;
}

void shutdown() {
    State& s = state();
    if (!s.context) return;
    ImGui::SetCurrentContext(s.context);
    if (s.gl_ready) {
        // The renderer's context may be gone already; the font texture went with it.
        ImGui::GetIO().Fonts->SetTexID(nullptr);
        ImGui_ImplOpenGL2_Shutdown();
    }
    ImGui_ImplSDL2_Shutdown();
    if (s.window) plat::d3d::set_gl_present_hook(s.window, nullptr);
    ImGui::DestroyContext(s.context);
    s = State{};
}

bool running() { return state().context != nullptr; }

bool take_event(const SDL_Event& event) {
    State& s = state();
    if (!s.context) return false;
    ImGui::SetCurrentContext(s.context);
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: {
        if (!s.modals.empty()) return true;
        // Over the bars, or while a menu is open.
        int y = 0;
        if (event.type == SDL_MOUSEMOTION) y = event.motion.y;
        else if (event.type == SDL_MOUSEWHEEL) SDL_GetMouseState(nullptr, &y);
        else y = event.button.y;
        int w = 0, h = 0;
        SDL_GetWindowSize(s.window, &w, &h);
        return io.WantCaptureMouse || y < menu_bar_height() || y >= h - status_bar_height();
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return !s.modals.empty() || io.WantTextInput;
    default: return false;
    }
}

// The default font is 13 pixels high; bars are one line with the style's frame padding.
int menu_bar_height() { return 19; }
int status_bar_height() { return 19; }

void queue_message(const std::string& text, const std::string& caption, int kind, std::function<void(int)> done) {
    Modal m;
    m.title = caption;
    m.text = text;
    m.kind = kind;
    m.done = std::move(done);
    state().modals.push_back(std::move(m));
}

void queue_prompt(const std::string& title, const std::string& initial, std::function<void(const std::string&)> done) {
    Modal m;
    m.title = title;
    m.prompt = true;
    std::strncpy(m.buffer, initial.c_str(), sizeof m.buffer - 1);
    m.done_text = std::move(done);
    state().modals.push_back(std::move(m));
}

bool modal_open() { return !state().modals.empty(); }

}  // namespace plat::appkit::ui
