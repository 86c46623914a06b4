// Model groups: the group list, model groups, group files and the small object operations.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "platform/bytes.h"
#include "regions/region.h"
#include "core/data_error.h"
#include "core/console.h"
#include "core/input_state.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/options.h"
#include "world/dynamic.h"
#include "gfx/model_group.h"
#include "player/crew_access.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "world/objrefs.h"

namespace {

// Builds model groups from single model files, binary group files and 3dg lists, and keeps the
// finished ones in a doubly linked list from oldest to newest. Asking for a group by name searches
// that list first and loads on a miss. A group file passes through a parser that checks sizes and
// counts before using them, then its instances are tied to their children, and finally the group
// is bound to a region and linked. A child name inside a group file can lead back into the same
// search, so parsing may nest. The writing half lays out the same format in the same field order,
// so a change to one side needs the matching change to the other.
ModelGroup* g_newest = nullptr;
ModelGroup* g_oldest = nullptr;
GroupFileReader g_reader;

bool name_is_model(const std::string& name) {
    // The match may sit anywhere in the name, not just at its end, so both "SHIP.3D" and
    // "SHIP.3DC" count as models. The parser relies on this test to decide whether inline group
    // data follows a child name.
    for (size_t i = 0; i + 3 <= name.size(); ++i)
        if (name[i] == '.' && (name[i + 1] == '3') && (name[i + 2] == 'D' || name[i + 2] == 'd')) return true;
    return false;
}

// The models library: the renderer's own when one runs, else the game's fourth library.
bool group_file_read(const char* name, std::vector<uint8_t>& out) {
    // An installed reader replaces the library lookup entirely; its failure is final and the
    // libraries are not tried afterwards.
    if (g_reader) return g_reader(name, out);
    const GfxShellServices& s = gfx_shell_services();
    const int library = RendererList && RendererList->mainArchive > 0 ? RendererList->mainArchive : LibraryHandles[3];
    return library > 0 && s.read_file && s.read_file(library, name, out);
}

void unlink(ModelGroup* g) {
    // Each neighbour is joined to the one beyond it, and a list end moves only when the group
    // really was that end. Clearing the links and the flag afterwards lets group_link accept the
    // group again.
    if (g->older) g->older->newer = g->newer;
    else if (g_oldest == g) g_oldest = g->newer;
    if (g->newer) g->newer->older = g->older;
    else if (g_newest == g) g_newest = g->older;
    g->older = g->newer = nullptr;
    g->flags &= ~kGroupLinked;
}

// ---- Reading ----

struct Parser {
    const std::string& file;
    std::string error;

    bool fail(const std::string& why) {
        // The first reason is kept, because an outer step may fail as a result of an inner one and
        // would hide the real cause. The result is false so that a check can report and leave in
        // one statement.
        if (error.empty()) error = why;
        return false;
    }

    // A counted text: i16 length L, then L + 1 bytes (L = 0: one skipped byte).
    bool counted_text(plat::ByteReader& r, std::string& out) {
        const int16_t len = r.i16();
        if (!r.ok()) return fail("file ends inside a name");
        if (len < 0) return fail("negative name length");
        // The length is widened before the addition, so the largest i16 value plus one cannot
        // overflow. A length of 5 takes 6 bytes, the last being the terminator.
        const uint8_t* p = r.take(static_cast<uint64_t>(len) + 1);
        if (!p) return fail("file ends inside a name");
        out.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
        // The text is cut at its first zero byte, so a stored length of 5 over "AB", a zero and
        // two more bytes yields just "AB".
        out.resize(std::strlen(out.c_str()));
        return true;
    }

