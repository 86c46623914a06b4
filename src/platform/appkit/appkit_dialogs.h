// appkit's modal dialogs: the dialog base (controls bound to members both ways, OK and Cancel,
// the number prompt), the open and save file dialogs (filter strings, default extension,
// folders, a typed name, an optional preview panel) and the colour chooser.
//
// A dialog runs with DoModal, which returns when the dialog ends (IDOK or IDCANCEL): it runs the
// message loop of the application meanwhile and the dialog is drawn over the frame. What the
// user does in the dialog (a button, a key, a changed selection) is queued and acted on by the
// loop between frames, never while the dialog is drawn, so a button may open another dialog.
//
// Without a window (tests) DoModal calls the dialog handler installed with SetDialogHandler,
// which plays the user: it sets texts, clicks buttons and runs the queue (RunPending); a dialog
// still open afterwards is cancelled. Without a handler such a dialog is cancelled at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plat::appkit {

// Button ids every dialog has.
enum DialogButton : int { kIdOk = 1, kIdCancel = 2 };

// The prompts shown when a number field does not parse.
constexpr const char* kPromptInteger = "Please enter an integer.";
constexpr const char* kPromptNumber = "Please enter a number.";
// The prompt shown when a number field holds a value outside its range: "Please enter a number
// from -100 to 100." (the bounds as "%g" prints them); "Please enter an integer from 0 to 5000000."
// for an integer field (the bounds in full), which an integer beyond 32 bits also gets, with the
// field's range or -2147483648 to 2147483647.
std::string RangePrompt(double min, double max, bool integer = false);

// A rectangle in pixels (left, top, right, bottom), right and bottom not included.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

class Dialog {
public:
    enum class ControlKind { Text, Integer, Number, Check, Button, Colour, Label, List, Radio, Tree, Picture };
    // One item of a tree control: its text, its parent item (-1 for a root) and its children in order.
    struct TreeItem {
        std::string text;
        int parent = -1;
        std::vector<int> children;
    };
    struct Control {
        int id = 0;
        ControlKind kind = ControlKind::Label;
        std::string label;
        std::string text;       // the field's text as shown and typed (Text, Integer, Number)
        bool checked = false;   // Check
        int* intValue = nullptr;
        float* floatValue = nullptr;
        std::string* textValue = nullptr;
        bool* boolValue = nullptr;
        uint32_t* colourValue = nullptr;     // Colour: 0xAARRGGBB, the swatch's fill
        std::function<void()> onClick;       // Button, Colour, List (a line chosen)
        std::vector<std::string> lines;      // List: its lines in order (unsorted)
        std::vector<int> lineData;           // List: one number per line (the item data)
        int chosen = -1;                     // List: the chosen line; Radio: the chosen button; Tree:
                                             // the selected item; -1 none
        bool enabled = true;                 // greyed when false (no input)
        bool pushLike = false;               // Check: drawn as a toggle button showing its label
        bool dropDown = false;               // List: drawn as a drop-down list
        std::vector<std::string> choices;    // Text, Integer, Number: the values an editable list offers
        int spinMin = 0, spinMax = 0;        // Integer: arrows stepping within [min, max] when min < max
        bool ranged = false;                 // Integer, Number: storing refuses a value outside
        double rangeMin = 0, rangeMax = 0;   // [rangeMin, rangeMax] (SetNumberRange)
        std::vector<int> radioIds;           // Radio: the buttons' ids (their labels are `lines`)
        std::vector<bool> radioEnabled;      // Radio: whether each button takes input
        std::vector<TreeItem> treeItems;     // Tree: every item; treeRoots the root items in order
        std::vector<int> treeRoots;
        Rect rect;                           // laid-out dialogs: the control's place in the dialog;
                                             // Picture: its size (left and top 0) in any dialog
        std::vector<uint32_t> picture;       // Picture: ARGB pixels, top row first (none: a plain button)
        int pictureWidth = 0, pictureHeight = 0;
        int pictureSerial = 0;               // Picture: changes with every new picture
    };

