// appkit's dialogs: the dialog base and its modal run, the file dialogs' folders, filters and
// names, and the colour chooser's state. Their drawing is in appkit_ui.cpp.
#include "platform/appkit/appkit_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/appkit/appkit.h"
#include "platform/debugout.h"
#include "platform/appkit/appkit_ui.h"
#include "platform/fs.h"

namespace plat::appkit {

namespace fs = std::filesystem;

namespace {

// The handler lives in a function-local static, so it is built on first use and a SetDialogHandler
// call made during another file's static start-up still finds it constructed.
DialogHandler& dialog_handler() {
    static DialogHandler handler;
    return handler;
}

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Accepts a whole decimal integer with blanks around it and leaves out untouched on failure. " 42
// " gives 42, while "", "abc" and "12x" are refused because strtol stops before the end of the
// text.
bool parse_int(const std::string& text, int& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // long can be 64 bits wide, so strtol may take 3000000000 without setting errno; the explicit
    // bounds keep the cast to int from changing the value.
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// Whether a text is an integer of any size: digits after an optional sign, blanks around.
bool integer_text(const std::string& text) {
    // UpdateData asks this only after parse_int has failed, to tell "99999999999" (too large) from
    // "12x" (not a number). A lone sign is refused because at least one digit must follow it.
    const std::string t = trim(text);
    const size_t digits = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    return t.size() > digits &&
           std::all_of(t.begin() + static_cast<std::ptrdiff_t>(digits), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Works like parse_int, but strtof also reads words such as "inf" and "nan", so the finite check
// is needed to keep them out of the caller's value.
bool parse_float(const std::string& text, float& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(t.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// %g gives at most six significant digits without trailing zeros, so a float holding 0.1 shows as
// "0.1" and not as the longer value it has once widened to double.
std::string format_float(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// The name after the last '/' of a path.
std::string name_of(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// FileDialog::OnClick tests for this id before the base class sees it, so no control of a file
// dialog may use it.
constexpr int kEntryAction = -100;  // the queued id of a click on the file list

}  // namespace

// Hands back the previous handler so that a caller can put it back later. An empty handler makes
// DoModal go on to its windowed path.
DialogHandler SetDialogHandler(DialogHandler handler) {
    DialogHandler old = std::move(dialog_handler());
    dialog_handler() = std::move(handler);
    return old;
}

// --- Dialog ---

Dialog::Dialog(std::string title) : title_(std::move(title)) {}

// Takes the dialog off the ui's list of dialogs, so that no pointer to it stays there after its
// memory is gone. It runs for a dialog that was never pushed as well.
Dialog::~Dialog() { ui::remove_dialog(this); }

// Appends a control and returns a reference for the Add methods to finish filling in. Use it at
// once: a later Add can move the controls in memory. Ids are not checked for duplicates, and
// FindControl returns the first match.
Dialog::Control& Dialog::Add(int id, ControlKind kind, std::string label) {
    Control c;
    c.id = id;
    c.kind = kind;
    c.label = std::move(label);
    controls_.push_back(std::move(c));
    return controls_.back();
}

// The dialog keeps the caller's pointer and UpdateData reads and writes through it, so the
// variable must outlive the dialog's run. A null pointer leaves the field unbound, and its text is
// then reached through GetItemText and SetItemText.
void Dialog::AddText(int id, std::string label, std::string* value) {
    Add(id, ControlKind::Text, std::move(label)).textValue = value;
}

void Dialog::AddInteger(int id, std::string label, int* value) {
    Add(id, ControlKind::Integer, std::move(label)).intValue = value;
}

void Dialog::AddNumber(int id, std::string label, float* value) {
    Add(id, ControlKind::Number, std::move(label)).floatValue = value;
}

void Dialog::AddCheck(int id, std::string label, bool* value) {
    Add(id, ControlKind::Check, std::move(label)).boolValue = value;
}

void Dialog::AddButton(int id, std::string label, std::function<void()> onClick) {
    Add(id, ControlKind::Button, std::move(label)).onClick = std::move(onClick);
}

void Dialog::AddColourButton(int id, std::string label, uint32_t* colour, std::function<void()> onClick) {
    Control& c = Add(id, ControlKind::Colour, std::move(label));
    c.colourValue = colour;
    c.onClick = std::move(onClick);
}

void Dialog::AddPictureButton(int id, std::string label, int width, int height, std::function<void()> onClick) {
    Control& c = Add(id, ControlKind::Picture, std::move(label));
    c.rect = Rect{0, 0, width, height};
    c.onClick = std::move(onClick);
}

// Takes a picture only when the pixel count equals width times height, so a 4 by 3 picture needs
// 12 entries. Otherwise the old picture is dropped and its size set to 0. The serial goes up in
// both cases, marking a cleared picture as a change too.
void Dialog::SetPicture(int id, int width, int height, std::vector<uint32_t> pixels) {
    Control* c = FindControl(id);
    if (!c || c->kind != ControlKind::Picture) return;
    const bool whole = width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
    c->picture = whole ? std::move(pixels) : std::vector<uint32_t>();
    c->pictureWidth = whole ? width : 0;
    c->pictureHeight = whole ? height : 0;
    ++c->pictureSerial;
}

// Labels made here share id 0, which FindControl refuses, so they can't be changed later.
// AddStatic makes a label that can be found by its id.
void Dialog::AddLabel(std::string text) { Add(0, ControlKind::Label, std::move(text)); }

void Dialog::AddList(int id, std::string label, std::function<void()> onChoose) {
    Add(id, ControlKind::List, std::move(label)).onClick = std::move(onChoose);
}

namespace {

// Finds a control by id and also checks its kind, so the List methods do nothing, or return -1,
// when given the id of some other control.
Dialog::Control* list_of(Dialog& d, int id) {
    Dialog::Control* c = d.FindControl(id);
    return c && c->kind == Dialog::ControlKind::List ? c : nullptr;
}

}  // namespace

void Dialog::ListReset(int id) {
    if (Control* c = list_of(*this, id)) {
        c->lines.clear();
        c->lineData.clear();
        c->chosen = -1;
    }
}

// Returns the new line's index, or -1 when there is no such list. lines and lineData grow
// together, as an index must mean the same line in both.
int Dialog::ListAdd(int id, const std::string& text, int data) {
    Control* c = list_of(*this, id);
    if (!c) return -1;
    c->lines.push_back(text);
    c->lineData.push_back(data);
    return static_cast<int>(c->lines.size()) - 1;
}

void Dialog::ListDelete(int id, int line) {
    Control* c = list_of(*this, id);
    if (!c || line < 0 || line >= static_cast<int>(c->lines.size())) return;
    c->lines.erase(c->lines.begin() + line);
    c->lineData.erase(c->lineData.begin() + line);
    if (c->chosen == line) c->chosen = -1;
    else if (c->chosen > line) --c->chosen;
}

int Dialog::ListChosen(int id) {
    const Control* c = list_of(*this, id);
    return c ? c->chosen : -1;
}

void Dialog::ListChoose(int id, int line) {
    if (Control* c = list_of(*this, id))
        c->chosen = line >= 0 && line < static_cast<int>(c->lines.size()) ? line : -1;
}

// A result of -1 stands for a missing list or line, but a line may also have been added with -1 as
// its data.
int Dialog::ListData(int id, int line) {
    const Control* c = list_of(*this, id);
    if (!c || line < 0 || line >= static_cast<int>(c->lineData.size())) return -1;
    return c->lineData[static_cast<size_t>(line)];
}

// The choice is stored before the click is raised, so the list's callback can read the new line
// through ListChosen.
void Dialog::ChooseLine(int id, int line) {
    ListChoose(id, line);
    Click(id);
}

// Finds a control by its own id or, for a radio group, by the id of one of its buttons, in which
// case the whole group is returned. The first match in order of adding wins. Id 0 marks controls
// without a name and is never found.
Dialog::Control* Dialog::FindControl(int id) {
    if (id == 0) return nullptr;
    for (Control& c : controls_) {
        if (c.id == id) return &c;
        if (c.kind == ControlKind::Radio && std::find(c.radioIds.begin(), c.radioIds.end(), id) != c.radioIds.end())
            return &c;
    }
    return nullptr;
}

// Returns a label's caption or another control's text. The text of a bound field may be newer than
// the caller's variable, which changes only in UpdateData(true).
std::string Dialog::GetItemText(int id) {
    const Control* c = FindControl(id);
    if (!c) return std::string();
    return c->kind == ControlKind::Label ? c->label : c->text;
}

void Dialog::SetItemText(int id, const std::string& text) {
    if (Control* c = FindControl(id)) (c->kind == ControlKind::Label ? c->label : c->text) = text;
}

void Dialog::AddStatic(int id, std::string text) { Add(id, ControlKind::Label, std::move(text)); }

// The group takes its first button's id, or 0 when there are no buttons. radioIds, radioEnabled
// and lines run in parallel, and value holds a button's position in them, not its id: choosing the
// second button stores 1.
void Dialog::AddRadioGroup(std::string label, std::vector<std::pair<int, std::string>> buttons, int* value) {
    Control& c = Add(buttons.empty() ? 0 : buttons.front().first, ControlKind::Radio, std::move(label));
    for (auto& [id, text] : buttons) {
        c.radioIds.push_back(id);
        c.radioEnabled.push_back(true);
        c.lines.push_back(std::move(text));
    }
    c.intValue = value;
}

void Dialog::AddTree(int id, std::string label, std::function<void()> onChoose) {
    Add(id, ControlKind::Tree, std::move(label)).onClick = std::move(onChoose);
}

void Dialog::SetChoices(int id, std::vector<std::string> choices) {
    if (Control* c = FindControl(id)) c->choices = std::move(choices);
}

void Dialog::SetSpinRange(int id, int min, int max) {
    if (Control* c = FindControl(id)) {
        c->spinMin = min;
        c->spinMax = max;
    }
}

// The bounds are inclusive and are checked in UpdateData(true) for integer and number fields.
// Until this is called ranged stays unset, and a number field takes any finite value.
void Dialog::SetNumberRange(int id, double min, double max) {
    if (Control* c = FindControl(id)) {
        c->ranged = true;
        c->rangeMin = min;
        c->rangeMax = max;
    }
}

std::string RangePrompt(double min, double max, bool integer) {
    // snprintf cuts the text to fit the buffer. %.0f keeps large integer bounds readable:
    // 2147483647 prints whole, where %g would give 2.14748e+09.
    char buffer[96];
    // An integer field's bounds are whole numbers, written out in full.
    if (integer) std::snprintf(buffer, sizeof buffer, "Please enter an integer from %.0f to %.0f.", min, max);
    else std::snprintf(buffer, sizeof buffer, "Please enter a number from %g to %g.", min, max);
    return buffer;
}

void Dialog::SetDropDown(int id, bool dropDown) {
    if (Control* c = FindControl(id)) c->dropDown = dropDown;
}

void Dialog::SetPushLike(int id, bool pushLike) {
    if (Control* c = FindControl(id)) c->pushLike = pushLike;
}

void Dialog::SetItemLabel(int id, const std::string& label) {
    if (Control* c = FindControl(id)) c->label = label;
}

void Dialog::EnableItem(int id, bool enabled) {
    if (Control* c = FindControl(id)) c->enabled = enabled;
}

bool Dialog::IsItemEnabled(int id) {
    const Control* c = FindControl(id);
    return c && c->enabled;
}

// Returns the chosen button's position within its group, or -1 when none is chosen or the id is
// not a radio group's. The id of any button in the group serves as well as the first.
int Dialog::RadioChosen(int id) {
    const Control* c = FindControl(id);
    return c && c->kind == ControlKind::Radio ? c->chosen : -1;
}

void Dialog::SetRadio(int id, int index) {
    Control* c = FindControl(id);
    if (c && c->kind == ControlKind::Radio) c->chosen = index >= 0 && index < static_cast<int>(c->lines.size()) ? index : -1;
}

// Here the id names one button, while EnableItem with the same id switches the whole group.
void Dialog::EnableRadioButton(int id, bool enabled) {
    Control* c = FindControl(id);
    if (!c || c->kind != ControlKind::Radio) return;
    for (size_t i = 0; i < c->radioIds.size(); ++i)
        if (c->radioIds[i] == id) c->radioEnabled[i] = enabled;
}

bool Dialog::IsRadioButtonEnabled(int id) {
    const Control* c = FindControl(id);
    // A button counts as enabled only when its group is enabled too, whatever its own flag says.
    if (!c || c->kind != ControlKind::Radio || !c->enabled) return false;
    for (size_t i = 0; i < c->radioIds.size(); ++i)
        if (c->radioIds[i] == id) return c->radioEnabled[i];
    return false;
}

namespace {

Dialog::Control* tree_of(Dialog& d, int id) {
    Dialog::Control* c = d.FindControl(id);
    return c && c->kind == Dialog::ControlKind::Tree ? c : nullptr;
}

}  // namespace

// Items are numbered by their place in treeItems and are removed only here, all together, so an
// item number stays valid until the next reset.
void Dialog::TreeReset(int id) {
    if (Control* c = tree_of(*this, id)) {
        c->treeItems.clear();
        c->treeRoots.clear();
        c->chosen = -1;
    }
}

// Returns the new item's number, or -1 for a wrong id or parent. Parent -1 makes a root. A parent
// must already have been inserted, so its number is lower than that of its children.
int Dialog::TreeInsert(int id, int parent, const std::string& text) {
    Control* c = tree_of(*this, id);
    if (!c || parent < -1 || parent >= static_cast<int>(c->treeItems.size())) return -1;
    const int item = static_cast<int>(c->treeItems.size());
    // The item is appended before the parent's child list is looked up, because the append can
    // move treeItems and would leave an earlier reference dangling.
    c->treeItems.push_back(TreeItem{text, parent, {}});
    (parent < 0 ? c->treeRoots : c->treeItems[static_cast<size_t>(parent)].children).push_back(item);
    return item;
}

// The pointer leads into the control itself, so don't keep it across calls that add controls or
// reset the tree.
const std::vector<Dialog::TreeItem>* Dialog::TreeItems(int id) {
    const Control* c = tree_of(*this, id);
    return c ? &c->treeItems : nullptr;
}

const std::vector<int>* Dialog::TreeRoots(int id) {
    const Control* c = tree_of(*this, id);
    return c ? &c->treeRoots : nullptr;
}

int Dialog::TreeSelected(int id) {
    const Control* c = tree_of(*this, id);
    return c ? c->chosen : -1;
}

void Dialog::TreeSelect(int id, int item) {
    if (Control* c = tree_of(*this, id)) c->chosen = item >= 0 && item < static_cast<int>(c->treeItems.size()) ? item : -1;
}

// Selects first and clicks second, as ChooseLine does, so that the callback finds the new item
// through TreeSelected.
void Dialog::SelectTreeItem(int id, int item) {
    TreeSelect(id, item);
    Click(id);
}

void Dialog::SetLayout(int width, int height, bool resizable) {
    laid_out_ = true;
    resizable_ = resizable;
    window_rect_ = Rect{0, 0, width, height};
    layout_width_ = width;
    layout_height_ = height;
}

void Dialog::SetControlRect(int id, const Rect& rect) {
    if (Control* c = FindControl(id)) c->rect = rect;
}

Rect Dialog::ControlRect(int id) {
    const Control* c = FindControl(id);
    return c ? c->rect : Rect{};
}

// A move asked for by the program: it also changes the layout size and raises place_serial_, which
// WindowPlaced does not. The new rectangle is stored before OnSize, so an override sees the
// current values.
void Dialog::MoveWindow(const Rect& rect) {
    const bool resized = rect.Width() != window_rect_.Width() || rect.Height() != window_rect_.Height();
    window_rect_ = rect;
    layout_width_ = rect.Width();
    layout_height_ = rect.Height();
    ++place_serial_;
    if (resized) OnSize(rect.Width(), rect.Height());
}

// Records where the window has ended up. An unchanged rectangle returns early and a plain move
// skips OnSize, so OnSize runs only when width or height differs.
void Dialog::WindowPlaced(const Rect& rect) {
    if (rect == window_rect_) return;
    const bool resized = rect.Width() != window_rect_.Width() || rect.Height() != window_rect_.Height();
    window_rect_ = rect;
    if (resized) OnSize(rect.Width(), rect.Height());
}

void Dialog::SetCheck(int id, bool checked) {
    if (Control* c = FindControl(id)) c->checked = checked;
}

// Copies between the controls and the callers' variables: false fills the controls, true reads
// them back. Reading back goes in order of adding and stops at the first bad field with false, so
// fields before it are already stored while it and those after it keep their old values. Controls
// bound to null are skipped.
bool Dialog::UpdateData(bool save) {
    // A value outside the field's range: the prompt, the focus there, nothing more stored.
    auto out_of_range = [this](const Control& c, double v) {
        // Both ends are allowed: with a range of 1 to 10, 10 passes and 11 brings up the prompt.
        if (!c.ranged || (v >= c.rangeMin && v <= c.rangeMax)) return false;
        MessageBox(RangePrompt(c.rangeMin, c.rangeMax, c.kind == ControlKind::Integer), title_,
                   MB_OK | MB_ICONINFORMATION);
        SetFocus(c.id);
        return true;
    };
    for (Control& c : controls_) {
        switch (c.kind) {
        case ControlKind::Text:
            if (!c.textValue) break;
            if (save) *c.textValue = c.text;
            else c.text = *c.textValue;
            break;
        case ControlKind::Integer:
            if (!c.intValue) break;
            if (!save) {
                c.text = std::to_string(*c.intValue);
            } else if (int v = 0; parse_int(c.text, v)) {
                if (out_of_range(c, v)) return false;
                *c.intValue = v;
            } else {
                // An integer beyond 32 bits is no typing slip: the prompt gives the range taken.
                const bool whole = integer_text(c.text);
                // Three cases: "12x" gets the plain integer prompt, "99999999999" in a ranged
                // field gets that field's bounds, and in a field without a range it gets the
                // 32-bit limits.
                const std::string prompt = !whole     ? std::string(kPromptInteger)
                                           : c.ranged ? RangePrompt(c.rangeMin, c.rangeMax, true)
                                                      : RangePrompt(INT32_MIN, INT32_MAX, true);
                MessageBox(prompt, title_, MB_OK | MB_ICONINFORMATION);
                SetFocus(c.id);
                return false;
            }
            break;
        case ControlKind::Number:
            if (!c.floatValue) break;
            if (!save) {
                c.text = format_float(*c.floatValue);
            } else if (float v = 0; parse_float(c.text, v)) {
                if (out_of_range(c, v)) return false;
                *c.floatValue = v;
            } else {
                MessageBox(kPromptNumber, title_, MB_OK | MB_ICONINFORMATION);
                SetFocus(c.id);
                return false;
            }
            break;
        case ControlKind::Check:
            if (!c.boolValue) break;
            if (save) *c.boolValue = c.checked;
            else c.checked = *c.boolValue;
            break;
        case ControlKind::Radio:
            if (!c.intValue) break;
            // With no button chosen this stores -1. In the other direction, a variable that names
            // no button leaves the group without a choice.
            if (save) *c.intValue = c.chosen;
            else c.chosen = *c.intValue >= 0 && *c.intValue < static_cast<int>(c.lines.size()) ? *c.intValue : -1;
            break;
        default: break;
        }
    }
    return true;
}

// Fills the controls from the callers' variables and puts the focus on the first field that takes
// typing. An override that skips this base version must load the controls itself; returning false
// makes DoModal cancel the dialog.
bool Dialog::OnInitDialog() {
    UpdateData(false);
    for (const Control& c : controls_)
        if (c.kind == ControlKind::Text || c.kind == ControlKind::Integer || c.kind == ControlKind::Number) {
            SetFocus(c.id);
            break;
        }
    return true;
}

void Dialog::OnOK() {
    // When a field is refused the dialog stays open, with the focus already on that field.
    if (UpdateData(true)) EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

// Only records the result and clears open_. The caller's code carries on after it, and DoModal
// leaves its loop when it next tests the flag.
void Dialog::EndDialog(int result) {
    result_ = result;
    open_ = false;
}

// The OK and Cancel ids are handled before controls are looked up, so a callback given to a button
// with one of these ids is not run from here.
void Dialog::OnClick(int id) {
    if (id == kIdOk) {
        OnOK();
        return;
    }
    if (id == kIdCancel) {
        OnCancel();
        return;
    }
    if (Control* c = FindControl(id); c && c->onClick) {
        // Adding controls can move the stored function while it is running, so a copy is called
        // instead.
        auto click = c->onClick;  // the callback may add controls
        click();
    }
}

void Dialog::RunPending() {
    while (!pending_.empty() && open_) {
        const int id = pending_.front();
        // The id is taken off the queue before its click is handled, so a handler that changes the
        // queue, or runs it again, does not meet the same click twice.
        pending_.erase(pending_.begin());
        OnClick(id);
    }
    // Clicks queued behind the one that closed the dialog are dropped, so they can't act on a
    // finished dialog.
    if (!open_) pending_.clear();
}

// Runs the dialog until it is closed and returns its result. An installed handler comes first,
// then the windowed loop. With neither available the dialog is cancelled at once. OnDestroy is
// called on each of these ways out.
int Dialog::DoModal() {
    // Open is set before OnInitDialog, so an EndDialog called in there holds and the windowed loop
    // is never entered. The result starts as Cancel, and clicks left from an earlier run are
    // dropped.
    open_ = true;
    result_ = kIdCancel;
    pending_.clear();
    if (!OnInitDialog()) {
        open_ = false;
        OnDestroy();
        return kIdCancel;
    }
    App* app = App::Current();
    // Pairs DialogStarted with DialogEnded through its destructor, so the app's account of running
    // dialogs stays right even if a handler throws.
    struct Running {
        App* app;
        explicit Running(App* a) : app(a) { if (app) app->DialogStarted(); }
        ~Running() { if (app) app->DialogEnded(); }
    } running(app);
    if (dialog_handler()) {
        // A copy is called, because the handler may itself call SetDialogHandler and replace the
        // stored one while it runs.
        DialogHandler handler = dialog_handler();
        handler(*this);
        // Clicks the handler has queued are carried out after it returns. If none of them closes
        // the dialog, the check near the end cancels it.
        RunPending();
        if (open_) OnIdleDialog();
    } else if (ui::running() && app && app->MainWindow()) {
        ui::push_dialog(this);
        app->RequestPaint();
        while (open_) {
            if (!app->PumpOnce(true)) break;  // the program ends: the dialog is cancelled
            // Clicks are handled between pumps, and OnIdleDialog follows only while the dialog is
            // still open, so it sees the state the last click left.
            RunPending();
            if (open_) OnIdleDialog();
        }
        // Both ways out of the loop pass here, so the dialog leaves the screen list before its
        // result is returned. The repaint then clears it from the window.
        ui::remove_dialog(this);
        app->RequestPaint();
        // The debugger output tells when the dialog has gone ("dialog shown" comes from its
        // drawing); scripts that drive the program wait on these lines.
        plat::debug_output("dialog closed: " + title_ + "\n");
    }
    if (open_) EndDialog(kIdCancel);
    OnDestroy();
    return result_;
}

// --- File dialog ---

FileDialog::FileDialog(bool open, std::string defaultExt, std::string fileName, int flags, std::string filter)
    : Dialog(open ? "Open" : "Save As"), open_kind_(open), default_ext_(std::move(defaultExt)), flags_(flags) {
    // The extension is kept without its dot, as AcceptName adds one: ".txt" and "txt" both end up
    // as "txt".
    if (!default_ext_.empty() && default_ext_[0] == '.') default_ext_.erase(0, 1);
    filters_ = ParseFilter(filter);
    // The name field is bound to null, so the UpdateData(false) in OnInitDialog leaves the
    // starting name written below in place.
    AddText(kNameField, "File name:", nullptr);
    std::error_code ec;
    folder_ = fs::current_path(ec).string();
    const std::string name = trim(fileName);
    if (!name.empty()) {
        const fs::path p(name);
        // A starting name with an existing folder is split: "maps/a.map" opens the maps folder
        // with "a.map" in the field. If the folder is missing, the whole text goes into the field
        // and the dialog starts in the current folder.
        if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) {
            folder_ = fs::absolute(p.parent_path(), ec).lexically_normal().string();
            FindControl(kNameField)->text = p.filename().string();
        } else {
            FindControl(kNameField)->text = name;
        }
    }
}

// Splits at '|' into pairs of description and patterns. "Text|*.txt;*.log|All|*.*||" gives two
// filters, the first with two patterns. A description without patterns matches everything.
std::vector<FileFilter> FileDialog::ParseFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string part;
    for (char ch : filter) {
        if (ch == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    if (!part.empty()) parts.push_back(part);
    std::vector<FileFilter> out;
    for (size_t i = 0; i < parts.size(); i += 2) {
        if (parts[i].empty()) break;  // "||" ends the string
        FileFilter f;
        f.description = parts[i];
        const std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
        std::string one;
        // The loop goes one step past the end, so the last pattern is stored by the same branch
        // that handles ';'.
        for (size_t k = 0; k <= patterns.size(); ++k) {
            if (k == patterns.size() || patterns[k] == ';') {
                if (!trim(one).empty()) f.patterns.push_back(trim(one));
                one.clear();
            } else {
                one += patterns[k];
            }
        }
        if (f.patterns.empty()) f.patterns.push_back("*.*");
        out.push_back(std::move(f));
    }
    return out;
}

// Matches the whole name, ignoring case, where '?' stands for one character and '*' for any run,
// even an empty one. "*.*" is taken as everything, so names without a dot pass too.
bool FileDialog::MatchPattern(const std::string& name, const std::string& pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative wildcard match with one back-tracking point.
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // On a mismatch the last '*' takes in one more character and matching resumes after
            // it. For "abcb" and "*b", the first b matches too early, so the star grows from "a"
            // to "ab" and then "abc", and the final b fits.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string FileDialog::GetFileName() const { return name_of(path_); }

// The text after the last dot, without the dot: "a.tar.gz" gives "gz", and a name without a dot
// gives an empty string. path_ is set only when a name is accepted.
std::string FileDialog::GetFileExt() const {
    const std::string name = GetFileName();
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FileDialog::GetFolderPath() const {
    const size_t cut = path_.find_last_of('/');
    if (cut == std::string::npos) return std::string();
    // A file directly under the root has its only slash at position 0, where the plain cut would
    // give an empty folder.
    return cut == 0 ? std::string("/") : path_.substr(0, cut);
}

bool FileDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    Refresh();
    return true;
}

// Makes the folder absolute and resolves ".." by text alone, so "/home/maps/.." becomes "/home".
// The trailing slash is taken off, except for the root itself, because SelectedPath adds its own.
// The selection is cleared since it named a file in the old folder.
void FileDialog::SetFolder(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec);
    if (ec) return;
    p = p.lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    folder_ = s;
    selected_.clear();
    Refresh();
}

void FileDialog::SetFilterIndex(int index) {
    // Refresh uses filter_index_ without a check of its own, so an index outside the list is
    // turned away here.
    if (index < 0 || index >= static_cast<int>(filters_.size())) return;
    filter_index_ = index;
    Refresh();
}

// Rebuilds the list from the disk: "..", then folders, then the files that pass the current
// filter, each group sorted by name with capitals before small letters. A folder that can't be
// read leaves just the ".." entry.
void FileDialog::Refresh() {
    entries_.clear();
    std::vector<Entry> folders, files;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Each entry's kind has its own error code. Using ec here would let one unreadable entry,
        // such as a broken link, end the whole listing.
        std::error_code kind;
        if (it->is_directory(kind)) {
            folders.push_back(Entry{name, true});
            continue;
        }
        bool pass = filters_.empty();
        if (!pass)
            for (const std::string& pattern : filters_[static_cast<size_t>(filter_index_)].patterns)
                if (MatchPattern(name, pattern)) pass = true;
        if (pass) files.push_back(Entry{name, false});
    }
    auto by_name = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    if (folder_ != "/") entries_.push_back(Entry{"..", true});
    entries_.insert(entries_.end(), folders.begin(), folders.end());
    entries_.insert(entries_.end(), files.begin(), files.end());
}

// Packs the entry's number and the double-click flag into one int: a double click on entry 3 is
// stored as 7, and OnClick gets back 7 / 2 = 3 and 7 & 1 = 1. One code is queued for each
// kEntryAction click, so the two stay in step.
void FileDialog::ClickEntry(size_t n, bool doubleClick) {
    entry_clicks_.push_back(static_cast<int>(n) * 2 + (doubleClick ? 1 : 0));
    Click(kEntryAction);
}

void FileDialog::SelectFile(const std::string& name) {
    selected_ = name;
    NameText() = name;
}

std::string FileDialog::SelectedPath() const {
    if (selected_.empty()) return std::string();
    return folder_ == "/" ? "/" + selected_ : folder_ + "/" + selected_;
}

// A relative name is taken from the folder shown, not from the process's current folder:
// "../b.txt" typed in "/home/maps" gives "/home/b.txt".
std::string FileDialog::Resolve(const std::string& typed) const {
    fs::path p(typed);
    if (p.is_relative()) p = fs::path(folder_) / p;
    return p.lexically_normal().string();
}

// Tries to close the dialog with the typed name, or with the selected file when the field is
// blank. A folder name opens that folder instead. path_ is written only after the checks have
// passed, so a refused name leaves the earlier path as it was.
void FileDialog::AcceptName() {
    std::string typed = trim(NameText());
    if (typed.empty()) typed = selected_;
    if (typed.empty()) return;
    std::string path = Resolve(typed);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        SetFolder(path);
        NameText().clear();
        return;
    }
    const std::string name = name_of(path);
    // Comes after the folder test, so typing the name of a folder still opens it. With the
    // extension "map", "level" becomes "level.map", while "level.old" is kept because it has a
    // dot.
    if (!default_ext_.empty() && name.find('.') == std::string::npos) path += "." + default_ext_;
    // After a refusal the name field has the keyboard again, its text selected for another name.
    if (open_kind_ && (flags_ & OFN_FILEMUSTEXIST) && !fs::exists(path, ec)) {
        MessageBox(path + "\nFile not found.\nPlease verify the correct file name was given.", Title(),
                   MB_OK | MB_ICONERROR);
        SetFocus(kNameField);
        return;
    }
    // AcceptPath is asked only when saving, and before the overwrite question, so the user is not
    // asked to replace a file under a name that is then refused.
    if (!open_kind_ && !AcceptPath(path)) {
        SetFocus(kNameField);
        return;
    }
    // A name is found in any case, as the program opens it.
    if (!open_kind_ && (flags_ & OFN_OVERWRITEPROMPT) && plat::fs_exists(path) &&
        MessageBox(path + " already exists.\nDo you want to replace it?", Title(), MB_YESNO) != IDYES) {
        SetFocus(kNameField);
        return;
    }
    path_ = path;
    EndDialog(kIdOk);
}

void FileDialog::OnClick(int id) {
    if (id != kEntryAction) {
        Dialog::OnClick(id);
        return;
    }
    if (entry_clicks_.empty()) return;
    const int code = entry_clicks_.front();
    entry_clicks_.erase(entry_clicks_.begin());
    const size_t n = static_cast<size_t>(code / 2);
    const bool twice = (code & 1) != 0;
    // An earlier click in the queue may have opened another folder and rebuilt the list, so the
    // number can lie beyond its end.
    if (n >= entries_.size()) return;
    // A copy, because SetFolder rebuilds entries_ and would destroy the original.
    const Entry e = entries_[n];
    if (e.folder) {
        if (twice) {
            SetFolder(folder_ + "/" + e.name);
            NameText().clear();
        }
        return;
    }
    SelectFile(e.name);
    if (twice) {
        OnIdleDialog();  // the preview sees the selection before the dialog ends
        AcceptName();
    }
}

// Calls OnFileNameChange once for each change of the selected path, including the change to no
// selection, however often the idle step runs.
void FileDialog::OnIdleDialog() {
    const std::string now = SelectedPath();
    if (now == notified_) return;
    // Stored before the call, so a nested idle step during OnFileNameChange does not report the
    // same path again.
    notified_ = now;
    OnFileNameChange();
}

// Takes width times height pixels. A wrong count or an empty size clears the preview, and the
// serial still goes up, so clearing it counts as a change as well.
void FileDialog::SetPreviewPicture(int width, int height, std::vector<uint32_t> pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        width = height = 0;
        pixels.clear();
    }
    picture_width_ = width;
    picture_height_ = height;
    preview_pixels_ = std::move(pixels);
    ++preview_serial_;
    if (App* app = App::Current()) app->RequestPaint();
}

// --- Colour chooser ---

ColourDialog::ColourDialog(uint32_t initial) : Dialog("Color"), colour_(initial & 0x00FFFFFF) {}

// One set of 16 colours, starting as white, is shared by all colour dialogs for the life of the
// program. It is returned by reference, so a change made through one dialog is there in the next.
std::array<uint32_t, 16>& ColourDialog::CustomColours() {
    static std::array<uint32_t, 16> colours = [] {
        std::array<uint32_t, 16> c{};
        c.fill(0x00FFFFFF);
        return c;
    }();
    return colours;
}

}  // namespace plat::appkit
