// Loading and unloading regions: a region becomes live when its group file ("<name>.3DC", or
// "NULL.3DC" for a planet surface) is read and its static structures are bound to the group's
// objects (world/model_group.h); the restart and shutdown empty every region again.
#pragma once

struct RegionRecord;

// Loads a region once: puts it at the tail of the live-region list, reads and binds its group
// file, sets `loaded`; with create_craft also creates the region's scripted craft, and with
// place_craft too places every scripted object. Returns the region. A null region, a missing or
// damaged group file and an unbound structure are fatal (GameExit, exit status 1).
RegionRecord* region_load(RegionRecord* region, int create_craft, int place_craft);
// Frees the region's items, anomalies, short-lived objects, objects (fleet craft records, craft
// slots 0-66, are kept) and surface references; clears next_live. What keeps a freed object
// outside the regions forgets it (object_references_unload); the objects of other regions are
// not searched, so every region is unloaded together (regions_reset).
void region_unload(RegionRecord* region);
// Unloads every region, clears every region's flags and empties the live-region list. Also
// forgets each region's group and structure objects and clears `loaded`, so that the next
// region_load reads the group again once the groups are flushed.
void regions_reset();
// The region with that name (any case), or null.
RegionRecord* region_find_by_name(const char* name);
// The region a player's start region names. A station's start names its space region ("ASHBYZ")
// and is found by that name; a planet base's start names its planet without the 'Z' marker the
// galaxy's region names end in ("BRISK", or "ASHBY SURF"): the region of the name with the
// marker, and when that is the planet's space region, the first surface region of a body in it
// (the space region itself when none of its bodies has a surface). Null when nothing fits.
RegionRecord* start_region_find(const char* name);