    // The header fields shared by groups and inline children (114 bytes).
    bool header(plat::ByteReader& r, ModelGroup& g) {
        g.vertex_count = r.i16();
        g.object_count = r.i16();
        g.child_count = r.i16();
        g.slot_count = r.i16();
        r.skip(12);  // vertices, objects, children
        // A braced list is evaluated from left to right, which is what makes these three reads
        // arrive in x, y, z order. Passing them as ordinary call arguments would give no such
        // guarantee.
        g.origin = {r.f64(), r.f64(), r.f64()};
        r.skip(8);  // name, slots
        for (auto& v : g.vectors) v = {r.f64(), r.f64(), r.f64()};
        g.radius = r.f32();
        // These three bits describe the group in memory and must not come from the file. A stored
        // kGroupLinked would make group_link return early, and the group would never enter the
        // list.
        g.flags = static_cast<int16_t>(r.i16() & ~(kGroupLinked | kGroupVerticesFloat | kGroupFrom3dg));
        r.skip(8);  // older, newer
        if (!r.ok()) return fail("file ends inside a group header");
        // This must come before the body is read, because the counts are later cast to unsigned
        // sizes, where a negative value would turn into a huge one.
        if (g.vertex_count < 0 || g.object_count < 0 || g.child_count < 0 || g.slot_count < 0)
            return fail("negative count in a group header");
        return true;
    }

    bool instance(plat::ByteReader& r, ModelGroup& g, RegionObject*& tail) {
        // The object stays in a unique_ptr until each check has passed, so a refused record frees
        // it. After the release the group's object list owns it, and group_free gives it back.
        auto obj = std::make_unique<DynamicObject>();
        r.skip(4);
        obj->flags = r.u32();
        obj->position = {r.f64(), r.f64(), r.f64()};
        obj->save_region = r.f64();
        obj->save_number = r.f64();
        for (auto& b : obj->spare) b = r.u8();
        obj->radius = r.f32();
        const int32_t child = r.i32();
        for (auto& row : obj->placement.rot)
            for (auto& f : row) f = r.f32();
        obj->placement.position = {r.f64(), r.f64(), r.f64()};
        obj->placement.dirty = r.u8();
        obj->kind = r.i16();
        obj->life_state = r.i8();
        obj->hit_points = r.u8();
        r.skip(4);  // region
        obj->race = r.u8();
        obj->caste = r.u8();
        obj->disabled = r.u8();
        r.skip(8);  // attached item, model
        if (!r.ok()) return fail("group object record too short");
        // This check is what allows instances_resolve to index the children without testing the
        // range again. As child_count is an i16, an accepted index also fits the narrower slot
        // field.
        if (child < 0 || child >= g.child_count)
            return fail("group object names child " + std::to_string(child) + " of " + std::to_string(g.child_count));
        // The child is resolved once the children are read; the slot field keeps the index meanwhile.
        obj->craft_slot = static_cast<int16_t>(child);
        obj->flags |= kGroupInstanceFlag;
        RegionObject* raw = obj.release();
        // Appending through the tail keeps the objects in file order without walking the list for
        // each one.
        if (tail) tail->next = raw;
        else g.objects = raw;
        tail = raw;
        return true;
    }

    bool face(plat::ByteReader& r, ModelGroup& g) {
        GroupFace f;
        r.skip(4);
        f.flags = r.u32();
        f.centre = {r.f64(), r.f64(), r.f64()};
        f.radius = r.f32();
        const int16_t count = r.i16();
        f.colour = r.i16();
        for (auto& n : f.normal) n = r.f32();
        if (!r.ok()) return fail("outline face record too short");
        // Each point needs 2 bytes for its index and 4 for its texel pair, and the texture takes 2
        // more. Four points therefore need 4 * 6 + 2 = 26 bytes. Testing this before the resize
        // keeps a false count from allocating memory, and the reads below need no further end
        // check.
        if (count < 0 || !r.has(static_cast<uint64_t>(count) * 6 + 2)) return fail("outline face point count out of range");
        f.points.resize(static_cast<size_t>(count));
        for (auto& p : f.points) {
            p = r.i16();
            if (p < 0 || p >= g.vertex_count) return fail("outline face vertex index out of range");
        }
        f.texture = r.i16();
        f.texels.resize(static_cast<size_t>(count));
        for (auto& t : f.texels) t = {r.i16(), r.i16()};
        g.faces.push_back(std::move(f));
        return true;
    }

