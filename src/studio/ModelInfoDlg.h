// "Model Information": the node tree, polygon, texture and memory counts and the size of the model
// shown, totals over the scene, and "Select" of a node in the view. The dialog can be resized;
// "Close" keeps its layout in the profile section "Model Info Dialog", and the next opening puts
// the window and its controls back there.
#pragma once

#include <string>
#include <vector>

#include "gfx/zqModel.h"
#include "platform/appkit/appkit_dialogs.h"

class zqStudioView;

// A length in model units as text in a unit: "M" "%.2fM"; "F" feet and inches ("3'3.37\"");
// "L" "%.2fMiles" of length x 0.000621; any other unit "".
std::string FormatLength(float length, const std::string& unit);

// The profile section of the layout and its entries: a rectangle as "left right top bottom"
// ("%d %d %d %d" for the window, "%3d %3d %3d %3d" for a control), and an entry read back: true
// when it holds four numbers, none of them 0.
constexpr const char* kModelInfoSection = "Model Info Dialog";
std::string layout_entry(const plat::appkit::Rect& r, bool window);
bool parse_layout_entry(const std::string& text, plat::appkit::Rect& out);

// The first item of a tree, searching depth first with an item's children before the item
// itself and then its following siblings, whose text is `text` exactly; -1 when none is.
int tree_search(const std::vector<plat::appkit::Dialog::TreeItem>& items, const std::vector<int>& siblings,
                const std::string& text);

class ModelInfoDialog : public plat::appkit::Dialog {
public:
    static constexpr int kTree = 1000, kPolygons = 1001, kTextures = 1002, kTextureCount = 1003, kMemory = 1004,
                         kSelect = 1005, kHeight = 1006, kWidth = 1007, kLength = 1008, kPolygonTotal = 1009,
                         kTextureTotal = 1010, kModelTotal = 1011, kMemoryTotal = 1012, kShowSubs = 1068;
    // The controls that move right when the dialog widens, those that move down when it grows
    // taller, and those whose rectangles the layout keeps.
    static const std::vector<int>& MoveRight();
    static const std::vector<int>& MoveDown();
    static const std::vector<int>& Stored();

    ModelInfoDialog();
    // What the view sets before a run: the scene's models, the one shown (may be null), itself.
    std::vector<zqModel*> models;
    zqModel* shown = nullptr;
    zqStudioView* view = nullptr;
    zqModel* chosen = nullptr;  // the node "Select" took
    bool showSubs = false;

    // Inserts a node under the first item named like its parent (depth first), or as the last root.
    void InsertNode(const char* parentName, const char* name);
    // Inserts a texture's name ("Missing Texture!" when it has none) into the sorted list unless an
    // entry of the same name (any case) is there; a new entry adds its memory (whole KB) to the total.
    void InsertTexture(const char* name, int memoryBytes);
    int memoryTotal = 0;

    // Writes the layout to the profile (Close does so before closing); reads it back.
    void StoreLayout();
    void RestoreLayout();

    void OnSize(int width, int height) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnClick(int id) override;

private:
    void InsertModel(zqModel* model);
    void Select();

    bool sized_ = false;       // the first size (the minimum) was taken
    int minWidth_ = 0, minHeight_ = 0, width_ = 0, height_ = 0;
};
