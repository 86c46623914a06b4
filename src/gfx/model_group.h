// Model groups (.3dg files): several models placed together, such as a station built from parts
// or a compound surface object. The editor writes group files; the game and the editor read them.
//
// A group file is text, whitespace-separated:
//   COUNT
//   COUNT instance records, each: anything up to and including "{", the model file name (one
//   word), rotation x y z in degrees, position x y z, anything up to and including "}".
// Text outside the braces is ignored. A file that ends before COUNT records are complete yields
// the complete records only; a record whose numbers do not read, or are not finite or huge, ends
// the reading there (logged).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/gfxmath.h"

class zqModel;

// One placed model of a group.
struct ModelGroupInstance {
    std::string modelFile;  // model file name, as in the main graphics library
    Vector3 rotation;       // angles in degrees (as zqModel::SetRotation takes them)
    Vector3 position;       // model-space position (as zqModel::SetPosition takes it)
    // The record's numbers as the file wrote them (rotation's three, position's three), one blank
    // between; empty for a record made in memory.
    std::string rotationText = {}, positionText = {};
};

// Largest magnitude of a record's rotation and position numbers.
constexpr float kMaxGroupNumber = 1.0e7f;
// Why a record would not read back from a group file's text ("has a blank in its model name",
// "holds a number that is not finite or beyond 1e+07", ...), or "" when it reads back. The reader
// ends at a record this names; a writer of group files writes none that it names.
std::string ModelGroupRecordFault(const ModelGroupInstance& record);
// Reads the records of a group file's text. fileName names the file in log lines. A record whose
// numbers do not read, or are not finite or beyond kMaxGroupNumber, ends the reading; the first
// damage found goes to `damage` (when given).
std::vector<ModelGroupInstance> ReadModelGroupText(std::string_view text, const std::string& fileName,
                                                   std::string* damage = nullptr);
// The first damage found in a group file's records (as ReadModelGroupText gives it), or a count of
// records above the whole records the file holds ("it announces 3 records and holds 1 whole");
// empty when there is none or the file is missing.
std::string ModelGroupFileDamage(const char* fileName);

// The text of a group file holding these instances (readable by ReadModelGroupText).
std::string WriteModelGroupText(const std::vector<ModelGroupInstance>& instances);

// Loads every instance of a group file from the newest renderer's main library as its own model
// tree placed by its rotation and position. One entry per record, in file order; an instance
// whose model file is not in the library is null (logged "Can't load instance <name>"), a model
// file that does not load gives an empty model. Empty when the group file is missing. The caller
// owns the models.
std::vector<std::unique_ptr<zqModel>> LoadModelGroup(const char* fileName);

// The model file names of a group file's records, in file order; empty when the file is missing.
std::vector<std::string> LoadModelNameList(const char* fileName);
// A group file's records (model file, rotation, position) as LoadModelGroup reads them, in file
// order; empty when the file is missing.
std::vector<ModelGroupInstance> LoadModelGroupRecords(const char* fileName);

// The names of the files of the current folder that match "*.<extension>" (any case), in the
// order the folder search returns them; empty when none match.
std::vector<std::string> ListFilesByExtension(const char* extension);
