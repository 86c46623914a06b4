// The 2D kit: the drawing layer of the management screens.
//
// Drawing happens on the CPU in virtual buffers (a table of up to 32 pixel buffers). One of
// them is the page: the 640 x 480 picture that the window shows (the graphics device uploads
// page_view() as a texture and draws it in page_rect() of the window). All drawing goes to the
// active buffer.
//
// Coordinates: x is the column, y the row; (0, 0) is the top-left pixel and rows grow
// downwards. Rectangles are given by their inclusive edges. Everything is clipped at the
// active buffer's edges.
//
// Colours: a colour value is what the display stores for a pixel: at 24 bits per pixel
// 0xRRGGBB, at 16 bits 5-6-5 red-green-blue (red in the top bits). colour_from_rgb makes one.
//
// Images: a picture held outside the kit, width x height pixels of image_bytes_per_pixel()
// bytes each (the colour value, least significant byte first: 24-bit pixels are blue, green,
// red), stored bottom row first, each row left to right. Images are placed by their lower-left
// corner at the graphics position. Black (colour value 0) is transparent in keyed puts.
//
// Text: bitmap fonts loaded from ".fgf" files held in memory (layout in kit2d/fgf.h), drawn
// in the current colour at the graphics position according to the justification. A font pixel
// is drawn when its coverage is 128 or more, never blended, so drawing the same text again in
// the background colour removes it completely.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct FgfFont;

// The reference space of the management screens.
constexpr int kPageWidth = 640;
constexpr int kPageHeight = 480;
// Size of the virtual-buffer table.
constexpr int kMaxVirtualBuffers = 32;
// Largest width or height of a virtual buffer.
constexpr int kVbMaxSide = 8192;
// Results of Kit2d::vb_alloc besides a handle.
constexpr int kVbTableFull = -1;
constexpr int kVbNoMemory = -2;

enum class HJustify { Left, Centre, Right };   // where the graphics position lies on the text line
enum class VJustify { Bottom, Centre, Top };   // bottom: the position is the text's bottom row

// A rectangle of a window, in window pixels.
struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where the page is shown in a window of the given client size: the largest area of the page's
// 4:3 shape that fits, centred (an 800 x 600 window shows it over the whole client area).
WindowRect page_rect(int window_width, int window_height);

// Converts a mouse position in window pixels to the 640 x 480 space (clamped into it).
void map_mouse_to_page(int window_x, int window_y, int window_width, int window_height, int& x, int& y);

// The finished page for the graphics device: top row first, 4 bytes a pixel in the order blue,
// green, red, alpha (alpha always 255), rows `pitch` bytes apart. Valid until the page buffer is
// freed; the pixels change with every drawing call.
struct PageView {
    int width = 0;
    int height = 0;
    size_t pitch = 0;
    const uint8_t* bgra = nullptr;  // null when no page is set
    // Counts the drawing calls into the page (and changes of the page buffer): while it stays
    // the same, so do the pixels. A call may leave the pixels as they were.
    uint64_t version = 0;
};

class Kit2d {
public:
    Kit2d();
    ~Kit2d();
    Kit2d(const Kit2d&) = delete;
    Kit2d& operator=(const Kit2d&) = delete;

    // --- Display ---------------------------------------------------------------------------
    // Bits per pixel of the display: 16, 24 (the default) or 32 (drawn like 24); decides colour
    // values and image pixel sizes. Other values are refused (false).
    bool set_display_bits(int bits);
    int display_bits() const { return display_bits_; }
    // Bytes of one image pixel: 2 at 16 bits per pixel, 3 otherwise.
    int image_bytes_per_pixel() const { return display_bits_ == 16 ? 2 : 3; }
    // Bytes of an image of the given size (0 for a non-positive size).
    size_t image_size(int width, int height) const;

    // --- Colours ---------------------------------------------------------------------------
    // The colour value of red, green, blue (each 0..255; clamped).
    uint32_t colour_from_rgb(int red, int green, int blue) const;
    // 0xRRGGBB of a colour value.
    uint32_t rgb_of(uint32_t colour) const;
    void set_colour(uint32_t colour) { colour_ = colour; }
    uint32_t colour() const { return colour_; }

    // --- Virtual buffers -------------------------------------------------------------------
    // Pixel format of the buffers made from now on: 16 or 24 bits (false for other values).
    // A 16-bit buffer keeps only 5-6-5 bits of each colour.
    bool set_vb_bits(int bits);
    // Makes a black buffer of width x height pixels; returns its handle (0..31), kVbTableFull
    // or kVbNoMemory (also for sizes outside 1..8192).
    int vb_alloc(int width, int height);
    // Makes a buffer active (false for an unknown handle); drawing goes there.
    bool vb_open(int handle);
    // Leaves no buffer active: drawing does nothing until the next vb_open.
    void vb_close() { active_ = -1; }
    // Frees a buffer (false for an unknown handle); freeing the active buffer or the page
    // leaves none.
    bool vb_free(int handle);
    int vb_active() const { return active_; }
    // Size and pixel format of a buffer; 0 for an unknown handle.
    int vb_width(int handle) const;
    int vb_height(int handle) const;
    int vb_bits(int handle) const;

    // --- The page --------------------------------------------------------------------------
    // Allocates a 640 x 480 buffer, makes it active and the page, clears it to black; returns
    // its handle or a vb_alloc error.
    int open_page();
    // Makes an existing buffer the page (false for an unknown handle).
    bool set_page(int handle);
    int page() const { return page_; }
    PageView page_view() const;

