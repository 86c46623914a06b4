// The lights dialog: the list in the renderer's order and the revolving-light records that follow
// it, Add and Remove, the type entries, the captions, applying only on a light change, Add and OK
// (Esc keeps the renderer as it was), and the Lights Dialog command's moving lights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/appkit_dialogs.h"
#include "studio/LightsDlg.h"
#include "studio/resource.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;
using studiotest::near;

// Fixture for tests that drive the real LightsDialog through a scripted handler and then check the
// renderer, the dialog's fields and two globals, RevolvingLightList and LightsMoving. Both globals
// outlive a test, so they are reset before and after each one; otherwise records naming one test's
// light indices would reach the next.
class StudioLights : public studiotest::StudioApp {
protected:
    void SetUp() override {
        StudioApp::SetUp();
        RevolvingLightList.clear();
        LightsMoving = false;
    }
    void TearDown() override {
        RevolvingLightList.clear();
        LightsMoving = false;
        StudioApp::TearDown();
    }
    // Reads the global on every call, so it follows whichever renderer is current; CurrentRenderer
    // must not be null here.
    GfxD3D& g() { return *CurrentRenderer; }
    // Runs the dialog with the user's actions; the dialog as it was left.
    void run(LightsDialog& dialog, const std::function<void(LightsDialog&)>& play) {
        // Dialogs are told apart by address: the script plays only on the dialog under test, and
        // another one opened meanwhile gets Esc, so it cannot receive clicks meant for this one.
        // The lambda refers to run's own parameters, so it has to be installed before DoModal and
        // is meant only for dialogs opened before run returns.
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            if (&d == &dialog) play(dialog);
            else d.PressEscape();
        });
        dialog.DoModal();
    }
    // A speed of 0 makes a still record; fields not set here keep RevolvingLight's defaults.
    static RevolvingLight record(int light, float speed = 0.0f) {
        RevolvingLight r;
        r.index = light;
        r.speed = speed;
        return r;
    }
    // Keeps the list's order, so comparing the result checks the order of the records as well as
    // which ones are left.
    static std::vector<int> indices() {
        std::vector<int> out;
        for (const RevolvingLight& r : RevolvingLightList) out.push_back(r.index);
        return out;
    }
};

// Removing light 1 of 0..3 leaves 0, 2 and 3: the remaining lights keep their indices, so a line's
// place and its light's number can differ.
TEST_F(StudioLights, TheListFollowsTheRenderersOrderAndRecordsOfGoneLightsAreDropped) {
    for (int i = 0; i < 4; ++i) g().AddLight();
    g().RemoveLight(1);
    // Out of order and with one record for the removed light, so both the sorting and the dropping
    // show. Light 2 has no record and gets none. The script never clicks OK, so the list is
    // brought into line without it.
    RevolvingLightList = {record(3, 1.0f), record(1, 1.0f), record(0)};
    LightsDialog dialog(g());
    std::vector<std::string> lines;
    run(dialog, [&](LightsDialog& d) { lines = d.FindControl(LightsDialog::kList)->lines; });
    EXPECT_EQ(lines, (std::vector<std::string>{"Light 0", "Light 2", "Light 3"}));
    EXPECT_EQ(indices(), (std::vector<int>{0, 3}));  // the removed light's record is gone, order as the renderer's
}

// ListChosen gives a place in the list while edited holds a renderer index. From lights 0, 1, 2:
// removing place 2 selects place 1 (light 1); removing place 0 then selects place 0, which is
// again light 1.
TEST_F(StudioLights, RemoveSelectsTheSamePlaceOrTheOneBeforeAtTheEnd) {
    for (int i = 0; i < 3; ++i) g().AddLight();
    LightsDialog dialog(g());
    run(dialog, [&](LightsDialog& d) {
        d.ChooseLine(LightsDialog::kList, 2);
        d.Click(LightsDialog::kRemove);  // the last entry: the one before it
        d.RunPending();
        EXPECT_EQ(d.ListChosen(LightsDialog::kList), 1);
        EXPECT_EQ(d.edited, 1);
        d.ChooseLine(LightsDialog::kList, 0);
        d.Click(LightsDialog::kRemove);  // the first: the same place, now light 1
        d.RunPending();
        EXPECT_EQ(d.ListChosen(LightsDialog::kList), 0);
        EXPECT_EQ(d.edited, 1);
        d.Click(LightsDialog::kRemove);
        d.RunPending();
        EXPECT_EQ(d.edited, -1);  // none left
        d.Click(LightsDialog::kRemove);  // nothing to remove
        d.PressEscape();
    });
    // The dialog was left with Esc, yet the lights stay removed: Remove acts on the renderer at
    // once and Esc does not bring them back.
    EXPECT_EQ(g().GetLightCount(), 0);
}

