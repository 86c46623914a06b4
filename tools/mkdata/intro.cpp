// The intro's logo film and the main-menu picture, drawn here: the film "gfx/avi/qvlogo.avi"
// (8-bit frames of a spinning star with the game's letters and a synthesized chord, written
// with the AVI writer) and "mmenu.tga" (a star field with the menu's panels and texts).
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkdata.h"
#include "platform/avi.h"
#include "platform/image/tga.h"
#include "core/random.h"
#include "platform/text_lines.h"

namespace {

// Only the menu picture goes into this library; the film is written as a loose file.
constexpr const char* kLibrary = "RESLIB4.RES";
constexpr double kPi = 3.14159265358979323846;

// A 5x7 letter grid: each row is five bits, the high bit on the left.
const std::map<char, std::vector<uint8_t>>& glyphs() {
    // In a row, 17 is 10001, the two outer columns, and 14 is 01110, the three between. There are
    // only some capitals and the space, so a text with another character needs a new glyph here
    // first.
    static const std::map<char, std::vector<uint8_t>> g = {
        {'A', {14, 17, 17, 31, 17, 17, 17}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
        {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}},
        {'F', {31, 16, 16, 30, 16, 16, 16}}, {'G', {14, 17, 16, 23, 17, 17, 15}},
        {'I', {14, 4, 4, 4, 4, 4, 14}},      {'K', {17, 18, 20, 24, 20, 18, 17}},
        {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}},
        {'N', {17, 25, 21, 19, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
        {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}},
        {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},
        {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
        {'V', {17, 17, 17, 17, 17, 10, 4}},
        {' ', {0, 0, 0, 0, 0, 0, 0}},
    };
    return g;
}

// Calls plot(x, y) for every lit cell of the text at (left, top), scale pixels per cell.
template <typename Plot>
void draw_text(const std::string& text, int left, int top, int scale, Plot plot) {
    // Nothing is clipped here: plot also gets points outside the picture and must drop them
    // itself. Each letter advances six cells, five for the glyph and one for the gap.
    for (size_t i = 0; i < text.size(); ++i) {
        auto it = glyphs().find(text[i]);
        if (it == glyphs().end()) throw std::runtime_error(std::string("intro: no letter for '") + text[i] + "'");
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (it->second[row] & (16 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            plot(left + static_cast<int>(i) * 6 * scale + col * scale + dx, top + row * scale + dy);
    }
}

// The line is split at its first space and the rest is kept whole, so a value may hold several
// words or numbers. A repeated key keeps its last value, and a line without a space is passed
// over.
std::map<std::string, std::string> read_keys(const std::string& text) {
    std::map<std::string, std::string> keys;
    for (const std::string_view view : plat::text_lines(text)) {
        const std::string line(view);
        if (line.empty() || line[0] == '#') continue;
        const size_t sp = line.find(' ');
        if (sp != std::string::npos) keys[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return keys;
}

// Text after the leading digits is ignored by stoi, while a value that doesn't start with a number
// throws.
int key_int(const std::map<std::string, std::string>& keys, const std::string& name) {
    auto it = keys.find(name);
    if (it == keys.end()) throw std::runtime_error("intro/logo.txt: missing " + name);
    return std::stoi(it->second);
}

// Film palette: 0 night blue, 1..63 a blue-to-white ramp for the star, 64..127 gold letters.
std::vector<uint32_t> film_palette() {
    // 128 entries are enough, because the film writes only the indices 0, 1..63 for the star and
    // 65..127 for the letters.
    std::vector<uint32_t> p(128);
    p[0] = 0x000A1030;
    for (int i = 1; i < 64; ++i) {
        // The ramp ends at red 229 and green 237 for i = 63. Both must stay below 256, or they
        // would spill into the neighbouring channel when shifted.
        const uint32_t r = static_cast<uint32_t>(40 + i * 3), g = static_cast<uint32_t>(80 + i * 2 + i / 2);
        p[i] = r << 16 | g << 8 | 255u;
    }
    for (int i = 0; i < 64; ++i) {
        // k runs 0..252, so dividing by 252 brings the last entry to exactly 255, 200, 80.
        const uint32_t k = static_cast<uint32_t>(i * 4);
        p[64 + i] = (k * 255 / 252) << 16 | (k * 200 / 252) << 8 | (k * 80 / 252);
    }
    return p;
}

// Whether a point lies in a star of `points` triangles of radius r spun by angle a.
double star_shade(double x, double y, double r, double a, int points) {
    const double d = std::sqrt(x * x + y * y);
    // The result is a brightness, not a yes or no: 0 outside the star, 1 at its centre, falling
    // towards the outline.
    if (d > r || r <= 0) return 0;
    double phi = std::atan2(y, x) - a;
    const double sector = 2 * kPi / points;
    // fmod keeps the sign of its first argument, so a negative angle needs the added sector and a
    // second fmod. With five points a sector is 72 degrees: -100 becomes -28, then 44, and 8 once
    // half a sector is taken off.
    phi = std::fmod(std::fmod(phi, sector) + sector, sector) - sector / 2;  // -sector/2 .. sector/2
    // The outline reaches the full radius in the middle of a sector, the tip, and drops to 0.35 of
    // it at the sector's borders, the notches.
    const double edge = r * (0.35 + 0.65 * (1 - std::fabs(phi) / (sector / 2)));
    if (d > edge) return 0;
    // The added 1 keeps a point right on the outline above 0, so the caller still paints it, and
    // avoids dividing by zero.
    return 1 - d / (edge + 1);
}

// The film is built in the scratch folder, as the writer takes a path, then read back and handed
// to write_loose. Each pass of the loop writes one picture and the sound that belongs to it, which
// keeps the two interleaved in the file.
void make_logo_film(Mkdata& m) {
    const auto keys = read_keys(m.read_text("intro/logo.txt"));
    const int w = key_int(keys, "width"), h = key_int(keys, "height");
    const int fps = key_int(keys, "frames_per_second"), frames = key_int(keys, "frames");
    const int rate = key_int(keys, "sample_rate");
    std::vector<double> chord;
    {
        std::istringstream in(keys.at("chord_hz"));
        for (double hz; in >> hz;) chord.push_back(hz);
    }
    const std::string text = keys.at("text");

    plat::AviVideoFormat video;
    video.width = w;
    video.height = h;
    video.bits = 8;
    // The frames below are filled with row 0 at the top.
    video.top_down = true;
    video.rate = static_cast<uint32_t>(fps);
    video.palette = film_palette();
    plat::AviAudioFormat audio;
    audio.channels = 1;
    audio.samples_per_second = static_cast<uint32_t>(rate);
    audio.bits = 16;

    const std::string path = m.scratch_dir() + "/qvlogo.avi";
    plat::AviResult result;
    plat::AviWriterPtr film = plat::avi_create(path, video, &audio, &result);
    if (!film) throw std::runtime_error("intro: " + result.message);
    // Rows are padded to a multiple of four bytes, so 318 pixels take 320. Pixels must be
    // addressed by stride and not by w.
    const int stride = (w + 3) & ~3;
    // The division drops any remainder: 11025 Hz at 20 frames gives 551 samples, not 551.25.
    // total_samples is built from the rounded figure so that the fade ends on the last sample
    // really written.
    const int samples_per_frame = rate / fps;
    const int total_samples = samples_per_frame * frames;
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / frames;  // 0..1 through the film
        std::vector<uint8_t> pixels(static_cast<size_t>(stride) * h, 0);
        // The star grows from 0.15 to 0.5 of the height by t = 0.625 and then keeps its size. It
        // makes one full turn over the film.
        const double radius = (0.15 + 0.35 * std::min(1.0, t * 1.6)) * h, spin = t * 2 * kPi;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double s = star_shade(x - w / 2.0, y - h / 2.0, radius, spin, 5);
                if (s > 0) pixels[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(1 + s * 62);
            }
        // The letters fade in over the second half.
        const int glow = std::min(63, std::max(0, static_cast<int>((t - 0.45) * 2.2 * 63)));
        if (glow > 0) {
            // The gap after the last letter is taken off to centre the text: four letters are 72 -
            // 3 = 69 pixels wide.
            const int scale = 3, tw = static_cast<int>(text.size()) * 6 * scale - scale;
            draw_text(text, (w - tw) / 2, h - 7 * scale - 4, scale, [&](int x, int y) {
                if (x >= 0 && x < w && y >= 0 && y < h) pixels[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(64 + glow);
            });
        }
        if (!(result = plat::avi_write_frame_raw(*film, pixels.data(), pixels.size())).ok())
            throw std::runtime_error("intro: " + result.message);
        std::vector<uint8_t> pcm;
        for (int i = 0; i < samples_per_frame; ++i) {
            // n counts from the start of the film, not of the frame, so the sine waves run on
            // without a click at frame borders.
            const int n = f * samples_per_frame + i;
            const double sec = static_cast<double>(n) / rate;
            // The notes enter one after another; the chord swells and fades at the end.
            double v = 0;
            for (size_t k = 0; k < chord.size(); ++k) {
                // Note k starts k quarter seconds in and rises to full strength over an eighth of
                // a second: the third enters at 0.5 s and is full at 0.625 s.
                const double enter = 0.25 * static_cast<double>(k);
                if (sec >= enter) v += std::sin(2 * kPi * chord[k] * sec) * std::min(1.0, (sec - enter) * 8);
            }
            // The last 0.6 seconds fade out in a straight line; at 22050 Hz that is 13230 samples.
            const double fade = std::min(1.0, static_cast<double>(total_samples - n) / (rate * 0.6));
            // Dividing by the number of notes keeps the sum within -1..1, so a sample stays within
            // 9000 either way and fits 16 bits.
            const int sample = static_cast<int>(v / static_cast<double>(chord.size()) * fade * 9000);
            // 16-bit PCM in an AVI is stored low byte first.
            pcm.push_back(static_cast<uint8_t>(sample & 0xFF));
            pcm.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
        }
        if (!(result = plat::avi_write_audio(*film, pcm.data(), pcm.size())).ok())
            throw std::runtime_error("intro: " + result.message);
    }
    if (!(result = plat::avi_finish(*film)).ok()) throw std::runtime_error("intro: " + result.message);
    // The writer is finished and released before the file is opened again for reading.
    film.reset();
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) throw std::runtime_error("intro: cannot read back " + path);
    std::string bytes;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) bytes.append(buf, n);
    std::fclose(in);
    m.write_loose("gfx/avi/qvlogo.avi", bytes);
}

// The layers are painted in order, each over the last: gradient, stars, planet, then the lines of
// the menu file. A label must therefore come after the box it stands on.
void make_menu_picture(Mkdata& m) {
    constexpr int w = 640, h = 480;
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    // A deep-space gradient with a star field drawn from the game's own generator.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t b = static_cast<uint32_t>(24 + y * 40 / h), g = static_cast<uint32_t>(8 + y * 16 / h);
            p[static_cast<size_t>(y) * w + x] = 0xFF000000u | 4u << 16 | g << 8 | b;
        }
    // The fixed seed puts the stars in the same places on every run. Each star takes three draws
    // in the order x, y, brightness, so an added or moved draw changes the whole field.
    kvl::srand(2026);
    for (int i = 0; i < 600; ++i) {
        // The scaling counts on draws of 0..32767: 16384 gives x = 320, and the largest draw still
        // falls inside the picture.
        const int x = kvl::rand() * w / 32768, y = kvl::rand() * h / 32768;
        const uint32_t k = static_cast<uint32_t>(90 + kvl::rand() * 165 / 32768);
        p[static_cast<size_t>(y) * w + x] = 0xFF000000u | k << 16 | k << 8 | k;
    }
    // A planet's limb at the lower left.
    for (int y = 300; y < h; ++y)
        for (int x = 0; x < 360; ++x) {
            // The circle has its centre outside the picture, at (-120, 760), and a radius of 480,
            // so only its upper right part shows.
            const double d = std::hypot(x + 120.0, y - 760.0);
            if (d < 480) {
                // The rim is brightest and loses 0.2 per pixel inwards: 100 pixels in, k is 40 and
                // the colour is 20, 40, 70. Where k reaches 0, a blue of 30 remains.
                const uint32_t k = static_cast<uint32_t>(std::max(0.0, 60 - (480 - d) * 0.2));
                p[static_cast<size_t>(y) * w + x] = 0xFF000000u | (k / 2) << 16 | k << 8 | (k + 30);
            }
        }
    // Kept in a named string so that the text outlives the views the loop takes of it.
    const std::string source = m.read_text("intro/menu.txt");
    for (const std::string_view view : plat::text_lines(source)) {
        const std::string line(view);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "box") {
            int l, t, r, b, cr, cg, cb;
            if (!(f >> l >> t >> r >> b >> cr >> cg >> cb)) throw std::runtime_error("intro/menu.txt: bad box: " + line);
            // The inside gets a third of each colour part, so an edge value of 240 gives a face of
            // 80.
            const uint32_t face = 0xFF000000u | static_cast<uint32_t>(cr / 3) << 16 | static_cast<uint32_t>(cg / 3) << 8 |
                                  static_cast<uint32_t>(cb / 3);
            const uint32_t edge = 0xFF000000u | static_cast<uint32_t>(cr) << 16 | static_cast<uint32_t>(cg) << 8 |
                                  static_cast<uint32_t>(cb);
            // Both corners belong to the box: from 10 to 19 is ten pixels, the outer ones being
            // the edge.
            for (int y = t; y <= b; ++y)
                for (int x = l; x <= r; ++x)
                    if (x >= 0 && x < w && y >= 0 && y < h)
                        p[static_cast<size_t>(y) * w + x] = (x == l || x == r || y == t || y == b) ? edge : face;
        } else if (kind == "label") {
            int l, t, scale, cr, cg, cb;
            if (!(f >> l >> t >> scale >> cr >> cg >> cb)) throw std::runtime_error("intro/menu.txt: bad label: " + line);
            std::string text;
            // The rest of the line is the text, inner spaces included. Its letters must be among
            // the glyphs, or draw_text throws.
            std::getline(f >> std::ws, text);
            const uint32_t c = 0xFF000000u | static_cast<uint32_t>(cr) << 16 | static_cast<uint32_t>(cg) << 8 |
                               static_cast<uint32_t>(cb);
            draw_text(text, l, t, scale, [&](int x, int y) {
                if (x >= 0 && x < w && y >= 0 && y < h) p[static_cast<size_t>(y) * w + x] = c;
            });
        } else {
            throw std::runtime_error("intro/menu.txt: unknown line: " + line);
        }
    }
    m.add(kLibrary, "mmenu.tga", plat::tga_write(w, h, p.data()));
}

void make_intro(Mkdata& m) {
    make_logo_film(m);
    make_menu_picture(m);
}

}  // namespace

MKDATA_STEP(460, "intro film and main menu", make_intro);
