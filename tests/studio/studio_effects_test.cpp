// The effect settings dialogs: every dialog of the run against its defaults, OK and Cancel, the
// texture pictures and file buttons, the shock-wave type switch, the decal's file button and the
// number prompt; and the effect settings commands of the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/appkit_dialogs.h"
#include "platform/image/bmp.h"
#include "studio/EffectDialogs.h"
#include "studio/resource.h"
#include "studio/zqStudioDoc.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;

// Each test starts from the defaults: the dialogs live for the run, so their values are put back.
class StudioEffectDialogs : public studiotest::StudioApp {
protected:
    // The base fixture is set up first and the defaults are put back after it, so a test begins
    // from the same values whatever ran before it in this process.
    void SetUp() override {
        StudioApp::SetUp();
        ResetAll();
    }
    // Gtest calls this even after a fatal assertion in the test body, so a test that stops halfway
    // still hands default values to the next one. The reset comes before the base teardown, the
    // reverse of SetUp.
    void TearDown() override {
        ResetAll();
        StudioApp::TearDown();
    }
    // Static because it uses nothing of the fixture. The range test also calls it between its
    // cases. The contrail type is a field of the scene's effects and not a dialog value, so it is
    // cleared on its own; 0 means contrails are off.
    static void ResetAll() {
        studiotest::reset_effect_dialogs();
        SceneEffects.contrailType = 0;
    }
    // Runs a dialog with the user's actions; nested dialogs (the file dialogs) go to `file`.
    void run(appkit::Dialog& dialog, const std::function<void(appkit::Dialog&)>& play,
             const std::function<void(appkit::FileDialog&)>& file = {}) {
        // The handler gets each dialog that goes modal, nested ones included, and tells them apart
        // by address. A file dialog goes to `file` only if the caller gave one. Whatever else
        // opens is answered with Escape, so an unexpected dialog cannot leave the test waiting.
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            if (&d == &dialog) play(d);
            else if (auto* f = dynamic_cast<appkit::FileDialog*>(&d); f && file) file(*f);
            else d.PressEscape();
        });
        // The user's actions in `play` run inside this call. Checks on shown text therefore belong
        // in `play`, while checks on stored values can follow run().
        dialog.DoModal();
        // The handler holds references to this call's arguments, so it must be removed before they
        // go out of scope.
        appkit::SetDialogHandler(nullptr);
    }
    // A file dialog answered with a path.
    static std::function<void(appkit::FileDialog&)> choose(const std::string& path) {
        // The path is captured by value because the returned function outlives the parameter,
        // which may be a temporary.
        return [path](appkit::FileDialog& f) {
            f.NameText() = path;
            f.AcceptName();
        };
    }
};