TEST_F(StudioLights, AddAppendsAStillRecordAndEditsTheNewLightAfterApplyingTheEditedOne) {
    const int first = g().AddLight();
    LightsDialog dialog(g());
    run(dialog, [&](LightsDialog& d) {
        // Typed but not confirmed with OK. Since the dialog is later left with Esc, the 4 found in
        // the renderer can only have been written by Add.
        d.SetItemText(LightsDialog::kPosX, "4");
        d.Click(LightsDialog::kAdd);
        d.RunPending();
        EXPECT_EQ(d.edited, 1);
        EXPECT_EQ(d.ListChosen(LightsDialog::kList), 1);
        d.PressEscape();
    });
    Vector3 p;
    g().GetLightPosition(first, p);
    EXPECT_FLOAT_EQ(p.x, 4.0f);  // applied before Add
    // One record for two lights: Add made it for the new light 1, and the first light, which had
    // none, still has none.
    ASSERT_EQ(RevolvingLightList.size(), 1u);
    const RevolvingLight& r = RevolvingLightList[0];
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.axis, 0);
    EXPECT_EQ(r.speed, 0.0f);
    EXPECT_TRUE(near(r.position, Vector3(0, 0, 0)));
    EXPECT_EQ(r.position.w, 1.0f);
    EXPECT_EQ(r.spare, -1);
    // With no light at all the dialog opens empty and Add still works.
    g().RemoveLight(0);
    // Both lights are gone now, so the dialog below opens with edited at -1, and the light it adds
    // takes index 0 again.
    g().RemoveLight(1);
    LightsDialog empty(g());
    run(empty, [](LightsDialog& d) {
        EXPECT_EQ(d.edited, -1);
        d.Click(LightsDialog::kAdd);
        d.RunPending();
        EXPECT_EQ(d.edited, 0);
        d.Click(appkit::kIdOk);
    });
    EXPECT_EQ(g().GetLightCount(), 1);
}

TEST_F(StudioLights, TypeEntriesMapToTheRenderersTypesAndOthersArePoint) {
    // Entries 0 to 2 map to themselves; 3 and -1 lie outside the list on either side and fall back
    // to 0.
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(light_type_of_entry(c[0]), c[1]) << c[0];
    const int light = g().AddLight();
    // Entry 0 comes last, after 2 was applied, so it passes only if the dialog really changes the
    // type back. Each pass opens a new dialog on the same light.
    for (int entry : {1, 2, 0}) {
        LightsDialog dialog(g());
        run(dialog, [&](LightsDialog& d) {
            d.ListChoose(LightsDialog::kType, entry);
            d.Click(appkit::kIdOk);
        });
        int kind = -1;
        g().GetLightType(light, kind);
        EXPECT_EQ(kind, entry);
    }
}

TEST_F(StudioLights, EscapeLeavesTheRendererAsItWasAndOkAppliesEverything) {
    const int light = g().AddLight();
    g().SetLightRange(light, 50.0f);
    LightsDialog cancelled(g());
    run(cancelled, [](LightsDialog& d) {
        d.SetItemText(LightsDialog::kRange, "99");
        d.SetCheck(LightsDialog::kEnabled, false);
        d.PressEscape();
    });
    // The starting values differ from the expected 50 and true, so a query that fills in nothing
    // fails the test.
    float range = 0;
    bool on = false;
    g().GetLightRange(light, range);
    g().IsLightEnabled(light, on);
    EXPECT_FLOAT_EQ(range, 50.0f);
    EXPECT_TRUE(on);
    LightsDialog applied(g());
    run(applied, [](LightsDialog& d) {
        d.SetItemText(LightsDialog::kRange, "99");
        d.SetItemText(LightsDialog::kDirY, "-1");
        d.SetItemText(LightsDialog::kAtt2, "0.5");
        d.SetCheck(LightsDialog::kEnabled, false);
        d.Click(appkit::kIdOk);
    });
    g().GetLightRange(light, range);
    g().IsLightEnabled(light, on);
    Vector3 dir;
    g().GetLightDirection(light, dir);
    float a0 = 0, a1 = 0, a2 = 0;
    g().GetLightAttenuation(light, a0, a1, a2);
    EXPECT_FLOAT_EQ(range, 99.0f);
    EXPECT_FALSE(on);
    EXPECT_FLOAT_EQ(dir.y, -1.0f);
    EXPECT_FLOAT_EQ(a2, 0.5f);
    // A number that does not parse keeps the dialog open with the prompt.
    LightsDialog bad(g());
    bool open = false;
    run(bad, [&](LightsDialog& d) {
        d.SetItemText(LightsDialog::kRange, "wide");
        d.Click(appkit::kIdOk);
        d.RunPending();
        // Must be read before the Esc below, which closes the dialog in any case.
        open = d.IsOpen();
        d.PressEscape();
    });
    EXPECT_TRUE(open);
    // Stops the test here when there is no message, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(messages_.empty());
    EXPECT_NE(messages_.back().find(appkit::kPromptNumber), std::string::npos);
}