    // The body of a group (the bytes after its header).
    bool body(plat::ByteReader& r, ModelGroup& g) {
        // The bytes must be present before the vertex array is sized, so a count larger than the
        // data is refused without a large allocation.
        if (!r.has(static_cast<uint64_t>(g.vertex_count) * kGroupVertexSize)) return fail("vertex count exceeds the group size");
        g.vertices.count = g.vertex_count;
        g.vertices.doubles.resize(static_cast<size_t>(g.vertex_count));
        for (auto& v : g.vertices.doubles) {
            v.x = r.f64();
            v.y = r.f64();
            v.z = r.f64();
            for (auto& w : v.v) w = r.u32();
            v.tail = r.u8();
        }
        // The body reserves four bytes for each child here, and they carry nothing the parser
        // uses. The children themselves follow after the body.
        if (!r.skip(static_cast<uint64_t>(g.child_count) * 4)) return fail("child count exceeds the group size");
        RegionObject* tail = nullptr;
        for (int i = 0; i < g.object_count; ++i) {
            const int16_t n = r.i16();
            if (!r.ok()) return fail("object count exceeds the group size");
            // The flag word lies in bytes 4 to 7 of the record, so fewer than 8 bytes could not
            // even tell an instance from a face.
            if (n < 8 || !r.has(static_cast<uint64_t>(n))) return fail("group object record size out of range");
            const uint8_t* rec = r.take(static_cast<uint64_t>(n));
            // Each record gets its own reader, so a field can't run into the next record. Bytes
            // left over at the end of a record are ignored, which lets records be longer than the
            // fields read from them.
            plat::ByteReader one(rec, static_cast<size_t>(n));
            const bool is_instance = (plat::le32(rec + 4) & kGroupInstanceFlag) != 0;
            if (is_instance ? !instance(one, g, tail) : !face(one, g)) return false;
        }
        // The body has to be used up exactly. A remainder means the counts and the size word
        // disagree, and the children after it could not be trusted to start at the right place.
        if (!r.at_end()) return fail("group size word disagrees with its contents");
        return true;
    }

    bool children(plat::ByteReader& r, ModelGroup& g, int depth) {
        // Both arrays are filled with empty entries before any child is read, so group_free can
        // release a group whose children were only partly loaded.
        g.children.assign(static_cast<size_t>(g.child_count), nullptr);
        g.child_owned.assign(static_cast<size_t>(g.child_count), false);
        for (int i = 0; i < g.child_count; ++i) {
            std::string child_name;
            if (!counted_text(r, child_name)) return false;
            if (name_is_model(child_name)) {
                // A model child consists of its name alone and belongs to the group list, so
                // child_owned stays false. The entry may be null when the model could not be
                // loaded and the player went on.
                g.children[static_cast<size_t>(i)] = child_model(child_name);
                continue;
            }
            if (depth >= kGroupMaxDepth) return fail("inline groups nested too deeply");
            const int32_t size = r.i32();
            if (!r.ok()) return fail("file ends before an inline group");
            // The size counts the header and the body but not the child's own children, which
            // follow in the outer stream. That is why the recursive call below goes on with r and
            // not with the body reader.
            if (size < kGroupChildHeaderSize || !r.has(static_cast<uint64_t>(size)))
                return fail("inline group size out of range");
            auto child = std::make_unique<ModelGroup>();
            child->name = child_name;
            plat::ByteReader hr(r.take(kGroupChildHeaderSize), kGroupChildHeaderSize);
            if (!header(hr, *child)) return group_drop(child);
            plat::ByteReader br(r.take(static_cast<uint64_t>(size - kGroupChildHeaderSize)),
                                static_cast<size_t>(size - kGroupChildHeaderSize));
            // A record holding only a header has no body, whatever its counts say. Zeroing them
            // stops the next call from looking for children that were never stored.
            if (size == kGroupChildHeaderSize) empty_counts(*child);
            else if (!body(br, *child)) return group_drop(child);
            if (!children(r, *child, depth + 1)) return group_drop(child);
            g.children[static_cast<size_t>(i)] = child.release();
            g.child_owned[static_cast<size_t>(i)] = true;
        }
        return true;
    }

    bool group_drop(std::unique_ptr<ModelGroup>& g) {
        // A half-read group already holds raw object and child pointers, which group_free walks
        // and releases. Returning false lets the caller drop the child and fail in one statement.
        group_free(g.release());
        return false;
    }

    static void empty_counts(ModelGroup& g) { g.vertex_count = g.object_count = g.child_count = 0; }

