// The view's instances: the selection, loading and spawning models into the scene, placing and
// unloading them, the selection modes, Ground Reposition, Validate Scene and the run-time
// Instance menus and node pop-up.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/debugout.h"
#include "studio/MainFrm.h"
#include "studio/resource.h"
#include "studio/studio_files.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

// Keeps the scene's models in the document and tracks the one the view works on through
// selectedNode, selectedIndex, placedObject and selectionMode. Loading adds a model or a copy in
// mode 5, as the placedObject that PlaceInstance later drops; with a null instance that method
// spawns a copy of the selection instead. Unloading deselects first, lets the document remove the
// model, then selects what the document names next. The menus are rebuilt from the document's
// list, and their ids carry an index that InstanceCommand turns back into a model or node.
// selectionMode has to be set before SelectObject, which picks the box by it.
std::string instance_base_name(const std::string& name) {
    // The suffix: "(", one or more digits and ")" at the end, after at least one character.
    if (name.size() < 4 || name.back() != ')') return name;
    // Walks back from the closing bracket to the first digit. For "tank(12)" digits stops at 5, so
    // open is 4 and the result is "tank".
    size_t digits = name.size() - 1;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    const size_t open = digits - 1;
    // The order of the tests matters: with digits at 0, open has wrapped round, and digits < 2
    // returns before name[open] is read. It also keeps "(12)" whole, as nothing would be left of
    // it.
    if (digits == name.size() - 1 || digits < 2 || name[open] != '(') return name;
    return name.substr(0, open);
}

// The old suffix is dropped before the new one is added, so suffixes do not pile up: a copy of
// "tank(1)" with count 2 is "tank(2)", not "tank(1)(2)".
std::string instance_copy_name(const std::string& source, int count) {
    return instance_base_name(source) + "(" + std::to_string(count) + ")";
}

namespace {

// Null gives null, so callers can pass selectedNode without a check and test the result.
zqModel* root_of(zqModel* node) {
    while (node && node->parent) node = node->parent;
    return node;
}

// The tree's nodes in walking order (depth first, parents first).
void walk(zqModel* node, std::vector<zqModel*>& out) {
    if (!node) return;
    // A node's place in this order is its index in the node pop-up. NodePopup and InstanceCommand
    // both walk the tree, so a change of order here changes both alike.
    out.push_back(node);
    for (int i = 0; i < node->childCount; ++i) walk(node->children[i], out);
}

CMainFrame* main_frame() {
    appkit::App* app = appkit::App::Current();
    // Null without an application, or when its main frame is of another class; the caller has to
    // check.
    return app ? dynamic_cast<CMainFrame*>(app->MainFrame()) : nullptr;
}

void mark_modified(zqStudioDoc* doc) {
    if (doc) doc->SetModifiedFlag();
}

// Emptying the scene starts a new document: its unsaved changes (placements, tag edits) are asked
// about first, as New asks. False on Cancel, also in the Save As that Yes opens.
bool saved_or_dropped() {
    appkit::App* app = appkit::App::Current();
    // Without an application there is nobody to ask, and the answer counts as yes.
    return !app || app->SaveModified();
}

}  // namespace