// Each number of a light takes a range: one outside is refused with it, the dialog stays open
// and the renderer's light keeps its value; the ends of a range are taken.
TEST_F(StudioLights, ALightsNumbersAreTakenOnlyWithinTheirRanges) {
    // Each case changes one field and leaves the others at valid values, so a refusal can only
    // come from that field.
    struct Case {
        int field;
        const char* text;
        const char* said;  // "" when taken
    } const cases[] = {
        {LightsDialog::kPosX, "2e6", "Please enter a number from -1e+06 to 1e+06."},
        {LightsDialog::kDirZ, "-1e30", "Please enter a number from -1e+06 to 1e+06."},
        {LightsDialog::kRange, "-1", "Please enter a number from 0 to 1e+06."},
        {LightsDialog::kAtt1, "-0.5", "Please enter a number from 0 to 1e+06."},
        {LightsDialog::kOuter, "4", "Please enter a number from 0 to 3.1416."},
        {LightsDialog::kInner, "-0.1", "Please enter a number from 0 to 3.1416."},
        {LightsDialog::kRange, "1e6", ""},
        {LightsDialog::kOuter, "3.14159", ""},
    };
    const int light = g().AddLight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set again on each pass because a taken case changes the light: after "1e6" its range
        // would no longer be the 50 that the checks below expect.
        g().SetLightPosition(light, Vector3(1, 2, 3));
        g().SetLightDirection(light, Vector3(0, 0, 1));
        g().SetLightRange(light, 50.0f);
        g().SetLightAttenuation(light, 1.0f, 0.0f, 0.0f);
        g().SetLightCone(light, 0.5f, 1.0f);
        messages_.clear();
        LightsDialog dialog(g());
        bool open = false;
        run(dialog, [&](LightsDialog& d) {
            d.SetItemText(c.field, c.text);
            d.Click(appkit::kIdOk);
            d.RunPending();
            open = d.IsOpen();
            // A taken value has already closed the dialog through OK; only a refused one still
            // needs closing.
            if (open) d.PressEscape();
        });
        const bool taken = *c.said == '\0';
        EXPECT_EQ(open, !taken);
        if (taken) {
            EXPECT_TRUE(messages_.empty());
            // The checks below expect the values set at the top of the loop, which holds only for
            // a refused number.
            continue;
        }
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find(c.said), std::string::npos) << messages_[0];
        Vector3 p, d;
        float range = 0, a0 = 0, a1 = 0, a2 = 0, inner = 0, outer = 0;
        g().GetLightPosition(light, p);
        g().GetLightDirection(light, d);
        g().GetLightRange(light, range);
        g().GetLightAttenuation(light, a0, a1, a2);
        g().GetLightCone(light, inner, outer);
        EXPECT_TRUE(near(p, Vector3(1, 2, 3)));
        EXPECT_TRUE(near(d, Vector3(0, 0, 1)));
        EXPECT_FLOAT_EQ(range, 50.0f);
        EXPECT_FLOAT_EQ(a1, 0.0f);
        EXPECT_FLOAT_EQ(inner, 0.5f);
        EXPECT_FLOAT_EQ(outer, 1.0f);
    }
}

