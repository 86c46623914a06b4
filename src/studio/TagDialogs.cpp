// The tag dialogs.
#include "studio/TagDialogs.h"

#include <utility>

#include "gfx/gfxdebug.h"
#include "platform/appkit/appkit.h"

namespace appkit = plat::appkit;

// Runs the dialogs that name, colour, list and delete a model's tags, and one that asks for a
// polygon's side count. TagListPairs links the tag list to the model: Refill stores each tag's
// node and position there and gives the list line the index, and LineTag follows that index back.
// Any edit to the tags makes those pairs stale, so the Del, Set and Del All branches end in
// Refill. OnOK in each dialog reads the fields with UpdateData first and leaves the dialog open
// when that fails.
std::vector<TagRef> TagListPairs;

// --- Vector Tags ---

VectorTagsDialog::VectorTagsDialog() : Dialog("Vector Tags") { AddText(kTagName, "Tag Name", &name); }

// The name is reset on every opening, so text from an earlier run does not carry over.
bool VectorTagsDialog::OnInitDialog() {
    name = "Unnamed";
    return Dialog::OnInitDialog();
}

void VectorTagsDialog::OnOK() {
    if (!UpdateData(true)) return;
    // The text is cut to kNameLimit characters before parsing. Without a tag the dialog simply
    // closes.
    if (tag) tag->Parse(name.substr(0, kNameLimit));
    EndDialog(appkit::kIdOk);
}

// --- Tags List ---

TagsListDialog::TagsListDialog(zqModel* model, std::string modelName)
    : Dialog("Tags List"), model_(model), modelName_(std::move(modelName)) {
    AddList(kList, "Tags", {});
    AddText(kTagName, "Tag name", &name);
    colourButton_.Attach(*this, kTagColour, "Tag color", &colour);
    AddButton(kDel, "&Del", {});
    AddButton(kSet, "&Set", {});
    AddButton(kDelAll, "Del &All", {});
    AddButton(kSelectAndMove, "Select And Move", {});
    SetDefaultButton(kSelectAndMove);
    ShowCancel(false);
}

void TagsListDialog::Refill() {
    TagListPairs.clear();
    ListReset(kList);
    for (const TagRef& r : collect_tag_refs(model_)) {
        TagListPairs.push_back(r);
        const std::string text = r.node->GetTag(r.position)->Format();
        // The index is that of the pair just pushed, 0 for the first tag. Lookups go through this
        // number, not through the line's place in the list.
        ListAdd(kList, text, static_cast<int>(TagListPairs.size()) - 1);
        GfxLog.Write2("Tags List: ", text);
    }
}

// Gives null when the line's data is outside TagListPairs, which the callers use as the test for
// no tag chosen. The pointer is the model's own tag, not a copy.
ModelTag* TagsListDialog::LineTag(int line) {
    const int pair = ListData(kList, line);
    if (pair < 0 || pair >= static_cast<int>(TagListPairs.size())) return nullptr;
    const TagRef& r = TagListPairs[static_cast<size_t>(pair)];
    return r.node ? r.node->GetTag(r.position) : nullptr;
}

// A non-empty refusal is shown as the message and blocks the four buttons; choosing a line still
// works.
bool TagsListDialog::Refused() {
    if (refusal.empty()) return false;
    appkit::MessageBox(refusal, "", appkit::MB_OK | appkit::MB_ICONINFORMATION);
    return true;
}

bool TagsListDialog::OnInitDialog() {
    const bool ok = Dialog::OnInitDialog();
    Refill();
    return ok;
}