    explicit Dialog(std::string title);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Controls, in tab order, bound to members (the members must outlive the dialog's run).
    void AddText(int id, std::string label, std::string* value);
    void AddInteger(int id, std::string label, int* value);
    void AddNumber(int id, std::string label, float* value);
    void AddCheck(int id, std::string label, bool* value);
    void AddButton(int id, std::string label, std::function<void()> onClick);
    // A push button filled with a colour (owner drawn); onClick usually picks a new colour.
    void AddColourButton(int id, std::string label, uint32_t* colour, std::function<void()> onClick);
    // A push button of width x height pixels showing a picture (SetPicture); onClick runs on a click.
    void AddPictureButton(int id, std::string label, int width, int height, std::function<void()> onClick);
    // The picture of a picture button (ARGB, top row first, width x height pixels); an empty
    // picture leaves the button without one.
    void SetPicture(int id, int width, int height, std::vector<uint32_t> pixels);
    void AddLabel(std::string text);
    // A static text with an id (its text set with SetItemText).
    void AddStatic(int id, std::string text);
    // A group of radio buttons (ids and labels in order) bound to the index of the chosen one; a
    // click that changes the choice is queued as a click on the chosen button's id.
    void AddRadioGroup(std::string label, std::vector<std::pair<int, std::string>> buttons, int* value);
    // A tree of text items (SetItemText does not apply); onChoose runs when the user selects an item.
    void AddTree(int id, std::string label, std::function<void()> onChoose);
    // A field's list of offered values (an editable drop-down list), its spin range, a list's
    // drop-down form, a check box's toggle-button form, a control's label, whether it takes input.
    void SetChoices(int id, std::vector<std::string> choices);
    void SetSpinRange(int id, int min, int max);
    // The values a number or integer field takes: storing one outside [min, max] shows RangePrompt,
    // gives the field the focus and stores nothing further (as a field that does not parse).
    void SetNumberRange(int id, double min, double max);
    void SetDropDown(int id, bool dropDown = true);
    void SetPushLike(int id, bool pushLike = true);
    void SetItemLabel(int id, const std::string& label);
    void EnableItem(int id, bool enabled);
    bool IsItemEnabled(int id);
    // The radio button chosen in the group holding button id (its index), and choosing one.
    int RadioChosen(int id);
    void SetRadio(int id, int index);
    // One radio button greyed or not (the others of its group stay as they are).
    void EnableRadioButton(int id, bool enabled);
    bool IsRadioButtonEnabled(int id);

    // Tree operations: empty it; insert text as the last child of item parent (-1: the last
    // root), giving the new item's number (-1 when parent is not an item); the items, the
    // selected item (-1 none) and selecting one (queued like a click by SelectTreeItem).
    void TreeReset(int id);
    int TreeInsert(int id, int parent, const std::string& text);
    const std::vector<TreeItem>* TreeItems(int id);
    const std::vector<int>* TreeRoots(int id);
    int TreeSelected(int id);
    void TreeSelect(int id, int item);
    void SelectTreeItem(int id, int item);

    // Laid-out dialogs: the controls sit at their rectangles (SetControlRect) in a window of the
    // given size instead of one per row; a resizable one can be sized by the user.
    void SetLayout(int width, int height, bool resizable);
    bool LaidOut() const { return laid_out_; }
    bool Resizable() const { return resizable_; }
    void SetControlRect(int id, const Rect& rect);
    Rect ControlRect(int id);
    // The dialog's window rectangle in the program window's pixels (0s before it is placed), at
    // the dialog's own size: a window the program's window is too small for is drawn smaller,
    // with scroll bars, and keeps this size. MoveWindow places and sizes it (the window follows
    // when it is drawn next, moved inside the program's window as far as it must).
    Rect WindowRect() const { return window_rect_; }
    // The size the dialog's layout asks for (SetLayout, or the last MoveWindow): its content's,
    // whatever size the window was given to fit the program's window.
    int LayoutWidth() const { return layout_width_; }
    int LayoutHeight() const { return layout_height_; }
    void MoveWindow(const Rect& rect);
    int PlaceSerial() const { return place_serial_; }
    // The window was drawn at rect (the drawing side tells it, with the dialog's own size unless
    // the user resized it): a size other than the last one calls OnSize with the new client size.
    void WindowPlaced(const Rect& rect);
    // The window's size changed (laid-out dialogs).
    virtual void OnSize(int /*width*/, int /*height*/) {}
    // A list of text lines (none chosen at first); onClick runs when the user chooses a line.
    void AddList(int id, std::string label, std::function<void()> onChoose);

    // List operations (nothing happens for an id that is not a list): empty it, add a line with
    // its item data (its index), delete a line, the chosen line (-1 none) and its item data.
    void ListReset(int id);
    int ListAdd(int id, const std::string& text, int data);
    void ListDelete(int id, int line);
    int ListChosen(int id);
    void ListChoose(int id, int line);
    int ListData(int id, int line);
    // The user chooses a line (queued like a click).
    void ChooseLine(int id, int line);

    // Runs the dialog: IDOK (1) or IDCANCEL (2).
    int DoModal();

    // Fills the controls from the members (save false) or stores them into the members (save
    // true). Storing stops at the first number field that does not parse or lies outside its
    // range: the prompt is shown,
    // that field gets the focus, and the result is false (members before it are stored).
    bool UpdateData(bool save);
    // Called when the dialog starts: fills the controls and puts the focus on the first field.
    virtual bool OnInitDialog();
    // OK: stores the members and ends with IDOK, unless a field does not parse.
    virtual void OnOK();
    // Cancel (and Esc): ends with IDCANCEL; the members keep their values.
    virtual void OnCancel();
    // Called by the loop between frames while the dialog runs (after the queue).
    virtual void OnIdleDialog() {}
    // Called once when the dialog's run ends.
    virtual void OnDestroy() {}
    void EndDialog(int result);

    // What the user does, queued: a click on a button or control, Enter, Esc.
    void Click(int id) { pending_.push_back(id); }
    void PressEnter() { Click(default_button_); }
    // The button Enter presses (OK at first).
    void SetDefaultButton(int id) { default_button_ = id; }
    int DefaultButton() const { return default_button_; }
    // Whether the Cancel button is drawn (Esc still cancels).
    void ShowCancel(bool shown) { cancel_shown_ = shown; }
    bool CancelShown() const { return cancel_shown_; }
    void PressEscape() { Click(kIdCancel); }
    // Acts on the queue (the message loop calls it; tests call it after playing the user).
    void RunPending();

    const std::string& Title() const { return title_; }
    std::vector<Control>& Controls() { return controls_; }
    Control* FindControl(int id);
    std::string GetItemText(int id);
    void SetItemText(int id, const std::string& text);
    void SetCheck(int id, bool checked);
    int Focus() const { return focus_; }
    void SetFocus(int id) { focus_ = id; ++focus_serial_; }
    int FocusSerial() const { return focus_serial_; }
    bool IsOpen() const { return open_; }
    int Result() const { return result_; }

protected:
    // Acts on one queued click (the base: OK, Cancel, control callbacks).
    virtual void OnClick(int id);

private:
    Control& Add(int id, ControlKind kind, std::string label);

    std::string title_;
    std::vector<Control> controls_;
    std::vector<int> pending_;
    int focus_ = 0;
    int focus_serial_ = 0;
    bool open_ = false;
    int result_ = kIdCancel;
    int default_button_ = kIdOk;
    bool cancel_shown_ = true;
    bool laid_out_ = false, resizable_ = false;
    Rect window_rect_;
    int layout_width_ = 0, layout_height_ = 0;
    int place_serial_ = 0;
};

// Plays the user of dialogs without a window (tests); null removes it. Returns the previous one.
using DialogHandler = std::function<void(Dialog&)>;
DialogHandler SetDialogHandler(DialogHandler handler);

// One filter of a file dialog: its description and its patterns ("*.3d").
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// Flags of the file dialogs.
enum FileDialogFlags : int {
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_FILEMUSTEXIST = 0x1000,
};

class FileDialog : public Dialog {
public:
    // open: an open dialog (else save); defaultExt: added to a typed name without extension
    // (with or without its '.'); fileName: the name shown at start (it may hold a folder);
    // filter: "Description|patterns|Description|patterns||", patterns separated by ';'.
    FileDialog(bool open, std::string defaultExt, std::string fileName, int flags, std::string filter);

