// Mission files: a scenario is two binary files named after it in the resource libraries, the
// mission file "<scenario>.MIS" (per region the scripted craft with their scripts, the wing
// generators, the debris of static structures, the timed user events and the scenario timeline)
// and the script text table "<scenario>.DAT". The scenario name is the player record's
// ScenarioFile; an empty name means no mission (nothing is loaded).
//
// Every reader checks offsets, counts and ids; a damaged or missing file is fatal (GameExit,
// exit status 1) with the language text of "SCRIPT_BAD_MISSION" or "SCRIPT_BAD_ACM" and the file
// name. The writers are what mkdata and the test fixtures use.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "regions/region.h"

struct RegionRecord;

// One spawn rule of a region (an array with its count in the region record).
struct WingGenerator {
    int32_t period = 0;   // minutes between two attempts
    int32_t second = 0;   // loaded, not used
    uint16_t chance = 0;  // an attempt succeeds when a random value in 0..65534 is below it
    int16_t region = 0;   // owning region (set by the loader)
    int16_t race_code = 0;
    int16_t caste_code = 0;
    int16_t class_position = 0;  // abstract classes give a random concrete subclass
    uint8_t spare[3] = {};
    uint8_t intruder_mask = 0;   // intruders placed = (random & mask) + 1; 0 none
    uint16_t intruder_chance = 0;
};

// One timeline entry (see regions/timeline.h).
struct AcmTimelineEntry {
    int32_t scenario = 0;
    int32_t theatre = 0;  // region index
    int32_t start_event = 0, arrival_event = 0, end_event = 0, reminder_event = 0;
    int32_t start_delay = 0, arrival_delay = 0, end_delay = 0;  // game minutes
    std::vector<int16_t> log_texts;  // text numbers of the script text table
};

// ---- What a mission file holds (the writer's input) ----
struct MissionCraft {
    int16_t script_id = 0;
    std::array<std::string, 5> texts;  // the second is the portrait bitmap name
    uint8_t shield = 100, hull = 100;  // per cent of the maximum
    std::array<uint8_t, 4> levels{100, 100, 100, 100};
    uint8_t cloaked = 0;
    int16_t class_kind = 0;  // concrete id (object kind) of the class
    uint8_t race = 0, caste = 0, spare = 0;
    std::vector<uint8_t> script;  // without the closing 0xC3
};
struct MissionWingGroup {
    int16_t region = 0;
    std::vector<WingGenerator> generators;
};
struct MissionDebris {
    int16_t structure_id = 0;
    int16_t region = 0;
    std::vector<DebrisItem> items;
};
struct MissionTimedEvents {
    int16_t number = 0;                                // user event
    std::vector<std::pair<int32_t, int32_t>> times;    // due minute, period (0: once)
};
struct MissionDesc {
    std::vector<MissionWingGroup> wings;
    std::vector<MissionDebris> debris;
    std::vector<MissionTimedEvents> events;
    std::vector<AcmTimelineEntry> timeline;
    std::vector<std::vector<MissionCraft>> craft;  // by region index
    int region_count = 0;                          // header slots written
};

std::vector<uint8_t> mission_file_write(const MissionDesc& mission);
// texts[0] stands for entry 0, which is never read.
std::vector<uint8_t> script_text_file_write(const std::vector<std::string>& texts);

// ---- Readers over a file in memory (file names the file in messages) ----
// The craft section of the region: each craft not already present (by script id) is created,
// linked into the region and counted. Returns the number created.
int region_craft_parse(std::span<const uint8_t> bytes, std::string_view file, RegionRecord& region);
// The wing generators, debris and timed events; generators and debris replace the previous ones
// of their region or structure, events go to the event queue.
void mission_world_parse(std::span<const uint8_t> bytes, std::string_view file);
// The timeline section.
std::vector<AcmTimelineEntry> acm_timeline_parse(std::span<const uint8_t> bytes, std::string_view file);
// The text table: entry 0 empty, then entries 1 to N - 1 (empty for an offset of 0).
std::vector<std::string> script_strings_parse(std::span<const uint8_t> bytes, std::string_view file);

// ---- Loaders through the resource libraries ----
// "<scenario>.MIS" / ".DAT" of the player's scenario; empty without one.
std::string mission_file_name();
std::string script_text_file_name();
void region_craft_load(RegionRecord* region);
void mission_world_load();
// Frees every region's wing generators and every structure's debris.
void mission_world_free();
void script_strings_load();
// Text n of the table (loaded on first use); "" for 0, numbers past the table and empty slots.
const char* script_string(int n);
void script_strings_free();
// Takes a text table read elsewhere (entry 0 unused) as the loaded one.
void script_strings_set(std::vector<std::string> texts);
