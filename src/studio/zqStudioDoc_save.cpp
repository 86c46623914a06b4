// Saving the scene: group files (Save As, Save) and a single model's tags back into its model file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/gfxdebug.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/debugout.h"
#include "platform/fs.h"
#include "studio/resource.h"
#include "studio/studio_files.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

namespace {

std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// The dialogs open in the models folder.
void enter_models_folder() {
    if (!ModelsFolder.empty() && ::chdir(ModelsFolder.c_str()) != 0)
        GfxLog.Write("Cannot make " + ModelsFolder + " the current folder");
}

// Said when a scene model cannot be written into a group file.
constexpr const char* kGroupRecordNote =
    "A group file names each model by one word and places it by numbers within 1e+07; nothing was written.";

bool is_model_path(const std::string& path) { return !path.empty() && (path.back() == 'd' || path.back() == 'D'); }

// The question before a group whose models would not open again from it is written: true to
// write it anyway.
bool group_names_accepted(const zqStudioDoc& doc, const std::string& path) {
    const std::string lost = doc.GroupNamesNotFound(path);
    if (lost.empty()) return true;
    return appkit::MessageBox("Opening " + path + " again, the editor would not find these models:\n" + lost +
                                  "(A group names a model by its file name alone, found beside the group,\n"
                                  "in the models folder or in the game's libraries.)\nSave it anyway?",
                              "", appkit::MB_YESNO) == appkit::IDYES;
}

// Save As's dialog: a group file only, and one the editor can open again (or the user said so).
class GroupSaveDialog : public appkit::FileDialog {
public:
    explicit GroupSaveDialog(const zqStudioDoc& doc)
        : FileDialog(false, ".3dg", "", appkit::OFN_HIDEREADONLY | appkit::OFN_OVERWRITEPROMPT,
                     "Group Files (*.3dg)|*.3dg|All Files (*.*)|*.*||"),
          doc_(doc) {}

protected:
    bool AcceptPath(const std::string& path) override {
        const size_t dot = path.rfind('.');
        const bool group = dot != std::string::npos && path.find_first_of("/\\", dot) == std::string::npos &&
                           plat::fs_name_equal(path.substr(dot), ".3dg");
        if (!group) {
            appkit::MessageBox("Cannot save the scene as " + path +
                                   ":\nSave As writes a group file, whose name ends in .3dg.",
                               Title(), appkit::MB_ICONERROR);
            return false;
        }
        return group_names_accepted(doc_, path);
    }

private:
    const zqStudioDoc& doc_;
};

// The group record of scene slot i.
ModelGroupInstance scene_record(const zqStudioDoc& doc, int i) {
    const zqModel* m = doc.GetModel(i);
    return {instance_base_name(doc.GetModelName(i)), m->rotation, m->position, {}, {}};
}

// A record's lines between its braces: the name, the rotation and the position; numbers the file
// was read with keep their text.
std::string record_lines(const ModelGroupInstance& r) {
    auto triple = [](const Vector3& v) { return number(v.x) + " " + number(v.y) + " " + number(v.z); };
    return r.modelFile + "\n" + (r.rotationText.empty() ? triple(r.rotation) : r.rotationText) + "\n" +
           (r.positionText.empty() ? triple(r.position) : r.positionText) + "\n";
}

}  // namespace

std::string studio_group_text(const zqStudioDoc& doc) {
    std::vector<std::string> records;
    for (int i = 0; i < doc.GetModelCount(); ++i)
        if (doc.GetModel(i)) records.push_back(record_lines(scene_record(doc, i)));
    // The records kept from the file go back to their places (in the order they had), as they
    // were read.
    for (const zqStudioDoc::KeptRecord& k : doc.KeptRecords())
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(std::min(k.index, records.size())),
                       record_lines(k.record));
    std::string text = std::to_string(records.size()) + "\n";
    for (const std::string& r : records) text += "{\n" + r + "}\n\n";
    return text;
}

std::string zqStudioDoc::GroupRecordFault() const {
    for (int i = 0; i < count; ++i) {
        if (!models[i]) continue;
        if (const std::string fault = ModelGroupRecordFault(scene_record(*this, i)); !fault.empty())
            return "the instance \"" + names[i] + "\" (model " + std::to_string(i + 1) + " of the scene) " + fault;
    }
    return std::string();
}