    // The filter string's pairs (a missing pattern part gives "*.*"); empty for an empty string.
    static std::vector<FileFilter> ParseFilter(const std::string& filter);
    // Whether a file name matches a pattern ('*' and '?', any case).
    static bool MatchPattern(const std::string& name, const std::string& pattern);

    // After OK: the chosen file's whole path, its name, its extension (without '.'), its folder.
    std::string GetPathName() const { return path_; }
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFolderPath() const;

    // The folder shown and its entries (folders first, with ".." unless at the root, then the
    // files the current filter passes), sorted by name.
    struct Entry {
        std::string name;
        bool folder = false;
    };
    const std::string& Folder() const { return folder_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    void SetFolder(const std::string& folder);
    const std::vector<FileFilter>& Filters() const { return filters_; }
    int FilterIndex() const { return filter_index_; }
    void SetFilterIndex(int index);
    // The name field's text (what the user typed or selected).
    std::string& NameText() { return FindControl(kNameField)->text; }

    // A click on entry n of the list: a folder is entered (on a double click), a file becomes
    // the selection (and is accepted on a double click). Queued like every action.
    void ClickEntry(size_t n, bool doubleClick);
    // The name typed and Enter: a folder is entered; a file name (a relative one belongs to
    // the folder shown; the default extension is added when it has none) ends the dialog with
    // IDOK. An open dialog with OFN_FILEMUSTEXIST refuses a missing file with a message; a save
    // dialog asks AcceptPath first.
    void AcceptName();
    // The selected file's whole path ("" for none).
    std::string SelectedPath() const;

    // Called when the selected file changes (the loop calls it between frames).
    virtual void OnFileNameChange() {}
    // Called with the whole path of the chosen file before a save dialog asks whether to replace
    // it: false keeps the dialog open with the name field focused (the override says why).
    virtual bool AcceptPath(const std::string& /*path*/) { return true; }

    // The preview panel: present when its size is set; the picture (ARGB, top row first) is what
    // the dialog shows in it.
    void SetPreviewSize(int width, int height) {
        preview_width_ = width;
        preview_height_ = height;
    }
    int PreviewWidth() const { return preview_width_; }
    int PreviewHeight() const { return preview_height_; }
    void SetPreviewPicture(int width, int height, std::vector<uint32_t> pixels);
    void ClearPreviewPicture() { SetPreviewPicture(0, 0, {}); }
    const std::vector<uint32_t>& PreviewPixels() const { return preview_pixels_; }
    int PreviewPictureWidth() const { return picture_width_; }
    int PreviewPictureHeight() const { return picture_height_; }
    int PreviewSerial() const { return preview_serial_; }

    bool IsOpenDialog() const { return open_kind_; }
    int Flags() const { return flags_; }

    static constexpr int kNameField = 1152;

    // Tells OnFileNameChange of a new selection (the loop calls it between frames).
    void OnIdleDialog() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override { AcceptName(); }
    void OnClick(int id) override;

private:
    void Refresh();
    void SelectFile(const std::string& name);
    std::string Resolve(const std::string& typed) const;

    bool open_kind_;
    std::string default_ext_;
    int flags_;
    std::vector<FileFilter> filters_;
    int filter_index_ = 0;
    std::string folder_;
    std::vector<Entry> entries_;
    std::string path_;
    std::string selected_;  // the selected file's name in the folder shown
    std::string notified_;  // the selection OnFileNameChange last saw
    std::vector<int> entry_clicks_;
    int preview_width_ = 0, preview_height_ = 0;
    int picture_width_ = 0, picture_height_ = 0;
    std::vector<uint32_t> preview_pixels_;
    int preview_serial_ = 0;
};

// The colour chooser. Colours are the system's 0x00BBGGRR form.
class ColourDialog : public Dialog {
public:
    explicit ColourDialog(uint32_t initial);
    uint32_t GetColor() const { return colour_; }
    void SetColor(uint32_t colour) { colour_ = colour & 0x00FFFFFF; }
    // The 16 custom colours, kept for the whole run.
    static std::array<uint32_t, 16>& CustomColours();

private:
    uint32_t colour_;
};

}  // namespace plat::appkit
