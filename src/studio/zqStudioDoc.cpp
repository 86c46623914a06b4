// The editor's document: the scene of models.
#include "studio/zqStudioDoc.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "gfx/model_group.h"
#include "gfx/zqSpecialFX.h"
#include "platform/debugout.h"
#include "platform/fs.h"
#include "studio/studio_effect_drivers.h"
#include "studio/studio_files.h"
#include "studio/studio_tags.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

SceneEffectSwitches SceneEffects;

void scene_effects_reset() {
    SceneEffects = SceneEffectSwitches{};
    ContrailRestart = true;
    AnimClock.playing = false;
}

namespace {

// The extension of a path: the text from its last '.' (the whole path when it has none).
std::string extension_of(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot);
}

bool same_text(const std::string& a, const char* b) { return plat::fs_name_equal(a, b); }

}  // namespace

zqStudioDoc::zqStudioDoc() = default;

zqStudioDoc::~zqStudioDoc() { EmptyScene(); }

zqModel* zqStudioDoc::GetModel(int index) const {
    return index >= 0 && index < count ? models[index] : nullptr;
}

const char* zqStudioDoc::GetModelName(int index) const {
    return index >= 0 && index < count ? names[index].c_str() : nullptr;
}

int zqStudioDoc::FindModel(const zqModel* model) const {
    for (int i = 0; i < count; ++i)
        if (models[i] == model) return i;
    return 0;
}

void zqStudioDoc::FreeSlot(int slot) {
    if (slot < 0 || slot >= kSceneSlots || !models[slot]) return;
    models[slot]->ReleaseMeshes();
    delete models[slot];
    models[slot] = nullptr;
    names[slot].clear();
    sources[slot].clear();
}

void zqStudioDoc::EmptyScene() {
    for (int i = 0; i < count; ++i) FreeSlot(i);
    count = 0;
    fileModel = nullptr;
    tagEdits.clear();
    placeEdits.clear();
    keptRecords.clear();
}

int zqStudioDoc::AddModel(zqModel* model, const std::string& name, const std::string& source) {
    if (count >= kSceneModelLimit) return 0;
    FreeSlot(count);
    models[count] = model;
    names[count] = name;
    sources[count] = source;
    return count++;
}

std::string zqStudioDoc::GetModelSource(int index) const {
    return index >= 0 && index < count ? sources[index] : std::string();
}

void zqStudioDoc::NoteTagEdit(const zqModel* model) {
    SetModifiedFlag();
    if (model && std::find(tagEdits.begin(), tagEdits.end(), model) == tagEdits.end()) tagEdits.push_back(model);
}

bool zqStudioDoc::IsGroupDocument() const {
    // Save takes a path ending in "d" or "D" for a model file, any other for a group file.
    const std::string& path = GetPathName();
    return !path.empty() && path.back() != 'd' && path.back() != 'D';
}

bool zqStudioDoc::SavesTagsOf(const zqModel* model) const {
    return model && model == fileModel && !IsGroupDocument();
}

std::vector<std::string> zqStudioDoc::UnsavedTagModels() const {
    // Save writes tags only into a model file, and only those of its own model.
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        if (std::find(tagEdits.begin(), tagEdits.end(), models[i]) != tagEdits.end() &&
            !(SavesTagsOf(models[i]) && count == 1))
            out.push_back(names[i]);
    return out;
}

void zqStudioDoc::NotePlaceEdit(const zqModel* model, const zqModel* node) {
    SetModifiedFlag();
    if (!model || !node || models[FindModel(model)] != model) return;
    for (const PlaceEdit& e : placeEdits)
        if (e.model == model && e.node == node) return;
    placeEdits.push_back({model, node});
}

bool zqStudioDoc::NextSaveWritesGroup() const {
    // Save of a model file writes its tags alone; with more models, or without the file's own,
    // it runs Save As, as it does for a document without a file.
    const std::string& path = GetPathName();
    if (path.empty() || plat::fs_name_equal(path, "untitled") || IsGroupDocument()) return true;
    return count >= 2 || !fileModel;
}

