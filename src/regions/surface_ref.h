// The terrain engine's reference record of an object placed on a planet surface. A region keeps
// its references in a list (RegionRecord::surface_refs) linked through next; an object points to
// its reference through attached_item.
#pragma once

#include <cstdint>

#include "core/types.h"

struct RegionObject;
struct RegionRecord;

constexpr uint32_t kSurfaceRefCreated = 0x11;    // set when the reference is made
constexpr uint32_t kSurfaceRefDestroyed = 0x02;  // the object was destroyed or released by the game
constexpr uint32_t kSurfaceRefOrdersReset = 0x20;  // the object's orders were reset on creation
constexpr uint32_t kSurfaceRefPlaced = 0x40;     // the object stands where its map cell puts it
constexpr uint32_t kSurfaceRefNoRespawn = 0x80;  // the object is not kept for respawn (dead: to be freed)
constexpr int32_t kSurfaceRefKeepAliveMs = 15000;

struct SurfaceRef {
    void* engine = nullptr;        // the terrain engine's own record
    SurfaceRef* next = nullptr;    // next reference of the region
    Vector3d position;
    int32_t first_id = 0;
    int32_t second_id = 0;
    int32_t keep_alive = 0;        // ms
    uint32_t flags = 0;
    RegionObject* object = nullptr;

    // Keeps the reference alive for another 15 seconds.
    void Touch() { keep_alive = kSurfaceRefKeepAliveMs; }
};

// Sets kSurfaceRefDestroyed on every reference of the object's region that points at it (the
// game removes the object); with forget the references also let go of the object, those of
// every other region too when the object carries a reference (it left its surface).
void pte_surface_ref_mark(RegionObject* object, bool forget = false);