std::string zqStudioDoc::GroupNamesNotFound(const std::string& path) const {
    const std::string folder = studio_folder_of(path);
    std::string lines;
    std::vector<std::string> named;
    for (int i = 0; i < count; ++i) {
        const std::string name = instance_base_name(names[i]);
        if (std::find(named.begin(), named.end(), name + "\n" + sources[i]) != named.end()) continue;
        named.push_back(name + "\n" + sources[i]);
        std::string found;
        if (!studio_find_group_model(folder, name, found)) {
            lines += name + (sources[i].empty() ? "" : " (read from " + sources[i] + ")") + "\n";
            continue;
        }
        // Found, but as another file than the one the model was read from.
        if (sources[i].empty()) continue;
        std::error_code ec;
        if (!found.empty() && std::filesystem::equivalent(found, sources[i], ec)) continue;
        lines += name + " (read from " + sources[i] + ", but it would find " +
                 (found.empty() ? "the one in the game's libraries" : found) + ")\n";
    }
    return lines;
}

bool zqStudioDoc::WriteGroupFile(const std::string& path) {
    if (const std::string fault = GroupRecordFault(); !fault.empty()) {
        appkit::MessageBox("Cannot save the group file " + path + ": " + fault + ".\n" + kGroupRecordNote, "",
                           appkit::MB_ICONERROR);
        return false;
    }
    std::string error;
    if (!studio_write_file(path, studio_group_text(*this), error)) {
        appkit::MessageBox("Cannot save the group file " + path + ": " + error + ".", "", appkit::MB_ICONERROR);
        return false;
    }
    // The whole models' places are in it; tag changes and the places of nodes are not: they keep
    // the document marked.
    std::erase_if(placeEdits, [](const PlaceEdit& e) { return e.node == e.model; });
    MarkWhatIsLeft();
    plat::debug_output("file saved: " + path + "\n");
    return true;
}

void zqStudioDoc::LogNotSaved() const {
    for (const std::string& line : UnsavedPlaces()) plat::debug_output("not saved: " + line + "\n");
    for (const std::string& name : UnsavedTagModels()) plat::debug_output("not saved: the tag changes of " + name + "\n");
}

bool zqStudioDoc::OnSaveDocument(const std::string& path) {
    if (!is_model_path(path)) {
        if (!WriteGroupFile(path)) return false;
        LogNotSaved();
        return true;
    }
    // Only the model this file was opened into has its tag section at its own offset there.
    zqModel* model = fileModel;
    if (!model) {
        appkit::MessageBox("Cannot save the tags of " + path + ": its model is no longer in the scene.", "",
                           appkit::MB_ICONERROR);
        return false;
    }
    std::string error;
    if (!model->WriteTagSection(path, StartFolder.empty() ? "default.pal" : StartFolder + "/default.pal", &error)) {
        appkit::MessageBox("Cannot save the tags of " + path + ":\n" + error + ".", "", appkit::MB_ICONERROR);
        return false;
    }
    tagEdits.erase(std::remove(tagEdits.begin(), tagEdits.end(), model), tagEdits.end());
    // A model file holds no placement: a moved model keeps the document marked.
    MarkWhatIsLeft();
    plat::debug_output("file saved: " + path + "\n");
    LogNotSaved();
    return true;
}

bool zqStudioDoc::SaveAs() {
    // No name is asked for a scene no group file can hold.
    if (const std::string fault = GroupRecordFault(); !fault.empty()) {
        appkit::MessageBox("Cannot save the scene as a group file: " + fault + ".\n" + kGroupRecordNote, "",
                           appkit::MB_ICONERROR);
        return false;
    }
    enter_models_folder();
    // An existing file is replaced only after the user said so (No returns to the dialog).
    GroupSaveDialog dialog(*this);
    if (dialog.DoModal() != appkit::IDOK || dialog.GetPathName().empty()) return false;
    const std::string path = dialog.GetPathName();
    // The document takes the new name only once the file is written.
    if (!WriteGroupFile(path)) return false;
    SetPathName(path, true);
    LogNotSaved();
    return true;
}