std::vector<std::string> zqStudioDoc::UnsavedPlaces() const {
    std::vector<std::string> out;
    const bool group = NextSaveWritesGroup();
    for (const PlaceEdit& e : placeEdits) {
        const int slot = FindModel(e.model);
        if (models[slot] != e.model) continue;
        if (e.node == e.model) {
            if (!group)
                out.push_back("The place of " + names[slot] +
                              " is not saved: a model file holds no placement; Save As writes a group.");
            continue;
        }
        const char* node = e.node->GetName();
        out.push_back("The place of the node " + std::string(node && *node ? node : "Noname") + " of " + names[slot] +
                      " is not saved: " +
                      (group ? "a group file holds the places of whole models, not of their nodes."
                             : "a model file holds no placement, a group file only those of whole models."));
    }
    return out;
}

void zqStudioDoc::MarkWhatIsLeft() { SetModifiedFlag(!tagEdits.empty() || !placeEdits.empty()); }

std::string zqStudioDoc::SaveQuestion() const {
    std::string question = Document::SaveQuestion();
    const std::vector<std::string> places = UnsavedPlaces();
    const std::vector<std::string> unsaved = UnsavedTagModels();
    if (!places.empty()) {
        for (const std::string& line : places) question += "\n" + line;
        if (unsaved.empty()) return question + "\nYes saves " + GetTitle() + " without " + (places.size() == 1 ? "it." : "them.");
    }
    if (unsaved.empty()) return question;
    std::string list;
    for (const std::string& name : unsaved) list += (list.empty() ? "" : ", ") + name;
    // A model document saves its own model's tags once that model is alone in the scene; a group
    // document saves none.
    const std::string why = IsGroupDocument() ? "a group file holds no tags."
                            : unsaved.size() == 1 ? "Save of that model's own file writes them."
                                                  : "Save of each model's own file writes them.";
    return question + "\nThe tag changes of " + list + " are not saved:\n" + why + "\nYes saves " + GetTitle() +
           " without them.";
}

int zqStudioDoc::RemoveModel(zqModel* model) {
    if (!model || count == 0) return 0;
    const int slot = FindModel(model);
    if (models[slot] != model) return 0;  // not in the table
    if (model == fileModel) fileModel = nullptr;
    // Its tag changes and moves go with it.
    tagEdits.erase(std::remove(tagEdits.begin(), tagEdits.end(), model), tagEdits.end());
    std::erase_if(placeEdits, [model](const PlaceEdit& e) { return e.model == model; });
    FreeSlot(slot);
    const int last = count - 1;
    int result = last - 1;
    if (slot != last) {
        models[slot] = models[last];
        names[slot] = std::move(names[last]);
        sources[slot] = std::move(sources[last]);
        models[last] = nullptr;
        names[last].clear();
        sources[last].clear();
        result = slot;
    }
    --count;
    return result;
}

bool zqStudioDoc::OnNewDocument() {
    if (!Document::OnNewDocument()) return false;
    GlobalEffectList().Clear();
    scene_effects_reset();
    EmptyScene();
    // The view may draw before the open that emptied the scene is through (its messages wait
    // for an answer): it must not point at the models that went.
    if (auto* view = dynamic_cast<zqStudioView*>(GetFirstView())) view->SceneEmptied();
    DrawnTags.clear();
    return true;
}

// Open, in this order:
// 1. the extension decides: ".3d" reads one model, ".3dg" one model per group instance (any
//    case); a file of any other kind is refused with a message naming it;
// 2. the file must open (else the framework's message, false);
// 3. only once the file has been read does the replace-on-open flag empty the scene, so a file
//    that fails leaves the scene (and the folder its textures are found in) as it was;
// 4. the new models go into the slots from count on; the loaded flag asks the view to fit its
//    camera.
bool zqStudioDoc::OnOpenDocument(const std::string& path) {
    const std::string ext = extension_of(path);
    if (!same_text(ext, ".3d") && !same_text(ext, ".3dg")) {
        appkit::MessageBox("Cannot open " + path + ": it is neither a model file (.3d) nor a group file (.3dg).", "",
                           appkit::MB_ICONERROR);
        return false;
    }
    TagFinishNotice.clear();  // a note on the last tag drawn belongs to the scene it was drawn in
    if (!Document::OnOpenDocument(path)) return false;
    // The file's own folder is searched first for what it names; a failed open puts back the
    // folder of the scene shown.
    const std::string previousFolder = studio_files_document_folder();
    studio_files_set_document_folder(studio_folder_of(path));
    const bool opened = same_text(ext, ".3d") ? OpenModelFile(path) : OpenGroupFile(path);
    if (!opened) studio_files_set_document_folder(previousFolder);
    return opened;
}

