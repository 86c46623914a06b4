// The model information dialog.
#include "studio/ModelInfoDlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "platform/appkit/appkit.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;
using appkit::Rect;

// Fills a resizable dialog with the node tree, textures, face counts and extents of a model, and
// keeps its layout in the application profile. OnInitDialog runs InsertModel over the whole scene
// to get the totals, empties the tree and list, then runs it again for the shown model, so both
// passes share the same controls and memoryTotal. OnSize shifts controls by the change since the
// last size, and its first call records the minimum that RestoreLayout needs. Select turns the
// selected tree item back into a node by its name and hands it to the view.
std::string FormatLength(float length, const std::string& unit) {
    char buffer[64];
    if (unit == "M") {
        std::snprintf(buffer, sizeof buffer, "%.2fM", static_cast<double>(length));
    } else if (unit == "F") {
        // The length counts as metres here: 1.0 gives 39.37 inches, the cast keeps 3 whole feet,
        // and the rest is 39.37 - 36 = 3.37 inches.
        const float inches = length * 100.0f * 0.39370078f;
        const int feet = static_cast<int>(inches * 0.083333336f);
        std::snprintf(buffer, sizeof buffer, "%i'%.2f\"", feet, static_cast<double>(inches - static_cast<float>(feet) * 12.0f));
    } else if (unit == "L") {
        std::snprintf(buffer, sizeof buffer, "%.2fMiles", static_cast<double>(length * 0.000621f));
    } else {
        return std::string();
    }
    return buffer;
}

// The order written is left, right, top, bottom, while Rect is built as left, top, right, bottom.
// The control at {10, 72, 260, 330} therefore reads 10 260 72 330, and parse_layout_entry has to
// swap the middle two back.
std::string layout_entry(const Rect& r, bool window) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, window ? "%d %d %d %d" : "%3d %3d %3d %3d", r.left, r.right, r.top, r.bottom);
    return buffer;
}

bool parse_layout_entry(const std::string& text, Rect& out) {
    int left = 0, right = 0, top = 0, bottom = 0;
    // sscanf skips the padding blanks of control entries and returns how many numbers it read. Any
    // failure returns before out is written, so the caller's rectangle stays as it was.
    if (std::sscanf(text.c_str(), "%d %d %d %d", &left, &right, &top, &bottom) != 4) return false;
    if (left == 0 || right == 0 || top == 0 || bottom == 0) return false;
    out = Rect{left, top, right, bottom};
    return true;
}

int tree_search(const std::vector<appkit::Dialog::TreeItem>& items, const std::vector<int>& siblings,
                const std::string& text) {
    for (int item : siblings) {
        if (item < 0 || item >= static_cast<int>(items.size())) continue;
        const appkit::Dialog::TreeItem& t = items[static_cast<size_t>(item)];
        // The descent comes before the item's own test, so a child that has the same name as its
        // parent is the one found.
        if (const int below = tree_search(items, t.children, text); below >= 0) return below;
        if (t.text == text) return item;
    }
    return -1;
}

namespace {

// The dialog's first layout (its minimum size): window 520 x 380.
constexpr int kWindowWidth = 520, kWindowHeight = 380;
// Labels without a number of their own.
enum : int { kPolygonsLabel = 1067, kTexturesLabel = 1066, kMemoryLabel = 1065, kHeightLabel = 1062,
             kWidthLabel = 1063, kLengthLabel = 1064, kTextureTotalLabel = 1070, kMemoryTotalLabel = 1071,
             kPolygonTotalLabel = 2001, kModelTotalLabel = 2002 };

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The dialog whose model's textures are being listed (the model's texture walk takes a plain function).
ModelInfoDialog* Listing = nullptr;

// Texture walk callback: it has no user pointer, so it finds its dialog through Listing, which
// InsertModel sets just for the length of the walk.
void list_texture(int handle) {
    GfxD3D* g = CurrentRenderer;
    if (!Listing || !g) return;
    Listing->InsertTexture(g->GetTextureName(handle), g->GetTextureMemorySize(handle));
}