// Three passes. The first pins template, caption and separate identity of each instance, the
// second compares chosen controls with literal values, and the third compares what each open
// dialog shows with its own template. The third alone would not notice a default changed in the
// template, which is why the literals are there.
TEST_F(StudioEffectDialogs, EveryDialogOfTheRunStartsWithItsTemplatesDefaults) {
    const struct {
        FxInstance which;
        int templateId;
        const char* caption;
    } instances[] = {
        {FX_ELECTRICITY, 146, "Electricity Settings"},
        {FX_SPARKS, 147, "Sparks Settings"},
        {FX_LASER, 148, "Laser Type 1 Settings"},
        {FX_CONTRAIL_BITMAP, 148, "Contrail Type 1 (Bitmap) Settings"},
        {FX_ARMOR, 149, "Armor Settings"},
        {FX_LASER_PARTICLES, 149, "Laser Type 2 Settings"},
        {FX_CONTRAIL_PARTICLES, 149, "Contrail Type 2 (Sparks) Settings"},
        {FX_SHOCKWAVE, 150, "Shockwave Settings"},
        {FX_SHIELD, 151, "Shield Settings"},
        {FX_HYPERJUMP, 152, "Hyper Jump Settings"},
        {FX_CONTRAIL_DUST, 153, "Contrail Type 4 (Dust) Settings"},
        {FX_CONTRAIL_SMOKE, 153, "Contrail Type 3 (Smoke) Settings"},
        {FX_BLOOD, 154, "Blood Settings"},
        {FX_DECAL, 169, "Decal Properties"},
    };
    // Template ids repeat in the table: 148 serves two instances, 149 three and 153 two. A caption
    // therefore belongs to the instance and cannot be derived from its template.
    for (const auto& i : instances) {
        EffectSettingsDialog& d = EffectDialog(i.which);
        EXPECT_EQ(d.Template().id, i.templateId) << i.which;
        EXPECT_EQ(d.Title(), i.caption) << i.which;
        // The instances of one template are separate objects.
        for (const auto& j : instances) {
            // Compares addresses, since two settings sharing one object would overwrite each
            // other: an edit to Armor, for example, would show up in Laser Type 2, which has the
            // same template 149.
            if (j.which != i.which) {
                EXPECT_NE(&EffectDialog(j.which), &d);
            }
        }
    }
    // Values of the templates, one or more per template, the awkward ones included.
    const struct {
        FxInstance which;
        int id;
        // Ignored when `name` is set. Otherwise it is compared as a float for a Float control and
        // cast to int for the other types.
        float number;
        const char* name;
    } values[] = {
        {FX_ELECTRICITY, 1075, 10, nullptr},     {FX_ELECTRICITY, 1076, 20, nullptr},
        {FX_ELECTRICITY, 1079, 0, nullptr},      {FX_ELECTRICITY, 1081, 0, "beam19.tga"},
        {FX_SPARKS, 1077, 30, nullptr},          {FX_SPARKS, 1079, 2000, nullptr},
        {FX_SPARKS, 1085, 100, nullptr},         {FX_SPARKS, 1081, 0, "particle_fire.tga"},
        {FX_CONTRAIL_BITMAP, 1087, 500, nullptr}, {FX_CONTRAIL_BITMAP, 1083, 10, nullptr},
        {FX_LASER, 1115, 0, nullptr},            {FX_LASER, 1089, 0, "energy1.tga"},
        {FX_LASER, 1081, 0, "beam7.tga"},        {FX_ARMOR, 1072, 20, nullptr},
        {FX_CONTRAIL_PARTICLES, 1082, 50, nullptr}, {FX_SHOCKWAVE, 1089, 64, nullptr},
        {FX_SHOCKWAVE, 1093, 25, nullptr},       {FX_SHOCKWAVE, 1103, 32, nullptr},
        {FX_SHOCKWAVE, 1108, 1, nullptr},        {FX_SHOCKWAVE, 1101, 0, nullptr},
        {FX_SHOCKWAVE, 1107, 1, nullptr},        {FX_SHOCKWAVE, 1111, 0, "shock3.tga"},
        {FX_SHOCKWAVE, 1109, 0, "cloud128.tga"}, {FX_SHIELD, 1117, 3, nullptr},
        {FX_SHIELD, 1118, 1, nullptr},           {FX_SHIELD, 1081, 0, "shield1.tga"},
        {FX_HYPERJUMP, 1083, 0.2f, nullptr},     {FX_HYPERJUMP, 1082, 500, nullptr},
        {FX_HYPERJUMP, 1081, 0, "particle_silver.tga"}, {FX_CONTRAIL_DUST, 1122, 3, nullptr},
        {FX_CONTRAIL_SMOKE, 1123, 0.5f, nullptr}, {FX_CONTRAIL_SMOKE, 1124, 20, nullptr},
        {FX_CONTRAIL_DUST, 1081, 0, "smoke3.tga"}, {FX_BLOOD, 1079, 3000, nullptr},
        {FX_BLOOD, 1131, 0, nullptr},            {FX_BLOOD, 1111, 0, "blood2.tga"},
        {FX_BLOOD, 1109, 0, "blood1.tga"},       {FX_DECAL, 1149, 15, nullptr},
        {FX_DECAL, 1155, 1, nullptr},            {FX_DECAL, 1160, 1, nullptr},
        {FX_DECAL, 1081, 0, "energy1.tga"},
    };
    // The control is looked up in the template first, because its type decides which getter the
    // value is read with.
    for (const auto& v : values) {
        const EffectSettingsDialog& d = EffectDialog(v.which);
        const FxControl* control = nullptr;
        for (const FxControl& c : d.Template().controls)
            if (c.id == v.id) control = &c;
        // Fatal, as the pointer is dereferenced just below. It fails when the template has no
        // control with this id.
        ASSERT_NE(control, nullptr) << v.which << " " << v.id;
        if (v.name) {
            EXPECT_EQ(d.Name(v.id), v.name) << v.id;
        } else if (control->type == FxType::Float) {
            EXPECT_FLOAT_EQ(d.Float(v.id), v.number) << v.which << " " << v.id;
        } else {
            EXPECT_EQ(d.Int(v.id), static_cast<int>(v.number)) << v.which << " " << v.id;
        }
    }
    // And every control of every dialog holds its template's default, shown when it opens.
    for (int k = 0; k < FX_INSTANCE_COUNT; ++k) {
        // The cast relies on the instances being numbered from 0 without gaps up to
        // FX_INSTANCE_COUNT. An instance added within that range is covered here even if it has no
        // row in the tables above.
        EffectSettingsDialog& d = EffectDialog(static_cast<FxInstance>(k));
        run(d, [&](appkit::Dialog&) {
            for (const FxControl& c : d.Template().controls) {
                const std::string shown = d.GetItemText(c.id);
                switch (c.type) {
                case FxType::Name: EXPECT_EQ(shown, c.name) << k << " " << c.id; break;
                // Parsed back before comparing, so the test does not depend on how the decimal is
                // written. Integers are compared as text instead: a default of 10 must show as
                // exactly "10".
                case FxType::Float: EXPECT_FLOAT_EQ(std::stof(shown), c.number) << c.id; break;
                case FxType::Int: EXPECT_EQ(shown, std::to_string(static_cast<int>(c.number))) << c.id; break;
                // A check box has no text to compare, so its flag is read; a default other than 0
                // means checked.
                case FxType::Check: EXPECT_EQ(d.FindControl(c.id)->checked, c.number != 0) << c.id; break;
                // For a radio group the template's number is the index of the chosen button, so 0
                // stands for the first.
                case FxType::Radio: EXPECT_EQ(d.RadioChosen(c.id), static_cast<int>(c.number)) << c.id; break;
                }
            }
        });
    }
}