    // A child model group; a failure is reported and, unless the player stops, skipped.
    ModelGroup* child_model(const std::string& child_name) {
        if (ModelGroup* c = group_find(child_name.c_str())) return c;
        key_flush();
        if (ModelGroup* c = group_find(child_name.c_str())) return c;
        std::fprintf(stderr, "%s %s\n", text_lookup("ERROR_LOADING"), child_name.c_str());
        game_log_printf("%s %s\n", text_lookup("ERROR_LOADING"), child_name.c_str());
        const int key = console_key_wait();
        // Just this key ends the game, by an exception that passes up through the running parse.
        // Any other key leaves a null child, whose instances then get no model.
        if (key == 't' || key == 'T')
            throw GameExit(std::string(text_lookup("ERROR_LOADING")) + " " + child_name + "\n", 1);
        return nullptr;
    }
};

// Every instance gets its child group and its own copy of the child's model.
void instances_resolve(ModelGroup& g) {
    for (RegionObject* o = g.objects; o; o = o->next) {
        DynamicObject* d = static_cast<DynamicObject*>(o);
        const int child = d->craft_slot;
        // The field stops being an index here and returns to its normal meaning. Running this
        // function twice on one group would therefore use kSlotNone as an index.
        d->craft_slot = kSlotNone;
        o->model_group = g.children[static_cast<size_t>(child)];
        dynamic_model_create(o);
        if (o->model) o->model->position = Vector3(static_cast<float>(o->position.x), static_cast<float>(o->position.y),
                                                   static_cast<float>(o->position.z));
    }
    // The walk enters just the inline children this group owns. Shared ones came from the group
    // list and must not be resolved from here.
    for (size_t i = 0; i < g.children.size(); ++i)
        if (g.child_owned[i] && g.children[i]) instances_resolve(*g.children[i]);
}

// Binds a region's structures to the instances of its group; fatal when one stays unbound.
void group_bind(ModelGroup* g, RegionRecord& region) {
    region.group = g;
    region.transients = nullptr;
    // Old bindings are cleared first, so the final loop reports a structure that this group fails
    // to supply even if an earlier group had supplied it.
    for (StaticStructure& s : region.structures) {
        s.object = nullptr;
        s.announced = 0;
    }
    for (RegionObject* o = g->objects; o; o = o->next) {
        if (!(o->flags & kGroupInstanceFlag)) continue;
        o->region = &region;
        // The kind number selects the structure: with a structure_base of 1000, kind 1003 is slot
        // 3. Instances outside the range stay in the group without a structure, and when two share
        // a kind the later one wins.
        const int slot = o->kind - region.structure_base;
        if (o->kind < region.structure_base || o->kind >= 2048 || slot >= static_cast<int>(region.structures.size()))
            continue;
        // The position is taken back from the model's float copy, so the object and its drawn
        // model agree to the last digit.
        if (o->model)
            o->position = {o->model->position.x, o->model->position.y, o->model->position.z};
        region.structures[static_cast<size_t>(slot)].object = static_cast<DynamicObject*>(o);
    }
    for (StaticStructure& s : region.structures) {
        if (s.object) continue;
        const std::string message = std::string(region.name ? region.name : "") + " " +
                                    text_lookup("SCRIPT_REGION_STATIC_ERR") + " " + (s.name ? s.name : "") + "\n";
        game_log_printf("%s", message.c_str());
        throw GameExit(message, 1);
    }
}

// Ends the game through GameExit and never returns, so callers need no path after it. An empty
// reason leaves out the colon.
[[noreturn]] void bad_group(const std::string& name, const std::string& why) {
    std::string message = std::string(text_lookup("SCRIPT_BAD_GROUP")) + " " + name;
    if (!why.empty()) message += ": " + why;
    message += "\n";
    game_log_printf("%s", message.c_str());
    throw GameExit(message, 1);
}

}  // namespace

// ---- The group list ----

ModelGroup* group_newest() { return g_newest; }
ModelGroup* group_oldest() { return g_oldest; }

void group_link(ModelGroup* group) {
    // Linking a group a second time would make the chain point back into itself, so the flag turns
    // a repeat call into no action.
    if (!group || (group->flags & kGroupLinked)) return;
    group->older = g_newest;
    group->newer = nullptr;
    if (g_newest) g_newest->newer = group;
    g_newest = group;
    if (!g_oldest) g_oldest = group;
    group->flags |= kGroupLinked;
}

