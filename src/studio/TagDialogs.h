// The tag dialogs of the drawing tools: "Vector Tags" (names a tag), "Tags List" (every tag of the
// first model: rename, recolour, delete, or pick one to reshape), "Tag Properties" (the name and
// colour of a tag being finished) and "Polygon Sides" (the polygon tool's side count).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/zqModel.h"
#include "platform/appkit/appkit_dialogs.h"
#include "studio/GfxFileDlg.h"
#include "studio/studio_tags.h"

// "Vector Tags": field 1027 "Tag Name" ("Unnamed" at opening); OK parses its first 39 characters
// into the tag set by the caller.
class VectorTagsDialog : public plat::appkit::Dialog {
public:
    static constexpr int kTagName = 1027;
    static constexpr size_t kNameLimit = 39;
    VectorTagsDialog();
    ModelTag* tag = nullptr;
    std::string name;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// The table of the Tags List's lines: line item data n is entry n (its tag's position and node).
// Made empty at program start and rebuilt at every refill.
extern std::vector<TagRef> TagListPairs;

// "Tags List": the tags of a model tree, one line each in walking order. Choosing a line loads its
// text and colour; "&Del" removes its tag, "&Set" gives it the name and colour of the fields, "Del
// &All" removes every tag once the user said yes, "Select And Move" (Enter) picks the chosen tag
// and closes with OK. A name of no tag kind is refused with a message. Changes act on the model at
// once; `changed` tells that one was made. Where no command could save the model's tags, the caller
// gives the reason as `refusal`: the list still shows the tags, and Del, Set, Del All and Select
// And Move show that reason and change nothing.
class TagsListDialog : public plat::appkit::Dialog {
public:
    static constexpr int kList = 1002, kTagName = 1141, kTagColour = 1138, kDel = 1144, kSet = 1145, kDelAll = 1146,
                         kSelectAndMove = 3;
    // modelName: the model's name in the scene, which Del All's question gives ("" for "the model").
    explicit TagsListDialog(zqModel* model, std::string modelName = "");
    std::string name;
    uint32_t colour = 0xFFFFFFFF;
    ModelTag* picked = nullptr;
    bool changed = false;
    std::string refusal;
    // Empties the table and the list and fills both from the model.
    void Refill();
    // The tag of a list line (null for none).
    ModelTag* LineTag(int line);

protected:
    bool OnInitDialog() override;
    void OnClick(int id) override;

private:
    // True (after saying why) when the tags may not be edited here.
    bool Refused();

    zqModel* model_;
    std::string modelName_;
    ColourButton colourButton_;
};

// "Tag Properties": 1141 "Tag name" ("Unnamed"), 1138 "Tag color" (0xFFFFFFFF). One instance for
// the run (TagProperties); a colour picked stays even when the dialog is cancelled.
class TagPropertiesDialog : public plat::appkit::Dialog {
public:
    static constexpr int kTagName = 1141, kTagColour = 1138;
    TagPropertiesDialog();
    std::string name = "Unnamed";
    uint32_t colour = 0xFFFFFFFF;

protected:
    // OK takes only a name of a tag kind; another is refused with a message (the dialog stays).
    void OnOK() override;

private:
    ColourButton colourButton_;
};
TagPropertiesDialog& TagProperties();

// "Polygon Sides": 1142 "Polygon sides", 3 to 100 (kept in PolygonSides).
class PolygonSidesDialog : public plat::appkit::Dialog {
public:
    static constexpr int kSides = 1142;
    PolygonSidesDialog();
    int sides = 4;

protected:
    void OnOK() override;
};