// Opens the same dialog three times: edited and cancelled, edited and accepted, then only read.
TEST_F(StudioEffectDialogs, OkStoresCancelKeepsAndTheNextOpeningShowsTheKeptValue) {
    EffectSettingsDialog& d = EffectDialog(FX_SPARKS);
    run(d, [](appkit::Dialog& x) {
        x.SetItemText(1072, "12.5");
        x.SetItemText(1082, "37");
        x.PressEscape();
    });
    // 10 and 50 are the template's defaults, so the cancelled 12.5 and 37 went nowhere.
    EXPECT_FLOAT_EQ(d.Float(1072), 10.0f);
    EXPECT_EQ(d.Int(1082), 50);
    std::string shown;
    run(d, [&](appkit::Dialog& x) {
        // Read before anything is typed. It must be "10" again, which shows that the cancelled
        // text did not survive in the controls either.
        shown = x.GetItemText(1072);
        x.SetItemText(1072, "12.5");
        x.SetItemText(1082, "37");
        x.Click(appkit::kIdOk);
    });
    EXPECT_EQ(shown, "10");
    EXPECT_FLOAT_EQ(d.Float(1072), 12.5f);
    EXPECT_EQ(d.Int(1082), 37);
    // Shows that stored values travel back into the controls: 12.5 and 37 were accepted by the
    // previous opening and come out as the text "12.5 37".
    run(d, [&](appkit::Dialog& x) { shown = x.GetItemText(1072) + " " + x.GetItemText(1082); });
    EXPECT_EQ(shown, "12.5 37");
}