// Looks from newest to oldest without regard to case, and loads the model when nothing matches. A
// call may therefore read files and add to the list, and it returns null when the load fails.
ModelGroup* group_find(const char* name) {
    if (!name || !*name) return nullptr;
    for (ModelGroup* g = g_newest; g; g = g->older)
        if (strcasecmp(g->name.c_str(), name) == 0) return g;
    if (strcasecmp(name, "NULL.3DC") == 0) return group_file_load(name, nullptr);
    return model_group_load(name);
}

namespace {
// Refused models by lower-case name, with the reason.
std::map<std::string, std::string>& model_refusals() {
    static std::map<std::string, std::string> refused;
    return refused;
}
std::string lower_name(std::string_view name) {
    std::string out(name);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for letters outside ASCII.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

// Lower case is used for storing and for looking up, so the spelling of the request does not
// matter. An empty result means that no refusal is recorded.
std::string model_refusal(std::string_view name) {
    std::string file = lower_name(name);
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".3dc") == 0) file.pop_back();  // X.3DC is the model X.3D
    const auto it = model_refusals().find(file);
    return it == model_refusals().end() ? std::string() : it->second;
}

void model_refusals_clear() { model_refusals().clear(); }

ModelGroup* model_group_load(const char* name) {
    if (!name || !*name) return nullptr;
    std::string file = name;
    // "SHIP.3DC" is first tried as the model "SHIP.3D". The group keeps the requested name, so a
    // later search for "SHIP.3DC" finds it, while "SHIP.3D" counts as a different group.
    if (file.back() == 'C' || file.back() == 'c') file.pop_back();
    const char* skin = nullptr;
    if (strcasecmp(file.c_str(), "mcmdr.3d") == 0 || strcasecmp(file.c_str(), "fcmdr.3d") == 0)
        skin = player_person_skin();
    auto model = std::make_unique<zqModel>();
    if (!model->Load(file.c_str(), skin)) {
        // A model name (not a group's ".3DC") whose file was read and refused is a damaged model,
        // not a group file.
        if (file.size() == std::strlen(name) && !model->loadError.empty()) {
            file_refusal_report(file, model->loadError);
            // The reason is stored under the lower-case name so that model_refusal can return it
            // later. Nothing is linked, so another request for the name tries the file again.
            model_refusals()[lower_name(file)] = model->loadError;
            return nullptr;
        }
        return group_file_load(name, nullptr);
    }
    game_log_above(1, "Loading group %s\n", name);
    auto* g = new ModelGroup();
    g->name = name;
    g->model = model.release();
    const Vector3 d = g->model->treeMax - g->model->treeMin;
    // The radius is half the diagonal of the model's bounding box. A box measuring 6 by 8 by 0 has
    // a diagonal of 10 and gives a radius of 5.
    g->radius = d.Length() * 0.5f;
    group_link(g);
    return g;
}

// The region decides how failure is handled. With one, an unreadable or damaged file ends the game
// through bad_group; without one, the caller just gets null.
ModelGroup* group_file_load(const char* name, RegionRecord* region) {
    const std::string file = name ? name : "";
    game_log_above(1, "Loading group %s\n", file.c_str());
    std::vector<uint8_t> bytes;
    if (!group_file_read(file.c_str(), bytes)) {
        if (region) bad_group(file, "");
        return nullptr;
    }
    std::string error;
    ModelGroup* g = group_file_parse(bytes, file, &error);
    if (!g) {
        if (region) bad_group(file, error);
        file_refusal_report(file, "damaged group file: " + error);
        return nullptr;
    }
    // Only a group bound to a region is kept. Without a region the parse serves to report damage,
    // and its result is freed again.
    if (!region) {
        group_free(g);
        return nullptr;
    }
    try {
        group_bind(g, *region);
    } catch (...) {
        // group_bind may already have pointed the region at this group and its objects. Those
        // pointers have to be cleared before the group is freed, or they would outlive their
        // targets.
        region->group = nullptr;
        for (StaticStructure& s : region->structures) s.object = nullptr;
        group_free(g);
        throw;
    }
    // Linking comes last, so a group that failed to bind never shows up in a search.
    group_link(g);
    return g;
}

