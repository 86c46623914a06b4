// appkit's font chooser and the installed fonts (fontconfig).
#include "platform/appkit/appkit_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/appkit/appkit.h"

namespace plat::appkit {

namespace {

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// fontconfig's configuration, started once for the run.
FcConfig* config() {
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
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(c, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    if (!set) return out;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
            out.emplace_back(reinterpret_cast<const char*>(family));
    }
    FcFontSetDestroy(set);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string font_file(const std::string& family, int weight, bool italic) {
    FcConfig* c = config();
    if (!c) return "";
    Pattern pattern(FcPatternCreate());
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    const int w = weight <= 0 ? 400 : std::clamp(weight, 1, 1000);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(w));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(c, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(c, pattern.get(), &result));
    if (!match) return "";
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return "";
    return reinterpret_cast<const char*>(file);
}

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
        const int line = ListAdd(kFaceList, faces_[i], static_cast<int>(i));
        if (faces_[i] == choice_.face) ListChoose(kFaceList, line);
    }
}

bool FontDialog::OnInitDialog() {
    height_ = std::abs(choice_.height);
    bold_ = choice_.weight >= 600;
    italic_ = choice_.italic;
    underline_ = choice_.underline;
    Fill();
    return Dialog::OnInitDialog();
}

void FontDialog::OnOK() {
    if (!UpdateData(true)) return;
    if (height_ < 0 || height_ > 400) {
        MessageBox("Please enter a size from 0 to 400.", Title(), MB_OK | MB_ICONINFORMATION);
        SetFocus(kSize);
        return;
    }
    const int line = ListChosen(kFaceList);
    const int face = ListData(kFaceList, line);
    if (face >= 0 && face < static_cast<int>(faces_.size())) choice_.face = faces_[static_cast<size_t>(face)];
    choice_.height = height_;
    choice_.weight = bold_ ? 700 : 400;
    choice_.italic = italic_;
    choice_.underline = underline_;
    EndDialog(kIdOk);
}

}  // namespace plat::appkit
