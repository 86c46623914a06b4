// Language texts: every text the game shows the player is asked for by a key.
//
// The texts come from one language file ("ENGLISH.LNG", "GERMAN.LNG", ...) of lines holding a
// key, a blank and a value, read into LanguageTable, a balanced binary search tree of keys.
// text_lookup answers a key with its text, or with the key itself when the table has none, so
// a missing text shows as its key. A text is shown as it stands: never use it as a format.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct LanguageNode {
    std::unique_ptr<LanguageNode> greater;   // keys comparing greater (strcmp)
    std::unique_ptr<LanguageNode> lesser;    // keys comparing smaller
    std::string key;
    std::string text;
};

// The file name of language n: 0 and any number outside 1..9 give "ENGLISH.LNG".
const char* language_file_name(int n);
// True when the game folder holds language n's file as a plain file (or a link to one) that can
// be read, within the language files' limit: a link that leads nowhere, a folder, a device, a
// file without read permission, too large or written in UTF-16 (which the load refuses) is no
// language to offer. Otherwise why (when given)
// gets the reason: "there is no such file" when nothing has the name.
bool language_file_present(int n, std::string* why = nullptr);

// Empties the table (called once before the first load).
void language_clear();
// Reads the file of language n from the current folder into the table, merging with what is
// there. Writes "Tokens Read: %d\n" to standard error and returns true. False when the file
// cannot be opened (error then holds "Cannot load ENGLISH.LNG") or holds no key (error "Cannot
// load ENGLISH.LNG: the file holds no keys"); the caller ends the program with exit code -1.
bool language_load(int n, std::string* error = nullptr);
// The same for a named file.
bool language_load_file(std::string_view file_name, std::string* error = nullptr);
// Parses language-file text into the table (merging); returns the number of key lines read.
int language_parse(const char* data, size_t size);
// The text of a key, or key itself when the table has none.
const char* text_lookup(const char* key);
// Frees the whole table.
void language_free();
// The root of the table (null when empty).
const LanguageNode* language_root();
