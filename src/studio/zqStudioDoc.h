// zqStudioDoc: the editor's one document, the scene: a table of loaded models with a display name
// each. Opening a model file (.3d) adds one model, a model group file (.3dg) one model per
// instance; the replace-on-open flag says whether an open first empties the scene.
//
// Slots 0 to count - 1 hold the scene in display order (slot 0 is the first model, the one the
// effects, the tag drawing and Save use); the document owns the models.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/model_group.h"
#include "gfx/zqModel.h"
#include "platform/appkit/appkit.h"

constexpr int kSceneSlots = 1000;
// AddModel refuses at this many models.
constexpr int kSceneModelLimit = 999;

class zqStudioDoc : public plat::appkit::Document {
public:
    zqStudioDoc();
    ~zqStudioDoc() override;

    // The model in slot index, null outside 0..count - 1.
    zqModel* GetModel(int index) const;
    int GetModelCount() const { return count; }
    // The name of slot index, null outside 0..count - 1.
    const char* GetModelName(int index) const;
    // The slot holding the model; 0 when it is not in the table.
    int FindModel(const zqModel* model) const;
    // Stores a model (the document takes it) and its name in slot count: the slot's index, or 0
    // (the model is not taken) when the scene already holds kSceneModelLimit models. source is the
    // disk path the model was read from ("" when it came from a library or is not known).
    int AddModel(zqModel* model, const std::string& name, const std::string& source = "");
    // The disk path slot index was read from ("" when not known or outside the table).
    std::string GetModelSource(int index) const;
    // Deletes a model of the table, moving the last model into its slot: the removed slot's index
    // when it was not the last, else old count - 2. Null (or a model not in the table) does nothing
    // and returns 0.
    int RemoveModel(zqModel* model);

    // The model an open of a model file (.3d) read from the document's file: the only model whose
    // tags Save writes into that file. Null for a group document and once that model has been
    // unloaded.
    const zqModel* FileModel() const { return fileModel; }
    // Whether a Save of this document writes the tags of `model`: it is the file's model and the
    // document is still that model file (Save As to a group makes it a group file, which holds no
    // tags).
    bool SavesTagsOf(const zqModel* model) const;
    // The document's path names a group file (Save writes the scene's records, no tags).
    bool IsGroupDocument() const;
    // A tag of the model tree `model` (a scene model) was added, changed or deleted: the document
    // is marked, and stays marked after saves that cannot write the tags (a group file holds none)
    // until that model's own file is saved.
    void NoteTagEdit(const zqModel* model);
    // The names of the scene's models whose tag changes Save of this document cannot write.
    std::vector<std::string> UnsavedTagModels() const;
    // A node of the scene model `model` was moved or turned (node == model: the whole model). The
    // document is marked; a group file holds the places of whole models only and a model file
    // none, so a change Save of this document cannot write keeps the mark after it.
    void NotePlaceEdit(const zqModel* model, const zqModel* node);
    // One line for each moved or turned model or node whose place the next save of this document
    // (Save, or the Save As it runs) does not write ("The place of icmk2.3d is not saved: ...").
    std::vector<std::string> UnsavedPlaces() const;
    // Adds to the base question what a save would not keep: the models whose tags are not saved.
    std::string SaveQuestion() const override;

    // A record of the opened group file whose model did not load, or that did not fit in the scene
    // (full at kSceneModelLimit models): kept and written back as it was.
    struct KeptRecord {
        size_t index = 0;  // its place among the file's records
        ModelGroupInstance record;
        bool didNotFit = false;  // its model loaded, but the scene was full
    };
    const std::vector<KeptRecord>& KeptRecords() const { return keptRecords; }

