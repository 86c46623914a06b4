// ptetool: looks into the terrain engine's data as the game loads it.
//
//   ptetool [-C FOLDER] dump                               every table of pte.cfg
//   ptetool [-C FOLDER] texture TYPE CLIMATE ID OUT.tga    the texture of ID (0..3327) of that
//                                                          planet type's climate, with its palette,
//                                                          as a 24-bit TGA picture
//   ptetool [-C FOLDER] map NAME                           a map file: version, object count,
//                                                          extended texture count, then one line
//                                                          per object
//   ptetool [-C FOLDER] enter PLANET GX GY [OUT.tga]       enters a physical planet with the viewer
//                                                          at global position (GX, GY) (8000 a
//                                                          cell, 2040000 a tile): prints the climate
//                                                          and the window origin, and draws the
//                                                          window (255 x 255), a pixel per cell in
//                                                          the mean colour of its texture
//   ptetool [-C FOLDER] height PLANET WX WY               enters a physical planet with the viewer
//                                                          at world point (WX, WY) (800 a cell; no
//                                                          mesh) and prints the ground height there
//                                                          in world units
//   ptetool [-C FOLDER] autogen PLANET TYPE MAP COUNT X Y  places COUNT objects of TYPE on map
//                                                          number MAP (0..15) of PLANET at cell
//                                                          (X, Y) (0, 0: anywhere) and records them
//                                                          in pof\PLANET.pof; prints the next id
//
// OUT.tga is written whole under a temporary name and renamed at the end ("-": standard output, with
// no line of its own after it); it is never a file ptetool has read or a library's source.
//
// -C works in FOLDER (a game folder: kvlsetup.ini and the resource libraries). Exit status: 0 done,
// 1 the engine stopped ("FATAL ERROR, PTE: ..." on standard error) or OUT could not be written,
// 2 bad arguments or no kvlsetup.ini.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "tool_main.h"
#include "platform/fs.h"
#include "platform/image/tga.h"
#include "platform/output_file.h"
#include "resource/mfs.h"
#include "core/game_exit.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptepof.h"
#include "terrain/ptestream.h"
#include "terrain/ptetex.h"
#include "terrain/ptewindow.h"
#include "terrain/zqpte.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: ptetool [-C FOLDER] dump\n"
                 "       ptetool [-C FOLDER] texture TYPE CLIMATE ID OUT.tga\n"
                 "       ptetool [-C FOLDER] map NAME\n"
                 "       ptetool [-C FOLDER] enter PLANET GX GY [OUT.tga]\n"
                 "       ptetool [-C FOLDER] height PLANET WX WY\n"
                 "       ptetool [-C FOLDER] autogen PLANET TYPE MAP COUNT X Y\n");
    return 2;
}

