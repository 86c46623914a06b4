// stand-in until Information texts lands: the name tables filled from the language texts.
#include "world/alliance_pending.h"

#include "core/language.h"

// Fills three global tables of display names by looking up fixed text keys with text_lookup. A
// key's position in its list is the race, caste or post number it names, so reordering a list
// renames everything after the change. Entries stay null until the matching loader has run, and
// running it again replaces the pointers with fresh lookups.
const char* race_names[kRaceNameCount] = {};
const char* caste_names[kCasteNameCount] = {};
const char* post_names[kPostNameCount] = {};

namespace {

// Both arrays share N, so a key list declared with another size than its table does not compile.
template <int N>
void load(const char* (&table)[N], const char* const (&keys)[N]) {
    for (int i = 0; i < N; ++i) table[i] = text_lookup(keys[i]);
}

}  // namespace

void race_names_load() {
    static const char* const keys[kRaceNameCount] = {
        "INFO_R_MIX", "INFO_R_TER", "INFO_R_EMP", "INFO_R_VES", "INFO_R_CRE", "INFO_R_KAN", "INFO_R_MAN",
        "INFO_R_ZEL", "INFO_R_VAL", "INFO_R_FAL", "INFO_R_GAM", "INFO_R_SYR", "INFO_R_DRO", "INFO_R_GAL"};
    load(race_names, keys);
}

void caste_names_load() {
    static const char* const keys[kCasteNameCount] = {
        "INFO_U_MIL", "INFO_U_EXP", "INFO_U_COL", "INFO_U_SCI", "INFO_U_EAR", "INFO_U_POL", "INFO_U_RAI",
        "INFO_U_INS", "INFO_U_ASS", "INFO_U_DIP", "INFO_U_MER", "INFO_U_PAR", "INFO_U_HAC", "INFO_U_TRA",
        "INFO_U_CRI", "INFO_U_COM", "INFO_U_JOU", "INFO_U_WOR", "INFO_U_TOU", "INFO_U_HAZ",
        "INFO_U_HARMLESS", "INFO_U_AGGRESSIVE", "INFO_U_ANYCASTE"};
    load(caste_names, keys);
}

void post_names_load() {
    static const char* const keys[kPostNameCount] = {"INFO_MOTHER", "INFO_CE", "INFO_FO", "INFO_COMMS", "INFO_NO",
                                                     "INFO_COMBAT", "INFO_MO", "INFO_RE", "INFO_TO"};
    load(post_names, keys);
}