// Pressing the file button and choosing a file acts like a partial OK: all controls are stored at
// that moment, so a later Escape has nothing left to undo. Cancelling the file dialog skips that
// store.
TEST_F(StudioEffectDialogs, AFileButtonStoresEveryControlSoCancelKeepsTheTypedValueAndTheNewTexture) {
    EffectSettingsDialog& d = EffectDialog(FX_ELECTRICITY);
    run(
        d,
        [](appkit::Dialog& x) {
            x.SetItemText(1074, "3.5");
            x.Click(1080);  // the picture button
            x.RunPending();
            EXPECT_EQ(x.GetItemText(1081), "bolt.tga");  // shown on the static
            x.PressEscape();
        },
        choose(path("textures/bolt.tga")));
    // 3.5 was typed before the button was pressed and is kept although the dialog was closed with
    // Escape.
    EXPECT_FLOAT_EQ(d.Float(1074), 3.5f);
    EXPECT_EQ(d.Name(1081), "bolt.tga");  // without its folder
    // A cancelled file dialog changes nothing.
    run(
        d,
        [](appkit::Dialog& x) {
            x.SetItemText(1074, "9");
            x.Click(1080);
            x.PressEscape();
        },
        [](appkit::FileDialog& f) { f.PressEscape(); });
    // Still 3.5 and not 9: with the file dialog cancelled nothing was stored, and Escape then
    // dropped the typed text.
    EXPECT_FLOAT_EQ(d.Float(1074), 3.5f);
    EXPECT_EQ(d.Name(1081), "bolt.tga");
}

