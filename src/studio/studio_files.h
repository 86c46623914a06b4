// Where the editor finds the files the graphics engine asks for by bare name (models, group
// files, textures): loose files in the folder of the file being opened, then in the models
// folder, then the resource libraries that kvlsetup.ini in the start folder defines (the game's
// own archives, so the game's textures are at hand). Without kvlsetup.ini only loose files are
// found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The library handle the engine gets when no resource library is defined: loose files only.
constexpr int kStudioLooseFiles = 17;

// Reads the library definitions of "<start folder>/kvlsetup.ini" when there is one and installs
// the file services of the engine. False when no kvlsetup.ini was found, it was refused (a
// dangling link, a folder, no permission, a pipe, a device, too large) or it defines no library
// (empty, garbage, no [RESOURCE] section, no archive in it); the editor then works on loose files
// only. A refused or unusable file is named with the reason on standard error and in the log, and
// the same line ("<file>: <reason>; ...") goes to notice for the user. A usable one still has each
// archive and folder it names that cannot be opened named (standard error, the log, one line each)
// and listed in notice; the libraries serve what the others hold. notice is "" otherwise.
bool studio_files_start(const std::string& startFolder, const std::string& modelsFolder, std::string* notice = nullptr);
// Forgets the services and closes the libraries.
void studio_files_stop();
// The folder searched first (the folder of the document being opened); "" for none.
void studio_files_set_document_folder(const std::string& folder);
std::string studio_files_document_folder();
// Where opening a group file of groupFolder finds the model file `name` (by its bare name, as the
// open does): true with the disk path of a loose file beside the group or in the models folder,
// true with "" for a file of the resource libraries, false when it is found nowhere.
bool studio_find_group_model(const std::string& groupFolder, const std::string& name, std::string& diskPath);
// The absolute path of a file on disk (found in any case); "" when there is none.
std::string studio_disk_path(const std::string& path);
// Reads a whole file from disk by its path (a model, a group, a preset file): false with a reason
// when it is missing, cannot be read, is no plain file (a pipe is never waited on) or is larger
// than plat::kModelFileLimit.
bool studio_read_disk_file(const std::string& path, std::vector<uint8_t>& out, std::string& error);
// Writes a file (found in any case) as the game writes its own (platform/file_replace.h: a
// temporary copy renamed over it; read-only files refused, links written through): false with
// the reason.
bool studio_write_file(const std::string& path, const std::string& bytes, std::string& error);
// The folder part of a path ("" when it has none) and the name after the last '/' or '\\'.
std::string studio_folder_of(const std::string& path);
std::string studio_bare_name(const std::string& path);