bool parse_int(const std::string& text, long low, long high, int& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

// Writes the picture to OUT (a Windows-style name, any case; "-" standard output) whole through a
// temporary renamed at the end. OUT is never a file ptetool has read (kvlsetup.ini, a map, a
// palette, a texture) nor a source of a library, by any name or link.
bool write_tga(const std::string& out, int width, int height, const std::vector<uint32_t>& argb) {
    std::string path = out, why;
    if (out != "-") {
        const std::optional<std::string> native = plat::fs_resolve_for_create(out);
        if (!native) {
            std::fprintf(stderr, "ptetool: cannot write %s: its folder does not exist\n", out.c_str());
            return false;
        }
        path = *native;
        if (std::string source, library; MFSsource_at(path, &source, &library)) {
            std::fprintf(stderr, "ptetool: %s is %s, a source of library %s; name another output\n", out.c_str(),
                         source.c_str(), library.c_str());
            return false;
        }
    }
    plat::TgaWriteOptions options;
    options.top_down = true;
    const std::vector<uint8_t> bytes = plat::tga_write(width, height, argb.data(), options);
    plat::OutputFile f;
    bool ok = f.open(path, &why);
    if (ok && std::fwrite(bytes.data(), 1, bytes.size(), f.file()) != bytes.size()) {
        why = std::string("it could not be written whole (") + std::strerror(errno) + ")";
        ok = false;
    }
    if (ok) ok = f.commit(&why);
    if (!ok) std::fprintf(stderr, "ptetool: cannot write %s: %s\n", out.c_str(), why.c_str());
    return ok;
}

uint32_t argb_of(uint16_t v) { return pteInternalTextureBpp == 16 ? plat::rgb565_to_argb(v) : 0xff000000u | v * 0x010101u; }

bool parse_id(const std::string& text, int& id) { return parse_int(text, 0, 0xffff, id); }

int texture(const std::string& type, const std::string& climate_name, int id, const std::string& out) {
    const ClimateDescriptor* climate = pteLookupClimate(climate_name.c_str(), type.c_str());
    if (!climate) pteFatalError("no climate " + climate_name + " of planet type " + type);
    uint8_t palette[768];
    const std::string pal = climate->palette + ".pal";
    if (!pteLoadPalette((pte_install().primary + "pte\\" + pal).c_str(), palette) &&
        !pteLoadPalette((pte_install().alternate + "pte\\" + pal).c_str(), palette))
        pteFatalError("Could not load palette: " + pal);
    pte_set_texture_climate(climate);
    pte_set_texture_palette(palette);
    const TextureCacheEntry* t = pteGetTerrainTexture(id);
    if (!t) pteFatalError("pteGetTerrainTexture(): no memory for texture " + std::to_string(id));
    std::vector<uint32_t> argb(static_cast<size_t>(t->side) * t->side);
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = argb_of(t->pixel(i));
    if (!write_tga(out, t->side, t->side, argb)) return 1;
    if (out != "-") std::printf("%s: texture %d, %d x %d\n", out.c_str(), id, t->side, t->side);
    return 0;
}

int map(const std::string& name) {
    pteSetObjectsEnabled(true);
    pteReadPteFile(name.c_str());
    const PteLocalMap& local = pte_local_map();
    std::printf("version %d\nobjects %d\nextended %zu\n", local.version, local.object_count, local.extended.size());
    for (int cell = 0; cell < kPteMapCells; ++cell)
        for (const auto& o : local.objects[cell])
            std::printf("%s %d %d id %d race %d caste %d skill %d\n", o->type.c_str(), o->x >> kPteCellShift,
                        o->y >> kPteCellShift, o->id, o->race, o->caste, o->skill);
    return 0;
}

int enter(const std::string& planet, int gx, int gy, const std::string& out) {
    pteSetObjectsEnabled(true);
    PteViewer viewer;
    viewer.gx = gx;
    viewer.gy = gy;
    pteEnterPhysicalPlanet(planet.c_str(), viewer);
    std::printf("planet %s\nclimate %d %s\norigin %d %d\n", pte_current_planet()->name.c_str(), pte_current_climate_index(),
                pte_current_climate()->type.c_str(), pte_window_origin_x(), pte_window_origin_y());
    if (out.empty()) return 0;
    // The mean colour of each texture used, by id.
    std::map<int, uint32_t> means;
    const PteLocalMap& local = pte_local_map();
    std::vector<uint32_t> argb(255 * 255);
    for (int r = 0; r < 255; ++r)
        for (int c = 0; c < 255; ++c) {
            const int id = local.textures[static_cast<size_t>(r) * kPteMapSide + c] & 0xfff;
            auto it = means.find(id);
            if (it == means.end()) {
                const TextureCacheEntry* t = pteGetTerrainTexture(id);
                if (!t) pteFatalError("pteGetTerrainTexture(): no memory for texture " + std::to_string(id));
                uint64_t sum[3] = {0, 0, 0};
                const size_t n = static_cast<size_t>(t->side) * t->side;
                for (size_t i = 0; i < n; ++i) {
                    const uint32_t p = argb_of(t->pixel(i));
                    for (int k = 0; k < 3; ++k) sum[k] += (p >> (8 * k)) & 0xff;
                }
                uint32_t mean = 0xff000000u;
                for (int k = 0; k < 3; ++k) mean |= static_cast<uint32_t>(sum[k] / n) << (8 * k);
                it = means.emplace(id, mean).first;
            }
            argb[static_cast<size_t>(r) * 255 + c] = it->second;
        }
    if (!write_tga(out, 255, 255, argb)) return 1;
    if (out != "-") std::printf("%s: window 255 x 255, %zu textures\n", out.c_str(), means.size());
    return 0;
}

bool parse_world(const std::string& text, double& out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno || !(v > -1e12 && v < 1e12)) return false;
    out = v;
    return true;
}

