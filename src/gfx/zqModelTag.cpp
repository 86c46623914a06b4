// Node tags: the tag text grammar, its writer, and a node's tag list.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/zqModel.h"

namespace {

// atoi: leading blanks, an optional sign, digits up to the first other character; 0 without
// digits. Values beyond 32 bits saturate.
int32_t parse_int(const char* s) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') ++s;
    // One sign is taken: "+-5" gives 0, because the second sign is not a digit.
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long long v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + (*s++ - '0');
        // Capping inside the loop keeps v from overflowing however many digits follow. The cap
        // lies one above the largest positive value so that -2147483648 can still be reached; line
        // by line, "2147483648" is then lowered to 2147483647 below.
        if (v > 0x80000000LL) v = 0x80000000LL;
    }
    v = negative ? -v : v;
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    return static_cast<int32_t>(v);
}

// Cuts the text to width - 1 bytes and ends it with a zero. width must be at least 1, since width
// - 1 would wrap at 0, and the two ranges must not overlap.
void copy_text(char* out, size_t width, const char* from, size_t n) {
    n = std::min(n, width - 1);
    std::memcpy(out, from, n);
    out[n] = 0;
}

// This list has to match the numeric cases in Parse: a type left out here would have the first
// byte of its number cleared before the text is read.
bool is_numeric(int32_t type) {
    switch (type) {
        case TAG_POD: case TAG_MISSILE: case TAG_SHIP: case TAG_TURRET: case TAG_GUN: case TAG_PARTICLEFX:
        case TAG_WP: case TAG_LAUNCHBAY: case TAG_LANE: return true;
        default: return false;
    }
}

bool begins(const char* s, const char* word) { return std::strncmp(s, word, std::strlen(word)) == 0; }

}  // namespace

