// Special-effect presets in the editor: the preset file as the editor writes it, the SFX Preset
// Save dialog (tree, fields, refused names, a file that cannot be written), Use SFX Preset's
// selection, and the explosion presets' listing and the XPL Preset Load command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/ParamFile.h"
#include "gfx/zqSpecialFX.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/file_read.h"
#include "studio/EffectPresets.h"
#include "studio/resource.h"
#include "studio_fix.h"
#include "support/odd_files.h"

namespace {

namespace appkit = plat::appkit;

class StudioPresets : public studiotest::StudioApp {
protected:
    void SetUp() override {
        StudioApp::SetUp();
        ParamFile::Clear();
    }
    void TearDown() override {
        ParamFile::Clear();
        studiotest::reset_effect_dialogs();
        StudioApp::TearDown();
    }
    static std::string written() {
        std::ostringstream out;
        EXPECT_EQ(EffectPresetWriter(out), 0);
        return out.str();
    }
    std::string file(const std::string& name) { return testsupport::read_file(dir_ / name); }
    // The user answers Yes when Save asks to replace a preset; other messages are kept.
    void replace_presets() {
        appkit::SetMessageHandler([this](const std::string& text, const std::string&, int kind) {
            if ((kind & 0xF) == appkit::MB_YESNO) return static_cast<int>(appkit::IDYES);
            messages_.push_back(text);
            return static_cast<int>(appkit::IDOK);
        });
    }
    // Runs a dialog with the user's actions (message boxes are answered by the fixture).
    void run(appkit::Dialog& dialog, const std::function<void(appkit::Dialog&)>& play) {
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            if (&d == &dialog) play(d);
            else d.PressEscape();
        });
        dialog.DoModal();
        appkit::SetDialogHandler(nullptr);
    }
};

// Both entries of "Laser 1" and "Laser 2" (types Laser and Sparks) under one model and preset name
// (the beam measured on no tag has no length, and without a flare no flare texture).
const char* const kTwoKinds =
    "[ship.Laser.hot]\r\n"
    "Texture=beam7.tga\r\n"
    "BlendMode=AddAlpha\r\n"
    "NumParticles=0\r\n"
    "EndAlpha=255\r\n"
    "StartALpha=255\r\n"
    "Thickness=2\r\n"
    "StartAlphaSpeed=500\r\n"
    "EndAlphaSpeed=1000\r\n"
    "Tiling=10\r\n"
    "ScrollSpeed=5\r\n"
    "FadeFlare=yes\r\n"
    "\r\n"
    "[ship.Sparks.hot]\r\n"
    "Texture=particle_fire.tga\r\n"
    "BlendMode=AddAlpha\r\n"
    "NumParticles=50\r\n"
    "Stretch=no\r\n"
    "Speed=20\r\n"
    "Size=2\r\n"
    "UseDirection=no\r\n"
    "AlwaysAlive=no\r\n"
    "Variation=2\r\n"
    "Gravity=-1\r\n"
    "BirthRate=0\r\n"
    "DecaySpeed=100\r\n"
    "Colorify=no\r\n"
    "\r\n";

TEST_F(StudioPresets, TwoKindsOfOneModelAndPresetNameGiveTwoSectionsWrittenWithCrLf) {
    ASSERT_EQ(StorePreset(2, "ship", "hot"), 0);  // "Laser 1"
    ASSERT_EQ(StorePreset(3, "ship", "hot"), 0);  // "Laser 2"
    EXPECT_EQ(written(), kTwoKinds);
}