int height(const std::string& planet, double wx, double wy) {
    pteSetObjectsEnabled(true);
    pte_enter_at(planet.c_str(), Vector3d{wx, wy, 0});
    std::printf("planet %s\nheight %.3f\n", pte_current_planet()->name.c_str(), static_cast<double>(pte_height_get(wx, wy)));
    return 0;
}

int autogen(const std::string& planet, const std::string& type, const int* a) {
    std::string why;
    const int32_t next = pteAutoGenObj(planet.c_str(), type.c_str(), a[0], a[1], a[2], a[3], &why);
    if (!next) {
        std::fprintf(stderr, "ptetool: nothing placed: %s\n", why.c_str());
        return 1;
    }
    std::printf("%s: next id %d\n", pte_pof_path(planet).c_str(), next);
    return 0;
}

}  // namespace

int tool_main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "-C") {
        const auto native = plat::fs_resolve(args[1]);
        if (!native || ::chdir(native->c_str()) != 0) {
            std::fprintf(stderr, "ptetool: cannot enter folder %s\n", args[1].c_str());
            return 2;
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return usage();
    const std::string& command = args[0];
    int id = 0, gx = 0, gy = 0;
    int ag[4] = {0, 0, 0, 0};
    double wx = 0, wy = 0;
    const bool known = (command == "dump" && args.size() == 1) || (command == "map" && args.size() == 2) ||
                       (command == "texture" && args.size() == 5 && parse_id(args[3], id)) ||
                       (command == "enter" && (args.size() == 4 || args.size() == 5) && parse_int(args[2], 0, INT32_MAX, gx) &&
                        parse_int(args[3], 0, INT32_MAX, gy)) ||
                       (command == "height" && args.size() == 4 && parse_world(args[2], wx) && parse_world(args[3], wy)) ||
                       (command == "autogen" && args.size() == 7 && parse_int(args[3], INT32_MIN, INT32_MAX, ag[0]) &&
                        parse_int(args[4], 0, 10000, ag[1]) && parse_int(args[5], INT32_MIN, INT32_MAX, ag[2]) &&
                        parse_int(args[6], INT32_MIN, INT32_MAX, ag[3]));
    if (!known) return usage();

    std::string error;
    if (!MFSinit("kvlsetup.ini", &error)) {
        std::fprintf(stderr, "ptetool: %s\n", error.c_str());
        return 2;
    }
    int status = 0;
    try {
        pteConfigure("kvlsetup.ini");
        if (command == "dump") pteDumpPhysicalPlanets();
        else if (command == "map") status = map(args[1]);
        else if (command == "enter") status = enter(args[1], gx, gy, args.size() == 5 ? args[4] : "");
        else if (command == "height") status = height(args[1], wx, wy);
        else if (command == "autogen") status = autogen(args[1], args[2], ag);
        else status = texture(args[1], args[2], id, args[4]);
        pteShutdown();
    } catch (const GameExit& e) {
        std::fflush(stdout);
        std::fputs(e.message.c_str(), stderr);
        status = e.exit_code;
    }
    MFScloseall();
    pteLogClose();
    return status;
}
