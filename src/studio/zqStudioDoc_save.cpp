// Saving the scene: group files (Save As, Save) and a single model's tags back into its model file.
#include <unistd.h>

#include <cstdio>
#include <string>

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

}  // namespace

std::string studio_group_text(const zqStudioDoc& doc) {
    std::string body;
    int records = 0;
    for (int i = 0; i < doc.GetModelCount(); ++i) {
        const zqModel* m = doc.GetModel(i);
        if (!m) continue;
        ++records;
        body += "{\n";
        body += instance_base_name(doc.GetModelName(i)) + "\n";
        body += number(m->rotation.x) + " " + number(m->rotation.y) + " " + number(m->rotation.z) + "\n";
        body += number(m->position.x) + " " + number(m->position.y) + " " + number(m->position.z) + "\n";
        body += "}\n\n";
    }
    return std::to_string(records) + "\n" + body;
}

bool zqStudioDoc::WriteGroupFile(const std::string& path) {
    std::string error;
    if (!studio_write_file(path, studio_group_text(*this), error)) {
        appkit::MessageBox("Cannot save the group file " + path + ": " + error + ".", "", appkit::MB_ICONERROR);
        return false;
    }
    SetModifiedFlag(false);
    plat::debug_output("file saved: " + path + "\n");
    return true;
}

bool zqStudioDoc::OnSaveDocument(const std::string& path) {
    const bool modelFile = !path.empty() && (path.back() == 'd' || path.back() == 'D');
    if (!modelFile) return WriteGroupFile(path);
    zqModel* model = GetModel(0);
    if (!model) return true;
    std::string error;
    if (!model->WriteTagSection(path, StartFolder.empty() ? "default.pal" : StartFolder + "/default.pal", &error)) {
        appkit::MessageBox("Cannot save the tags of " + path + ": " + error + ".", "", appkit::MB_ICONERROR);
        return false;
    }
    SetModifiedFlag(false);
    plat::debug_output("file saved: " + path + "\n");
    return true;
}

bool zqStudioDoc::SaveAs() {
    enter_models_folder();
    // An existing file is replaced only after the user said so (No returns to the dialog).
    appkit::FileDialog dialog(false, ".3dg", "", appkit::OFN_HIDEREADONLY | appkit::OFN_OVERWRITEPROMPT,
                              "Group Files (*.3dg)|*.3dg|All Files (*.*)|*.*||");
    if (dialog.DoModal() != appkit::IDOK || dialog.GetPathName().empty()) return false;
    const std::string path = dialog.GetPathName();
    // The document takes the new name only once the file is written.
    if (!WriteGroupFile(path)) return false;
    SetPathName(path, true);
    return true;
}

// Save, in this order: nothing for an "untitled" path; the models folder becomes current; a path
// ending in "d" or "D" is a model file, any other a group file; a model file with two or more
// models asks to save a group instead (OK runs Save As); otherwise the update is confirmed.
bool zqStudioDoc::Save() {
    const std::string path = GetPathName();
    if (path.empty() || plat::fs_name_equal(path, "untitled")) return false;
    enter_models_folder();
    const bool modelFile = path.back() == 'd' || path.back() == 'D';
    if (modelFile && GetModelCount() >= 2) {
        const std::string question = "Save update to file " + path +
                                     "?\nNOTE: Current type is .3d\nand there're more than one model in scene.\n"
                                     "Save As is forced to save group";
        if (appkit::MessageBox(question, "", appkit::MB_OKCANCEL) == appkit::IDOK) return SaveAs();
        return false;
    }
    if (appkit::MessageBox("Save update to file " + path + "?", "", appkit::MB_OKCANCEL) != appkit::IDOK) return false;
    return OnSaveDocument(path);
}

bool zqStudioDoc::DoFileSave() {
    const std::string path = GetPathName();
    const bool modelFile = !path.empty() && (path.back() == 'd' || path.back() == 'D');
    if (path.empty() || plat::fs_name_equal(path, "untitled") || (modelFile && GetModelCount() >= 2)) return SaveAs();
    enter_models_folder();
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