ModelGroup* group_from_3dg(const char* name) {
    if (!name || !*name) return nullptr;
    for (ModelGroup* g = g_newest; g; g = g->older)
        if (strcasecmp(g->name.c_str(), name) == 0) return g;
    std::vector<std::unique_ptr<zqModel>> instances = LoadModelGroup(name);
    if (instances.empty()) return nullptr;
    const std::vector<std::string> files = LoadModelNameList(name);
    auto* g = new ModelGroup();
    g->name = name;
    g->flags = kGroupFrom3dg;
    g->radius = kGroup3dgRadius;
    // The two lists are paired by index and the loop stops at the shorter one. Entries without an
    // instance or a known object kind are left out and not counted.
    for (size_t i = 0; i < instances.size() && i < files.size(); ++i) {
        const int kind = objects_find_model(files[i]);
        if (!instances[i] || kind < 0) continue;
        auto* o = new DynamicObject();
        o->flags = kGroupInstanceFlag;
        o->kind = static_cast<int16_t>(kind);
        // This search may load and link the kind's model group, which then stands in the list as
        // older than the group being built here.
        o->model_group = group_find(object_kind_names()[static_cast<size_t>(kind)].model_file.c_str());
        Matrix4 m;
        instances[i]->GetMatrix(m);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) o->placement.rot[r][c] = m.m[r * 4 + c];
        // The translation changes axes on its way into world space: (10, 20, 30) in the matrix
        // becomes (-10, -30, 20).
        o->position = {-m.m[12], -m.m[14], m.m[13]};
        o->placement.position = o->position;
        if (o->model_group) o->radius = o->model_group->radius;
        // Objects are put at the front, so the finished list runs in the reverse of the file's
        // order.
        o->next = g->objects;
        g->objects = o;
        ++g->object_count;
    }
    group_link(g);
    return g;
}

// Frees at most one group, the oldest that is not marked kept, and returns 1, or 0 when none is
// left to free. Leaving right after the free also means the loop never steps on from a deleted
// group.
int group_flush() {
    for (ModelGroup* g = g_oldest; g; g = g->newer) {
        if (g->flags & kGroupKept) continue;
        unlink(g);
        game_log_above(2, "Flushing group %s\n", g->name.c_str());
        group_free(g);
        return 1;
    }
    return 0;
}

void groups_flush_all() {
    for (ModelGroup* g = g_oldest; g; g = g->newer) g->flags &= ~kGroupKept;
    // With the kept marks gone, each call removes one group, so the loop ends when the list is
    // empty.
    while (group_flush()) {
    }
}

void* group_slot_get(ModelGroup* group, int i) {
    if (!group || i < 0 || i >= static_cast<int>(group->slots.size())) return nullptr;
    return group->slots[static_cast<size_t>(i)];
}

void dynamic_model_create(RegionObject* object) {
    // An object that already has a model keeps it, so repeated calls neither leak nor replace one.
    // The object gets a copy because its position and explosion state are its own.
    if (!object || object->model || !object->model_group || !object->model_group->model) return;
    object->model = new zqModel(*object->model_group->model);
}

// ---- Reading and freeing ----

namespace {
// Group files whose children name further group files are read inside each other; a file that
// names itself would never end.
int g_parse_depth = 0;
// Counting in the constructor and destructor lowers the depth on each way out, including the
// exception that ends the game. Parser::children limits inline nesting separately.
struct ParseDepth {
    ParseDepth() { ++g_parse_depth; }
    ~ParseDepth() { --g_parse_depth; }
};
}  // namespace