void zqStudioView::SelectObject(zqModel* object, int subObject) {
    // The old node is written to here, so it must still exist: deselect a model before it is
    // deleted.
    if (selectedNode) {
        selectedNode->displayFlags &= ~(DISPLAY_RED_BOX | DISPLAY_BOX | DISPLAY_NODE_BOX);
        selectedNode->highlight = -1;
    }
    selectedNode = object;
    RebuildAnimationMenu();
    // Deselecting leaves selectedIndex as it was; callers that need it cleared set it to -1
    // themselves.
    if (!object) return;
    object->highlight = subObject == 0 ? -1 : 0;
    object->displayFlags |= DISPLAY_RED_BOX;
    // The box depends on the mode at this moment, so a later change of selectionMode does not
    // change the box of a node already selected.
    object->displayFlags |= selectionMode != 0 ? DISPLAY_BOX : DISPLAY_NODE_BOX;
    zqModel* root = root_of(object);
    // A hundredth of the whole tree's z extent, also when a child is selected: an extent of 250
    // gives a speed of 2.5.
    movementSpeed = (root->treeMax.z - root->treeMin.z) / 100.0f;
    // Written as a negated test so that a NaN extent gets the default too, as a flat or empty one
    // does.
    if (!(movementSpeed > 0.0f)) movementSpeed = 0.2f;
    if (zqStudioDoc* doc = GetDocument()) {
        // Stays -1 if the root is not one of the document's models.
        selectedIndex = -1;
        for (int i = 0; i < doc->GetModelCount(); ++i)
            if (doc->GetModel(i) == root) selectedIndex = i;
    }
}

void zqStudioView::SceneEmptied() {
    // Cleared directly and not through SelectObject, which would write to the flags of a node that
    // is gone.
    selectedNode = nullptr;
    placedObject = nullptr;
    selectedIndex = -1;
    // Mode 5 needs a placedObject, and there is none now.
    if (selectionMode == 5) selectionMode = 0;
    // A line, rectangle or polygon being drawn (or a tag being moved) belongs to the model that
    // went: it is dropped, never finished on the one that comes in its place. So is a light drag.
    EndTool();
    pickedLight = -1;
}

