// The three-level parameter file: the special-effect presets of "kvlsfx.ini".
//
// The file is a text of sections named by three words and holding key=value lines:
//
//   [category.group.section]
//   key=value
//   ; a comment (";" in the first column)
//
// The category runs to the first "." after "[", the group to the next ".", the section to the
// first "]" after that (a further "." belongs to the section name). Headers without both dots
// or without "]" are skipped together with the lines that follow them. In the effect presets
// the three names are the model, the effect's type name and the preset name.
//
// In memory the file becomes one tree for the whole program: categories holding groups holding
// sections holding values, every list in insertion order, every name looked up without regard
// to letter case and keeping the case with which it was first entered. A ParamFile object is a
// handle through which the operations reach that tree; any number of handles may exist.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/gfxmath.h"

// The base of every node of the tree: a name compared without regard to case.
class ParamEntry {
public:
    explicit ParamEntry(std::string name_) : name(std::move(name_)) {}
    virtual ~ParamEntry() = default;
    // True when the name equals text, ignoring ASCII letter case.
    virtual bool NameEquals(std::string_view text) const;

    std::string name;
};

// One key (the entry's name) and its value text.
class ParamValue : public ParamEntry {
public:
    ParamValue(std::string key, std::string value_) : ParamEntry(std::move(key)), value(std::move(value_)) {}
    std::string value;
};

class ParamSection : public ParamEntry {
public:
    using ParamEntry::ParamEntry;
    std::vector<std::unique_ptr<ParamValue>> values;
    ParamValue* Find(std::string_view key) const;
};

class ParamGroup : public ParamEntry {
public:
    using ParamEntry::ParamEntry;
    std::vector<std::unique_ptr<ParamSection>> sections;
    ParamSection* Find(std::string_view name) const;
};

class ParamCategory : public ParamEntry {
public:
    using ParamEntry::ParamEntry;
    std::vector<std::unique_ptr<ParamGroup>> groups;
    ParamGroup* Find(std::string_view name) const;
};

// Longest key or value kept by SetString (longer texts are cut before trimming).
constexpr size_t kParamTextMax = 255;

class ParamFile {
public:
    // The categories of the tree, in order (the editor lists the level-1 names from here).
    static const std::vector<std::unique_ptr<ParamCategory>>& Categories();
    // Empties the tree.
    static void Clear();

    // The section named by the three names, or null when a name is null or a level is missing.
    ParamSection* FindSection(const char* category, const char* group, const char* section) const;
    // Finds each level and appends the missing ones at the end of their lists. Null when a name
    // is null, or when the file could not hold it: a category or group containing ".", a
    // section containing "]", or any name containing a line break (such a section would be
    // written under a header that reads back as a different section).
    ParamSection* AddSection(const char* category, const char* group, const char* section);

    // The value of key, or null when the section or key is null or the key is absent.
    const char* GetString(const ParamSection* section, const char* key) const;
    // The getters below leave out unchanged when the key is absent; they return 0.
    int GetFloat(const ParamSection* section, const char* key, float& out) const;  // atof
    int GetInt(const ParamSection* section, const char* key, int& out) const;      // decimal, clamped to int
    // True for "yes", "on" or "true" in any case; any other present value gives false.
    void GetBool(const ParamSection* section, const char* key, bool& out) const;
    // Reads "x, y, z"; the form "(x, y, z)" that SetVector writes is read too. Components the
    // text does not reach stay unchanged (w is never touched).
    int GetVector(const ParamSection* section, const char* key, Vector3& out) const;

    // Stores key=value in the section: the key (at most 255 characters) loses leading and
    // trailing characters that are not letters or digits, the value (at most 255 characters)
    // loses leading and trailing blanks and control characters, and any control character left
    // inside the value becomes a blank so that the value stays on its line. An existing key
    // (any case) takes the new value and keeps its first spelling. Returns -1 and stores nothing
    // when the section or key is null or the trimmed key or value is empty; else 0.
    int SetString(ParamSection* section, const char* key, const char* value);
    int SetFloat(ParamSection* section, const char* key, float value);  // at most 4 significant digits
    int SetInt(ParamSection* section, const char* key, int value);
    int SetBool(ParamSection* section, const char* key, bool value);  // "yes" or "no"
    int SetVector(ParamSection* section, const char* key, const Vector3& value);  // "(%.3f, %.3f, %.3f)"
};

// The three names of a section header line "[category.group.section]..." (see the top of this
// file); false for any other line.
bool ParamFileHeader(std::string_view line, std::string_view& category, std::string_view& group,
                     std::string_view& section);
// The key and value texts of a line "key=value" (split at its first "=") as SetString stores them;
// false when either comes out empty (SetString stores nothing then).
bool ParamFileKeyValue(std::string_view key, std::string_view value, std::string& storedKey, std::string& storedValue);

// Empties the tree and reads a parameter file from the stream into it. Lines end at LF only (use
// ParamFileRead for a file's text). Lines of any length are read (keys and values are cut to 255
// characters); a stream error ends reading with the tree as far as it was read. Returns 0.
int ReadParamFile(std::istream& in);
// ReadParamFile of a file's text, whose lines end at LF, CR LF or a lone CR (plat::text_lines).
void ParamFileRead(std::string_view text);
// Writes the whole tree: per section its header, one key=value line per value and an empty line,
// every line ended by lineEnd (the editor writes "\r\n"). Returns -1 when the stream is already in
// a failed state or fails while writing, else 0.
int WriteParamFile(std::ostream& out, std::string_view lineEnd = "\n");

// ReadParamFile from a file (a Windows-style name, resolved without regard to case). The tree is
// emptied even when the file cannot be read; returns false then, with the reason in why. A file
// that is there but refused (no plain file, more than plat::kSettingsFileLimit bytes, written in
// UTF-16) is named with its reason (standard error and the program's log). Lines end at LF, CR LF
// or a lone CR.
bool ParamFileLoad(std::string_view file_name, std::string* why = nullptr);
// WriteParamFile into a file, replacing it only when the whole tree was written. False (and the
// old file left as it was) on any failure.
bool ParamFileSave(std::string_view file_name, std::string_view lineEnd = "\n");