// Returns false when no keyword matches. The caller's buffer may be changed, and a field the text
// says nothing about, such as opaque or the number, can keep its earlier value.
bool ModelTag::Parse(char* s) {
    type = TAG_UNKNOWN;
    storedText.reset();
    // The flag characters count anywhere in the text, not just in front. The underscore is tested
    // after '#', so a text with both ends with facing 2.
    if (std::strchr(s, '$')) opaque = 1;
    if (std::strchr(s, '#')) facing = 0;
    if (std::strchr(s, '_')) facing = 2;
    if (std::strchr(s, '@')) noBounds = 1;

    static const std::pair<const char*, int32_t> kPrefixes[] = {
        {"/COCKPIT", TAG_COCKPIT}, {"/GUN", TAG_GUN}, {"/POD", TAG_POD}, {"/MISSILE", TAG_MISSILE},
        {"/TURRET", TAG_TURRET}, {"/SHIP", TAG_SHIP}, {"/PARTICLEFX", TAG_PARTICLEFX}};
    // The first match wins, so the order matters: "/ENGINEERING" stands before "/ENGINE", which it
    // contains, and "IG" comes last because it also occurs inside "/NAVIGATION".
    static const std::pair<const char*, int32_t> kContained[] = {
        {"/CONTRAIL", TAG_CONTRAIL}, {"ANIMATE", TAG_ANIMATE}, {"SINGLEFRAME", TAG_SINGLEFRAME}, {"/WP", TAG_WP},
        {"/STROBE", TAG_STROBE}, {"/WEAPONS", TAG_WEAPONS}, {"/ENGINEERING", TAG_ENGINEERING},
        {"/ENGINE", TAG_ENGINE}, {"/REACTOR", TAG_REACTOR}, {"/CLOAK", TAG_CLOAK},
        {"/LIFESUPPORT", TAG_LIFESUPPORT}, {"/RADAR", TAG_RADAR}, {"/NAVIGATION", TAG_NAVIGATION},
        {"/TRACTORBEAM", TAG_TRACTORBEAM}, {"/DYNAMICS", TAG_DYNAMICS}, {"/LAUNCHBAY", TAG_LAUNCHBAY},
        {"/AIRLOCK", TAG_AIRLOCK}, {"/LANE", TAG_LANE}, {"IG", TAG_IG}};
    // The flag characters the writer puts in front do not hide a leading keyword.
    const char* body = s + std::strspn(s, "$@#_");
    for (const auto& [word, t] : kPrefixes)
        if (begins(body, word)) {
            type = t;
            break;
        }
    if (type == TAG_UNKNOWN)
        for (const auto& [word, t] : kContained)
            if (std::strstr(s, word)) {
                type = t;
                break;
            }

    // The animation name shares its bytes with the number: a numeric tag keeps its number when
    // its text gives none.
    if (!is_numeric(type)) arg.animName[0] = 0;

    switch (type) {
        case TAG_ANIMATE:
        case TAG_SINGLEFRAME: {
            // These values stand when the text gives no numbers. A repeat of -1 makes DrawTags
            // cycle without end. endFrame is not read from the text: the fourth number goes to
            // lastFrame.
            repeat = -1;
            delay = 0;
            firstFrame = 0;
            lastFrame = 100;
            currentFrame = 0;
            endFrame = 15;
            const char* d = std::strchr(s, '-');
            const char* comma = std::strchr(s, ',');
            const char* c = comma ? comma : s + std::strlen(s);
            // The name lies between the first dash and the first comma or the end of the text. A
            // dash after the comma belongs to a number and starts no name.
            if (d && c > d) copy_text(arg.animName, sizeof arg.animName, d + 1, static_cast<size_t>(c - d - 1));
            if (comma) {
                int32_t* fields[4] = {&repeat, &delay, &firstFrame, &lastFrame};
                const char* at = comma;
                // Each comma starts a field, and missing fields keep their defaults:
                // "ANIMATE-fire,2,10" sets repeat 2 and delay 10 and leaves firstFrame 0 and
                // lastFrame 100. An empty field reads as 0.
                for (int i = 0; i < 4 && at; ++i) {
                    *fields[i] = parse_int(at + 1);
                    at = std::strchr(at + 1, ',');
                }
                currentFrame = lastFrame;
            }
            break;
        }
        case TAG_CONTRAIL:
        case TAG_STROBE: {
            // The text is cut at its first comma in the caller's buffer, before the copy, so
            // "/STROBE:abc,5" stores "abc".
            if (char* comma = std::strchr(s, ',')) *comma = 0;
            if (const char* colon = std::strchr(s, ':')) copy_text(text, sizeof text, colon + 1, std::strlen(colon + 1));
            break;
        }
        case TAG_POD: case TAG_MISSILE: case TAG_SHIP: case TAG_TURRET: case TAG_GUN: case TAG_PARTICLEFX:
        case TAG_WP: case TAG_LAUNCHBAY: case TAG_LANE: {
            if (const char* colon = std::strchr(s, ':')) {
                arg.number = parse_int(colon + 1);
                // These two types carry a text after the number: "/GUN:3,abc" gives number 3 and
                // text "abc", as parse_int stops at the comma.
                if (type == TAG_TURRET || type == TAG_GUN)
                    if (const char* comma = std::strchr(colon, ','))
                        copy_text(text, sizeof text, comma + 1, std::strlen(comma + 1));
            }
            break;
        }
        default: break;
    }
    return type != TAG_UNKNOWN;
}