// Node walk callback: the dialog arrives as the user pointer, so the cast holds only while
// InsertModel passes this.
int insert_node(const char* parentName, const char* name, const char*, void* user) {
    static_cast<ModelInfoDialog*>(user)->InsertNode(parentName, name);
    return 1;
}

std::string number(int v) { return std::to_string(v); }

}  // namespace

// The right-hand column shifts as a block and keeps its width; OnSize gives the extra width to the
// tree instead. Id 1 is also in MoveDown, so that control follows the bottom right corner.
const std::vector<int>& ModelInfoDialog::MoveRight() {
    static const std::vector<int> ids = {1066, 1003, 1002, 1065, 1004, 1062, 1006, 1063,
                                         1007, 1064, 1008, 1070, 1010, 1071, 1012, 1};
    return ids;
}

const std::vector<int>& ModelInfoDialog::MoveDown() {
    static const std::vector<int> ids = {1005, 1, 1068};
    return ids;
}

// StoreLayout and RestoreLayout both walk this list and use each id as the profile key, so
// renumbering a control loses its saved place.
const std::vector<int>& ModelInfoDialog::Stored() {
    static const std::vector<int> ids = {1066, 1003, 1002, 1065, 1004, 1062, 1006, 1063, 1007,
                                         1064, 1008, 1, 1005, 1068, 1000, 1067, 1001};
    return ids;
}

ModelInfoDialog::ModelInfoDialog() : Dialog("Model Information") {
    struct Place {
        int id;
        Rect rect;
    };
    AddStatic(kPolygonsLabel, "Polygons:");
    AddStatic(kPolygons, "0");
    AddStatic(kPolygonTotalLabel, "Total");
    AddStatic(kPolygonTotal, "0");
    AddStatic(kModelTotalLabel, "Total");
    AddStatic(kModelTotal, "0");
    AddTree(kTree, "Nodes", {});
    AddStatic(kTexturesLabel, "Textures:");
    AddStatic(kTextureCount, "0");
    AddList(kTextures, "Textures", {});
    AddStatic(kMemoryLabel, "Memory KB:");
    AddStatic(kMemory, "0");
    AddStatic(kHeightLabel, "Height:");
    AddStatic(kHeight, "");
    AddStatic(kWidthLabel, "Width:");
    AddStatic(kWidth, "");
    AddStatic(kLengthLabel, "Length:");
    AddStatic(kLength, "");
    AddStatic(kTextureTotalLabel, "Total:");
    AddStatic(kTextureTotal, "0");
    AddStatic(kMemoryTotalLabel, "Total Memory KB:");
    AddStatic(kMemoryTotal, "0");
    AddCheck(kShowSubs, "Show Subs", &showSubs);
    SetPushLike(kShowSubs);
    AddButton(kSelect, "Select", {});
    AddButton(appkit::kIdOk, "Close", {});
    // Rectangles are left, top, right, bottom inside the 520 x 380 window. A control added above
    // needs an entry here as well, since the loop below places just the ids listed.
    const Place places[] = {
        {kPolygonsLabel, {10, 30, 80, 46}},      {kPolygons, {85, 30, 150, 46}},
        {kPolygonTotalLabel, {155, 30, 190, 46}}, {kPolygonTotal, {195, 30, 260, 46}},
        {kModelTotalLabel, {155, 50, 190, 66}},  {kModelTotal, {195, 50, 260, 66}},
        {kTree, {10, 72, 260, 330}},             {kTexturesLabel, {275, 30, 345, 46}},
        {kTextureCount, {350, 30, 420, 46}},     {kTextures, {275, 50, 505, 190}},
        {kMemoryLabel, {275, 196, 365, 212}},    {kMemory, {370, 196, 505, 212}},
        {kHeightLabel, {275, 216, 345, 232}},    {kHeight, {350, 216, 505, 232}},
        {kWidthLabel, {275, 236, 345, 252}},     {kWidth, {350, 236, 505, 252}},
        {kLengthLabel, {275, 256, 345, 272}},    {kLength, {350, 256, 505, 272}},
        {kTextureTotalLabel, {275, 280, 345, 296}}, {kTextureTotal, {350, 280, 505, 296}},
        {kMemoryTotalLabel, {275, 300, 400, 316}}, {kMemoryTotal, {405, 300, 505, 316}},
        {kShowSubs, {10, 340, 100, 362}},        {kSelect, {110, 340, 190, 362}},
        {appkit::kIdOk, {425, 340, 505, 362}},
    };
    for (const Place& p : places) SetControlRect(p.id, p.rect);
    SetLayout(kWindowWidth, kWindowHeight, true);
}