bool zqStudioView::LoadInstance(const std::string& path) {
    zqStudioDoc* doc = GetDocument();
    if (!doc) return false;
    loadCounter = 0;
    const std::string file = studio_bare_name(path);
    int source = -1;
    for (int i = 0; i < doc->GetModelCount(); ++i) {
        const std::string name = doc->GetModelName(i);
        // Matches names that begin with the file's name, so numbered copies count as well. With
        // "tank" and "tank(1)" in the scene, loadCounter ends at 2 and the new copy is "tank(2)";
        // source is the first match.
        if (name.compare(0, file.size(), file) == 0) {
            if (source < 0) source = i;
            ++loadCounter;
        }
    }
    // The model is already in the scene: it is copied from there and its file is not read again.
    if (source >= 0) {
        selectedIndex = source;
        zqModel* added = AddCopy(source, loadCounter);
        if (!added) return false;
        selectionMode = 5;
        placedObject = added;
        SelectObject(added, 0);
        mark_modified(doc);
        RebuildInstanceMenus();
        RenderFrame();
        plat::debug_output("instance loaded: " + path + "\n");
        return true;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    std::string diskPath = studio_disk_path(path);
    auto model = std::make_unique<zqModel>();
    // A name that is no file on disk is found as a group's open finds its models: beside the
    // document, in the models folder, then in the game's libraries (where the sample models are).
    bool read = false;
    // A successful search that leaves diskPath empty means the model is in a library, so it is
    // read by its bare name instead of by a path.
    if (diskPath.empty() && studio_find_group_model(studio_files_document_folder(), file, diskPath))
        read = diskPath.empty() ? ReadModelLibraryFile(file.c_str(), bytes)
                                : studio_read_disk_file(diskPath, bytes, error);
    // Reads the path as given, both when it was a disk path from the start and when the search or
    // its read failed. The error shown is the one from this last attempt.
    if (!read && !studio_read_disk_file(path, bytes, error)) {
        appkit::MessageBox("Cannot read the model file " + path + ": " + error + ".", "", appkit::MB_ICONERROR);
        return false;
    }
    if (!model->LoadFromMemory(bytes, file.c_str(), nullptr)) {
        const std::string why = model->loadError.empty() ? "not a model file" : model->loadError;
        appkit::MessageBox("Cannot load the model file " + path + ": " + why + ".", "", appkit::MB_ICONERROR);
        model->ReleaseMeshes();
        return false;
    }
    if (doc->GetModelCount() >= kSceneModelLimit) {
        appkit::MessageBox("The scene is full: " + path + " was not added.", "", appkit::MB_ICONERROR);
        model->ReleaseMeshes();
        return false;
    }
    // Taken before release(), after which the unique_ptr holds null.
    zqModel* added = model.get();
    selectedIndex = doc->AddModel(model.release(), file, diskPath);
    placedObject = added;
    selectionMode = 5;
    SelectObject(added, 0);
    mark_modified(doc);
    RebuildInstanceMenus();
    plat::debug_output("instance loaded: " + path + "\n");
    return true;
}

void zqStudioView::NotePlaced(const zqModel* node) {
    zqStudioDoc* doc = GetDocument();
    if (!doc || !node) return;
    // Climbs by itself because root_of takes a pointer to a non-const node.
    const zqModel* root = node;
    while (root->parent) root = root->parent;
    doc->NotePlaceEdit(root, node);
}

// Adds a copy of model number source and returns it, or null if there is no such model or the
// scene is full. Selecting it, marking the document and rebuilding the menus are left to the
// caller.
zqModel* zqStudioView::AddCopy(int source, int count) {
    zqStudioDoc* doc = GetDocument();
    zqModel* from = doc ? doc->GetModel(source) : nullptr;
    if (!from) return nullptr;
    const std::string name = instance_copy_name(doc->GetModelName(source), count);
    if (doc->GetModelCount() >= kSceneModelLimit) {
        appkit::MessageBox("The scene is full: " + name + " was not added.", "", appkit::MB_ICONERROR);
        return nullptr;
    }
    auto copy = std::make_unique<zqModel>(*from);
    copy->name = from->name;  // the root's name, which the status line shows for the selection
    zqModel* added = copy.get();
    // The copy takes over the original's source path, while its name in the document gets the
    // number.
    doc->AddModel(copy.release(), name, doc->GetModelSource(source));
    added->SetRotation(from->rotation);
    // Under the mouse, at the source's screen depth.
    Vector3 p = from->position;
    // Without a renderer the copy stays at the original's position.
    if (GfxD3D* g = CurrentRenderer) {
        // Sets the viewport and camera that Project and Unproject work with, so it has to come
        // first.
        PreparePick();
        Vector3 s;
        g->Project(s, from->position);
        // Mouse y counts from the top and screen y from the bottom: at a client height of 600,
        // mouse y 150 becomes 450.
        g->Unproject(p, Vector3(static_cast<float>(prevMouseX), static_cast<float>(ClientHeight() - prevMouseY), s.z));
    }
    added->SetPosition(p);
    added->Update(0.0f);
    return added;
}

// With an instance, ends its placement and returns to mode 0. With null, adds one copy and leaves
// mode and selection alone, so the next click in spawn mode copies the same model again.
void zqStudioView::PlaceInstance(zqModel* instance, int count) {
    (void)count;
    zqStudioDoc* doc = GetDocument();
    if (instance) {
        // A dropped instance stays where it is; the mouse is free again.
        if (instance == placedObject) placedObject = nullptr;
        selectionMode = 0;
        NotePlaced(instance);
        return;
    }
    // Spawn mode: a copy of the selected instance where the view ray meets its screen depth.
    zqModel* from = root_of(selectedNode);
    if (!doc || !from) return;
    const int source = doc->FindModel(from);
    // Confirms the index really leads to this model, which also covers a root the document does
    // not hold.
    if (doc->GetModel(source) != from) return;
    loadCounter = 0;
    // Counts by the base name, so a copy can be the source: for "tank(1)" beside "tank" the count
    // is 2 and the new name "tank(2)".
    const std::string base = instance_base_name(doc->GetModelName(source));
    for (int i = 0; i < doc->GetModelCount(); ++i)
        if (std::string(doc->GetModelName(i)).compare(0, base.size(), base) == 0) ++loadCounter;
    if (!AddCopy(source, loadCounter)) return;
    mark_modified(doc);
    RebuildInstanceMenus();
}

void zqStudioView::UnloadSelected() {
    zqStudioDoc* doc = GetDocument();
    // A model still being placed goes before the selection.
    zqModel* target = placedObject ? placedObject : root_of(selectedNode);
    // Asks only when the last model is about to go, and before anything has changed, so Cancel
    // leaves the scene as it was.
    if (target && doc && doc->GetModelCount() == 1 && doc->GetModel(0) == target && !saved_or_dropped()) return;
    // Must come before RemoveModel, because it clears flags on the selected node, which may belong
    // to the model being removed.
    SelectObject(nullptr, 0);
    placedObject = nullptr;
    if (!target || !doc) return;
    // The drawing tools work on the first model: unloading it drops what was being drawn on it.
    if (target == doc->GetModel(0)) EndTool();
    const int next = doc->RemoveModel(target);
    if (CMainFrame* frame = main_frame()) frame->SetAnimationName("None");
    SelectObject(doc->GetModel(next), 0);
    if (!selectedNode) selectedIndex = -1;
    mark_modified(doc);
    RenderFrame();
    RebuildInstanceMenus();
    if (doc->GetModelCount() == 0) {
        // mark_modified above has set the flag again; left set, New would ask a second time about
        // the same changes.
        doc->SetModifiedFlag(false);  // saved or dropped at the question above
        OnCommand(appkit::ID_FILE_NEW);
    }
}

void zqStudioView::RebuildInstanceMenus() {
    appkit::App* app = appkit::App::Current();
    appkit::Frame* frame = app ? app->MainFrame() : nullptr;
    if (!frame) return;
    // Each pair is a fixed item, used to find its popup, and the first id of the run-time items
    // beside it.
    for (auto [fixed, first] : {std::pair{int(ID_INSTANCE_SELECT_NONE), int(ID_INSTANCE_SELECT_FIRST)},
                                std::pair{int(ID_INSTANCE_UNLOAD_ALL), int(ID_INSTANCE_UNLOAD_FIRST)}}) {
        appkit::MenuItem* popup = frame->FindPopupOf(fixed);
        if (!popup) continue;
        auto& items = popup->items;
        // Old entries go first, recognised by their id range, so a rebuild does not list a model
        // twice and fixed items stay.
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [first = first](const appkit::MenuItem& m) {
                                       return m.id >= first && m.id < first + ID_DYNAMIC_RANGE;
                                   }),
                    items.end());
        const zqStudioDoc* doc = GetDocument();
        // The id is first plus the model's index, so the menus must be rebuilt whenever models are
        // added or removed. Models past ID_DYNAMIC_RANGE get no entry.
        for (int n = 0; doc && n < doc->GetModelCount() && n < ID_DYNAMIC_RANGE; ++n)
            frame->InsertMenuItem(fixed, appkit::MenuItem::Command(doc->GetModelName(n), first + n), true);
    }
}

