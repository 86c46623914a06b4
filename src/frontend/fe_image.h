// Screen images, fonts, aligned text, the tooltip and the sliding panel of the management
// screens. Everything is drawn through the 2D kit (platform/kit2d.h) in the 640 x 480 space;
// positions are given row first (row, then column), rows grow downwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A picture held in memory: rows x columns pixels of the kit's image pixel size (2 bytes at 16
// bits per pixel, 3 otherwise), bottom row first, each row left to right. Black pixels are
// transparent in keyed copies. An empty image has no pixels and size 0 x 0.
struct ScreenImage {
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t key = 0;
    std::vector<uint8_t> pixels;
    bool empty() const { return pixels.empty(); }
};

// A font: the owned copy of an ".fgf" file and the kit's handle of it (0 when none).
struct FontRecord {
    std::vector<uint8_t> data;
    int handle = 0;
};

// Text alignment of DrawText and the text buttons.
enum TextAlign : int { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };

// ---- Images ----
// Loads a BMP picture from a resource library into the image. A missing file is fatal ("Could
// not find %s" in the general debug log, exit code -1); a picture the kit cannot decode or whose
// buffer cannot be allocated leaves the image empty.
void res_bitmap_load(int library, const char* name, ScreenImage& image);
// Makes dest rows x columns (the source's size when a source is given) holding a copy of the
// source's pixels, or black.
void image_create(ScreenImage& dest, const ScreenImage* source, int rows, int columns);
// Copies the screen rectangle into the image. capacity 0: a new buffer; otherwise the existing
// buffer is reused and the call fails (0) when capacity (bytes) is smaller than needed. 1 on success.
int GrabScreenRect(ScreenImage& image, int row, int column, int rows, int columns, size_t capacity);
// dest = the part of source at (row, column) of rows x columns.
void image_cut(const ScreenImage& source, ScreenImage& dest, int row, int column, int rows, int columns);
// Puts the image with its top-left corner at (row, column); keyed puts skip black pixels.
void DrawImage(const ScreenImage& image, int row, int column, bool keyed);
// Draws the part (source row, column, rows, columns) of the image at (screen row, column).
void image_draw_part(const ScreenImage& image, int src_row, int src_column, int rows, int columns, int row,
                     int column, bool keyed);
// Copies a rectangle between images, clipped at both images' edges; keyed copies write only
// non-black pixels.
void BlitImage(ScreenImage& dest, const ScreenImage& source, int src_row, int src_column, int rows, int columns,
               int dest_row, int dest_column, bool keyed);
// Copies the image, replaces every byte `from` by `to` and blits the copy keyed into dest at
// (row, column).
void image_replace_byte_blit(ScreenImage& dest, const ScreenImage& source, uint8_t from, uint8_t to, int row,
                             int column);
// Copies the image, replaces every pixel of colour value `from` by `to` (kit colour values) and
// draws it keyed at (row, column).
void image_replace_colour_draw(const ScreenImage& source, uint32_t from, uint32_t to, int row, int column);
// dest = the source scaled to rows x columns (nearest pixel); empty for an empty source.
void image_scaled(const ScreenImage& source, ScreenImage& dest, int rows, int columns);
// Frees the pixels and zeroes the record.
void FreeImage(ScreenImage& image);

// A filled rectangle (inclusive edges) of the colour, which becomes current.
void fill_box(int top, int left, int bottom, int right, int r, int g, int b);
// ---- Fonts and text ----
// Loads an ".fgf" font from a resource library (fatal "Could not find %s" when missing). 1, or 0
// (nothing kept) when the kit refuses the font.
int res_font_load(const char* name, int library, FontRecord& font);
void FreeFont(FontRecord& font);
// Makes the font current; null selects the default font (when loaded). A record without data
// or handle is ignored.
void SelectFont(const FontRecord* font);
// The shared default font ("small11.fgf"), loaded with the front end's shared assets.
FontRecord& default_font();
// Column at which a text starts for an alignment (0 left, 1 right, 2 centre).
int aligned_column(int column, int alignment, std::string_view text);
// Draws a text with its top at `row`, aligned at `column`, in the current colour and font.
void DrawText(int row, int column, int alignment, std::string_view text);
inline void DrawTextLeft(int row, int column, std::string_view t) { DrawText(row, column, kAlignLeft, t); }
inline void DrawTextRight(int row, int column, std::string_view t) { DrawText(row, column, kAlignRight, t); }
inline void DrawTextCentre(int row, int column, std::string_view t) { DrawText(row, column, kAlignCentre, t); }
inline void DrawTextLeft(std::string_view t, int row, int column) { DrawText(row, column, kAlignLeft, t); }
inline void DrawTextRight(std::string_view t, int row, int column) { DrawText(row, column, kAlignRight, t); }
inline void DrawTextCentre(std::string_view t, int row, int column) { DrawText(row, column, kAlignCentre, t); }
// Width and height in pixels of a text in the current font.
int text_width(std::string_view text);
int text_height();
// The longest start of a text, in whole characters, no wider than `width` pixels in the current
// font: what a column of that width shows of it.
std::string_view text_fitting(std::string_view text, int width);
// The kit colour of red, green, blue (0..255) made current.
void set_colour_rgb(int red, int green, int blue);

// ---- Tooltip ----
// Removes the current tooltip (restoring its background); with a text, shows it at (row, column).
void ShowTooltip(int row, int column, const char* text);
// Removes the tooltip when forced or when more than 90 ticks passed since it was shown; puts the
// saved background back when restore is set.
void tooltip_expire(bool force, bool restore);
bool tooltip_showing();

// ---- Panel slide ----
// Slides the incoming image in over the outgoing one at (row, column) at 2 pixels per ms of real
// time; direction >= 0 moves to the left, negative to the right. Ends with the incoming image
// drawn keyed over the screen background.
void PanelSlide(const ScreenImage& outgoing, const ScreenImage& incoming, int row, int column, int direction);

// The fatal path of a missing picture or font: "Could not find %s" to the general debug log, then
// exit code -1 (throws the game's exit). A file the library refused or could not read is
// "Could not load %s: " and the library's reason (MFSlast_error) instead.
[[noreturn]] void frontend_missing_file(const char* name);