void ModelInfoDialog::InsertNode(const char* parentName, const char* name) {
    const std::string text = name ? name : "";
    int parent = -1;
    if (parentName && *parentName) {
        // The search covers the whole tree, not just the model being inserted. A parent that is
        // not there yet leaves parent at -1 and the node becomes a root, so parents have to be
        // inserted before their children.
        parent = tree_search(*TreeItems(kTree), *TreeRoots(kTree), parentName);
        if (parent >= 0) GfxLog.Write2("Search for parent was found! :", parentName);
    }
    TreeInsert(kTree, parent, text);
}

void ModelInfoDialog::InsertTexture(const char* name, int memoryBytes) {
    const std::string text = name && *name ? name : "Missing Texture!";
    Control* list = FindControl(kTextures);
    // Names are compared in lower case but stored as given, so the first spelling met is the one
    // listed. Nameless textures all share one line.
    const std::string key = lower(text);
    for (const std::string& line : list->lines)
        if (lower(line) == key) return;
    // A sorted list: the new line goes before the first line that sorts after it (any case).
    size_t at = 0;
    while (at < list->lines.size() && lower(list->lines[at]) <= key) ++at;
    // With Brick and Stone listed, Oak passes Brick, stops at Stone and goes in at index 1.
    list->lines.insert(list->lines.begin() + static_cast<std::ptrdiff_t>(at), text);
    // lineData runs parallel to lines, so it needs an entry at the same index or the later lines
    // would pair with the wrong data.
    list->lineData.insert(list->lineData.begin() + static_cast<std::ptrdiff_t>(at), 0);
    // Each texture is cut to whole KB before adding: two of 1536 bytes add 1 + 1 = 2, not 3. A
    // negative size counts as 0.
    memoryTotal += std::max(memoryBytes, 0) / 1024;
}

// Adds to whatever the tree, list and memoryTotal already hold; the caller resets them. The model
// must not be null.
void ModelInfoDialog::InsertModel(zqModel* model) {
    model->ForEachNode(insert_node, this);
    Listing = this;
    model->ForEachTexture(list_texture);
    Listing = nullptr;
}

bool ModelInfoDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    // The dialog object can be run again, so results of an earlier run are cleared before the
    // first pass.
    memoryTotal = 0;
    chosen = nullptr;
    TreeReset(kTree);
    ListReset(kTextures);
    int polygons = 0, count = 0;
    for (zqModel* m : models) {
        if (!m) continue;
        polygons += m->CountFaces();
        InsertModel(m);
        ++count;
    }
    SetItemText(kPolygonTotal, number(polygons));
    // The line count is the number of distinct texture names over the scene, because InsertTexture
    // drops repeats. It must be read before the reset below.
    SetItemText(kTextureTotal, number(static_cast<int>(FindControl(kTextures)->lines.size())));
    SetItemText(kMemoryTotal, number(memoryTotal));
    SetItemText(kModelTotal, number(count));
    // The totals are already in their labels, so the scene's entries are dropped and the same
    // controls are filled for the shown model alone.
    TreeReset(kTree);
    ListReset(kTextures);
    memoryTotal = 0;
    // With no model shown both corners stay at the origin, and the three sizes are formatted from
    // 0.
    Vector3 lo(0, 0, 0), hi(0, 0, 0);
    int shownPolygons = 0;
    if (shown) {
        shownPolygons = shown->CountFaces();
        InsertModel(shown);
        lo = shown->treeMin;
        hi = shown->treeMax;
    }
    SetItemText(kMemory, number(memoryTotal));
    SetItemText(kPolygons, number(shownPolygons));
    SetItemText(kTextureCount, number(static_cast<int>(FindControl(kTextures)->lines.size())));
    SetItemText(kHeight, FormatLength(std::fabs(hi.y - lo.y), UnitName));
    SetItemText(kWidth, FormatLength(std::fabs(hi.x - lo.x), UnitName));
    SetItemText(kLength, FormatLength(std::fabs(hi.z - lo.z), UnitName));
    // The first size the dialog ever gets is the smallest the controls follow.
    if (!sized_) OnSize(WindowRect().Width(), WindowRect().Height());
    // Comes after the first OnSize because the minimum size it records is the lower bound for the
    // restored window.
    RestoreLayout();
    return true;
}

