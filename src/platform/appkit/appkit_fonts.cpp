// appkit's font chooser and the installed fonts (fontconfig).
#include "platform/appkit/appkit_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/appkit/appkit.h"

namespace plat::appkit {

namespace {

// Lists the scalable font families, finds the file that best fits a family, weight and slant,
// draws a text sample from such a file, and runs the dialog that picks among them. fontconfig does
// the listing and matching, FreeType the drawing. The dialog copies its choice into plain members
// that the base class binds to controls, and writes it back only when OK succeeds. Between frames
// it reads the controls directly, so the sample follows what is typed before anything is stored.
struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// fontconfig's configuration, started once for the run.
FcConfig* config() {
    // The result of the first call is kept for the run, a null one included, so callers test for
    // null each time.
    static FcConfig* c = FcInitLoadConfigAndFonts();
    return c;
}

}  // namespace

std::vector<std::string> font_families() {
    std::vector<std::string> out;
    FcConfig* c = config();
    if (!c) return out;
    Pattern pattern(FcPatternCreate());
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // The argument list is variadic, so its end marker must be a real null pointer; a bare 0 could
    // be passed as an int.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(c, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    if (!set) return out;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        // The string belongs to the font set, so it is copied into `out` before the set is
        // destroyed.
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
            out.emplace_back(reinterpret_cast<const char*>(family));
    }
    FcFontSetDestroy(set);
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Gives the closest installed match, which may belong to another family, or "" when there is none.
std::string font_file(const std::string& family, int weight, bool italic) {
    FcConfig* c = config();
    if (!c) return "";
    Pattern pattern(FcPatternCreate());
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Zero or less means regular (400); other weights are held to 1..1000, then converted to
    // fontconfig's own scale.
    const int w = weight <= 0 ? 400 : std::clamp(weight, 1, 1000);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(w));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects a pattern that has been through both substitutions, so they run before
    // it.
    FcConfigSubstitute(c, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(c, pattern.get(), &result));
    if (!match) return "";
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return "";
    return reinterpret_cast<const char*>(file);
}

// Returns width x height ARGB pixels, dark text on white, or an empty vector when a size is not
// positive or the font cannot be loaded.
std::vector<uint32_t> render_font_sample(const std::string& file, int pixelHeight, bool underline,
                                         const std::string& text, int width, int height) {
    if (width <= 0 || height <= 0 || pixelHeight <= 0) return {};
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return {};
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        // The face is null when opening failed, but set when only the sizing failed.
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return {};
    }
    std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFF);
    // Clips to the picture and only ever darkens: coverage 255 gives black, 55 gives grey 200, and
    // where glyphs overlap the darker value stays.
    auto put = [&](int x, int y, int coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint32_t& p = px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        const uint32_t v = static_cast<uint32_t>(std::min(255, std::max(0, 255 - coverage)));
        if (v < (p & 0xFF)) p = 0xFF000000u | v << 16 | v << 8 | v;
    };
    // FreeType metrics are in 1/64 pixel, so an ascender of 1216 becomes 19; with height 60 and
    // pixelHeight 20 the baseline is row 20 + 19 = 39.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int baseline = std::max(0, (height - pixelHeight) / 2) + ascent;
    int pen = 4;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned col = 0; col < b.width; ++col)
                put(pen + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row),
                    b.buffer[row * static_cast<unsigned>(b.pitch) + col]);
        pen += static_cast<int>(g->advance.x >> 6);
    }
    if (underline)
        for (int x = 4; x < pen; ++x) put(x, baseline + std::max(1, pixelHeight / 10), 255);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return px;
}

// The list needs no callback, since OnIdleDialog polls the chosen line.
FontDialog::FontDialog(FontChoice initial) : Dialog("Font"), choice_(std::move(initial)), faces_(font_families()) {
    AddList(kFaceList, "Font", {});
    AddInteger(kSize, "Size", &height_);
    AddCheck(kBold, "Bold", &bold_);
    AddCheck(kItalic, "Italic", &italic_);
    AddCheck(kUnderline, "Underline", &underline_);
}

void FontDialog::SetFaces(std::vector<std::string> faces) { faces_ = std::move(faces); }

void FontDialog::Fill() {
    ListReset(kFaceList);
    for (size_t i = 0; i < faces_.size(); ++i) {
        // The item data is the index into faces_, which OnOK and OnIdleDialog use to get back to
        // the name.
        const int line = ListAdd(kFaceList, faces_[i], static_cast<int>(i));
        if (faces_[i] == choice_.face) ListChoose(kFaceList, line);
    }
}

bool FontDialog::OnInitDialog() {
    // The sign of the height is dropped, so -16 shows as 16 and is stored as 16 on OK.
    height_ = std::abs(choice_.height);
    // Weight is reduced to a check box: 600 and up counts as bold, and OK writes back 700 or 400,
    // so 300 returns as 400.
    bold_ = choice_.weight >= 600;
    italic_ = choice_.italic;
    underline_ = choice_.underline;
    Fill();
    // Comes last because the base fills the controls from the members set above.
    return Dialog::OnInitDialog();
}

void FontDialog::OnOK() {
    // On failure the base has already shown its prompt and moved the focus, so the dialog just
    // stays open.
    if (!UpdateData(true)) return;
    if (height_ < 0 || height_ > 400) {
        MessageBox("Please enter a size from 0 to 400.", Title(), MB_OK | MB_ICONINFORMATION);
        SetFocus(kSize);
        return;
    }
    const int line = ListChosen(kFaceList);
    const int face = ListData(kFaceList, line);
    // Without a valid chosen line the earlier face is kept, for instance one that is not in the
    // list.
    if (face >= 0 && face < static_cast<int>(faces_.size())) choice_.face = faces_[static_cast<size_t>(face)];
    choice_.height = height_;
    choice_.weight = bold_ ? 700 : 400;
    choice_.italic = italic_;
    choice_.underline = underline_;
    EndDialog(kIdOk);
}

void FontDialog::OnIdleDialog() {
    // The fields as they stand (the member values are stored only on OK).
    const Control* size = FindControl(kSize);
    const Control* bold = FindControl(kBold);
    const Control* italic = FindControl(kItalic);
    const Control* underline = FindControl(kUnderline);
    const int face = ListData(kFaceList, ListChosen(kFaceList));
    const std::string family = face >= 0 && face < static_cast<int>(faces_.size()) ? faces_[static_cast<size_t>(face)]
                                                                                  : choice_.face;
    const int pixels = size ? std::atoi(size->text.c_str()) : 0;
    // An empty or non-numeric size falls back to 13; a half-typed "2" is raised to 4, and large
    // sizes stop at the sample's height.
    const int h = std::clamp(pixels > 0 ? pixels : 13, 4, kSampleHeight);
    const bool b = bold && bold->checked, i = italic && italic->checked, u = underline && underline->checked;
    // The key holds everything the sample depends on, such as "Sans|16bu", so the font is matched
    // and drawn again only after a change.
    const std::string key = family + "|" + std::to_string(h) + (b ? "b" : "") + (i ? "i" : "") + (u ? "u" : "");
    if (key == sample_key_) return;
    sample_key_ = key;
    sample_ = render_font_sample(font_file(family, b ? 700 : 400, i), h, u, "AaBbYyZz 0123", kSampleWidth,
                                 kSampleHeight);
    // Counts up with each new sample, even an empty one.
    ++sample_serial_;
}

}  // namespace plat::appkit