bool zqStudioDoc::OpenModelFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!studio_read_disk_file(path, bytes, error)) {
        appkit::MessageBox("Cannot read the model file " + path + ": " + error + ".", "", appkit::MB_ICONERROR);
        return false;
    }
    const std::string name = studio_bare_name(path);
    auto model = std::make_unique<zqModel>();
    if (!model->LoadFromMemory(bytes, name.c_str(), nullptr)) {
        const std::string why = model->loadError.empty() ? "not a model file" : model->loadError;
        appkit::MessageBox("Cannot load the model file " + path + ": " + why + ".", "", appkit::MB_ICONERROR);
        model->ReleaseMeshes();
        return false;
    }
    if (replaceOnOpen) OnNewDocument();
    if (count >= kSceneModelLimit) {
        appkit::MessageBox("The scene is full: " + path + " was not added.", "", appkit::MB_ICONERROR);
        model->ReleaseMeshes();
        return false;
    }
    // This open names the document after the file: its model is the one Save writes back.
    fileModel = model.get();
    AddModel(model.release(), name, studio_disk_path(path));
    loaded = 1;
    plat::debug_output("file opened: " + path + "\n");
    return true;
}

bool zqStudioDoc::OpenGroupFile(const std::string& path) {
    const std::string name = studio_bare_name(path);
    std::vector<uint8_t> bytes;
    if (std::string error; !studio_read_disk_file(path, bytes, error)) {
        appkit::MessageBox("Cannot read the group file " + path + ": " + error + ".", "", appkit::MB_ICONERROR);
        return false;
    }
    if (const std::string damage = ModelGroupFileDamage(name.c_str()); !damage.empty()) {
        appkit::MessageBox("Cannot load the group file " + path + ": " + damage + ".", "", appkit::MB_ICONERROR);
        return false;
    }
    std::vector<std::unique_ptr<zqModel>> group = LoadModelGroup(name.c_str());
    const std::vector<ModelGroupInstance> records = LoadModelGroupRecords(name.c_str());
    auto record_name = [&](size_t i) { return i < records.size() ? records[i].modelFile : std::string("?"); };
    if (group.empty()) {
        appkit::MessageBox("Cannot load the group file " + path + ": it holds no instances.", "",
                           appkit::MB_ICONERROR);
        return false;
    }
    std::string missing;
    int loadedCount = 0;
    for (size_t i = 0; i < group.size(); ++i) {
        if (group[i] && !group[i]->GetMesh()) {  // the loader refused the model file
            group[i]->ReleaseMeshes();
            group[i].reset();
        }
        if (group[i]) {
            ++loadedCount;
        } else {
            if (!missing.empty()) missing += ", ";
            missing += record_name(i);
        }
    }
    if (loadedCount == 0) {
        appkit::MessageBox("Cannot load the group file " + path + ": no instance loads (" + missing + ").", "",
                           appkit::MB_ICONERROR);
        return false;
    }
    if (replaceOnOpen) OnNewDocument();
    // The group names the document now: no model file's model, and the records that did not load
    // or did not fit in the scene are kept for the group's saves, at their places after the
    // models the scene held before (none when the open replaced them).
    fileModel = nullptr;
    keptRecords.clear();
    const size_t first = static_cast<size_t>(count);
    const std::string folder = studio_folder_of(path);
    int refused = 0;
    for (size_t i = 0; i < group.size(); ++i) {
        if (!group[i]) {
            if (i < records.size()) keptRecords.push_back({first + i, records[i], false});
            continue;
        }
        if (count >= kSceneModelLimit) {
            group[i]->ReleaseMeshes();
            if (i < records.size()) keptRecords.push_back({first + i, records[i], true});
            ++refused;
            continue;
        }
        std::string source;
        studio_find_group_model(folder, record_name(i), source);
        AddModel(group[i].release(), i < records.size() ? records[i].modelFile : "", source);
    }
    loaded = 1;
    if (!missing.empty())
        appkit::MessageBox("Some instances of " + path + " could not be loaded: " + missing + ".", "",
                           appkit::MB_ICONERROR);
    if (refused > 0)
        appkit::MessageBox("The scene is full: " + std::to_string(refused) + " instances of " + path +
                               " were not added.\nTheir records are kept: Save writes them back to the file as "
                               "they were.",
                           "", appkit::MB_ICONERROR);
    plat::debug_output("file opened: " + path + "\n");
    return true;
}

