// Fuzz target: the language file parser. Parses the input, looks every key of the table up,
// then frees the table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/language.h"

namespace {
void walk(const LanguageNode* n) {
    if (!n) return;
    if (std::strcmp(text_lookup(n->key.c_str()), n->text.c_str()) != 0) __builtin_trap();
    walk(n->lesser.get());
    walk(n->greater.get());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    language_parse(reinterpret_cast<const char*>(data), size);
    walk(language_root());
    text_lookup("MENU_QUIT");
    language_free();
    return 0;
}
