// appkit's font chooser: the screen fonts installed on the system (found with fontconfig), the
// file of the face nearest to a family, weight and slant, and the modal chooser of a face, its
// height, weight, italic and underline. Text in a chosen face is drawn with FreeType
// (platform/font.h) from the file font_file gives.
#pragma once

#include <string>
#include <vector>

#include "platform/appkit/appkit_dialogs.h"

namespace plat::appkit {

// The scalable font families installed, sorted, without repeats (empty when fontconfig finds
// none).
std::vector<std::string> font_families();
// The file of the installed face nearest to a family (any when empty), a weight (100 to 900: 400
// regular, 700 bold; 0 counts as 400) and a slant; "" when there is no font at all.
std::string font_file(const std::string& family, int weight, bool italic);

// A sample text drawn with FreeType in the font file at a pixel height, black on white, into a
// picture of width x height ARGB pixels (top row first), with an underline when asked. An empty
// picture when the file cannot be read.
std::vector<uint32_t> render_font_sample(const std::string& file, int pixelHeight, bool underline,
                                         const std::string& text, int width, int height);

// A chosen font: the face (family) name, the height in pixels (0 the default), the weight (0 or
// 100 to 900), italic and underline.
struct FontChoice {
    std::string face;
    int height = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
};

// The font chooser ("Font"): the list of faces (the start face chosen when it is there), "Size"
// (pixels), "Bold", "Italic", "Underline". OK keeps the choice; Cancel leaves it as it started.
class FontDialog : public Dialog {
public:
    static constexpr int kFaceList = 1136, kSize = 1138, kBold = 1139, kItalic = 1140, kUnderline = 1141;

    explicit FontDialog(FontChoice initial);
    // Replaces the faces listed (the system's at construction), for tests.
    void SetFaces(std::vector<std::string> faces);
    const std::vector<std::string>& Faces() const { return faces_; }
    const FontChoice& GetChoice() const { return choice_; }
    // The sample of the font the fields show (redrawn between frames when they change).
    static constexpr int kSampleWidth = 360, kSampleHeight = 60;
    const std::vector<uint32_t>& SamplePixels() const { return sample_; }
    int SampleSerial() const { return sample_serial_; }
    void OnIdleDialog() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Fill();

    FontChoice choice_;
    std::vector<std::string> faces_;
    int height_ = 0;
    bool bold_ = false, italic_ = false, underline_ = false;
    std::vector<uint32_t> sample_;
    int sample_serial_ = 0;
    std::string sample_key_;
};

}  // namespace plat::appkit