TEST_F(StudioEffectDialogs, PicturesShowLoadableTexturesAndAFailedFirstPictureLeavesTheSecondUndrawn) {
    // A 4 x 2 picture: its left half red, its right half blue (rows bottom first in the file).
    std::vector<uint32_t> px = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF,
                                0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
    // Both rows hold the same pixels, so the order of rows in the file cannot influence the
    // result; only left and right matter.
    testsupport::write_file(dir_ / "halves.bmp", plat::bmp_write(4, 2, px.data()));
    EffectSettingsDialog& d = EffectDialog(FX_LASER);
    d.SetName(1081, "halves.bmp");
    d.SetName(1089, "halves.bmp");
    const appkit::Dialog::Control *beam = nullptr, *flare = nullptr;
    run(d, [&](appkit::Dialog& x) {
        beam = x.FindControl(1080);
        flare = x.FindControl(1088);
        // A fatal assertion inside a lambda leaves only the lambda. The test goes on after run(),
        // but the dereferences below are skipped.
        ASSERT_TRUE(beam && flare);
        ASSERT_EQ(beam->pictureWidth, kTexturePictureSize);
        // Fatal because front() and back() on an empty picture would be undefined behaviour.
        ASSERT_EQ(beam->picture.size(), static_cast<size_t>(kTexturePictureSize * kTexturePictureSize));
        // The mask drops the top byte and compares red, green and blue only: 0xFFFF0000 becomes
        // 0xFF0000. The first pixel lies in the left half and the last one in the right half.
        EXPECT_EQ(beam->picture.front() & 0xFFFFFF, 0xFF0000u);  // stretched: left red, right blue
        EXPECT_EQ(beam->picture.back() & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(flare->pictureWidth, kTexturePictureSize);
    });
    // The beam texture missing: neither picture is drawn at this opening, the names stay.
    d.SetName(1081, "nothere.tga");
    // The second name still points to halves.bmp, which loaded a moment ago, so its empty picture
    // can only come from the first one failing. It also shows that pictures of the previous
    // opening are not left standing in the controls.
    run(d, [&](appkit::Dialog& x) {
        EXPECT_TRUE(x.FindControl(1080)->picture.empty());
        EXPECT_TRUE(x.FindControl(1088)->picture.empty());
        EXPECT_EQ(x.GetItemText(1081), "nothere.tga");
    });
    // A texture that cannot be loaded for a picture is passed over silently; no message box
    // appears.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(StudioEffectDialogs, TheShockwaveTypeSwitchKeepsOneTextureNamePerTypeAndGreysTheOtherType) {
    // The cast gives access to `remembered`, the texture names kept per type. It is valid only for
    // this instance, which is a ShockwaveDialog.
    auto& d = static_cast<ShockwaveDialog&>(EffectDialog(FX_SHOCKWAVE));
    const std::vector<int> flat = {1088, 1089, 1090, 1093, 1086, 1087};
    const std::vector<int> shell = {1103, 1107, 1105, 1106, 1108, 1110};
    // `on` is the state expected of the whole list. Control 1091 is checked on each call as well,
    // because it must stay enabled whichever type is chosen.
    auto enabled = [&](appkit::Dialog& x, const std::vector<int>& ids, bool on) {
        for (int id : ids) EXPECT_EQ(x.IsItemEnabled(id), on) << id;
        EXPECT_TRUE(x.IsItemEnabled(1091));  // common to both
    };
    std::vector<std::string> names;
    // The names gathered on the way are shock3 (2D default), shock11 (3D default), ring (just
    // chosen), shock3 (back to 2D) and shock11 (3D again). The last shows that a switch reloads
    // the remembered name and drops a choice not yet confirmed by OK.
    run(
        d,
        [&](appkit::Dialog& x) {
            names.push_back(x.GetItemText(ShockwaveDialog::kTexture1));
            enabled(x, flat, true);
            enabled(x, shell, false);
            x.SetRadio(ShockwaveDialog::k3D, 1);
            x.Click(ShockwaveDialog::k3D);
            x.RunPending();
            names.push_back(x.GetItemText(ShockwaveDialog::kTexture1));
            enabled(x, flat, false);
            enabled(x, shell, true);
            x.Click(1080);  // a texture for the 3D type
            x.RunPending();
            names.push_back(x.GetItemText(ShockwaveDialog::kTexture1));
            x.SetRadio(ShockwaveDialog::kType, 0);
            x.Click(ShockwaveDialog::kType);
            x.RunPending();
            names.push_back(x.GetItemText(ShockwaveDialog::kTexture1));
            x.SetRadio(ShockwaveDialog::k3D, 1);
            x.Click(ShockwaveDialog::k3D);
            x.RunPending();
            names.push_back(x.GetItemText(ShockwaveDialog::kTexture1));  // not kept without OK
            // The file has to be chosen a second time because the switch to 2D and back dropped
            // it. This time OK follows directly, which makes it the remembered 3D name.
            x.Click(1080);
            x.RunPending();
            x.Click(appkit::kIdOk);
        },
        choose(path("ring.tga")));
    EXPECT_EQ(names, (std::vector<std::string>{"shock3.tga", "shock11.tga", "ring.tga", "shock3.tga", "shock11.tga"}));
    EXPECT_EQ(d.Int(ShockwaveDialog::kType), 1);
    // Index 1 is the 3D type and index 0 the 2D type, the same numbers the radio group stores.
    // Only the entry of the type in use at OK changes.
    EXPECT_EQ(d.remembered[1], "ring.tga");
    EXPECT_EQ(d.remembered[0], "shock3.tga");
    // The next opening starts with the 3D type's own name; switching shows the 2D one.
    d.SetName(ShockwaveDialog::kTexture1, "other.tga");
    // The stored field now says other.tga, yet ring.tga is shown: on opening, the text is taken
    // from the name remembered for the stored type, here 1, and not from the field.
    run(d, [&](appkit::Dialog& x) {
        EXPECT_EQ(x.GetItemText(ShockwaveDialog::kTexture1), "ring.tga");
        enabled(x, shell, true);
        x.SetRadio(ShockwaveDialog::kType, 0);
        x.Click(ShockwaveDialog::kType);
        x.RunPending();
        EXPECT_EQ(x.GetItemText(ShockwaveDialog::kTexture1), "shock3.tga");
    });
}

// The first run looks at the filters and cancels, the second chooses a film. The name comes back
// without its folder, as with the texture buttons.
TEST_F(StudioEffectDialogs, TheDecalFileButtonOffersPicturesAndFilmsAndKeepsTheNameOnCancel) {
    EffectSettingsDialog& d = EffectDialog(FX_DECAL);
    std::vector<appkit::FileFilter> filters;
    std::string ext = "unset";
    run(
        d,
        [](appkit::Dialog& x) {
            x.Click(DecalDialog::kFileButton);
            x.RunPending();
            x.PressEscape();
        },
        [&](appkit::FileDialog& f) {
            // Copied out while the file dialog is open, so that the checks can run after both
            // dialogs have closed.
            filters = f.Filters();
            f.PressEscape();
        });
    EXPECT_EQ(d.Name(DecalDialog::kFileName), "energy1.tga");
    // Fatal, because the entries at index 1 and 2 are read next.
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[1].description, "Animated Bitmaps (*.avi)");
    EXPECT_EQ(filters[2].description, "All Files (*.avi;*.bmp;*.tga;*.pcx))");  // as the dialog has always shown it
    EXPECT_EQ(filters[2].patterns, (std::vector<std::string>{"*.avi", "*.bmp", "*.tga", "*.pcx"}));
    run(
        d,
        [](appkit::Dialog& x) {
            x.SetItemText(1149, "22");
            x.Click(DecalDialog::kFileButton);
            x.RunPending();
            EXPECT_EQ(x.GetItemText(DecalDialog::kFileName), "blast.avi");
            x.PressEscape();
        },
        choose(path("films/blast.avi")));
    EXPECT_EQ(d.Name(DecalDialog::kFileName), "blast.avi");
    // The typed 22 is kept in spite of Escape, since choosing a file stores all controls in this
    // dialog too.
    EXPECT_FLOAT_EQ(d.Float(1149), 22.0f);
}