// Save, in this order: nothing for an "untitled" path; the models folder becomes current; a path
// ending in "d" or "D" is a model file, any other a group file; a model file with two or more
// models asks to save a group instead (OK runs Save As), and so does one whose own model has been
// unloaded (its file holds no other model's tags); otherwise the update is confirmed, saying how
// many records of a group did not load and are kept, and a group whose models would not open
// again from it is asked about.
bool zqStudioDoc::Save() {
    const std::string path = GetPathName();
    if (path.empty() || plat::fs_name_equal(path, "untitled")) return false;
    enter_models_folder();
    const bool modelFile = is_model_path(path);
    if (modelFile && GetModelCount() >= 2) {
        const std::string question = "Save update to file " + path +
                                     "?\nNOTE: Current type is .3d\nand there're more than one model in scene.\n"
                                     "Save As is forced to save group";
        if (appkit::MessageBox(question, "", appkit::MB_OKCANCEL) == appkit::IDOK) return SaveAs();
        return false;
    }
    if (modelFile && !fileModel) {
        const std::string question = "The model of " + path +
                                     " is no longer in the scene.\nThe file takes the tags of that model only.\n"
                                     "Save the scene as a group file instead?";
        if (appkit::MessageBox(question, "", appkit::MB_OKCANCEL) == appkit::IDOK) return SaveAs();
        return false;
    }
    if (!modelFile && !GroupRecordFault().empty()) return WriteGroupFile(path);  // which refuses, saying why
    std::string question = "Save update to file " + path + "?";
    // What this Save does not write stays marked; the question names it.
    for (const std::string& line : UnsavedPlaces()) question += "\n" + line;
    if (!modelFile) {
        // The records not in the scene, by why: those whose model did not load are named, those
        // that did not fit (the scene was full) only counted.
        std::string missing;
        size_t notLoaded = 0, notFitting = 0;
        for (const KeptRecord& k : keptRecords) {
            if (k.didNotFit) {
                ++notFitting;
                continue;
            }
            ++notLoaded;
            missing += (missing.empty() ? "" : ", ") + k.record.modelFile;
        }
        auto kept = [](size_t n, const std::string& why) {
            return "\n" + std::to_string(n) + (n == 1 ? " instance" : " instances") + " that " + why + "\n" +
                   (n == 1 ? "is" : "are") + " kept in the file as " + (n == 1 ? "it was." : "they were.");
        };
        if (notLoaded > 0) question += kept(notLoaded, "did not load (" + missing + ")");
        if (notFitting > 0) question += kept(notFitting, "did not fit in the scene");
    }
    if (appkit::MessageBox(question, "", appkit::MB_OKCANCEL) != appkit::IDOK) return false;
    if (!modelFile && !group_names_accepted(*this, path)) return false;
    return OnSaveDocument(path);
}

bool zqStudioDoc::DoFileSave() {
    const std::string path = GetPathName();
    const bool modelFile = is_model_path(path);
    if (path.empty() || plat::fs_name_equal(path, "untitled") || (modelFile && (GetModelCount() >= 2 || !fileModel)))
        return SaveAs();
    enter_models_folder();
    if (!modelFile && !group_names_accepted(*this, path)) return false;
    return OnSaveDocument(path);
}

bool zqStudioDoc::OnCommand(int id) {
    if (id == appkit::ID_FILE_SAVE_AS) {
        if (GetModelCount() > 0) SaveAs();
        return true;
    }
    if (id == ID_FILE_SAVE_GROUP) {
        if (GetModelCount() > 0) Save();
        return true;
    }
    return false;
}

bool zqStudioDoc::OnUpdateCommand(appkit::CmdUI& ui) {
    if (ui.id == appkit::ID_FILE_SAVE_AS) {
        ui.enabled = GetModelCount() > 0;
        return true;
    }
    if (ui.id == ID_FILE_SAVE_GROUP) {
        ui.enabled = GetModelCount() > 0 && !GetPathName().empty();
        return true;
    }
    return false;
}
