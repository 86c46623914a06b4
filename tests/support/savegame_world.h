// A small world for the flight saved game's tests and fuzz target: four regions ("nulspace",
// "STARTZ" with two stations, the surface region "GROUNDZ" of STARTZ's body, "OTHERZ" with one
// station), five object kinds with their classes and box models (the carrier with two turrets on
// mounts at (0, 30, 5) and (0, -30, -5)), and the quick player's fighter
// (fleet slot 1) started in STARTZ by the restart. The renderer runs on the Null driver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "player/player.h"
#include "support/gfxfix.h"

class GfxD3D;
struct DynamicObject;
struct Vector3d;

namespace testsupport {

class SaveGameWorld {
public:
    enum Kind { kRandom, kFighter, kShuttle, kCarrier, kStation, kKindCount };
    SaveGameWorld();
    ~SaveGameWorld();
    bool ok() const { return ok_; }
    // A new object of a kind in the region of that index, linked at the tail of its list.
    DynamicObject* add(int region, int kind, const Vector3d& at);
    // The bytes of a model file of the library (a modder's damaged model put in its place).
    std::vector<uint8_t>& model_file(const std::string& name) { return files_.main[name]; }
    // Empties the world as the restart does before it reads a saved game.
    void empty();
    // Empties the world, then reads bytes (GameExit for a damaged file).
    bool reload(const std::vector<uint8_t>& bytes);

    PlayerRecord player;

private:
    NullDriverScope driver_;
    GfxFiles files_;
    std::unique_ptr<GfxD3D> gfx_;
    bool ok_ = false;
};

}  // namespace testsupport