// Builds text that Parse can read back. The flags go in front, where Parse skips them before it
// looks for a leading keyword; facing 1 has no character of its own.
std::string ModelTag::Format() const {
    std::string out;
    if (opaque == 1) out += "$";
    if (noBounds == 1) out += "@";
    if (facing == 0) out += "#";
    else if (facing == 2) out += "_";
    char buf[128];
    // Read for each type, but used just in the numeric cases; elsewhere these bytes may belong to
    // the animation name.
    const int n = arg.number;
    switch (type) {
        case TAG_ANIMATE:
            std::snprintf(buf, sizeof buf, "ANIMATE-%s,%d,%d,%d,%d", arg.animName, repeat, delay, firstFrame, lastFrame);
            break;
        case TAG_POD: std::snprintf(buf, sizeof buf, "/POD:%d", n); break;
        case TAG_MISSILE: std::snprintf(buf, sizeof buf, "/MISSILE:%d", n); break;
        case TAG_SHIP: std::snprintf(buf, sizeof buf, "/SHIP:%d", n); break;
        case TAG_TURRET: std::snprintf(buf, sizeof buf, "/TURRET:%d,%s", n, text); break;
        case TAG_COCKPIT: std::snprintf(buf, sizeof buf, "/COCKPIT"); break;
        case TAG_GUN: std::snprintf(buf, sizeof buf, "/GUN:%d,%s", n, text); break;
        case TAG_PARTICLEFX: std::snprintf(buf, sizeof buf, "/PARTICLEFX:%d", n); break;
        case TAG_SINGLEFRAME: std::snprintf(buf, sizeof buf, "SINGLEFRAME-%s", arg.animName); break;
        case TAG_CONTRAIL: std::snprintf(buf, sizeof buf, "/CONTRAIL:%s", text); break;
        case TAG_IG: std::snprintf(buf, sizeof buf, "/IG"); break;
        case TAG_WP: std::snprintf(buf, sizeof buf, "/WP:%d", n); break;
        case TAG_STROBE: std::snprintf(buf, sizeof buf, "/STROBE:%s", text); break;
        case TAG_WEAPONS: std::snprintf(buf, sizeof buf, "/WEAPONS"); break;
        case TAG_ENGINE: std::snprintf(buf, sizeof buf, "/ENGINE"); break;
        case TAG_REACTOR: std::snprintf(buf, sizeof buf, "/REACTOR"); break;
        case TAG_CLOAK: std::snprintf(buf, sizeof buf, "/CLOAK"); break;
        case TAG_LIFESUPPORT: std::snprintf(buf, sizeof buf, "/LIFESUPPORT"); break;
        case TAG_RADAR: std::snprintf(buf, sizeof buf, "/RADAR"); break;
        case TAG_ENGINEERING: std::snprintf(buf, sizeof buf, "/ENGINEERING"); break;
        case TAG_NAVIGATION: std::snprintf(buf, sizeof buf, "/NAVIGATION"); break;
        case TAG_TRACTORBEAM: std::snprintf(buf, sizeof buf, "/TRACTORBEAM"); break;
        case TAG_DYNAMICS: std::snprintf(buf, sizeof buf, "/DYNAMICS"); break;
        case TAG_LAUNCHBAY: std::snprintf(buf, sizeof buf, "/LAUNCHBAY:%d", n); break;
        case TAG_AIRLOCK: std::snprintf(buf, sizeof buf, "/AIRLOCK"); break;
        // The second value is written as a fixed 0; Parse reads the number up to the comma.
        case TAG_LANE: std::snprintf(buf, sizeof buf, "/LANE:%d,%d", n, 0); break;
        default: std::snprintf(buf, sizeof buf, "UNKNOWN"); break;
    }
    return out + buf;
}

void WriteTagString(plat::ByteWriter& w, const std::string& text) { write_record_string(w, text); }

// --- A node's tag list ---

void zqModel::AddTag(const ModelTag& tag) {
    auto* copy = new ModelTag(tag);
    copy->next = nullptr;
    // The copy finds and loads its own pictures; the effect it started belongs to the original.
    copy->pictures.clear();
    // An unknown source makes DrawTagQuad look for the pictures again, and a texture of -1 keeps
    // the copy from releasing a handle that the original holds.
    copy->source = TAG_SOURCE_UNKNOWN;
    copy->aviTexture = -1;
    copy->aviFrame = -1;
    copy->effect = 0;
    // The copy goes to the end, so the indexes of the tags already in the list stay the same.
    ModelTag** at = &tags;
    while (*at) at = &(*at)->next;
    *at = copy;
    ++tagCount;
}

// Returns null for a negative index or one past the end. The list keeps ownership of the tag.
ModelTag* zqModel::GetTag(int index) const {
    ModelTag* t = tags;
    for (int i = 0; t && i < index; ++i) t = t->next;
    return index < 0 ? nullptr : t;
}

void zqModel::RemoveTag(int index) {
    if (index < 0 || index >= tagCount) return;
    // Walking the links rather than the tags lets the first tag be unlinked like any other.
    ModelTag** at = &tags;
    for (int i = 0; i < index && *at; ++i) at = &(*at)->next;
    if (!*at) return;
    ModelTag* gone = *at;
    *at = gone->next;
    // The textures must go before the tag is deleted, since their handles are stored in it.
    ReleaseTagResources(*gone);
    delete gone;
    --tagCount;
}