// OK stores the controls one after another and stops at the first that does not parse. Fields
// before it keep their new values, and those after it keep their old ones.
TEST_F(StudioEffectDialogs, ANumberThatDoesNotParseIsPromptedAndTheDialogStaysOpen) {
    EffectSettingsDialog& d = EffectDialog(FX_CONTRAIL_DUST);
    bool open = false;
    int focus = 0;
    run(d, [&](appkit::Dialog& x) {
        x.SetItemText(1121, "0.75");   // before the bad field: stored
        x.SetItemText(1122, "three");  // "Init Size Min"
        x.SetItemText(1082, "12");     // after it: not stored
        x.Click(appkit::kIdOk);
        x.RunPending();
        open = x.IsOpen();
        focus = x.Focus();
        // Digits followed by other characters are refused as well, so this second OK produces the
        // second message.
        x.SetItemText(1122, "3x");
        x.Click(appkit::kIdOk);
        x.RunPending();
    });
    EXPECT_TRUE(open);
    // The focus goes to the field that was refused, so the user can correct it at once.
    EXPECT_EQ(focus, 1122);
    ASSERT_EQ(messages_.size(), 2u);
    // The prompt is preceded by the dialog's title, which tells the user where the bad number is.
    EXPECT_EQ(messages_[0], std::string("Contrail Type 4 (Dust) Settings: ") + appkit::kPromptNumber);
    EXPECT_FLOAT_EQ(d.Float(1121), 0.75f);
    // This 3 is the template's default, not the start of "3x"; neither refused text was stored.
    EXPECT_FLOAT_EQ(d.Float(1122), 3.0f);
    // The value the field held before. The typed 12 was never reached, because both attempts
    // stopped at 1122.
    EXPECT_EQ(d.Int(1082), kMaxSmokeParticles);
}