// The first call just records the size. Later calls move controls by the difference from the last
// size: from 520 x 380 to 620 x 400, dx is 100 and dy is 20, so the texture list goes from
// 275..505 to 375..605 and the tree's right edge from 260 to 360.
void ModelInfoDialog::OnSize(int width, int height) {
    if (!sized_) {
        sized_ = true;
        minWidth_ = width_ = width;
        minHeight_ = height_ = height;
        return;
    }
    // Clamping before the difference is taken keeps the steps reversible: shrinking from 620 to
    // 400 counts as 520, so dx is -100 and the controls return to their first places.
    width = std::max(width, minWidth_);
    height = std::max(height, minHeight_);
    const int dx = width - width_, dy = height - height_;
    width_ = width;
    height_ = height;
    if (dx == 0 && dy == 0) return;
    for (int id : MoveRight()) {
        Rect r = ControlRect(id);
        r.left += dx;
        r.right += dx;
        SetControlRect(id, r);
    }
    for (int id : MoveDown()) {
        Rect r = ControlRect(id);
        r.top += dy;
        r.bottom += dy;
        SetControlRect(id, r);
    }
    Rect tree = ControlRect(kTree);
    tree.right += dx;
    tree.bottom += dy;
    SetControlRect(kTree, tree);
}

void ModelInfoDialog::StoreLayout() {
    appkit::App* app = appkit::App::Current();
    if (!app) return;
    app->WriteProfileString(kModelInfoSection, "Main", layout_entry(WindowRect(), true));
    for (int id : Stored()) app->WriteProfileString(kModelInfoSection, std::to_string(id), layout_entry(ControlRect(id), false));
}

void ModelInfoDialog::RestoreLayout() {
    appkit::App* app = appkit::App::Current();
    if (!app) return;
    Rect r;
    if (parse_layout_entry(app->GetProfileString(kModelInfoSection, "Main", ""), r)) {
        // A window smaller than the first size is that size (as a smaller size is treated as
        // the minimum): the controls stay where that size lays them out, none cut off.
        r.right = r.left + std::max(r.Width(), minWidth_);
        r.bottom = r.top + std::max(r.Height(), minHeight_);
        MoveWindow(r);
    }
    // Controls are set after the window move, so the stored rectangles have the last word. An
    // entry that does not parse leaves its control where it is.
    for (int id : Stored())
        if (parse_layout_entry(app->GetProfileString(kModelInfoSection, std::to_string(id), ""), r)) SetControlRect(id, r);
}

void ModelInfoDialog::OnOK() {
    StoreLayout();
    EndDialog(appkit::kIdOk);
}

void ModelInfoDialog::Select() {
    const int item = TreeSelected(kTree);
    if (item < 0 || !shown) return;
    // Brings the check box state into showSubs before it is passed to the view.
    UpdateData(true);
    chosen = shown->FindChild((*TreeItems(kTree))[static_cast<size_t>(item)].text.c_str());
    if (!view || !chosen) return;
    // The root selects with mode 0 and any other node with mode 1; the mode is set before
    // SelectObject is called.
    view->selectionMode = chosen == shown->GetRoot() ? 0 : 1;
    view->SelectObject(chosen, showSubs ? 1 : 0);
    view->RenderFrame();
}

void ModelInfoDialog::OnClick(int id) {
    if (id == kSelect) {
        Select();
        return;
    }
    Dialog::OnClick(id);
}
