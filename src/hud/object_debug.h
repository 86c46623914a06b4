// The object debug overlay of the external view (drawn while the game log is open): a block of
// lines on an object at the left edge, the blocks of its escort leader ("LEADER") and its
// destination ("TARGET") below it, and its kind's values in a column at the right. Every line is
// cut to its buffer (1024 characters, 80 for the column).
#pragma once

struct DynamicObject;
struct ObjectData;
struct RegionObject;

// The block of one object; row is a pixel row divided by two (the flight view passes s(12) with
// "SHIP"). A null object draws nothing; a top-level block (row below 22) adds the column and
// the leader and destination blocks.
void object_debug_text(RegionObject* object, int row, const char* label);
// The column of a kind's values.
void class_debug_text(const ObjectData* record);
// Installs object_debug_text as the flight view's overlay drawer.
void object_debug_install();

// Where the lines go: (text, x, y, palette colour); null draws them with g2d_text_palette (flags
// 0, font slot 0). Tests install a recorder.
using ObjectDebugOutput = void (*)(const char* text, int x, int y, int colour);
void object_debug_output_set(ObjectDebugOutput output);
