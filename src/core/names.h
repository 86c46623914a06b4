// The name table: every distinct name text of the region connections is stored once, so equal
// names share one copy and can be compared by identity (pointer equality).
#pragma once

#include <string_view>

// The stored copy of a text (inserted when absent); lives until name_table_free.
const char* name_intern(std::string_view text);
// The same for a C text; a null text gives null.
const char* name_intern(const char* text);
// Frees every stored name (at shutdown).
void name_table_free();