std::string zqStudioView::ValidateReport() const {
    std::string report;
    const zqStudioDoc* doc = GetDocument();
    for (int i = 0; doc && i < doc->GetModelCount(); ++i) {
        const zqModel* m = doc->GetModel(i);
        if (!m) continue;
        const int result = m->CheckPivot();
        if (result == 1)
            report += std::string(doc->GetModelName(i)) +
                      ": WARNING: PivotTM matrix scale is not equal in different directions\n";
        else if (result == 2)
            report += std::string(doc->GetModelName(i)) + ": WARNING: PivotTM matrix has shear component\n";
    }
    if (report.empty()) report = "No problems found!";
    // The report is built in a buffer of 1024 characters (with its terminating zero).
    if (report.size() > 1023) report.resize(1023);
    return report;
}

void zqStudioView::GroundReposition() {
    zqModel* object = selectedNode;
    if (!object) return;
    // Brings the world matrices up to date before the vertices are measured through them.
    object->Update(0.0f);
    std::vector<zqModel*> nodes;
    walk(object, nodes);
    float lowest = 1.0e20f;
    for (zqModel* node : nodes) {
        const zqMesh* mesh = node->GetMesh();
        if (!mesh) continue;
        for (const MeshVertex& v : mesh->vertices)
            lowest = std::min(lowest, node->worldMatrix.Transform(Vector3(v.x, v.y, v.z)).y);
    }
    // Still the starting value: the object and its children have no vertices, and it is not moved.
    if (lowest >= 1.0e20f) return;
    Vector3 p = object->position;
    // For a root with its lowest vertex at y -3, a position y of 5 becomes 8; a lowest vertex
    // above 0 brings it down.
    p.y -= lowest;
    object->SetPosition(p);
    object->Update(0.0f);
    NotePlaced(object);
    RenderFrame();
}