TEST_F(StudioPresets, KindsOfOneEffectTypeShareASectionThatTheLaterSaveSets) {
    EffectDialog(FX_LASER).SetFloat(1074, 3.0f);
    EffectDialog(FX_CONTRAIL_BITMAP).SetFloat(1074, 7.0f);
    ASSERT_EQ(StorePreset(2, "ship", "trail"), 0);  // "Laser 1"
    ASSERT_EQ(StorePreset(4, "ship", "trail"), 0);  // "Contrail 1": a Laser too, with its fade flag
    const std::string text = written();
    EXPECT_EQ(text.find("[ship.Laser.trail]\r\n"), 0u);
    EXPECT_EQ(text.find("[", 1), std::string::npos) << text;  // one section
    EXPECT_NE(text.find("\r\nThickness=7\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nFadeFlare=no\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST_F(StudioPresets, SavedKindsCarryTheirDialogsValues) {
    // "Cloak" is an Electricity preset whose decay speed lies between Min and Max.
    for (int round = 0; round < 20; ++round) {
        ParamFile::Clear();
        ASSERT_EQ(StorePreset(12, "ship", "cloak"), 0);
        ParamFile pf;
        const ParamSection* s = pf.FindSection("ship", "Electricity", "cloak");
        ASSERT_NE(s, nullptr);
        float speed = -1;
        pf.GetFloat(s, "AlphaSpeed", speed);
        EXPECT_GE(speed, 10.0f);
        EXPECT_LE(speed, 20.0f);
        EXPECT_STREQ(pf.GetString(s, "Texture"), "beam19.tga");
        EXPECT_STREQ(pf.GetString(s, "Thickness"), "1");  // the dialog's Max Thickness as it is
    }
    // Gravity is stored with its sign reversed for sparks and blood.
    const struct {
        int kind;
        const char* type;
        const char* key;
        const char* value;
    } cases[] = {
        {1, "Sparks", "Gravity", "-3"},         {13, "Blood", "Gravity", "-1"},
        {13, "Blood", "SplatTexture", "blood1.tga"}, {13, "Blood", "Texture", "blood2.tga"},
        {7, "Smoke", "InitSizeMax", "0.5"},     {7, "Smoke", "WindDirection", "(0.000, 2.500, 0.000)"},
        {8, "ShockWave", "Texture", "shock3.tga"}, {8, "ShockWave", "InnerAlpha", "64"},
        {9, "ShockWave3D", "nrVSegs", "32"},    {9, "ShockWave3D", "StartAlpha", "200"},
        {10, "Sparks", "Variation", "200"},     {11, "SparkRing", "Texture", "particle_silver.tga"},
        {14, "Decal", "Size", "15"},            {14, "Decal", "Texture", "energy1.tga"},
    };
    for (const auto& c : cases) {
        ParamFile::Clear();
        ASSERT_EQ(StorePreset(c.kind, "m", "p"), 0) << c.kind;
        ParamFile pf;
        const ParamSection* s = pf.FindSection("m", c.type, "p");
        ASSERT_NE(s, nullptr) << c.kind;
        const char* v = pf.GetString(s, c.key);
        EXPECT_STREQ(v ? v : "(none)", c.value) << c.kind << " " << c.key;
    }
    // The temporary effects leave nothing behind in the scene's list.
    EXPECT_EQ(GlobalEffectList().Count(), 0u);
}

// The file Save writes: only the saved section changes, every other byte stays (comments, blank
// lines, sections of other models), and new lines end as the file's own lines do.
TEST_F(StudioPresets, TheSavedSectionGoesIntoTheFileAsItIs) {
    const struct {
        const char* name;
        std::string file;
        const char* preset;  // saved as (m, Sparks, preset) with Speed=5 and Size=2
        std::string expected;
    } cases[] = {
        {"a new preset after its type's last, LF",
         "; presets\n[m.Sparks.a]\nSpeed=1\n\n[m.Laser.b]\nTiling=2\n\n[n.Sparks.c]\nSpeed=3\n",
         "new",
         "; presets\n[m.Sparks.a]\nSpeed=1\n\n[m.Sparks.new]\nSpeed=5\nSize=2\n\n[m.Laser.b]\nTiling=2\n\n[n.Sparks.c]\nSpeed=3\n"},
        {"the same in a CR LF file",
         "[m.Sparks.a]\r\nSpeed=1\r\n\r\n[m.Laser.b]\r\nTiling=2\r\n",
         "new",
         "[m.Sparks.a]\r\nSpeed=1\r\n\r\n[m.Sparks.new]\r\nSpeed=5\r\nSize=2\r\n\r\n[m.Laser.b]\r\nTiling=2\r\n"},
        {"a comment before the next header stays with it",
         "[m.Sparks.a]\nSpeed=1\n\n; the lasers\n[m.Laser.b]\nTiling=2\n",
         "new",
         "[m.Sparks.a]\nSpeed=1\n\n[m.Sparks.new]\nSpeed=5\nSize=2\n\n; the lasers\n[m.Laser.b]\nTiling=2\n"},
        {"an existing preset: its changed value in place, a missing key after its last key",
         "[m.Sparks.a]\r\n; fast\r\nSpeed = 1\r\nColorify=yes\r\n\r\n[m.Laser.b]\nTiling=2\n",
         "A",
         "[m.Sparks.a]\r\n; fast\r\nSpeed = 5\r\nColorify=yes\r\nSize=2\r\n\r\n[m.Laser.b]\nTiling=2\n"},
        {"a value already right leaves its line alone",
         "[M.SPARKS.a]\nSpeed=5   \nSize=2\n",
         "a",
         "[M.SPARKS.a]\nSpeed=5   \nSize=2\n"},
        {"a model the file lacks goes last, after a blank line",
         "[n.Sparks.c]\nSpeed=3",
         "new",
         "[n.Sparks.c]\nSpeed=3\n\n[m.Sparks.new]\nSpeed=5\nSize=2\n\n"},
        {"an empty file gets CR LF lines",
         "",
         "new",
         "[m.Sparks.new]\r\nSpeed=5\r\nSize=2\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.file);
        ReadParamFile(in);
        ParamFile pf;
        ParamSection* s = pf.AddSection("m", "Sparks", c.preset);
        ASSERT_NE(s, nullptr);
        pf.SetString(s, "Speed", "5");
        pf.SetString(s, "Size", "2");
        const std::string text = PresetFileWithSection(c.file, "m", "Sparks", c.preset);
        EXPECT_EQ(text, c.expected);
        // What the game reads back is the database.
        std::istringstream back(text);
        ReadParamFile(back);
        const ParamSection* r = pf.FindSection("m", "Sparks", c.preset);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(pf.GetString(r, "Speed"), "5");
        EXPECT_STREQ(pf.GetString(r, "Size"), "2");
    }
    // A section the database lacks leaves the file as it is.
    ParamFile::Clear();
    EXPECT_EQ(PresetFileWithSection("[a.b.c]\nk=1\n", "x", "Sparks", "y"), "[a.b.c]\nk=1\n");
}

TEST_F(StudioPresets, TheWriterReportsAFailedStreamAndTheFileReadsBack) {
    ASSERT_EQ(StorePreset(2, "ship", "hot"), 0);
    std::ostringstream bad;
    bad.setstate(std::ios::failbit);
    EXPECT_EQ(EffectPresetWriter(bad), -1);
    EXPECT_TRUE(bad.str().empty());
    std::istringstream in(written());
    ReadParamFile(in);
    ParamFile pf;
    const ParamSection* s = pf.FindSection("ship", "Laser", "hot");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(pf.GetString(s, "Tiling"), "10");
    EXPECT_EQ(s->values.size(), 11u);
}

TEST_F(StudioPresets, TheSaveDialogFillsTheTreeAndItsFieldsFromTheFile) {
    testsupport::write_file(dir_ / "kvlsfx.ini",
                            "[cruiser.ShockWave.Reactor]\nTexture=shock7.tga\n\n[cruiser.ShockWave.Small]\n\n"
                            "[cruiser.Sparks.Engine]\nSpeed=2\n\n[fighter.Laser.Gun]\nTiling=3\n");
    SfxPresetSaveDialog d;
    run(d, [&](appkit::Dialog&) {
        const auto& items = *d.TreeItems(SfxPresetSaveDialog::kTree);
        std::vector<std::string> outline;
        std::function<void(int, int)> walk = [&](int item, int depth) {
            outline.push_back(std::string(static_cast<size_t>(depth), '-') + items[static_cast<size_t>(item)].text);
            for (int child : items[static_cast<size_t>(item)].children) walk(child, depth + 1);
        };
        for (int root : *d.TreeRoots(SfxPresetSaveDialog::kTree)) walk(root, 0);
        EXPECT_EQ(outline, (std::vector<std::string>{"cruiser", "-ShockWave", "--Reactor", "--Small", "-Sparks",
                                                     "--Engine", "fighter", "-Laser", "--Gun"}));
        // A preset fills all three fields, a type two, a model one.
        const int small = items[static_cast<size_t>(items[0].children[0])].children[1];
        d.SelectTreeItem(SfxPresetSaveDialog::kTree, small);
        d.RunPending();
        EXPECT_EQ(d.GetItemText(SfxPresetSaveDialog::kModel) + "|" + d.GetItemText(SfxPresetSaveDialog::kFx) + "|" +
                      d.GetItemText(SfxPresetSaveDialog::kPreset),
                  "cruiser|ShockWave|Small");
        d.SelectTreeItem(SfxPresetSaveDialog::kTree, items[0].children[1]);
        d.RunPending();
        EXPECT_EQ(d.GetItemText(SfxPresetSaveDialog::kModel) + "|" + d.GetItemText(SfxPresetSaveDialog::kFx) + "|" +
                      d.GetItemText(SfxPresetSaveDialog::kPreset),
                  "cruiser|Sparks|");
        // The list's entries name their effect type.
        d.ChooseLine(SfxPresetSaveDialog::kKind, 11);
        d.RunPending();
        EXPECT_EQ(d.GetItemText(SfxPresetSaveDialog::kFx), "SparkRing");
        EXPECT_FALSE(d.IsItemEnabled(SfxPresetSaveDialog::kFx));
    });
    EXPECT_EQ(d.kind, 11);
}

// Save from the dialog, read back from the file: each entry of the list saves its effect type
// with the values of its own dialog instance (the Electricity row is the bolt's thickness, spread
// and animation strength as typed, not scaled by a length the preset has not got).
TEST_F(StudioPresets, EachKindSavesItsTypeWithItsDialogsValuesIntoTheFile) {
    const struct {
        int kind;
        FxInstance dialog;
        int control;
        float value;
        const char* type;
        const char* key;
        const char* text;
    } cases[] = {
        {0, FX_ELECTRICITY, 1074, 0.5f, "Electricity", "Thickness", "0.5"},
        {0, FX_ELECTRICITY, 1077, 2.0f, "Electricity", "Spread", "2"},
        {0, FX_ELECTRICITY, 1078, 0.7f, "Electricity", "AnimStrength", "0.7"},
        {1, FX_SPARKS, 1072, 11.0f, "Sparks", "Speed", "11"},
        {2, FX_LASER, 1074, 3.5f, "Laser", "Thickness", "3.5"},
        {3, FX_LASER_PARTICLES, 1083, 2.5f, "Sparks", "Size", "2.5"},
        {4, FX_CONTRAIL_BITMAP, 1085, 6.5f, "Laser", "ScrollSpeed", "6.5"},
        {5, FX_CONTRAIL_PARTICLES, 1072, 21.0f, "Sparks", "Speed", "21"},
        {6, FX_CONTRAIL_SMOKE, 1127, 4.5f, "Smoke", "EnergySpeed", "4.5"},
        {7, FX_CONTRAIL_DUST, 1122, 3.5f, "Smoke", "InitSizeMin", "3.5"},
        {8, FX_SHOCKWAVE, 1089, 70.0f, "ShockWave", "InnerAlpha", "70"},
        {9, FX_SHOCKWAVE, 1105, 1.5f, "ShockWave3D", "Radius", "1.5"},
        {10, FX_ARMOR, 1084, 120.0f, "Sparks", "DecaySpeed", "120"},
        {11, FX_HYPERJUMP, 1084, 130.0f, "SparkRing", "DecaySpeed", "130"},
        {12, FX_ELECTRICITY, 1078, 0.7f, "Electricity", "AnimStrength", "0.7"},
        {13, FX_BLOOD, 1128, 1.5f, "Blood", "Size", "1.5"},
        {14, FX_DECAL, 1149, 16.0f, "Decal", "Size", "16"},
    };
    for (const auto& c : cases) EffectDialog(c.dialog).SetFloat(c.control, c.value);
    replace_presets();  // the rows of one kind save its preset again
    SfxPresetSaveDialog d;
    for (const auto& c : cases) {
        run(d, [&](appkit::Dialog& x) {
            x.ChooseLine(SfxPresetSaveDialog::kKind, c.kind);
            x.SetItemText(SfxPresetSaveDialog::kModel, "m");
            x.SetItemText(SfxPresetSaveDialog::kPreset, "p" + std::to_string(c.kind));
            x.Click(SfxPresetSaveDialog::kSave);
        });
    }
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    ASSERT_TRUE(ParamFileLoad(path("kvlsfx.ini")));
    ParamFile pf;
    for (const auto& c : cases) {
        const std::string preset = "p" + std::to_string(c.kind);
        const ParamSection* s = pf.FindSection("m", c.type, preset.c_str());
        ASSERT_NE(s, nullptr) << c.kind << " " << c.type;
        const char* v = pf.GetString(s, c.key);
        EXPECT_STREQ(v ? v : "(none)", c.text) << c.kind << " " << c.key;
    }
    // One section per entry: the list's kind was saved each time, nothing else.
    size_t sections = 0;
    for (const auto& m : ParamFile::Categories())
        for (const auto& g : m->groups) sections += g->sections.size();
    EXPECT_EQ(sections, 15u);
}

// A type or preset picked in the tree chooses a list entry of that type (the entry chosen stays
// when it saves that type), so Save stores the kind the fields show.
TEST_F(StudioPresets, TheKindFollowsTheTypeChosenInTheTree) {
    testsupport::write_file(dir_ / "kvlsfx.ini", "[ship.Laser.Gun]\nTiling=3\n\n[ship.Smoke.Trail]\nScaleSpeed=1\n");
    replace_presets();  // Trail exists
    SfxPresetSaveDialog d;
    run(d, [&](appkit::Dialog& x) {
        const auto& items = *d.TreeItems(SfxPresetSaveDialog::kTree);
        const int laser = items[0].children[0], smoke = items[0].children[1];
        x.SelectTreeItem(SfxPresetSaveDialog::kTree, laser);
        x.RunPending();
        EXPECT_EQ(d.kind, 2);  // "Laser 1"
        x.SetItemText(SfxPresetSaveDialog::kPreset, "New");
        x.Click(SfxPresetSaveDialog::kSave);
        x.RunPending();
        x.ChooseLine(SfxPresetSaveDialog::kKind, 7);  // "Contrail 4", a Smoke
        x.RunPending();
        x.SelectTreeItem(SfxPresetSaveDialog::kTree, items[static_cast<size_t>(smoke)].children[0]);
        x.RunPending();
        EXPECT_EQ(d.kind, 7);
        EXPECT_EQ(d.GetItemText(SfxPresetSaveDialog::kPreset), "Trail");
        x.Click(SfxPresetSaveDialog::kSave);
        x.RunPending();
    });
    ASSERT_TRUE(ParamFileLoad(path("kvlsfx.ini")));
    ParamFile pf;
    EXPECT_NE(pf.FindSection("ship", "Laser", "New"), nullptr);
    EXPECT_EQ(pf.FindSection("ship", "Electricity", "New"), nullptr);
    const ParamSection* trail = pf.FindSection("ship", "Smoke", "Trail");
    ASSERT_NE(trail, nullptr);
    EXPECT_STREQ(pf.GetString(trail, "InitSizeMin"), "3");  // the dust dialog's values
}

TEST_F(StudioPresets, SaveAddsTheNewPresetAndKeepsTheRestOfTheFile) {
    testsupport::write_file(dir_ / "kvlsfx.ini", "[cruiser.Sparks.Engine]\nSpeed=2\n");
    SfxPresetSaveDialog d;
    run(d, [&](appkit::Dialog& x) {
        x.ChooseLine(SfxPresetSaveDialog::kKind, 2);  // "Laser 1"
        x.SetItemText(SfxPresetSaveDialog::kModel, "ship");
        x.Click(SfxPresetSaveDialog::kSave);  // no preset name
        x.RunPending();
        EXPECT_TRUE(x.IsOpen());
        x.SetItemText(SfxPresetSaveDialog::kPreset, "hot");
        x.Click(SfxPresetSaveDialog::kSave);
        x.RunPending();
        EXPECT_TRUE(x.IsOpen());  // the dialog stays
        x.ChooseLine(SfxPresetSaveDialog::kKind, 3);  // "Laser 2"
        x.Click(SfxPresetSaveDialog::kSave);
        x.RunPending();
    });
    EXPECT_EQ(messages_, (std::vector<std::string>{kPresetNamesMissing}));
    // The file's own line ends; the new model's sections after the old ones, a blank line between.
    std::string lf = kTwoKinds;
    for (size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
    EXPECT_EQ(file("kvlsfx.ini"), "[cruiser.Sparks.Engine]\nSpeed=2\n\n" + lf);
}

// The tree only fills the names: Save over a preset the file holds asks first, No writes nothing,
// Yes writes the dialog's values; the dialog then says what it saved. A new preset is not asked
// about.
TEST_F(StudioPresets, SaveOverAnExistingPresetAsksAndTheDialogSaysWhatItSaved) {
    const std::string before = "; sample presets\r\n[icmk2.Sparks.GunHit]\r\nTexture=hit.tga\r\nNumParticles=7\r\n\r\n";
    testsupport::write_file(dir_ / "kvlsfx.ini", before);
    std::vector<std::string> asked;
    int answer = appkit::IDNO;
    appkit::SetMessageHandler([&](const std::string& text, const std::string&, int kind) {
        asked.push_back(text);
        return (kind & 0xF) == appkit::MB_YESNO ? answer : static_cast<int>(appkit::IDOK);
    });
    SfxPresetSaveDialog d;
    const auto save_gun_hit = [&](appkit::Dialog& x) {
        x.SelectTreeItem(SfxPresetSaveDialog::kTree, 2);  // icmk2 > Sparks > GunHit
        x.RunPending();
        ASSERT_EQ(x.GetItemText(SfxPresetSaveDialog::kPreset), "GunHit");
        x.Click(SfxPresetSaveDialog::kSave);
        x.RunPending();
    };
    run(d, [&](appkit::Dialog& x) {
        save_gun_hit(x);
        EXPECT_EQ(x.GetItemText(SfxPresetSaveDialog::kSaved), "");
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"Preset icmk2.Sparks.GunHit exists. Replace its values?"}));
    EXPECT_EQ(file("kvlsfx.ini"), before);
    answer = appkit::IDYES;
    run(d, [&](appkit::Dialog& x) {
        save_gun_hit(x);
        EXPECT_EQ(x.GetItemText(SfxPresetSaveDialog::kSaved), "Saved icmk2.Sparks.GunHit");
        // A preset of a new name is saved without a question.
        x.SetItemText(SfxPresetSaveDialog::kPreset, "Fresh");
        x.Click(SfxPresetSaveDialog::kSave);
        x.RunPending();
        EXPECT_EQ(x.GetItemText(SfxPresetSaveDialog::kSaved), "Saved icmk2.Sparks.Fresh");
    });
    EXPECT_EQ(asked.size(), 2u);
    const std::string after = file("kvlsfx.ini");
    EXPECT_EQ(after.rfind("; sample presets\r\n[icmk2.Sparks.GunHit]\r\n", 0), 0u) << after;
    EXPECT_EQ(after.find("Texture=hit.tga"), std::string::npos) << after;
    EXPECT_NE(after.find("[icmk2.Sparks.Fresh]"), std::string::npos) << after;
}

TEST_F(StudioPresets, NamesTheFileCannotHoldAreRefusedAndAFileThatCannotBeWrittenStaysWhole) {
    testsupport::write_file(dir_ / "kvlsfx.ini", "[old.Sparks.One]\nSpeed=2\n");
    const std::string before = file("kvlsfx.ini");
    SfxPresetSaveDialog d;
    const struct {
        const char* model;
        const char* preset;
    } refused[] = {{"ship.v2", "hot"}, {"ship", "a]b"}, {"ship", "two\nlines"}};
    for (const auto& r : refused) {
        messages_.clear();
        run(d, [&](appkit::Dialog& x) {
            x.SetItemText(SfxPresetSaveDialog::kModel, r.model);
            x.SetItemText(SfxPresetSaveDialog::kPreset, r.preset);
            x.Click(SfxPresetSaveDialog::kSave);
        });
        EXPECT_EQ(messages_, (std::vector<std::string>{kPresetNamesRefused})) << r.model << " " << r.preset;
        EXPECT_EQ(file("kvlsfx.ini"), before);
    }
    // The file cannot be replaced (its temporary copy's place is taken by a folder): a message
    // names it and the old file stays as it was.
    std::filesystem::create_directory(dir_ / "kvlsfx.ini.new");
    messages_.clear();
    run(d, [&](appkit::Dialog& x) {
        x.SetItemText(SfxPresetSaveDialog::kModel, "ship");
        x.SetItemText(SfxPresetSaveDialog::kPreset, "hot");
        x.Click(SfxPresetSaveDialog::kSave);
    });
    EXPECT_EQ(messages_, (std::vector<std::string>{"Can't write file " + path("kvlsfx.ini") + ": its temporary file " +
                                                    path("kvlsfx.ini") + ".new cannot be made (Is a directory)"}));
    EXPECT_EQ(file("kvlsfx.ini"), before);
}

// The preset file is written as the game writes its own files: a read-only one is refused with
// the reason and keeps its bytes and mode, one in UTF-16 is refused as the settings file is, and
// a link is written through (the file it leads to gets the section, the link stays).
TEST_F(StudioPresets, AReadOnlyOrUtf16PresetFileIsRefusedAndALinkIsWrittenThrough) {
    namespace fs = std::filesystem;
    auto save = [&](const char* preset) {
        messages_.clear();
        SfxPresetSaveDialog d;
        run(d, [&](appkit::Dialog& x) {
            x.SetItemText(SfxPresetSaveDialog::kModel, "ship");
            x.SetItemText(SfxPresetSaveDialog::kPreset, preset);
            x.Click(SfxPresetSaveDialog::kSave);
        });
    };
    testsupport::write_file(dir_ / "kvlsfx.ini", "[old.Sparks.One]\nSpeed=2\n");
    fs::permissions(dir_ / "kvlsfx.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    save("hot");
    EXPECT_EQ(messages_, (std::vector<std::string>{"Can't write file " + path("kvlsfx.ini") + ": the file is read-only"}));
    EXPECT_EQ(file("kvlsfx.ini"), "[old.Sparks.One]\nSpeed=2\n");
    EXPECT_EQ(fs::status(dir_ / "kvlsfx.ini").permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir_ / "kvlsfx.ini", fs::perms::owner_write, fs::perm_options::add);

    const std::string utf16("\xFF\xFE[\0o\0l\0d\0.\0S\0p\0a\0r\0k\0s\0.\0O\0n\0e\0]\0\n\0", 34);
    testsupport::write_file(dir_ / "kvlsfx.ini", utf16);
    save("hot");
    EXPECT_EQ(messages_, (std::vector<std::string>{"Can't write file " + path("kvlsfx.ini") +
                                                   ": it is written in UTF-16; save it as UTF-8 or plain text"}));
    EXPECT_EQ(file("kvlsfx.ini"), utf16);

    // Never read: the dialog would wait on a pipe for ever, or fill the memory.
    for (const auto& odd : testsupport::kOddFiles) {
        SCOPED_TRACE(odd.what);
        testsupport::make_odd_file(dir_ / "kvlsfx.ini", odd.kind);
        save("hot");
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].rfind("Can't read file " + path("kvlsfx.ini") + ": " + odd.reason, 0), 0u) << messages_[0];
        XplosionPresetDialog x;
        testsupport::make_odd_file(dir_ / "kvlxpl.ini", odd.kind);
        messages_.clear();
        run(x, [](appkit::Dialog& d) { d.Click(appkit::kIdOk); });
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].rfind("Can't open file " + path("kvlxpl.ini") + ": " + odd.reason, 0), 0u) << messages_[0];
    }
    fs::remove(dir_ / "kvlxpl.ini");

    fs::remove(dir_ / "kvlsfx.ini");
    fs::create_directories(dir_ / "shared");
    testsupport::write_file(dir_ / "shared/presets.ini", "[old.Sparks.One]\nSpeed=2\n");
    fs::create_symlink(dir_ / "shared/presets.ini", dir_ / "kvlsfx.ini");
    save("hot");
    EXPECT_TRUE(messages_.empty()) << messages_[0];
    EXPECT_TRUE(fs::is_symlink(dir_ / "kvlsfx.ini"));
    EXPECT_NE(file("shared/presets.ini").find("[ship."), std::string::npos) << file("shared/presets.ini");
}