// Every effect dialog's numbers take a range: decimals within 1e+06 either way, integers (rates,
// tilings) from 0 to 1e+06, particle counts from 0 to 100000 (blood drops and hyper-jump sparks
// to 500, smoke and dust puffs to 100, Sparks to 50), segments from 1 to 64. A value outside is refused with
// the range and the dialog keeps the value it had; the ends are taken.
TEST_F(StudioEffectDialogs, EveryNumberOfAnEffectDialogIsTakenOnlyWithinItsRange) {
    struct Case {
        FxInstance fx;
        int field;
        // Chooses the getter for the field: Int when true, Float when false.
        bool integer;
        const char* text;
        const char* said;  // "" when taken
    } const cases[] = {
        {FX_CONTRAIL_DUST, 1082, true, "-1", "Please enter an integer from 0 to 50."},
        {FX_CONTRAIL_DUST, 1082, true, "51", "Please enter an integer from 0 to 50."},
        {FX_CONTRAIL_DUST, 1082, true, "50", ""},
        {FX_CONTRAIL_SMOKE, 1082, true, "100", "Please enter an integer from 0 to 50."},
        {FX_BLOOD, 1082, true, "100000", "Please enter an integer from 0 to 500."},
        {FX_BLOOD, 1082, true, "501", "Please enter an integer from 0 to 500."},
        {FX_BLOOD, 1082, true, "500", ""},
        {FX_HYPERJUMP, 1082, true, "501", "Please enter an integer from 0 to 500."},
        {FX_HYPERJUMP, 1082, true, "500", ""},
        {FX_CONTRAIL_PARTICLES, 1082, true, "100001", "Please enter an integer from 0 to 100000."},
        {FX_CONTRAIL_PARTICLES, 1082, true, "100000", ""},
        {FX_SPARKS, 1082, true, "1000000", "Please enter an integer from 0 to 50."},
        {FX_SPARKS, 1082, true, "51", "Please enter an integer from 0 to 50."},
        {FX_SPARKS, 1082, true, "50", ""},
        {FX_SPARKS, 1079, true, "1000001", "Please enter an integer from 0 to 1000000."},
        {FX_SPARKS, 1079, true, "1000000", ""},
        {FX_CONTRAIL_DUST, 1121, false, "1e7", "Please enter a number from -1e+06 to 1e+06."},
        {FX_CONTRAIL_DUST, 1121, false, "-1e38", "Please enter a number from -1e+06 to 1e+06."},
        {FX_CONTRAIL_DUST, 1121, false, "-1e6", ""},
        // Segments: a ring, shell or shield of at most 64 either way.
        {FX_SHOCKWAVE, 1094, true, "-32", "Please enter an integer from 1 to 64."},
        {FX_SHOCKWAVE, 1094, true, "1000000", "Please enter an integer from 1 to 64."},
        {FX_SHOCKWAVE, 1103, true, "65", "Please enter an integer from 1 to 64."},
        {FX_SHOCKWAVE, 1103, true, "64", ""},
        {FX_SHIELD, 1119, true, "0", "Please enter an integer from 1 to 64."},
        {FX_SHIELD, 1120, true, "1000000", "Please enter an integer from 1 to 64."},
        {FX_SHIELD, 1120, true, "64", ""},
        {FX_SHIELD, 1117, true, "0", ""},
        // Amounts in decimals: the Laser's Tiling and the Blood's Birth Rate.
        {FX_LASER, 1086, false, "-0.5", "Please enter a number from 0 to 1e+06."},
        {FX_LASER, 1086, false, "2.5", ""},
        {FX_BLOOD, 1097, false, "-10", "Please enter a number from 0 to 1e+06."},
        {FX_BLOOD, 1097, false, "0", ""},
        {FX_BLOOD, 1097, false, "12.75", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Needed per case, since several cases use the same field. An accepted 50 would otherwise
        // become the old value that the next case compares with.
        ResetAll();
        messages_.clear();
        EffectSettingsDialog& d = EffectDialog(c.fx);
        // Both kinds are held as float so that one comparison serves them. The largest integer
        // taken here, 1000000, is below 2^24 (16777216), so the conversion is exact.
        const float before = c.integer ? static_cast<float>(d.Int(c.field)) : d.Float(c.field);
        bool open = false;
        run(d, [&](appkit::Dialog& x) {
            x.SetItemText(c.field, c.text);
            x.Click(appkit::kIdOk);
            x.RunPending();
            open = x.IsOpen();
            // After a refusal the dialog is still open; Escape closes it without another attempt
            // to store.
            if (open) x.PressEscape();
        });
        // Example: Shield field 1120 with "64" has an empty text, so the dialog must have closed,
        // with no message and 64 stored. With "1000000" it must still be open, with one message
        // and the default unchanged.
        const bool taken = *c.said == '\0';
        EXPECT_EQ(open, !taken);
        const float after = c.integer ? static_cast<float>(d.Int(c.field)) : d.Float(c.field);
        if (taken) {
            EXPECT_TRUE(messages_.empty());
            EXPECT_FLOAT_EQ(after, std::stof(c.text));
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            // Searched for and not compared whole, because the message begins with the dialog's
            // title.
            EXPECT_NE(messages_[0].find(c.said), std::string::npos) << messages_[0];
            EXPECT_FLOAT_EQ(after, before);
        }
    }
}

// Each Settings item of the Effects menu opens its effect's dialog, titled with the effect's name
// as the menu shows it; the laser's and the contrail's follow their type, each type its own dialog.
TEST_F(StudioEffectDialogs, SettingsCommandsOpenTheirDialogsAndContrailsFollowTheirType) {
    std::vector<std::string> opened;
    std::vector<const appkit::Dialog*> seen;
    // `opened` takes the titles of effect dialogs only, while `seen` takes every dialog. Comparing
    // `seen` later therefore also rules out any other dialog popping up. Escape leaves the
    // settings as they are.
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        if (dynamic_cast<EffectSettingsDialog*>(&d)) opened.push_back(d.Title());
        seen.push_back(&d);
        d.PressEscape();
    });
    for (int id : {ID_ELECTRICITY_SETTINGS, ID_SPARKS_SETTINGS, ID_LASER_SETTINGS, ID_SHOCKWAVE_SETTINGS,
                   ID_SHIELD_SETTINGS, ID_ARMOR_SETTINGS, ID_HYPERJUMP_SETTINGS, ID_BLOOD_SETTINGS, ID_DECAL_SETTINGS})
        EXPECT_TRUE(view()->OnCommand(id)) << id;
    // The titles must come in the order of the ids in the loop above, one dialog per command.
    EXPECT_EQ(opened, (std::vector<std::string>{"Electricity Settings", "Sparks Settings", "Laser Type 1 Settings",
                                                "Shockwave Settings", "Shield Settings", "Armor Settings",
                                                "Hyper Jump Settings", "Blood Settings", "Decal Properties"}));
    opened.clear();
    Effects.laserType = 2;
    view()->OnCommand(ID_LASER_SETTINGS);
    EXPECT_EQ(opened, (std::vector<std::string>{"Laser Type 2 Settings"}));
    // Put back by hand, because the laser commands at the end of this test are meant to run with
    // type 0.
    Effects.laserType = 0;
    // Contrails: off opens nothing but asks for a rebuild; each type opens its own dialog.
    opened.clear();
    seen.clear();
    // Cleared first, so that finding it true afterwards proves the command set it.
    ContrailRestart = false;
    view()->OnCommand(ID_CONTRAIL_SETTINGS);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(ContrailRestart);
    // Types 1 to 4 must open bitmap, particles, smoke and dust in that order. Smoke and dust share
    // template 153, so the objects are compared as well as the titles.
    for (int type = 1; type <= 4; ++type) {
        SceneEffects.contrailType = type;
        view()->OnCommand(ID_CONTRAIL_SETTINGS);
    }
    EXPECT_EQ(seen, (std::vector<const appkit::Dialog*>{&EffectDialog(FX_CONTRAIL_BITMAP), &EffectDialog(FX_CONTRAIL_PARTICLES),
                                                         &EffectDialog(FX_CONTRAIL_SMOKE), &EffectDialog(FX_CONTRAIL_DUST)}));
    EXPECT_EQ(opened, (std::vector<std::string>{"Contrail Type 1 (Bitmap) Settings", "Contrail Type 2 (Sparks) Settings",
                                                "Contrail Type 3 (Smoke) Settings", "Contrail Type 4 (Dust) Settings"}));
    // Laser settings ask for a rebuild only on OK.
    LaserRestart = false;
    // The handler installed at the top still answers with Escape here, so this is the cancelled
    // case and the flag must stay false.
    view()->OnCommand(ID_LASER_SETTINGS);
    EXPECT_FALSE(LaserRestart);
    // Replaces the earlier handler, so the same command now ends with OK and must raise the flag.
    appkit::SetDialogHandler([](appkit::Dialog& d) { d.Click(appkit::kIdOk); });
    view()->OnCommand(ID_LASER_SETTINGS);
    EXPECT_TRUE(LaserRestart);
}

}  // namespace