appkit::MenuItem zqStudioView::NodePopup() const {
    appkit::MenuItem popup = appkit::MenuItem::Popup("Nodes", {});
    // The root is listed twice: here as a whole model, and again as the first node, which selects
    // it in mode 1. With nothing selected this is the only entry.
    popup.items.push_back(appkit::MenuItem::Command("Root", ID_NODE_ROOT));
    std::vector<zqModel*> nodes;
    walk(root_of(selectedNode), nodes);
    for (size_t k = 0; k < nodes.size() && k < ID_DYNAMIC_RANGE; ++k) {
        const char* name = nodes[k]->GetName();
        popup.items.push_back(appkit::MenuItem::Command(name && *name ? name : "Noname", ID_NODE_FIRST + static_cast<int>(k)));
    }
    return popup;
}

// Returns true for each id it owns, even when nothing was done, such as after Cancel or for an
// index without a model; false leaves the id to the caller.
bool zqStudioView::InstanceCommand(int id) {
    zqStudioDoc* doc = GetDocument();
    if (id == ID_INSTANCE_UNLOAD_ALL) {
        if (!saved_or_dropped()) return true;
        if (doc) doc->OnNewDocument();
        SelectObject(nullptr, 0);
        placedObject = nullptr;
        selectedIndex = -1;
        RebuildInstanceMenus();
        RenderFrame();
        return true;
    }
    if (id == ID_INSTANCE_SELECT_NONE) {
        SelectObject(nullptr, 0);
        selectedIndex = -1;
        selectionMode = 0;
        return true;
    }
    // The range ends at ID_NODE_ROOT, so the order of the ids in the resource header matters here.
    if (id >= ID_INSTANCE_SELECT_FIRST && id < ID_NODE_ROOT) {
        zqModel* m = doc ? doc->GetModel(id - ID_INSTANCE_SELECT_FIRST) : nullptr;
        if (!m) return true;
        selectionMode = 0;
        SelectObject(m, 0);
        RebuildInstanceMenus();
        return true;
    }
    if (id >= ID_INSTANCE_UNLOAD_FIRST && id < ID_INSTANCE_UNLOAD_FIRST + ID_DYNAMIC_RANGE) {
        zqModel* m = doc ? doc->GetModel(id - ID_INSTANCE_UNLOAD_FIRST) : nullptr;
        if (!m) return true;
        SelectObject(m, 0);
        UnloadSelected();
        return true;
    }
    if (id == ID_NODE_ROOT || (id >= ID_NODE_FIRST && id < ID_NODE_FIRST + ID_DYNAMIC_RANGE)) {
        std::vector<zqModel*> nodes;
        // Walks the tree afresh and does not keep the pop-up's list, so no node pointers outlive a
        // change of scene; an index past the end selects nothing.
        walk(root_of(selectedNode), nodes);
        if (nodes.empty()) return true;
        if (id == ID_NODE_ROOT) {
            selectionMode = 0;
            SelectObject(nodes[0], 0);
        } else if (static_cast<size_t>(id - ID_NODE_FIRST) < nodes.size()) {
            selectionMode = 1;
            SelectObject(nodes[static_cast<size_t>(id - ID_NODE_FIRST)], 1);
        }
        return true;
    }
    return false;
}