// The readers take a preset file up to their limit only: a save into a file above it, or one that
// would take it past it, is refused with the reason and the file keeps its size (a preset added
// there would never be read back).
TEST_F(StudioPresets, ASaveIntoAFileAboveTheReadersLimitIsRefused) {
    namespace fs = std::filesystem;
    const uint64_t limit = plat::kSettingsFileLimit;
    const struct {
        const char* what;
        uint64_t size;
        std::string message;
    } cases[] = {
        {"above the limit", limit + 1,
         "Can't read file " + path("kvlsfx.ini") + ": it is too large (" + std::to_string(limit + 1) +
             " bytes; at most " + std::to_string(limit) + " are read)"},
        {"at the limit", limit, ""},  // the section takes it past: said below
        {"a little under it", limit - 16, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::write_file(dir_ / "kvlsfx.ini", "[old.Sparks.One]\nSpeed=2\n");
        ASSERT_EQ(::truncate(path("kvlsfx.ini").c_str(), static_cast<off_t>(c.size)), 0);
        messages_.clear();
        SfxPresetSaveDialog d;
        std::string saved = "?";
        run(d, [&](appkit::Dialog& x) {
            x.SetItemText(SfxPresetSaveDialog::kModel, "ship");
            x.SetItemText(SfxPresetSaveDialog::kPreset, "hot");
            x.Click(SfxPresetSaveDialog::kSave);
            x.RunPending();
            saved = x.GetItemText(SfxPresetSaveDialog::kSaved);
        });
        ASSERT_EQ(messages_.size(), 1u);
        const std::string said = c.message.empty() ? "Can't write file " + path("kvlsfx.ini") +
                                                         ": the preset would make it too large ("
                                                   : c.message;
        EXPECT_EQ(messages_[0].substr(0, said.size()), said);
        EXPECT_EQ(saved, "");
        EXPECT_EQ(fs::file_size(dir_ / "kvlsfx.ini"), c.size);
        EXPECT_FALSE(fs::exists(dir_ / "kvlsfx.ini.new"));
    }
}

// A Laser preset's "Length" is the beam's: measured on the scene model's first gun tag as the view
// makes it (the dialog's multiple of the tag's direction); with no tag to measure, a preset it
// replaces keeps its stored length and a new one has none. Keys the dialog does not set keep the
// stored values; no flare is no "FlareTexture" key.
TEST_F(StudioPresets, ALaserPresetKeepsWhatItsDialogDoesNotSet) {
    const std::string stored =
        "[ship.Laser.hot]\r\nTexture=old.tga\r\nEndAlpha=200\r\nStartALpha=180\r\nTiling=3\r\n"
        "FlareTexture=energy1.tga\r\nLength=42\r\nMyNote=kept\r\n\r\n";
    testsupport::write_file(dir_ / "kvlsfx.ini", stored);
    EffectSettingsDialog& laser = EffectDialog(FX_LASER);
    laser.SetFloat(1083, 10.0f);  // Length = TAG Vector * 10
    ModelWriterNode hull = studiotest::box_node("hull", Vector3(0, 0, 0), Vector3(2, 1, 4));
    hull.tags = {{"/GUN:1,LASER", 0xFFFF0000, {{0, 0, 4}, {0, 0, 4.5f}}}};
    zqModel gun, plain;
    ASSERT_TRUE(gun.LoadFromMemory(write_model(hull), "gun.3d", nullptr));
    ASSERT_TRUE(plain.LoadFromMemory(studiotest::box_model(), "plain.3d", nullptr));
    struct Case {
        const char* what;
        const zqModel* model;
        const char* preset;
        const char* length;  // "(none)" for no key
    } const cases[] = {
        {"no tag: the stored length", &plain, "hot", "42"},
        {"no model: the stored length", nullptr, "hot", "42"},
        {"a gun tag: the beam's length", &gun, "hot", "10"},
        {"a new preset on no tag: none", &plain, "fresh", "(none)"},
        {"a new preset on a gun tag", &gun, "fresh2", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ReadPresetFile());
        ASSERT_EQ(StorePreset(SFX_LASER_BEAM, "ship", c.preset, c.model), 0);
        ParamFile pf;
        const ParamSection* s = pf.FindSection("ship", "Laser", c.preset);
        ASSERT_NE(s, nullptr);
        const char* length = pf.GetString(s, "Length");
        EXPECT_STREQ(length ? length : "(none)", c.length);
        EXPECT_EQ(pf.GetString(s, "FlareTexture"), nullptr) << "Use Flare is off";
        EXPECT_STREQ(pf.GetString(s, "Texture"), "beam7.tga");  // the dialog's
        EXPECT_STREQ(pf.GetString(s, "Tiling"), "10");          // the dialog's
        if (std::string(c.preset) == "hot") {
            EXPECT_STREQ(pf.GetString(s, "EndAlpha"), "200");
            EXPECT_STREQ(pf.GetString(s, "StartALpha"), "180");
            EXPECT_STREQ(pf.GetString(s, "MyNote"), "kept");
        } else {
            EXPECT_STREQ(pf.GetString(s, "EndAlpha"), "255");
        }
        // In the file, the flare texture's line goes with the key.
        const std::string text = PresetFileWithSection(stored, "ship", "Laser", c.preset);
        if (std::string(c.preset) == "hot") {
            EXPECT_EQ(text.find("FlareTexture"), std::string::npos) << text;
            EXPECT_NE(text.find("EndAlpha=200\r\n"), std::string::npos) << text;
            EXPECT_NE(text.find("Length=" + std::string(c.length) + "\r\n"), std::string::npos) << text;
        }
    }
    // With Use Flare on, the flare texture is the dialog's.
    laser.SetInt(1115, 1);
    ASSERT_TRUE(ReadPresetFile());
    ASSERT_EQ(StorePreset(SFX_LASER_BEAM, "ship", "hot", &plain), 0);
    ParamFile pf;
    EXPECT_STREQ(pf.GetString(pf.FindSection("ship", "Laser", "hot"), "FlareTexture"), "energy1.tga");
    gun.ReleaseMeshes();
    plain.ReleaseMeshes();
}

// A save the file refuses (here read-only) leaves the database as the file is, so the next Save
// asks about no preset that is not in the file, and takes back the "Saved" line of the last save.
TEST_F(StudioPresets, ARefusedSaveLeavesNoTraceInMemoryOrOnTheSavedLine) {
    namespace fs = std::filesystem;
    testsupport::write_file(dir_ / "kvlsfx.ini", "[old.Sparks.One]\nSpeed=2\n");
    std::vector<std::string> asked;
    appkit::SetMessageHandler([&](const std::string& text, const std::string&, int kind) {
        asked.push_back(text);
        return (kind & 0xF) == appkit::MB_YESNO ? static_cast<int>(appkit::IDYES) : static_cast<int>(appkit::IDOK);
    });
    std::vector<std::string> saved;
    SfxPresetSaveDialog d;
    run(d, [&](appkit::Dialog& x) {
        x.SetItemText(SfxPresetSaveDialog::kModel, "ship");
        x.SetItemText(SfxPresetSaveDialog::kPreset, "first");
        x.Click(SfxPresetSaveDialog::kSave);
        x.RunPending();
        saved.push_back(x.GetItemText(SfxPresetSaveDialog::kSaved));
        fs::permissions(dir_ / "kvlsfx.ini", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        x.SetItemText(SfxPresetSaveDialog::kPreset, "second");
        x.Click(SfxPresetSaveDialog::kSave);
        x.RunPending();
        saved.push_back(x.GetItemText(SfxPresetSaveDialog::kSaved));
        EXPECT_EQ(PresetDatabase.FindSection("ship", "Electricity", "second"), nullptr);
        fs::permissions(dir_ / "kvlsfx.ini", fs::perms::owner_write, fs::perm_options::add);
        x.Click(SfxPresetSaveDialog::kSave);
        x.RunPending();
        saved.push_back(x.GetItemText(SfxPresetSaveDialog::kSaved));
    });
    EXPECT_EQ(saved, (std::vector<std::string>{"Saved ship.Electricity.first", "", "Saved ship.Electricity.second"}));
    // Only the refusal was said: no question about replacing a preset the file lacks.
    EXPECT_EQ(asked, (std::vector<std::string>{"Can't write file " + path("kvlsfx.ini") + ": the file is read-only"}));
    EXPECT_NE(file("kvlsfx.ini").find("[ship.Electricity.second]"), std::string::npos);
}

TEST_F(StudioPresets, UseSfxPresetSelectsTheRememberedModelInAnyCaseFromTheListAsItWas) {
    testsupport::write_file(dir_ / "kvlsfx.ini", "[Alpha.Sparks.a]\nSpeed=1\n\n[Beta.Sparks.b]\nSpeed=1\n");
    ASSERT_TRUE(ReadPresetFile());
    // The file changes before the dialog opens: the list shows the models read before.
    testsupport::write_file(dir_ / "kvlsfx.ini", "[Gamma.Sparks.c]\nSpeed=1\n");
    UseSfxPresetDialog& d = UseSfxPreset();
    d.modelName = "BETA";
    d.use = false;
    std::vector<std::string> choices;
    run(d, [&](appkit::Dialog& x) {
        choices = x.FindControl(UseSfxPresetDialog::kModel)->choices;
        EXPECT_EQ(x.GetItemText(UseSfxPresetDialog::kModel), "Beta");
        x.SetCheck(UseSfxPresetDialog::kUse, true);
        x.Click(appkit::kIdOk);
    });
    EXPECT_EQ(choices, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(d.modelName, "Beta");
    EXPECT_TRUE(d.use);
    ASSERT_EQ(ParamFile::Categories().size(), 1u);  // read again while it opened
    EXPECT_EQ(ParamFile::Categories()[0]->name, "Gamma");
    // A name that is not listed selects the first model.
    d.modelName = "Delta";
    run(d, [&](appkit::Dialog& x) { x.Click(appkit::kIdOk); });
    EXPECT_EQ(d.modelName, "Gamma");
    // The view's command applies the answer.
    appkit::SetDialogHandler([](appkit::Dialog& x) {
        x.SetCheck(UseSfxPresetDialog::kUse, true);
        x.Click(appkit::kIdOk);
    });
    view()->OnCommand(ID_SFX_PRESET_LOAD);
    appkit::SetDialogHandler(nullptr);
    EXPECT_TRUE(Effects.presetApplied);
    EXPECT_EQ(Effects.presetName, "Gamma");
    d.use = false;
    d.modelName.clear();
}

TEST_F(StudioPresets, ExplosionPresetNamesAreTheHeadersSorted) {
    const std::string text(
        "; explosion presets\n"
        "[zeta.one]\n"
        "body,6,,0,ANIMATE-XPL01,1,0,0,15\n"
        "   [Alpha.two]\n"
        "\t[beta.three] trailing words\n"
        "[no closing bracket\n"
        "x[not.a.header]\n"
        "[zeta.one]\n"
        "[]\n"
        "[gamma.four]\r\n");
    EXPECT_EQ(ExplosionPresetNames(text),
              (std::vector<std::string>{"", "Alpha.two", "beta.three", "gamma.four", "zeta.one", "zeta.one"}));
}

TEST_F(StudioPresets, TheXplosionDialogListsTheFileAndAMissingFileIsNamed) {
    XplosionPresetDialog missing;
    run(missing, [](appkit::Dialog& x) { x.Click(appkit::kIdOk); });
    EXPECT_EQ(messages_, (std::vector<std::string>{"Can't open file " + path("kvlxpl.ini")}));
    EXPECT_EQ(missing.name, "");
    testsupport::write_file(dir_ / "kvlxpl.ini", "[ship.b]\n,4,,0,ANIMATE-XPL01,1,0,0,15\n\n  [ship.a]\n,3,,0,ANIMATE-XPL01,1,0,0,15\n");
    XplosionPresetDialog d;
    std::vector<std::string> lines;
    run(d, [&](appkit::Dialog& x) {
        lines = x.FindControl(XplosionPresetDialog::kList)->lines;
        x.ChooseLine(XplosionPresetDialog::kList, 1);
        x.SetCheck(XplosionPresetDialog::kRemove, true);
        x.Click(appkit::kIdOk);
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"ship.a", "ship.b"}));
    EXPECT_EQ(d.name, "ship.b");
    EXPECT_TRUE(d.remove);
}

TEST_F(StudioPresets, XplPresetLoadAttachesThePresetOrSaysWhyNot) {
    testsupport::write_file(dir_ / "kvlxpl.ini", "[ship.a]\n,3,,0,ANIMATE-XPL01,1,0,0,15\n");
    ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")));
    auto answer = [](int line) {
        appkit::SetDialogHandler([line](appkit::Dialog& x) {
            if (line >= 0) x.ChooseLine(XplosionPresetDialog::kList, line);
            x.Click(appkit::kIdOk);
        });
    };
    answer(-1);
    view()->OnCommand(ID_XPL_PRESET_LOAD);
    answer(0);
    view()->OnCommand(ID_XPL_PRESET_LOAD);
    appkit::SetDialogHandler(nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "ERROR!\nName of preset should be a bit longer than zero");
    EXPECT_GT(doc()->GetModel(0)->tagCount, 0);  // the explosion quad
    // A preset that the file no longer holds when the dialog has closed.
    appkit::SetDialogHandler([&](appkit::Dialog& x) {
        x.ChooseLine(XplosionPresetDialog::kList, 0);
        testsupport::write_file(dir_ / "kvlxpl.ini", "[ship.b]\n,3,,0,ANIMATE-XPL01,1,0,0,15\n");
        x.Click(appkit::kIdOk);
    });
    view()->OnCommand(ID_XPL_PRESET_LOAD);
    appkit::SetDialogHandler(nullptr);
    EXPECT_EQ(messages_.back(), "Can't load preset ship.a");
}

}  // namespace