ModelGroup* group_file_parse(std::span<const uint8_t> bytes, const std::string& name, std::string* error) {
    ParseDepth nesting;
    Parser p{name, {}};
    plat::ByteReader r(bytes);
    auto g = std::make_unique<ModelGroup>();
    g->name = name;
    // Each refusal leaves through here, so the reason reaches the caller before the partial group
    // is freed. A reason has to be set with fail first, or the caller would get an empty text.
    auto refuse = [&]() -> ModelGroup* {
        if (error) *error = p.error;
        group_free(g.release());
        return nullptr;
    };
    if (g_parse_depth > kGroupMaxDepth) {
        p.fail("group files nested too deeply");
        return refuse();
    }
    if (r.u32() != kGroupFileMagic || !r.ok()) {
        p.fail("not a group file");
        return refuse();
    }
    std::string saved;
    // The stored name is read only to move past it. The group keeps the name it was requested by,
    // which is the one later searches use.
    if (!p.counted_text(r, saved)) return refuse();
    const int32_t size = r.i32();
    if (!r.ok() || size < kGroupHeaderSize || !r.has(static_cast<uint64_t>(size))) {
        p.fail("group size out of range");
        return refuse();
    }
    plat::ByteReader hr(r.take(kGroupHeaderSize), kGroupHeaderSize);
    if (!p.header(hr, *g)) return refuse();
    plat::ByteReader br(r.take(static_cast<uint64_t>(size - kGroupHeaderSize)), static_cast<size_t>(size - kGroupHeaderSize));
    // As with inline groups, a bare header means no contents, so its counts are cleared before the
    // children are read.
    if (size == kGroupHeaderSize) Parser::empty_counts(*g);
    else if (!p.body(br, *g)) return refuse();
    try {
        if (!p.children(r, *g, 0)) return refuse();
    } catch (...) {  // the player ended the game at a missing child
        group_free(g.release());
        throw;
    }
    g->slots.assign(static_cast<size_t>(g->slot_count), nullptr);
    // Resolving has to wait until the whole child tree is loaded, because the instances of this
    // group and its inline children take their pointers from it.
    instances_resolve(*g);
    return g.release();
}

void group_free(ModelGroup* group) {
    if (!group) return;
    while (RegionObject* o = group->objects) {
        // The list head moves on before the object is freed, because its next pointer is gone
        // afterwards.
        group->objects = o->next;
        object_references_unload(o);  // a station or gate the map or the menus still hold
        region_object_free(o);  // with its model
    }
    // Only owned inline children are freed with their parent; the others may be in use by further
    // groups. This function does not unlink, so a listed group has to leave the list first, as
    // group_flush does.
    for (size_t i = 0; i < group->children.size(); ++i)
        if (i < group->child_owned.size() && group->child_owned[i]) group_free(group->children[i]);
    delete group->model;
    delete group;
}

// Installing an empty reader brings back the normal library lookup.
void group_file_reader_set(GroupFileReader reader) { g_reader = std::move(reader); }

// ---- Small object operations ----

double object_surface_distance(const RegionObject& a, const RegionObject* b) {
    if (!b) return 0x3fffffff;
    Vector3d d{a.position.x - b->position.x, a.position.y - b->position.y, a.position.z - b->position.z};
    // The result is the gap between two spheres and turns negative when they overlap: centres 10
    // apart with radii 6 and 7 give -3.
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - a.radius - b->radius;
}

void object_sound_velocity(const RegionObject& obj, float out[3]) {
    if (!(obj.flags & (kFlagDynamic | kFlagProjectile))) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // The horizontal axes are swapped and one is negated for the sound side, so (3, 4, 5) becomes
    // (4, -3, 5).
    out[0] = static_cast<float>(obj.velocity.y);
    out[1] = static_cast<float>(-obj.velocity.x);
    out[2] = static_cast<float>(obj.velocity.z);
}

bool object_on_surface(const RegionObject& obj) { return obj.region && obj.region->surface != 0; }

bool object_surface_byte_clear(const RegionObject& obj) {
    // Objects that are not dynamic have no such byte and count as clear.
    const DynamicObject* d = obj.as_dynamic();
    return !d || d->surface_byte == 0;
}

// ---- Writing ----