void TagsListDialog::OnClick(int id) {
    const int line = ListChosen(kList);
    ModelTag* tag = LineTag(line);
    if ((id == kDel || id == kSet || id == kDelAll || id == kSelectAndMove) && Refused()) return;
    switch (id) {
    case kList:
        if (!tag) return;
        colour = tag->colour;
        name = tag->Format();
        UpdateData(false);
        return;
    case kDel:
        if (!tag) return;
        {
            // Copied by value, because the list line that leads to the pair is deleted next and
            // Refill later clears the vector.
            const TagRef r = TagListPairs[static_cast<size_t>(ListData(kList, line))];
            ListDelete(kList, line);
            // Must precede RemoveTag: the tag's pointer is the key, and it is fetched through the
            // position the tag still holds.
            DrawnTags.erase(r.node->GetTag(r.position));
            r.node->RemoveTag(r.position);
        }
        changed = true;
        Refill();
        return;
    case kSet:
        if (!tag) return;
        UpdateData(true);
        // The name the line shows, unchanged: only the colour is set, and the tag keeps the text
        // it was read with (also one of a kind the editor does not know).
        if (name != tag->Format()) {
            // A refused name returns before the tag is touched, so neither its text nor its colour
            // changes.
            if (const std::string why = tag_name_refusal(name); !why.empty()) {
                appkit::MessageBox(why, Title(), appkit::MB_OK | appkit::MB_ICONINFORMATION);
                SetFocus(kTagName);
                return;
            }
            tag->Parse(name);
        }
        tag->colour = colour;
        changed = true;
        Refill();
        return;
    case kDelAll: {
        // Counts the pairs of the last Refill; 3 tags and no model name ask "Delete all 3 tags of
        // the model?".
        const size_t n = TagListPairs.size();
        if (n == 0) return;
        const std::string question = "Delete all " + std::to_string(n) + (n == 1 ? " tag" : " tags") + " of " +
                                     (modelName_.empty() ? std::string("the model") : modelName_) +
                                     "?";
        if (appkit::MessageBox(question, Title(), appkit::MB_YESNO) != appkit::IDYES) return;
        remove_all_tags(model_);
        changed = true;
        Refill();
        return;
    }
    case kSelectAndMove:
        if (!tag) return;
        UpdateData(true);
        // Points into the model, so it is good only while that tag exists.
        picked = tag;
        EndDialog(appkit::kIdOk);
        return;
    default: Dialog::OnClick(id); return;
    }
}

// --- Tag Properties ---

TagPropertiesDialog::TagPropertiesDialog() : Dialog("Tag Properties") {
    AddText(kTagName, "Tag name", &name);
    colourButton_.Attach(*this, kTagColour, "Tag color", &colour);
}

void TagPropertiesDialog::OnOK() {
    if (!UpdateData(true)) return;
    if (const std::string why = tag_name_refusal(name); !why.empty()) {
        appkit::MessageBox(why, Title(), appkit::MB_OK | appkit::MB_ICONINFORMATION);
        SetFocus(kTagName);
        return;
    }
    EndDialog(appkit::kIdOk);
}

// One instance is built on the first call and shared by all callers, so name and colour persist
// from one use to the next.
TagPropertiesDialog& TagProperties() {
    static TagPropertiesDialog dialog;
    return dialog;
}

// --- Polygon Sides ---

PolygonSidesDialog::PolygonSidesDialog() : Dialog("Polygon Sides") {
    AddInteger(kSides, "Polygon sides", &sides);
    SetSpinRange(kSides, 3, 100);  // the spin arrows beside the field
}

void PolygonSidesDialog::OnOK() {
    // UpdateData overwrites sides before the range test, so the old value is kept for a refusal:
    // with 6 held and 200 typed, sides goes back to 6. The limits 3 and 100 are themselves
    // accepted and must match the spin range.
    const int before = sides;
    if (!UpdateData(true)) return;
    if (sides < 3 || sides > 100) {
        appkit::MessageBox("Please enter an integer between 3 and 100.", Title(), appkit::MB_OK | appkit::MB_ICONINFORMATION);
        sides = before;
        SetFocus(kSides);
        return;
    }
    EndDialog(appkit::kIdOk);
}