TEST_F(StudioLights, CaptionsFollowTheSwitchAndTheOrbitSpeed) {
    const int light = g().AddLight();
    RevolvingLightList = {record(light, 0.0f)};
    LightsDialog dialog(g());
    run(dialog, [&](LightsDialog& d) {
        EXPECT_EQ(d.FindControl(LightsDialog::kEnabled)->label, "On");
        EXPECT_EQ(d.FindControl(LightsDialog::kRevolve)->label, "Static");
        d.SetCheck(LightsDialog::kEnabled, false);
        // SetCheck sets the state and Click makes the dialog react to it. Click does not flip the
        // box here: it was set to off and the caption expected is "Off".
        d.Click(LightsDialog::kEnabled);
        d.RunPending();
        EXPECT_EQ(d.FindControl(LightsDialog::kEnabled)->label, "Off");
        // The revolve button runs the orbit dialog (played by the handler below).
        appkit::SetDialogHandler([&](appkit::Dialog& orbit) {
            // The handler installed by run would answer this second dialog with Esc, so it is
            // replaced before the revolve button is clicked.
            orbit.SetItemText(OrbitDialog::kSpeed, "2");
            orbit.SetRadio(OrbitDialog::kZ, 2);
            orbit.Click(appkit::kIdOk);
        });
        d.Click(LightsDialog::kRevolve);
        d.RunPending();
        EXPECT_EQ(d.FindControl(LightsDialog::kRevolve)->label, "Revolving");
        d.Click(appkit::kIdOk);
    });
    ASSERT_EQ(RevolvingLightList.size(), 1u);
    EXPECT_FLOAT_EQ(RevolvingLightList[0].speed, 2.0f);
    EXPECT_EQ(RevolvingLightList[0].axis, 2);
}

TEST_F(StudioLights, ALightWithoutARecordKeepsItsRendererPositionAndGetsNoRecord) {
    const int light = g().AddLight();
    g().SetLightPosition(light, Vector3(1, 2, 3));
    LightsDialog dialog(g());
    run(dialog, [&](LightsDialog& d) {
        EXPECT_EQ(d.GetItemText(LightsDialog::kPosY), "2");
        // Set directly on the dialog, without opening the orbit dialog. OK must still create no
        // record, since an orbit is stored only for a light that already has one.
        d.orbit.speed = 5.0f;  // whatever the orbit dialog says
        d.Click(appkit::kIdOk);
    });
    EXPECT_TRUE(RevolvingLightList.empty());
    // A light with a record shows the record's position, axis and speed.
    RevolvingLight r = record(light, 0.5f);
    // Differs from the renderer's (1, 2, 3), so a 7 in the X field can only have come from the
    // record.
    r.position = Vector3(7, 8, 9);
    r.axis = 2;
    RevolvingLightList = {r};
    LightsDialog second(g());
    run(second, [&](LightsDialog& d) {
        EXPECT_EQ(d.GetItemText(LightsDialog::kPosX), "7");
        EXPECT_EQ(d.orbit.axis, 2);
        EXPECT_FLOAT_EQ(d.orbit.speed, 0.5f);
        d.PressEscape();
    });
}

TEST_F(StudioLights, ChoosingAnotherLightAppliesTheEditedOneFirst) {
    const int a = g().AddLight(), b = g().AddLight();
    // Unlike the 123 typed for the first light, so the field shows whether the second light's own
    // value was loaded after the switch.
    g().SetLightRange(b, 7.0f);
    LightsDialog dialog(g());
    run(dialog, [&](LightsDialog& d) {
        d.SetItemText(LightsDialog::kRange, "123");
        d.ChooseLine(LightsDialog::kList, 1);
        d.RunPending();
        EXPECT_EQ(d.edited, b);
        EXPECT_EQ(d.GetItemText(LightsDialog::kRange), "7");
        d.PressEscape();
    });
    // The dialog ended with Esc, so the 123 was written when the choice changed, not on closing.
    float range = 0;
    g().GetLightRange(a, range);
    EXPECT_FLOAT_EQ(range, 123.0f);
}

TEST_F(StudioLights, TheCommandSetsTheLightsMovingWhenARecordTurns) {
    const int light = g().AddLight();
    // The record must exist beforehand, because the dialog makes none for a light that lacks one.
    // It starts still, so the motion comes from the speed entered below.
    RevolvingLightList = {record(light)};
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        // The command creates its own dialog, so there is no object to compare by address and the
        // title decides. Clicking the revolve button below brings the orbit dialog to this same
        // handler; the return keeps it from going on to the Lights dialog's steps.
        if (d.Title() == "Orbit Properties") {
            d.SetItemText(OrbitDialog::kSpeed, "1");
            d.Click(appkit::kIdOk);
            return;
        }
        d.Click(LightsDialog::kRevolve);
        d.RunPending();
        d.Click(appkit::kIdOk);
    });
    view()->OnCommand(ID_LIGHTS_DIALOG);
    // SetUp left this false, so the command itself turned it on once a record had a speed other
    // than 0.
    EXPECT_TRUE(LightsMoving);
}

}  // namespace