    // Empties the scene and the effect list and resets the scene-wide effect switches. TRUE.
    bool OnNewDocument() override;
    // Opens a model or group file into the scene (see the implementation for the order of steps).
    // A file of another kind (neither ".3d" nor ".3dg"), a file that cannot be opened or read, a
    // model file the loader refuses and a group with no instance that loads give a message naming
    // the file and false, and leave the document as it was (scene, path, modified flag).
    bool OnOpenDocument(const std::string& path) override;
    // Writes the scene to path: a group file, or (path ending in "d" or "D") the file model's tag
    // section into that model file. False, with a message naming the file, when it cannot be
    // written (or there is no file model); the file is then left as it was.
    bool OnSaveDocument(const std::string& path) override;
    // Saves before changes would be lost: Save As for a document without a path, or a model file
    // holding more than one model or no longer holding its file model, else the document's own
    // file without a question.
    bool DoFileSave() override;
    // Save As (57603) and Save (32987).
    bool OnCommand(int id) override;
    bool OnUpdateCommand(plat::appkit::CmdUI& ui) override;
    // Save As: the group-file dialog in the models folder, then the group file under the chosen
    // name (which becomes the document's path). A name of another kind than ".3dg" is refused, and
    // one whose group would name models the editor cannot open again from there is asked about,
    // both in the dialog. False on Cancel or failure.
    bool SaveAs();
    // Save: the document's own file rewritten after the question (see the implementation).
    bool Save();
    // Writes the scene as a group file (false with a message naming it when it cannot). A scene
    // model whose record the group reader would not read back (GroupRecordFault) is refused with a
    // message naming it, and nothing is written.
    bool WriteGroupFile(const std::string& path);
    // Why the first scene model a group file cannot hold ("the instance \"my ship.3d\" (model 2
    // of the scene) has a blank in its model name"), or "" when every one reads back.
    std::string GroupRecordFault() const;
    // The models a group file at path would name that opening it would not find again (or would
    // find as another file), one line each ("" when every one is found as the file it came from).
    std::string GroupNamesNotFound(const std::string& path) const;

    // Set to 1 by every open; the view fits its camera to the scene on the next frame and clears it.
    int loaded = 0;
    // While set (the start), opening a file empties the scene first.
    int replaceOnOpen = 1;

private:
    bool OpenModelFile(const std::string& path);
    bool OpenGroupFile(const std::string& path);
    void FreeSlot(int slot);
    void EmptyScene();

    zqModel* models[kSceneSlots] = {};
    std::string names[kSceneSlots];
    std::string sources[kSceneSlots];
    int count = 0;
    zqModel* fileModel = nullptr;
    std::vector<const zqModel*> tagEdits;  // models with unsaved tag changes
    // Moved or turned scene models (node == model) and nodes, not yet written.
    struct PlaceEdit {
        const zqModel* model = nullptr;
        const zqModel* node = nullptr;
    };
    std::vector<PlaceEdit> placeEdits;
    // The next save writes a group file (and so the places of the whole models): a group document,
    // or one whose Save runs Save As.
    bool NextSaveWritesGroup() const;
    // After a file was written: the mark stays while a change it did not hold is left.
    void MarkWhatIsLeft();
    // After a save: "not saved: ..." in the debug output for each change the file did not take.
    void LogNotSaved() const;
    std::vector<KeptRecord> keptRecords;
};

// The text of a group file for the scene's models: the number of records, then per model "{",
// its name without its copy suffix, rotation x y z, position x y z ("%g" each), "}" and an empty
// line; lines end with a line feed alone. The kept records of models that did not load go back
// to their places among the file's records (after the scene's models when the scene is smaller),
// their numbers with the text they were read with.
std::string studio_group_text(const zqStudioDoc& doc);

// The scene-wide effect switches that a new document resets (their commands come with the effect
// commands of the editor).
struct SceneEffectSwitches {
    int contrailType = 0;
    bool shockwave = false;
    bool shield = false;
    bool hyperJump = false;
    bool cloaking = false;
    uint32_t cloakingStart = 0;
};
extern SceneEffectSwitches SceneEffects;
// Resets the switches as a new document does (and stops animation playback); the contrail restart
// flag is set.
void scene_effects_reset();