    // --- Graphics position -----------------------------------------------------------------
    void move_to(int x, int y) { pos_x_ = x; pos_y_ = y; }
    int pos_x() const { return pos_x_; }
    int pos_y() const { return pos_y_; }

    // --- Drawing (in the current colour, clipped to the active buffer) ----------------------
    // The colour value of a pixel of the active buffer; -1 outside it or without one.
    int64_t read_pixel(int x, int y) const;
    void put_pixel(int x, int y);
    // Fills the whole active buffer with black.
    void erase();
    // Fills the whole active buffer with the current colour.
    void fill_page();
    // Fills or outlines the rectangle with these inclusive edges (swapped edges are put in order).
    void fill_rect(int min_x, int max_x, int min_y, int max_y);
    void outline_rect(int min_x, int max_x, int min_y, int max_y);
    // Draws a line including both ends; coordinates are clamped to -32768..32767 first.
    void line(int x0, int y0, int x1, int y1);
    // Draws a line from the graphics position to (x, y), which becomes the position.
    void draw_to(int x, int y);

    // --- Images ----------------------------------------------------------------------------
    // Copies the active buffer's width x height rectangle whose lower-left pixel is at the
    // graphics position into an image (pixels outside the buffer become black). False when no
    // buffer is active, the size is not positive or out holds fewer than image_size bytes.
    bool get_image(std::span<uint8_t> out, int width, int height) const;
    // Puts an image with its lower-left pixel at the graphics position; keyed puts skip black.
    // Does nothing when the image holds fewer than image_size bytes.
    void put_image(std::span<const uint8_t> image, int width, int height, bool keyed);
    // Scales an image to another size (nearest pixel). False on a bad size or short buffer.
    bool scale_image(std::span<const uint8_t> source, int source_width, int source_height,
                     std::span<uint8_t> dest, int dest_width, int dest_height) const;
    // Copies the source buffer's rectangle (inclusive edges) into the destination buffer with
    // its lower-left pixel at (x, y); keyed copies skip black. Clipped at both buffers' edges.
    // False for an unknown handle.
    bool vb_copy(int source, int min_x, int max_x, int min_y, int max_y, int dest, int x, int y, bool keyed = false);

    // --- BMP pictures ----------------------------------------------------------------------
    // The width and height of a BMP picture held in memory; false when it cannot be decoded.
    bool bmp_size(std::span<const uint8_t> file, int& width, int& height) const;
    // Decodes a BMP picture into the active buffer with its top-left pixel at (0, 0), clipped.
    // False (nothing drawn, the reason in error) when it cannot be decoded or no buffer is active.
    bool bmp_show(std::span<const uint8_t> file, std::string* error = nullptr);

    // --- Fonts and text --------------------------------------------------------------------
    // Makes a font from an ".fgf" file held in memory (the kit keeps its own copy); returns a
    // handle above 0, or 0 when the file is refused (the reason in error).
    int font_load(std::span<const uint8_t> file, std::string* error = nullptr);
    // Makes a font current; 0 selects none. False for an unknown handle (nothing changes).
    bool font_select(int handle);
    // Frees a font; when it was current, no font is current.
    void font_free(int handle);
    int font() const { return font_; }
    // Width in pixels of a text in the current font (sum of the advances; characters the font
    // lacks count 0). 0 without a font.
    int text_width(std::string_view text) const;
    // Height in pixels of a text line in the current font; 0 without a font.
    int text_height() const;
    void set_justify(HJustify h, VJustify v) { hjust_ = h; vjust_ = v; }
    HJustify hjustify() const { return hjust_; }
    VJustify vjustify() const { return vjust_; }
    // Draws a text in the current colour and font at the graphics position by the justification;
    // afterwards the position's x is the column just right of the text.
    void draw_text(std::string_view text);

    // --- Mouse and keys --------------------------------------------------------------------
    // Records the mouse position given in window pixels for a window of the given client size.
    void set_mouse(int window_x, int window_y, int window_width, int window_height);
    // The last mouse position in the 640 x 480 space.
    void mouse_position(int& x, int& y) const { x = mouse_x_; y = mouse_y_; }
    // The key queue that the window's message pump fills (32 entries; false when full).
    bool push_key(int code);
    bool key_waiting() const { return key_count_ > 0; }
    // The oldest waiting key; 0 when none.
    int next_key();
    void clear_keys() { key_count_ = 0; }

private:
    struct Buffer;
    Buffer* buffer(int handle) const;
    Buffer* active() const { return buffer(active_); }
    // The active buffer, for a call that draws into it (a draw into the page counts a version).
    Buffer* drawing_target();
    uint32_t colour_value_of_rgb(uint32_t rgb) const;
    uint32_t read_image_pixel(const uint8_t* p) const;
    void write_image_pixel(uint8_t* p, uint32_t value) const;

    int display_bits_ = 24;
    int vb_bits_ = 24;
    uint32_t colour_ = 0;
    std::array<std::unique_ptr<Buffer>, kMaxVirtualBuffers> buffers_;
    int active_ = -1;
    int page_ = -1;
    uint64_t page_version_ = 0;
    int pos_x_ = 0;
    int pos_y_ = 0;
    std::vector<std::unique_ptr<FgfFont>> fonts_;  // handle = index + 1
    int font_ = 0;
    HJustify hjust_ = HJustify::Left;
    VJustify vjust_ = VJustify::Bottom;
    int mouse_x_ = 0;
    int mouse_y_ = 0;
    std::array<int, 32> keys_{};
    int key_first_ = 0;
    int key_count_ = 0;
};

// The program's one kit.
Kit2d& kit2d();

}  // namespace plat