namespace {

void counted_text_write(plat::ByteWriter& w, const std::string& s) {
    // The length leaves out the closing zero, which the reader takes as its extra byte. An empty
    // text is therefore a zero length followed by one zero byte.
    w.i16(static_cast<int16_t>(s.size()));
    w.bytes(s.data(), s.size());
    w.u8(0);
}

void vec_write(plat::ByteWriter& w, const Vector3d& v) {
    w.f64(v.x);
    w.f64(v.y);
    w.f64(v.z);
}

void header_write(plat::ByteWriter& w, const GroupFileDesc& g, bool child) {
    const int16_t objects = static_cast<int16_t>(g.faces.size() + g.instances.size());
    // The overrides let a file state counts that differ from its contents; without them the counts
    // come from the lists.
    w.i16(g.vertex_count_override.value_or(static_cast<int16_t>(g.vertices.size())));
    w.i16(g.object_count_override.value_or(objects));
    w.i16(g.child_count_override.value_or(static_cast<int16_t>(g.children.size())));
    w.i16(g.slot_count);
    w.zeros(12);
    vec_write(w, g.origin);
    w.zeros(8);
    for (const auto& v : g.vectors) vec_write(w, v);
    w.f32(g.radius);
    w.i16(g.flags);
    // An inline child's header is four bytes longer than a file's header. The parser takes those
    // bytes with the header and leaves them unread.
    w.zeros(child ? 12 : 8);
}

void body_write(plat::ByteWriter& w, const GroupFileDesc& g) {
    for (const auto& v : g.vertices) {
        w.f64(v.x);
        w.f64(v.y);
        w.f64(v.z);
        for (uint32_t x : v.v) w.u32(x);
        w.u8(v.tail);
    }
    w.zeros(g.children.size() * 4);
    for (const GroupInstanceDesc& in : g.instances) {
        // The record is built in its own writer because its size has to be written in front of it.
        plat::ByteWriter r;
        r.zeros(4);
        r.u32(kGroupInstanceFlag | in.extra_flags);
        vec_write(r, in.position);
        r.zeros(24);  // two spare doubles, eight spare bytes
        r.f32(in.radius);
        r.i32(in.child);
        for (const auto& row : in.placement.rot)
            for (float f : row) r.f32(f);
        vec_write(r, in.position);
        r.u8(in.placement.dirty);
        r.i16(in.kind);
        r.i8(kLifeLive);
        r.u8(255);
        r.zeros(4);
        r.zeros(3);  // race, caste, disabled
        r.zeros(8);
        // A larger record_size pads the record with zeros, which the parser ignores. A smaller one
        // cuts it short, and the parser then refuses it.
        if (in.record_size > static_cast<int>(r.size())) r.zeros(static_cast<size_t>(in.record_size) - r.size());
        const size_t n = in.record_size < static_cast<int>(r.size()) ? static_cast<size_t>(std::max<int>(in.record_size, 0)) : r.size();
        w.i16(static_cast<int16_t>(n));
        w.bytes(r.data().data(), n);
    }
    for (const GroupFace& f : g.faces) {
        plat::ByteWriter r;
        r.zeros(4);
        // The instance bit is cleared because the parser tells the two record types apart by that
        // bit alone.
        r.u32(f.flags & ~kGroupInstanceFlag);
        vec_write(r, f.centre);
        r.f32(f.radius);
        r.i16(static_cast<int16_t>(f.points.size()));
        r.i16(f.colour);
        for (float n : f.normal) r.f32(n);
        for (int16_t p : f.points) r.i16(p);
        r.i16(f.texture);
        for (size_t i = 0; i < f.points.size(); ++i) {
            // Missing texels are written as zero pairs, since the parser expects one pair for each
            // point.
            const auto t = i < f.texels.size() ? f.texels[i] : std::array<int16_t, 2>{0, 0};
            r.i16(t[0]);
            r.i16(t[1]);
        }
        w.i16(static_cast<int16_t>(r.size()));
        w.bytes(r.data());
    }
}

void children_write(plat::ByteWriter& w, const GroupFileDesc& g) {
    for (const GroupChildDesc& c : g.children) {
        counted_text_write(w, c.name);
        // Nothing but the name is written for a model child. The parser looks only at the name, so
        // it must contain ".3D" here and must not when an inline group follows.
        if (c.inline_group.empty()) continue;
        const GroupFileDesc& child = c.inline_group.front();
        plat::ByteWriter rec;
        header_write(rec, child, true);
        body_write(rec, child);
        w.i32(static_cast<int32_t>(rec.size()));
        w.bytes(rec.data());
        children_write(w, child);
    }
}

}  // namespace

std::vector<uint8_t> group_file_write(const GroupFileDesc& group) {
    plat::ByteWriter w;
    w.u32(kGroupFileMagic);
    counted_text_write(w, group.saved_name);
    plat::ByteWriter rec;
    // The record is finished before it is written out, since its size comes first. The children
    // stay outside that size and follow after it.
    header_write(rec, group, false);
    body_write(rec, group);
    w.i32(static_cast<int32_t>(rec.size()));
    w.bytes(rec.data());
    children_write(w, group);
    return std::move(w.data());
}
