// Tags in the editor: finished point lists and counts per tool and kind, the tools' Enter,
// right-button and Esc transitions, the cursor jump rule and Jump to nearest point, the tag
// drawing's hidden colour and labels, the Tags List's order and edits, the Vector Tags cut, Tag
// Properties' colour, the Filter's colours and the font chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/appkit.h"
#include "platform/d3d/null/d3d_null.h"
#include "platform/appkit/appkit_fonts.h"
#include "studio/TagDialogs.h"
#include "studio/resource.h"
#include "studio/studio_tags.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;
namespace d3d = plat::d3d;

bool roughly_near(const Vector3& a, const Vector3& b, float eps = 1e-3f) { return studiotest::near(a, b, eps); }

TEST(StudioTags, FinishedTagsKeepTheirKindsCountNeverMoreThanDrawn) {
    struct Case {
        const char* name;
        int drawn;
        int32_t kind;
        int count;
    } cases[] = {
        {"ANIMATE-FLARE", 4, TAG_ANIMATE, 4},        // a rectangle
        {"ANIMATE-FLARE", 2, TAG_ANIMATE, 2},        // never more than drawn
        {"SINGLEFRAME-X", 4, TAG_SINGLEFRAME, 4},
        {"IG", 16, TAG_IG, 4},
        {"/STROBE:RED", 4, TAG_STROBE, 4},           // a quad, shown and kept as drawn
        {"ANIMATE-FLARE", 6, TAG_ANIMATE, 4},        // a hexagon: a quad keeps its first four
        {"/LANE:1", 3, TAG_LANE, 3},                 // a triangle keeps all its points
        {"/LANE:1", 100, TAG_LANE, 100},             // and so does any polygon
        {"/GUN:1,LASER", 2, TAG_GUN, 2},             // a gun's place and direction
        {"/GUN:1,LASER", 16, TAG_GUN, 2},            // the ends of the first segment of 16 points
        {"/GUN:1,LASER", 1, TAG_GUN, 1},
        {"/COCKPIT", 2, TAG_COCKPIT, 2},
        {"Unnamed", 2, TAG_UNKNOWN, 2},
        {"/GUN:1,LASER", 0, TAG_GUN, 0},
    };
    for (const Case& c : cases) {
        std::vector<Vector3> points;
        for (int i = 0; i < c.drawn; ++i) points.emplace_back(static_cast<float>(i), 1.0f, 2.0f);
        const ModelTag tag = make_drawn_tag(c.name, 0xFF102030, points);
        EXPECT_EQ(tag.type, c.kind) << c.name;
        EXPECT_EQ(tag.pointCount, c.count) << c.name << " drawn " << c.drawn;
        EXPECT_EQ(tag.colour, 0xFF102030u) << c.name;
        for (int i = 0; i < std::min(c.drawn, 4); ++i)
            EXPECT_TRUE(roughly_near(tag.quad[i], Vector3(static_cast<float>(i), 1.0f, 2.0f))) << c.name << " point " << i;
        // Every point kept, also past the four corners, as the file will hold it.
        for (int i = 0; i < c.count; ++i)
            EXPECT_TRUE(roughly_near(tag.Point(i), Vector3(static_cast<float>(i), 1.0f, 2.0f))) << c.name << " point " << i;
        // The status line says when fewer points are kept than were drawn.
        EXPECT_EQ(finished_points_notice(tag, c.drawn).empty(), c.count == c.drawn) << c.name << " drawn " << c.drawn;
    }
    std::vector<Vector3> hexagon(6, Vector3(0, 0, 0));
    EXPECT_EQ(finished_points_notice(make_drawn_tag("ANIMATE-FLARE", 0, hexagon), 6),
              "Tag kept 4 of 6 points: a quad has 4 corners");
}

TEST(StudioTags, AQuadFacesTheCameraWithItsWidthAlongTheNormal) {
    // A 4 by 2 quad in the plane z = 0: its normal is z, so the drawn rectangle stands in z.
    const Vector3 q[4] = {{0, 0, 0}, {0, 2, 0}, {4, 2, 0}, {4, 0, 0}};
    for (const Vector3& camera : {Vector3(2, 6, 10), Vector3(30, 1, 0), Vector3(2, -20, 5)}) {
        Vector3 r[4];
        tag_facing_rectangle(q, camera, r);
        const Vector3 c = (r[0] + r[2]) * 0.5f;
        EXPECT_TRUE(roughly_near(c, Vector3(2, 1, 0)));
        const Vector3 along = r[1] - r[0], across = r[3] - r[0];
        EXPECT_NEAR(along.Length(), 4.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(along.z), 4.0f, 1e-3f);  // the width lies along the normal
        EXPECT_NEAR(across.Length(), 2.0f, 1e-3f);
        Vector3 view = camera - c;
        view.Normalize();
        EXPECT_NEAR(across.x * view.x + across.y * view.y + across.z * view.z, 0.0f, 1e-3f);  // faces the camera
        EXPECT_TRUE(roughly_near(r[2], r[1] + across));
    }
}

TEST(StudioTags, PolygonPointsGrowWithZerosOrAreCutAndTheCursorJumpsBeyondTenPixels) {
    std::vector<Vector3> p = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    resize_polygon_points(p, 6);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_TRUE(roughly_near(p[3], Vector3(4, 4, 4)));
    EXPECT_TRUE(roughly_near(p[5], Vector3(0, 0, 0)));
    resize_polygon_points(p, 3);
    EXPECT_EQ(p.size(), 3u);
    struct Case {
        float d1, d2;
        bool jumps;
    } cases[] = {{1, 100, false}, {1, 100.5f, true}, {0.01f, 0.5f, false}, {0.01f, 2, true}, {0, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(cursor_jumps(c.d1, c.d2), c.jumps) << c.d1 << " " << c.d2;
    EXPECT_EQ(swap_red_blue(0xFF112233), 0x00332211u);
}

// A hull with tags, a child with a tag and a grandchild, and a second child with a tag: the
// depth-first order is hull's, turret's, barrel's, then fin's.
std::vector<uint8_t> tagged_model() {
    ModelWriterNode root;
    root.name = "hull";
    ModelWriterMaterial m;
    m.textures[0] = "grey.bmp";
    root.mesh.materials = {m};
    add_box(root.mesh, Vector3(0, 0, 0), Vector3(1, 1, 1));
    root.tags = {{"/GUN:1,LASER", 0xFFFF0000, {{0, 0, 1}, {0, 0, 2}}},
                 {"ANIMATE-FLARE", 0xFF00FF00, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}};
    ModelWriterNode turret;
    turret.name = "turret";
    turret.mesh.materials = {m};
    add_box(turret.mesh, Vector3(0, 2, 0), Vector3(0.5f, 0.5f, 0.5f));
    turret.tags = {{"/LANE:3", 0xFF0000FF, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}};
    ModelWriterNode barrel;
    barrel.name = "barrel";
    barrel.mesh.materials = {m};
    add_box(barrel.mesh, Vector3(0, 3, 0), Vector3(0.1f, 0.1f, 0.1f));
    barrel.tags = {{"/COCKPIT", 0xFFFF0000, {{0, 0, 0}}}};
    turret.children = {barrel};
    ModelWriterNode fin;
    fin.name = "fin";
    fin.mesh.materials = {m};
    add_box(fin.mesh, Vector3(0, -2, 0), Vector3(0.5f, 0.5f, 0.5f));
    fin.tags = {{"/ENGINE", 0xFF000000, {{0, 0, 0}, {0, 1, 0}}}};
    root.children = {turret, fin};
    return write_model(root);
}

class StudioTagView : public studiotest::StudioFiles {
protected:
    void SetUp() override {
        StudioFiles::SetUp();
        testsupport::write_file(dir_ / "tagged.3d", tagged_model());
        view_ = std::make_unique<zqStudioView>();
        view_->Attach(doc_.get(), nullptr, nullptr);
        view_->SetClientSize(400, 300);
        view_->OnSize(0, 400, 300);
        ASSERT_NE(CurrentRenderer, nullptr);
        ASSERT_TRUE(doc_->OnOpenDocument(path("tagged.3d")));
        view_->FitCameraToScene();
        DrawingPoints.clear();
        DrawingMode = 0;
        Cursor3D = Vector3(0, 0, 0);
        ShowTagPrimitives = false;
        ShowTagNames = true;
        HiddenTagColour = 0;
        PolygonSides = 4;
        TagProperties().name = "Unnamed";
        TagProperties().colour = 0xFFFFFFFF;
    }
    void TearDown() override {
        appkit::SetDialogHandler(nullptr);
        DrawingPoints.clear();
        DrawingMode = 0;
        view_.reset();
        doc_.reset();
        StudioFiles::TearDown();
    }
    zqModel* model() const { return doc_->GetModel(0); }
    // Answers Tag Properties with a name (OK) or cancels it (empty name); counts the dialogs.
    void answer_properties(const std::string& name) {
        appkit::SetDialogHandler([this, name](appkit::Dialog& d) {
            ++dialogs_;
            ASSERT_EQ(d.Title(), "Tag Properties");
            if (name.empty()) {
                d.PressEscape();
                return;
            }
            d.SetItemText(TagPropertiesDialog::kTagName, name);
            d.PressEnter();
        });
    }
    void move(int x, int y) { view_->OnMouseMove(0, x, y); }
    std::unique_ptr<zqStudioDoc> doc_ = std::make_unique<zqStudioDoc>();
    std::unique_ptr<zqStudioView> view_;
    int dialogs_ = 0;
};

TEST_F(StudioTagView, TheToolsStartWithTheirPointListsAndPrimitivesOn) {
    PolygonSides = 6;
    struct Case {
        int command, mode;
        size_t points;
    } cases[] = {{ID_DRAW_LINE, 1, 1}, {ID_DRAW_RECTANGLE, 2, 4}, {ID_DRAW_POLYGON, 3, 6}};
    for (const Case& c : cases) {
        ShowTagPrimitives = false;
        view_->anchorFixed = true;
        EXPECT_TRUE(view_->OnCommand(c.command));
        EXPECT_EQ(DrawingMode, c.mode);
        EXPECT_EQ(DrawingPoints.size(), c.points);
        EXPECT_FALSE(view_->anchorFixed);
        EXPECT_TRUE(ShowTagPrimitives);
    }
    EXPECT_NEAR(view_->polygonStep, 6.2831855f / 6.0f, 1e-5f);
    // Polygon Sides while the polygon tool is active cuts or grows its points.
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        d.SetItemText(PolygonSidesDialog::kSides, "3");
        d.PressEnter();
    });
    view_->OnCommand(ID_POLYGON_SIDES);
    EXPECT_EQ(PolygonSides, 3);
    EXPECT_EQ(DrawingPoints.size(), 3u);
    // A count outside 3 to 100 is refused and the dialog stays open (cancelled by the fixture).
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        d.SetItemText(PolygonSidesDialog::kSides, "101");
        d.PressEnter();
    });
    view_->OnCommand(ID_POLYGON_SIDES);
    EXPECT_EQ(PolygonSides, 3);
    EXPECT_FALSE(messages_.empty());
}

TEST_F(StudioTagView, TheSixteenthLineEnterOpensThePropertiesAndTheGunKeepsItsFirstTwoPoints) {
    answer_properties("/GUN:2,BLASTER");
    const int before = model()->GetTagCount();
    move(100, 100);
    view_->OnCommand(ID_DRAW_LINE);
    for (int i = 1; i < 16; ++i) {
        move(100 + 10 * i, 100);
        view_->OnCommand(ID_PLACE_POINT);
    }
    EXPECT_EQ(DrawingPoints.size(), 16u);
    EXPECT_EQ(dialogs_, 0);
    const Vector3 first = DrawingPoints[0], second = DrawingPoints[1];
    view_->OnCommand(ID_PLACE_POINT);
    EXPECT_EQ(dialogs_, 1);
    ASSERT_EQ(model()->GetTagCount(), before + 1);
    const ModelTag* tag = model()->GetTag(before);
    EXPECT_EQ(tag->type, TAG_GUN);
    EXPECT_EQ(tag->pointCount, 2);
    EXPECT_TRUE(roughly_near(tag->quad[0], first));
    EXPECT_TRUE(roughly_near(tag->quad[1], second));
    EXPECT_EQ(DrawingMode, 0);
    EXPECT_TRUE(DrawingPoints.empty());
    EXPECT_TRUE(doc_->IsModified());
}

TEST_F(StudioTagView, ClicksAndTheRightButtonFinishALineWithoutItsFollowingPoint) {
    answer_properties("/LANE:4");
    const int before = model()->GetTagCount();
    move(100, 100);
    view_->OnCommand(ID_DRAW_LINE);
    view_->OnLButtonDown(appkit::MK_LBUTTON, 100, 100);
    move(200, 150);
    view_->OnLButtonDown(appkit::MK_LBUTTON, 200, 150);
    move(250, 150);
    ASSERT_EQ(DrawingPoints.size(), 3u);
    const Vector3 a = DrawingPoints[0], b = DrawingPoints[1];
    EXPECT_FALSE(roughly_near(a, b));
    view_->OnRButtonDown(appkit::MK_RBUTTON, 250, 150);
    EXPECT_EQ(dialogs_, 1);
    ASSERT_EQ(model()->GetTagCount(), before + 1);
    const ModelTag* tag = model()->GetTag(before);
    EXPECT_EQ(tag->type, TAG_LANE);
    EXPECT_EQ(tag->pointCount, 2);
    EXPECT_TRUE(roughly_near(tag->quad[0], a));
    EXPECT_TRUE(roughly_near(tag->quad[1], b));
    EXPECT_EQ(tag->colour, 0xFFFFFFFFu);
    EXPECT_EQ(DrawingMode, 0);
}

// A finished polygon or rectangle of a quad kind shows as it was drawn: each edge between two of
// its drawn points is a line of the tag drawing, seen from any side.
TEST_F(StudioTagView, AFinishedQuadShowsTheShapeThatWasDrawn) {
    auto* device = dynamic_cast<d3d::NullDevice*>(CurrentRenderer->pd3dDevice);
    ASSERT_NE(device, nullptr);
    for (const int tool : {ID_DRAW_POLYGON, ID_DRAW_RECTANGLE}) {
        SCOPED_TRACE(tool);
        answer_properties("ANIMATE-FLARE");
        const int before = model()->GetTagCount();
        move(200, 150);
        view_->OnCommand(tool);
        view_->OnCommand(ID_PLACE_POINT);
        move(280, 190);
        const std::vector<Vector3> drawn = DrawingPoints;
        ASSERT_EQ(drawn.size(), 4u);
        view_->OnCommand(ID_PLACE_POINT);
        ASSERT_EQ(model()->GetTagCount(), before + 1);
        for (const float turn : {0.0f, 30.0f, 90.0f}) {
            SCOPED_TRACE(turn);
            view_->cameraAngles = Vector3(turn, turn, 0);
            ShowTagPrimitives = true;
            device->clear_record();
            view_->RenderFrame();
            std::vector<std::array<Vector3, 2>> lines;
            for (const d3d::NullDraw& d : device->draws()) {
                if (d.type != d3d::PrimitiveType::LineList || d.vertex_count != 2) continue;
                const size_t stride = d.vertices.size() / 2;
                std::array<Vector3, 2> l;
                for (size_t k = 0; k < 2; ++k) {
                    float xyz[3];
                    std::memcpy(xyz, d.vertices.data() + k * stride, sizeof xyz);
                    l[k] = Vector3(xyz[0], xyz[1], xyz[2]);
                }
                lines.push_back(l);
            }
            auto roughly_near = [](const Vector3& a, const Vector3& b) { return (a - b).Length() < 1e-4f; };
            ASSERT_GE(lines.size(), 4u);
            for (size_t i = 0; i < 4; ++i) {
                const Vector3 &a = drawn[i], &b = drawn[(i + 1) % 4];
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::array<Vector3, 2>& l) {
                    return (roughly_near(l[0], a) && roughly_near(l[1], b)) || (roughly_near(l[0], b) && roughly_near(l[1], a));
                })) << "edge " << i << " of " << lines.size() << " lines; " << a.x << "," << a.y << "," << a.z << " first line "
                    << lines[0][0].x << "," << lines[0][0].y << "," << lines[0][0].z;
            }
        }
        view_->cameraAngles = Vector3(0, 0, 0);
    }
}

TEST_F(StudioTagView, EnterFixesTheAnchorThenFinishesAndRightButtonOrEscDropWithoutADialog) {
    answer_properties("ANIMATE-FLARE");
    const int before = model()->GetTagCount();
    // A rectangle: the first Enter fixes the corner, the second finishes with four points.
    move(100, 100);
    view_->OnCommand(ID_DRAW_RECTANGLE);
    view_->OnCommand(ID_PLACE_POINT);
    EXPECT_TRUE(view_->anchorFixed);
    EXPECT_EQ(view_->anchorX, 100);
    move(180, 160);
    EXPECT_EQ(dialogs_, 0);
    view_->OnCommand(ID_PLACE_POINT);
    EXPECT_EQ(dialogs_, 1);
    ASSERT_EQ(model()->GetTagCount(), before + 1);
    EXPECT_EQ(model()->GetTag(before)->pointCount, 4);
    // A rectangle with its corner fixed, then the right button: dropped, no dialog.
    view_->OnCommand(ID_DRAW_RECTANGLE);
    view_->OnCommand(ID_PLACE_POINT);
    view_->OnRButtonDown(appkit::MK_RBUTTON, 150, 150);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(DrawingMode, 0);
    EXPECT_TRUE(DrawingPoints.empty());
    // A polygon and Esc: dropped.
    view_->OnCommand(ID_DRAW_POLYGON);
    view_->OnCommand(ID_PLACE_POINT);
    view_->OnCommand(ID_CANCEL);
    EXPECT_EQ(DrawingMode, 0);
    EXPECT_TRUE(DrawingPoints.empty());
    // A polygon finished but the properties cancelled: no tag, the points gone.
    answer_properties("");
    view_->OnCommand(ID_DRAW_POLYGON);
    view_->OnCommand(ID_PLACE_POINT);
    move(140, 100);
    view_->OnCommand(ID_PLACE_POINT);
    EXPECT_EQ(dialogs_, 2);
    EXPECT_EQ(model()->GetTagCount(), before + 1);
    EXPECT_EQ(DrawingMode, 0);
    EXPECT_TRUE(DrawingPoints.empty());
}

TEST_F(StudioTagView, APickedColourSurvivesCancelInTagProperties) {
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        if (auto* c = dynamic_cast<appkit::ColourDialog*>(&d)) {
            c->SetColor(0x00FF8040);  // blue 0xFF, green 0x80, red 0x40
            c->PressEnter();
            return;
        }
        d.Click(TagPropertiesDialog::kTagColour);
        d.PressEscape();
    });
    EXPECT_EQ(TagProperties().DoModal(), appkit::IDCANCEL);
    EXPECT_EQ(TagProperties().colour, 0xFF4080FFu);
}

// A name that names no tag kind would leave the tag without its text: Tag Properties and the
// Tags List's Set refuse it with a message, and nothing changes.
TEST_F(StudioTagView, ANameOfNoTagKindIsRefused) {
    std::vector<std::string> messages;
    const appkit::MessageHandler old = appkit::SetMessageHandler([&](const std::string& text, const std::string&, int) {
        messages.push_back(text);
        return appkit::IDOK;
    });
    const int before = model()->GetTagCount();
    answer_properties("/BAY:1");
    move(100, 100);
    view_->OnCommand(ID_DRAW_POLYGON);
    view_->OnCommand(ID_PLACE_POINT);
    move(140, 100);
    view_->OnCommand(ID_PLACE_POINT);
    EXPECT_EQ(model()->GetTagCount(), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"/BAY:1\" names no tag kind"), std::string::npos) << messages[0];
    TagsListDialog dialog(model());
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        auto& t = dynamic_cast<TagsListDialog&>(d);
        t.ChooseLine(TagsListDialog::kList, 0);
        t.RunPending();
        t.SetItemText(TagsListDialog::kTagName, "/BAY:1");
        t.Click(TagsListDialog::kSet);
        t.RunPending();
        EXPECT_EQ(t.FindControl(TagsListDialog::kList)->lines[0], "/GUN:1,LASER");
        t.PressEscape();
    });
    dialog.DoModal();
    appkit::SetMessageHandler(old);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(model()->GetTag(0)->Format(), "/GUN:1,LASER");
}

TEST_F(StudioTagView, TagsListOrderIsDepthFirstAndItsEditsActAtOnce) {
    std::vector<std::string> lines;
    TagsListDialog dialog(model());
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        auto& t = dynamic_cast<TagsListDialog&>(d);
        lines = t.FindControl(TagsListDialog::kList)->lines;
        // Del, Set and Select And Move do nothing without a chosen line.
        t.Click(TagsListDialog::kDel);
        t.Click(TagsListDialog::kSet);
        t.Click(TagsListDialog::kSelectAndMove);
        t.RunPending();
        EXPECT_TRUE(t.IsOpen());
        // Choosing the turret's lane loads its text and colour.
        t.ChooseLine(TagsListDialog::kList, 2);
        t.RunPending();
        EXPECT_EQ(t.GetItemText(TagsListDialog::kTagName), "/LANE:3,0");
        EXPECT_EQ(t.colour, 0xFF0000FFu);
        // Set renames it and recolours it; the list is rebuilt with no line chosen.
        t.SetItemText(TagsListDialog::kTagName, "/WP:7");
        t.colour = 0xFF123456;
        t.Click(TagsListDialog::kSet);
        t.RunPending();
        EXPECT_EQ(t.ListChosen(TagsListDialog::kList), -1);
        EXPECT_EQ(t.FindControl(TagsListDialog::kList)->lines[2], "/WP:7");
        // Del removes the hull's gun.
        t.ChooseLine(TagsListDialog::kList, 0);
        t.Click(TagsListDialog::kDel);
        t.RunPending();
        EXPECT_EQ(t.FindControl(TagsListDialog::kList)->lines.size(), 4u);
        // Select And Move picks the barrel's cockpit tag (now line 2) and closes.
        t.ChooseLine(TagsListDialog::kList, 2);
        t.PressEnter();
    });
    EXPECT_EQ(dialog.DoModal(), appkit::IDOK);
    EXPECT_EQ(lines, (std::vector<std::string>{"/GUN:1,LASER", "ANIMATE-FLARE,-1,0,0,100", "/LANE:3,0", "/COCKPIT",
                                               "/ENGINE"}));
    zqModel* turret = model()->GetChild(0);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->GetTag(0)->type, TAG_WP);
    EXPECT_EQ(turret->GetTag(0)->colour, 0xFF123456u);
    EXPECT_EQ(model()->GetTagCount(), 1);
    ASSERT_NE(dialog.picked, nullptr);
    EXPECT_EQ(dialog.picked->type, TAG_COCKPIT);
    EXPECT_EQ(TagListPairs.size(), 4u);
    // Del All (after its question's Yes) empties every node; on an empty model it changes nothing.
    plat::appkit::SetMessageHandler([](const std::string&, const std::string&, int) { return appkit::IDYES; });
    for (int round = 0; round < 2; ++round) {
        TagsListDialog again(model());
        appkit::SetDialogHandler([](appkit::Dialog& d) {
            d.Click(TagsListDialog::kDelAll);
            d.RunPending();
            EXPECT_TRUE(dynamic_cast<TagsListDialog&>(d).FindControl(TagsListDialog::kList)->lines.empty());
            d.Click(appkit::kIdOk);
        });
        EXPECT_EQ(again.DoModal(), appkit::IDOK);
        EXPECT_EQ(again.picked, nullptr);
        EXPECT_TRUE(collect_tag_refs(model()).empty());
    }
}

TEST_F(StudioTagView, APickedTagIsReshapedAndEnterWritesItsPointsBack) {
    struct Case {
        int line;  // of the Tags List
        int mode;
        size_t points;
    } cases[] = {{1, 2, 4}, {2, 1, 2}, {0, 1, 2}};  // the flare is a rectangle; the lane edits two points
    for (const Case& c : cases) {
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            dynamic_cast<TagsListDialog&>(d).ChooseLine(TagsListDialog::kList, c.line);
            d.PressEnter();  // Select And Move is the default button
        });
        view_->OnCommand(ID_TAGS_LIST);
        ASSERT_NE(view_->editedTag, nullptr) << c.line;
        EXPECT_EQ(DrawingMode, c.mode);
        ASSERT_EQ(DrawingPoints.size(), c.points);
        Vector3 mean(0, 0, 0);
        for (const Vector3& p : DrawingPoints) mean = mean + p;
        EXPECT_TRUE(roughly_near(Cursor3D, mean * (1.0f / static_cast<float>(c.points))));
        ModelTag* tag = view_->editedTag;
        const Vector3 old0 = tag->quad[0];
        // The right button cancels the edit: the tag keeps its points.
        DrawingPoints[0] = DrawingPoints[0] + Vector3(5, 0, 0);
        view_->OnRButtonDown(appkit::MK_RBUTTON, 10, 10);
        EXPECT_TRUE(roughly_near(tag->quad[0], old0));
        EXPECT_EQ(view_->editedTag, nullptr);
    }
    // Enter writes the moved points back.
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        dynamic_cast<TagsListDialog&>(d).ChooseLine(TagsListDialog::kList, 0);
        d.Click(TagsListDialog::kSelectAndMove);
    });
    view_->OnCommand(ID_TAGS_LIST);
    ModelTag* gun = view_->editedTag;
    ASSERT_NE(gun, nullptr);
    DrawingPoints[1] = Vector3(0.5f, 0.5f, 3);
    view_->OnCommand(ID_PLACE_POINT);
    EXPECT_TRUE(roughly_near(gun->quad[1], Vector3(0.5f, 0.5f, 3)));
    EXPECT_EQ(view_->editedTag, nullptr);
    EXPECT_EQ(DrawingMode, 0);
}

// Select And Move carries every corner of a quad tag of any kind (a picture, a hidden-mesh mark,
// a strobe, a flame), with the rectangle tool, and Enter puts all four where they were moved.
TEST_F(StudioTagView, SelectAndMoveCarriesTheFourCornersOfEveryQuadKind) {
    ModelWriterNode root = studiotest::box_node("hull");
    const std::vector<Vector3> corners = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    root.tags = {{"SINGLEFRAME-GLOW", 0xFF00FF00, corners},
                 {"/STROBE:BEACON", 0xFFFF0000, corners},
                 {"ANIMATE-FLARE", 0xFF0000FF, corners}};
    ModelWriterNode pod = studiotest::box_node("pod", Vector3(0, 0, 2), Vector3(0.5f, 0.5f, 0.5f));
    pod.tags = {{"/IG", 0xFFFFFF00, corners}};
    root.children = {pod};
    testsupport::write_file(dir_ / "quads.3d", write_model(root));
    doc_->OnNewDocument();
    ASSERT_TRUE(doc_->OnOpenDocument(path("quads.3d")));
    view_->FitCameraToScene();
    model()->Update(0.0f);
    for (int line = 0; line < 4; ++line) {
        appkit::SetDialogHandler([line](appkit::Dialog& d) {
            dynamic_cast<TagsListDialog&>(d).ChooseLine(TagsListDialog::kList, line);
            d.Click(TagsListDialog::kSelectAndMove);
        });
        view_->OnCommand(ID_TAGS_LIST);
        appkit::SetDialogHandler(nullptr);
        ModelTag* tag = view_->editedTag;
        ASSERT_NE(tag, nullptr) << line;
        EXPECT_EQ(DrawingMode, 2) << tag->Format();
        ASSERT_EQ(DrawingPoints.size(), 4u) << tag->Format();
        Vector3 before[4];
        std::copy(tag->quad, tag->quad + 4, before);
        // The pointer's move carries the points (in the model's space; the pod's is shifted alike).
        const Vector3 offset(0.5f, 0.25f, 0.0f);
        for (Vector3& p : DrawingPoints) p = p + offset;
        view_->OnCommand(ID_PLACE_POINT);
        EXPECT_EQ(view_->editedTag, nullptr);
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(roughly_near(tag->quad[k], before[k] + offset)) << tag->Format() << " corner " << k;
    }
}

// A model whose gun sits on a node turned a quarter round y and set off by (3.5, 0, -0.5): its two
// points (0, 0, 0.9) and (0, 0, 1.9) in the node are (4.4, 0, -0.5) and (5.4, 0, -0.5) in the model.
std::vector<uint8_t> turned_node_model() {
    ModelWriterNode root = studiotest::box_node("hull");
    ModelWriterNode wing = studiotest::box_node("wing", Vector3(0, 0, 1), Vector3(0.3f, 0.1f, 0.5f));
    wing.pivot.RotateY(90.0f);
    wing.pivot.SetTranslation(Vector3(3.5f, 0, -0.5f));
    wing.tags = {{"/GUN:1,LASER", 0xFFFF0000, {{0, 0, 0.9f}, {0, 0, 1.9f}}}};
    root.children = {wing};
    return write_model(root);
}

class StudioTurnedTag : public StudioTagView {
protected:
    void SetUp() override {
        StudioTagView::SetUp();
        testsupport::write_file(dir_ / "turned.3d", turned_node_model());
        reopen();
    }
    void reopen() {
        doc_->OnNewDocument();
        ASSERT_TRUE(doc_->OnOpenDocument(path("turned.3d")));
        view_->FitCameraToScene();
        model()->Update(0.0f);
    }
    zqModel* wing() const { return model()->children[0]; }
    ModelTag* gun() const { return wing()->GetTag(0); }
    // The client pixel (y down) where a point of the model's space shows.
    Vector3 pixel_of(const Vector3& p) {
        view_->PreparePick();
        CurrentRenderer->LoadWorld(model()->worldMatrix);
        Vector3 s;
        CurrentRenderer->Project(s, p);
        return Vector3(s.x, static_cast<float>(view_->ClientHeight()) - s.y, 0);
    }
    // Picks line `line` of the Tags List with Select And Move.
    void pick(int line) {
        appkit::SetDialogHandler([line](appkit::Dialog& d) {
            dynamic_cast<TagsListDialog&>(d).ChooseLine(TagsListDialog::kList, line);
            d.Click(TagsListDialog::kSelectAndMove);
        });
        view_->OnCommand(ID_TAGS_LIST);
        appkit::SetDialogHandler(nullptr);
    }
    void save() {
        std::string error;
        ASSERT_TRUE(model()->WriteTagSection(path("turned.3d"), "", &error)) << error;
    }
};

// Select And Move on a tag of a turned, offset node: its points are moved in the model's space,
// where the pointer is, and written back into the node's, so that the tag ends under the pointer
// with its shape in the node kept, and stays there once saved and opened again.
TEST_F(StudioTurnedTag, APickedTagMovesUnderThePointerAndIsKeptInItsNodesSpace) {
    ASSERT_EQ(gun()->pointCount, 2);
    pick(0);
    ASSERT_EQ(view_->editedTag, gun());
    ASSERT_EQ(DrawingPoints.size(), 2u);
    EXPECT_TRUE(roughly_near(DrawingPoints[0], Vector3(4.4f, 0, -0.5f))) << DrawingPoints[0].x << " " << DrawingPoints[0].z;
    EXPECT_TRUE(roughly_near(DrawingPoints[1], Vector3(5.4f, 0, -0.5f)));
    EXPECT_TRUE(roughly_near(Cursor3D, Vector3(4.9f, 0, -0.5f)));
    EXPECT_TRUE(ShowTagPrimitives);
    // The mouse is put on the tag; the tag follows it.
    const Vector3 at = pixel_of(Cursor3D);
    EXPECT_NEAR(view_->prevMouseX, at.x, 1.0f);
    EXPECT_NEAR(view_->prevMouseY, at.y, 1.0f);
    const int tx = view_->prevMouseX - 60, ty = view_->prevMouseY + 40;
    move(tx, ty);
    const Vector3 preview = pixel_of((DrawingPoints[0] + DrawingPoints[1]) * 0.5f);
    EXPECT_NEAR(preview.x, tx, 1.0f);
    EXPECT_NEAR(preview.y, ty, 1.0f);
    view_->OnCommand(ID_PLACE_POINT);
    EXPECT_EQ(view_->editedTag, nullptr);
    EXPECT_EQ(view_->editedTagNode, nullptr);
    EXPECT_TRUE(doc_->IsModified());
    // In the node the line still runs one unit along z; through the node it shows under the pointer.
    EXPECT_TRUE(roughly_near(gun()->quad[1] - gun()->quad[0], Vector3(0, 0, 1))) << gun()->quad[1].x - gun()->quad[0].x;
    const Matrix4 toModel = node_to_model(*wing(), *model());
    const Vector3 placed = pixel_of((toModel.Transform(gun()->quad[0]) + toModel.Transform(gun()->quad[1])) * 0.5f);
    EXPECT_NEAR(placed.x, tx, 1.0f);
    EXPECT_NEAR(placed.y, ty, 1.0f);
    const Vector3 q0 = gun()->quad[0], q1 = gun()->quad[1];
    save();
    reopen();
    ASSERT_EQ(gun()->pointCount, 2);
    EXPECT_TRUE(roughly_near(gun()->quad[0], q0, 2e-3f));
    EXPECT_TRUE(roughly_near(gun()->quad[1], q1, 2e-3f));
}

// The click that puts a picked tag down over the hull places the tag only: it selects nothing.
TEST_F(StudioTurnedTag, TheClickThatPlacesAPickedTagSelectsNothing) {
    const Vector3 hull = pixel_of(Vector3(0, 0, 0));
    const int x = static_cast<int>(hull.x), y = static_cast<int>(hull.y);
    // A plain click there selects the model.
    view_->OnLButtonDown(appkit::MK_LBUTTON, x, y);
    view_->OnLButtonUp(0, x, y);
    ASSERT_NE(view_->selectedNode, nullptr);
    view_->SelectObject(nullptr, 0);
    pick(0);
    ASSERT_EQ(view_->editedTag, gun());
    move(x, y);
    view_->OnLButtonDown(appkit::MK_LBUTTON, x, y);
    view_->OnLButtonUp(0, x, y);
    EXPECT_EQ(view_->editedTag, nullptr);
    EXPECT_EQ(view_->selectedNode, nullptr);
}

// The right button and Esc leave a picked tag where it was.
TEST_F(StudioTurnedTag, ACancelledMoveLeavesTheTagInPlace) {
    for (int how = 0; how < 2; ++how) {
        pick(0);
        ASSERT_EQ(view_->editedTag, gun());
        move(view_->prevMouseX + 50, view_->prevMouseY);
        if (how == 0) view_->OnRButtonDown(appkit::MK_RBUTTON, view_->prevMouseX, view_->prevMouseY);
        else view_->OnCommand(ID_CANCEL);
        EXPECT_EQ(view_->editedTag, nullptr);
        EXPECT_EQ(view_->editedTagNode, nullptr);
        EXPECT_TRUE(roughly_near(gun()->quad[0], Vector3(0, 0, 0.9f)));
        EXPECT_TRUE(roughly_near(gun()->quad[1], Vector3(0, 0, 1.9f)));
    }
}

// A gun drawn as a line of two points (L, two clicks, the right button) keeps both through File
// Save and a new opening: its place and its direction.
TEST_F(StudioTurnedTag, ALineGunKeepsBothPointsThroughSaveAndReopen) {
    answer_properties("/GUN:3,LASER");
    const int before = model()->GetTagCount();
    move(150, 120);
    view_->OnCommand(ID_DRAW_LINE);
    view_->OnLButtonDown(appkit::MK_LBUTTON, 150, 120);
    move(230, 160);
    view_->OnLButtonDown(appkit::MK_LBUTTON, 230, 160);
    move(260, 170);
    view_->OnRButtonDown(appkit::MK_RBUTTON, 260, 170);
    ASSERT_EQ(model()->GetTagCount(), before + 1);
    const ModelTag* drawn = model()->GetTag(before);
    ASSERT_EQ(drawn->type, TAG_GUN);
    ASSERT_EQ(drawn->pointCount, 2);
    const Vector3 a = drawn->quad[0], b = drawn->quad[1];
    EXPECT_FALSE(roughly_near(a, b));
    const Vector3 pa = pixel_of(a), pb = pixel_of(b);
    EXPECT_NEAR(pa.x, 150, 1.0f);
    EXPECT_NEAR(pa.y, 120, 1.0f);
    EXPECT_NEAR(pb.x, 230, 1.0f);
    EXPECT_NEAR(pb.y, 160, 1.0f);
    save();
    reopen();
    ASSERT_EQ(model()->GetTagCount(), before + 1);
    const ModelTag* read = model()->GetTag(before);
    EXPECT_EQ(read->type, TAG_GUN);
    EXPECT_EQ(read->Number(), 3);
    ASSERT_EQ(read->pointCount, 2);
    EXPECT_TRUE(roughly_near(read->quad[0], a, 2e-3f));
    EXPECT_TRUE(roughly_near(read->quad[1], b, 2e-3f));
}

// Whether two points are the same to the last bit (x, y and z), naming both when not.
::testing::AssertionResult same(const Vector3& a, const Vector3& b) {
    if (a.x == b.x && a.y == b.y && a.z == b.z) return ::testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g) is not (%.9g, %.9g, %.9g)", a.x, a.y, a.z, b.x, b.y, b.z);
    return ::testing::AssertionFailure() << text;
}

// The keyboard's placing of the 3D cursor, as the window plays it: the command, then the
// pointer's motion to the pixel the command put it on (the window reports its own warp).
void keyboard(zqStudioView& view, int id) {
    view.OnCommand(id);
    view.OnMouseMove(0, view.prevMouseX, view.prevMouseY);
}

// A gun drawn vertex to vertex with Tab (L, the pointer near one corner of the hull, Tab, Enter,
// near another, Tab, Enter, the right button) holds the two vertices exactly, in every kind of
// view, and so does the file once saved: the points are the 3D cursor's, not its pixel read back.
// Five presses of Right then move a line's point along x only, by exactly five steps.
TEST_F(StudioTurnedTag, AGunDrawnVertexToVertexWithTabIsSavedAtTheVertices) {
    const struct {
        const char* what;
        int type;
        bool parallel;
    } views[] = {{"Free", 0, false}, {"Top", 1, false}, {"Front", 5, true}, {"Isometric", 7, false}, {"Isometric", 7, true}};
    for (const auto& v : views) {
        SCOPED_TRACE(std::string(v.what) + (v.parallel ? " parallel" : ""));
        reopen();
        view_->viewTypes[0] = v.type;
        view_->parallel = v.parallel;
        view_->FitCameraToScene();
        view_->movementSpeed = 0.25f;
        view_->moveStep = 1.0f;
        Cursor3D = Vector3(0, 0, 0);
        answer_properties("/GUN:4,LASER");
        move(30, 30);
        view_->OnCommand(ID_DRAW_LINE);
        Vector3 vertices[2];
        const Vector3 corners[2] = {Vector3(1, 1, 1), Vector3(-1, -1, 1)};
        for (int k = 0; k < 2; ++k) {
            const Vector3 near = pixel_of(corners[k]);
            move(static_cast<int>(near.x) + 2 - 4 * k, static_cast<int>(near.y) - 2 + 4 * k);
            keyboard(*view_, ID_JUMP_NEAREST);
            vertices[k] = Cursor3D;
            Vector3 vertex;
            ASSERT_TRUE(nearest_vertex(model(), model()->worldMatrix.Transform(Cursor3D), vertex));
            ASSERT_EQ((vertex - model()->worldMatrix.Transform(Cursor3D)).Length(), 0.0f) << "Tab went to a vertex";
            ASSERT_FALSE(DrawingPoints.empty());
            EXPECT_TRUE(same(DrawingPoints.back(), vertices[k])) << "the line's point follows the cursor";
            view_->OnCommand(ID_PLACE_POINT);
        }
        ASSERT_FALSE(same(vertices[0], vertices[1]));
        view_->OnRButtonDown(appkit::MK_RBUTTON, view_->prevMouseX, view_->prevMouseY);
        ASSERT_EQ(model()->GetTagCount(), 1);
        const ModelTag* gun = model()->GetTag(0);
        ASSERT_EQ(gun->pointCount, 2);
        EXPECT_TRUE(same(gun->quad[0], vertices[0]));
        EXPECT_TRUE(same(gun->quad[1], vertices[1]));
        save();
        reopen();
        ASSERT_EQ(model()->GetTagCount(), 1);
        EXPECT_EQ(model()->GetTag(0)->storedPoints[0], TagPointToFile(vertices[0]));
        EXPECT_EQ(model()->GetTag(0)->storedPoints[1], TagPointToFile(vertices[1]));
        model()->RemoveTag(0);
        save();

        // From a vertex, five presses of Right: the line's point goes 1.25 along x, nothing else.
        view_->movementSpeed = 0.25f;
        move(30, 30);
        view_->OnCommand(ID_DRAW_LINE);
        const Vector3 near = pixel_of(corners[0]);
        move(static_cast<int>(near.x) + 2, static_cast<int>(near.y) - 2);
        keyboard(*view_, ID_JUMP_NEAREST);
        const Vector3 from = Cursor3D;
        for (int i = 0; i < 5; ++i) keyboard(*view_, ID_CURSOR_RIGHT);
        ASSERT_FALSE(DrawingPoints.empty());
        EXPECT_TRUE(same(DrawingPoints.back(), from + Vector3(1.25f, 0, 0)));
        view_->OnCommand(ID_CANCEL);
    }
    view_->parallel = false;
}

// Tab alone puts the line's point on the vertex (no motion event comes when the pointer already
// stands at the pixel); once the view moves (a pan), the cursor no longer shows at the pointer and
// the tools read the pointer's pixel again.
TEST_F(StudioTurnedTag, AKeyedPointHoldsWhileTheCursorShowsAtThePointer) {
    view_->FitCameraToScene();
    view_->movementSpeed = 0.25f;
    view_->moveStep = 1.0f;
    Cursor3D = Vector3(0, 0, 0);
    move(30, 30);
    view_->OnCommand(ID_DRAW_LINE);
    const Vector3 near = pixel_of(Vector3(1, 1, 1));
    move(static_cast<int>(near.x) + 2, static_cast<int>(near.y) - 2);
    view_->OnCommand(ID_JUMP_NEAREST);
    ASSERT_FALSE(DrawingPoints.empty());
    EXPECT_TRUE(same(DrawingPoints.back(), Cursor3D));
    EXPECT_TRUE(same(view_->MouseWorldPoint(), Cursor3D));
    view_->OnCommand(ID_PAN_LEFT);
    const Vector3 pixel = view_->WorldPointAt(static_cast<float>(view_->prevMouseX), static_cast<float>(view_->prevMouseY));
    EXPECT_FALSE(same(pixel, Cursor3D)) << "the pan moved the cursor off the pointer";
    EXPECT_TRUE(same(view_->MouseWorldPoint(), pixel));
    view_->OnCommand(ID_CANCEL);
}

// A tag picked in the Tags List moves with the 3D cursor keys by exactly their steps (its centre
// stays on the cursor), in its node's space as in the model's: Right three times and Up once move
// the turned wing's gun 0.75 along its own z (the model's x) and 0.25 along y, its x kept.
TEST_F(StudioTurnedTag, APickedTagMovesWithTheCursorKeysByExactlyTheirSteps) {
    view_->movementSpeed = 0.25f;
    view_->moveStep = 1.0f;
    const Vector3 q0 = gun()->quad[0], q1 = gun()->quad[1];
    pick(0);
    ASSERT_EQ(view_->editedTag, gun());
    const Vector3 centre = Cursor3D;
    for (int id : {ID_CURSOR_RIGHT, ID_CURSOR_RIGHT, ID_CURSOR_RIGHT, ID_CURSOR_UP}) keyboard(*view_, id);
    EXPECT_TRUE(same(Cursor3D, centre + Vector3(0.75f, 0.25f, 0)));
    ASSERT_EQ(DrawingPoints.size(), 2u);
    EXPECT_TRUE(roughly_near((DrawingPoints[0] + DrawingPoints[1]) * 0.5f, Cursor3D, 1e-5f));
    // A move of the pointer from there carries the tag and the cursor on together.
    move(view_->prevMouseX + 20, view_->prevMouseY);
    EXPECT_TRUE(roughly_near((DrawingPoints[0] + DrawingPoints[1]) * 0.5f, Cursor3D, 1e-5f));
    move(view_->prevMouseX - 20, view_->prevMouseY);
    view_->OnCommand(ID_PLACE_POINT);
    ASSERT_EQ(view_->editedTag, nullptr);
    for (const auto& [now, was] : {std::pair{gun()->quad[0], q0}, std::pair{gun()->quad[1], q1}}) {
        EXPECT_EQ(now.x, was.x);
        EXPECT_NEAR(now.y, was.y + 0.25f, 1e-5f);
        EXPECT_NEAR(now.z, was.z + 0.75f, 1e-5f);
    }
}

// A drag of a tag with Select And Move in one view: the tag (its node, then its place among the
// node's tags: node 0 the root, 1 its first child), the view, the pixels of each of the drag's
// five steps, and the slots of the file (z, -x, y of each point) the drag must leave as they were.
struct AxisDrag {
    const char* what;
    int viewType;
    int node, tag;
    int dx, dy;
    std::vector<int> kept;
};

class StudioTagDrag : public StudioTagView {
protected:
    ModelTag* tag_of(const AxisDrag& c) {
        zqModel* node = c.node == 0 ? model() : model()->children[static_cast<size_t>(c.node - 1)];
        return node->GetTag(c.tag);
    }
    // Opens `file` as drag.3d, picks the tag in the Tags List, drags it in the view, puts it down
    // with Enter, saves the tags and opens the file again: the tag's stored points before and after.
    void drag_and_save(const std::vector<uint8_t>& file, const AxisDrag& c, std::vector<std::array<int32_t, 3>>& before,
                       std::vector<std::array<int32_t, 3>>& after) {
        testsupport::write_file(dir_ / "drag.3d", file);
        doc_->OnNewDocument();
        ASSERT_TRUE(doc_->OnOpenDocument(path("drag.3d")));
        model()->Update(0.0f);
        ModelTag* tag = tag_of(c);
        before = tag->storedPoints;
        view_->viewTypes[0] = c.viewType;
        view_->FitCameraToScene();
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            auto& list = dynamic_cast<TagsListDialog&>(d);
            for (int line = 0; list.LineTag(line); ++line)
                if (list.LineTag(line) == tag) list.ChooseLine(TagsListDialog::kList, line);
            d.Click(TagsListDialog::kSelectAndMove);
        });
        view_->OnCommand(ID_TAGS_LIST);
        appkit::SetDialogHandler(nullptr);
        ASSERT_EQ(view_->editedTag, tag);
        const int x = view_->prevMouseX, y = view_->prevMouseY;
        for (int step = 1; step <= 5; ++step) move(x + c.dx * step, y + c.dy * step);
        view_->OnCommand(ID_PLACE_POINT);
        ASSERT_EQ(view_->editedTag, nullptr);
        std::string error;
        ASSERT_TRUE(model()->WriteTagSection(path("drag.3d"), "", &error)) << error;
        doc_->OnNewDocument();
        ASSERT_TRUE(doc_->OnOpenDocument(path("drag.3d")));
        after = tag_of(c)->storedPoints;
        ASSERT_EQ(after.size(), before.size());
        bool moved = false;
        for (size_t k = 0; k < after.size(); ++k) {
            for (int slot : c.kept) EXPECT_EQ(after[k][slot], before[k][slot]) << "point " << k << " slot " << slot;
            moved = moved || after[k] != before[k];
        }
        EXPECT_TRUE(moved) << "the drag moved the tag";
    }
};

// A picture quad 1 wide at depth -4.3 on the hull, and the same on a node turned a quarter about
// y and set off: the thousandths of their corners as the file holds them (some of which, read as
// floats and converted back, would land one thousandth below).
std::vector<uint8_t> far_quads_model() {
    ModelWriterNode root = studiotest::box_node("hull");
    const std::vector<Vector3> quad = {{-0.5f, 0.2f, -4.3f}, {-0.5f, 1.2f, -4.3f}, {0.499f, 1.2f, -4.3f}, {0.499f, 0.2f, -4.3f}};
    root.tags = {{"SINGLEFRAME-GLOW", 0xFF00FF00, quad}};
    ModelWriterNode wing = studiotest::box_node("wing", Vector3(0, 0, 1), Vector3(0.3f, 0.1f, 0.5f));
    wing.pivot.RotateY(90.0f);
    wing.pivot.SetTranslation(Vector3(3.5f, 0.25f, -0.5f));
    wing.tags = {{"ANIMATE-FLARE", 0xFF0000FF, {{-0.999f, 0, 0.3f}, {-0.999f, 1.001f, 0.3f}, {0.001f, 1.001f, 0.3f}, {0.001f, 0, 0.3f}}}};
    root.children = {wing};
    return write_model(root);
}

// Select And Move of a tag, dragged along the plane of each of the six axis views and put down
// with Enter, leaves the coordinate along the view's depth exactly as the file held it, in every
// corner, once saved; dragged straight up in the Front view it changes only y (its depth and its
// width are the file's to the last thousandth). The same on the turned node, whose own x and z
// an up drag in the Front view does not touch.
TEST_F(StudioTagDrag, SelectAndMoveInAnAxisViewLeavesTheDepthExactlyInTheSavedFile) {
    const std::vector<uint8_t> original = far_quads_model();
    const AxisDrag cases[] = {
        {"Front, straight up", 5, 0, 0, 0, -9, {0, 1}},
        {"Front", 5, 0, 0, 7, -11, {0}},
        {"Back", 6, 0, 0, 7, -11, {0}},
        {"Top", 1, 0, 0, 7, -11, {2}},
        {"Bottom", 2, 0, 0, 7, -11, {2}},
        {"Left", 3, 0, 0, 7, -11, {1}},
        {"Right", 4, 0, 0, 7, -11, {1}},
        // The wing's y is the model's; its x and z lie along the model's z and x.
        {"turned node, Front, straight up", 5, 1, 0, 0, -9, {0, 1}},
    };
    for (const AxisDrag& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::array<int32_t, 3>> before, after;
        drag_and_save(original, c, before, after);
        // The shape is kept: the corners' offsets from the first change by at most a thousandth.
        for (size_t k = 1; k < after.size(); ++k)
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_NEAR(after[k][slot] - after[0][slot], before[k][slot] - before[0][slot], 1) << "corner " << k;
    }
}

// Tags whose ends lie either side of 0 on every axis (a tilted quad and a gun on the hull, a gun on
// the turned node), moved with Select And Move in each of the six axis views: the ends are written
// to their nearest thousandths, so the move keeps the tag's size exact, every offset between its
// points as the file held it (truncated toward zero, the two ends of a tag across 0 would round
// apart: the sample fighter's flame 1000 wide saved 999 wide).
TEST_F(StudioTagDrag, AMovedTagWhoseEndsStraddleZeroKeepsItsSizeExactly) {
    ModelWriterNode root = studiotest::box_node("hull");
    root.tags = {{"SINGLEFRAME-GLOW", 0xFF00FF00, {{-0.9f, -0.85f, -0.75f}, {-0.9f, 0.85f, 0.85f}, {0.95f, 0.85f, 0.85f}, {0.95f, -0.85f, -0.75f}}},
                 {"/GUN:1,LASER", 0xFFFF0000, {{-0.8f, -0.7f, -0.9f}, {0.9f, 0.8f, 0.95f}}}};
    ModelWriterNode wing = studiotest::box_node("wing", Vector3(0, 0, 0), Vector3(0.3f, 0.1f, 0.5f));
    wing.pivot.RotateY(90.0f);
    wing.pivot.SetTranslation(Vector3(3.5f, 0.25f, -0.5f));
    wing.tags = {{"/GUN:2,LASER", 0xFFFF0000, {{-0.85f, -0.75f, -0.9f}, {0.95f, 0.8f, 0.85f}}}};
    root.children = {wing};
    const std::vector<uint8_t> file = write_model(root);
    std::vector<AxisDrag> cases;
    const struct {
        const char* name;
        int type;
        std::vector<int> kept;
    } views[] = {{"Front", 5, {0}}, {"Back", 6, {0}}, {"Top", 1, {2}}, {"Bottom", 2, {2}}, {"Left", 3, {1}}, {"Right", 4, {1}}};
    for (const auto& v : views) {
        cases.push_back({v.name, v.type, 0, 0, 2, -3, v.kept});
        cases.push_back({v.name, v.type, 0, 1, -3, 2, v.kept});
    }
    // The wing's own z lies along the model's x: a drag across the Front view moves the wing's
    // gun along its z and (up) y, leaving its x.
    cases.push_back({"turned node, Front", 5, 1, 0, 2, -3, {1}});
    for (const AxisDrag& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.node ? " wing gun" : c.tag ? " gun" : " quad"));
        std::vector<std::array<int32_t, 3>> before, after;
        drag_and_save(file, c, before, after);
        for (int slot = 0; slot < 3; ++slot) {
            // Still across 0 after the move, on the axes it moved along too.
            int32_t low = after[0][slot], high = after[0][slot];
            for (const auto& p : after) {
                low = std::min(low, p[slot]);
                high = std::max(high, p[slot]);
            }
            EXPECT_TRUE(low < 0 && high > 0) << "slot " << slot << ": " << low << " to " << high;
            for (size_t k = 1; k < after.size(); ++k)
                EXPECT_EQ(after[k][slot] - after[0][slot], before[k][slot] - before[0][slot]) << "point " << k << " slot " << slot;
        }
    }
}

TEST_F(StudioTagView, CursorKeysMoveByTheStepAfterJumpingToAFarMouse) {
    view_->movementSpeed = 0.5f;
    view_->moveStep = 2.0f;
    move(200, 150);
    const Vector3 under = view_->MouseWorldPoint();
    // The cursor at the point under the mouse: no jump, one step of 1 along -x.
    Cursor3D = under;
    view_->OnCommand(ID_CURSOR_LEFT);
    EXPECT_TRUE(roughly_near(Cursor3D, under - Vector3(1, 0, 0)));
    // The mouse is put on the cursor: the next key moves on from there.
    view_->OnCommand(ID_CURSOR_FORWARD);
    EXPECT_TRUE(roughly_near(Cursor3D, under + Vector3(-1, 0, 1)));
    // A cursor far from the mouse jumps to it first.
    Cursor3D = under + Vector3(0, 0, 0.001f);
    move(20, 20);
    const Vector3 far = view_->MouseWorldPoint();
    view_->OnCommand(ID_CURSOR_UP);
    EXPECT_TRUE(roughly_near(Cursor3D, far + Vector3(0, 1, 0), 0.01f));
}

TEST_F(StudioTagView, JumpToNearestPointTakesTheClosestVertexOfAnyNode) {
    // Without a tool the command is disabled and does nothing.
    appkit::CmdUI ui;
    ui.id = ID_JUMP_NEAREST;
    view_->OnUpdateCommand(ui);
    EXPECT_FALSE(ui.enabled);
    view_->OnCommand(ID_DRAW_LINE);
    ui.enabled = true;
    view_->OnUpdateCommand(ui);
    EXPECT_TRUE(ui.enabled);
    // The barrel's box (centre (0, 3, 0), half size 0.1) holds the vertices nearest to (0, 4, 0).
    int x = 0, y = 0;
    Cursor3D = Vector3(0, 4, 0);
    ASSERT_TRUE(view_->CursorOnScreen(x, y));
    move(x, y);
    view_->OnCommand(ID_JUMP_NEAREST);
    EXPECT_NEAR(Cursor3D.y, 3.1f, 0.01f);
    EXPECT_NEAR(std::fabs(Cursor3D.x), 0.1f, 0.01f);
}

TEST_F(StudioTagView, HiddenColourTagsAreNeitherDrawnNorNamedAndPrimitivesOffNamesNone) {
    GfxD3D* g = CurrentRenderer;
    view_->PreparePick();
    struct Case {
        bool primitives;
        uint32_t hidden;
        std::vector<std::string> labels;
        int quads;
    } cases[] = {
        // At start black tags are hidden: the fin's engine has no label.
        {true, 0, {"/GUN:1,LASER", "ANIMATE-FLARE,-1,0,0,100", "/LANE:3,0", "/COCKPIT"}, 1},
        {true, 0xFF0000, {"ANIMATE-FLARE,-1,0,0,100", "/LANE:3,0", "/ENGINE"}, 1},
        {true, 0x00FF00, {"/GUN:1,LASER", "/LANE:3,0", "/COCKPIT", "/ENGINE"}, 0},
        {false, 0x123456, {}, 1},
    };
    for (const Case& c : cases) {
        std::vector<TagLabel> labels;
        const int quads = draw_tag_tree(*g, *model(), c.primitives, c.hidden, 300, labels);
        std::vector<std::string> texts;
        for (const TagLabel& l : labels) texts.push_back(l.text);
        EXPECT_EQ(texts, c.labels) << std::hex << c.hidden;
        EXPECT_EQ(quads, c.quads) << std::hex << c.hidden;
    }
    // Primitives off switches the names off; the frame marks the quad tag as animated.
    ShowTagPrimitives = true;
    view_->OnCommand(ID_TAG_PRIMITIVES);
    EXPECT_FALSE(ShowTagPrimitives);
    EXPECT_FALSE(ShowTagNames);
    view_->RenderFrame();
    EXPECT_TRUE(AnimatedTags);
    EXPECT_TRUE(TagLabels.empty());
}

TEST_F(StudioTagView, FilterOffersTheSortedTagColoursAndHidesTheChosenOne) {
    std::array<uint32_t, 16> seen{};
    uint32_t start = 1;
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        auto& c = dynamic_cast<appkit::ColourDialog&>(d);
        seen = appkit::ColourDialog::CustomColours();
        start = c.GetColor();
        c.SetColor(seen[2]);
        c.PressEnter();
    });
    HiddenTagColour = 0x00000000;
    view_->OnCommand(ID_TAG_FILTER);
    EXPECT_EQ(start, 0u);
    // Sorted 0x000000, 0x0000FF, 0x00FF00, 0xFF0000 (red twice), each with red and blue swapped.
    EXPECT_EQ(seen[0], 0x000000u);
    EXPECT_EQ(seen[1], 0xFF0000u);
    EXPECT_EQ(seen[2], 0x00FF00u);
    EXPECT_EQ(seen[3], 0x0000FFu);
    EXPECT_EQ(HiddenTagColour, 0x00FF00u);
}

TEST(StudioVectorTags, OnlyTheFirst39CharactersAreParsed) {
    struct Case {
        std::string name;
        int32_t kind;
    } cases[] = {
        {std::string(32, 'X') + "/ENGINE", TAG_ENGINE},    // 39 characters: the word is whole
        {std::string(33, 'X') + "/ENGINE", TAG_UNKNOWN},   // its last letter is cut off
        {"/GUN:3,LASER", TAG_GUN},
    };
    for (const Case& c : cases) {
        ModelTag tag;
        VectorTagsDialog dialog;
        dialog.tag = &tag;
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            EXPECT_EQ(d.GetItemText(VectorTagsDialog::kTagName), "Unnamed");
            d.SetItemText(VectorTagsDialog::kTagName, c.name);
            d.PressEnter();
        });
        EXPECT_EQ(dialog.DoModal(), appkit::IDOK);
        EXPECT_EQ(tag.type, c.kind) << c.name;
    }
    appkit::SetDialogHandler(nullptr);
}

TEST(StudioFontChooser, TheChoiceIsKeptOnOkOnlyAndInstalledFacesHaveFiles) {
    appkit::FontChoice start;
    start.face = "Beta";
    start.height = -14;
    start.weight = 700;
    struct Case {
        bool ok;
        int line;
        const char* size;
        std::string face;
        int height, weight;
    } cases[] = {{true, 2, "20", "Gamma", 20, 700}, {false, 0, "9", "Beta", -14, 700}, {true, -1, "12", "Beta", 12, 700}};
    for (const Case& c : cases) {
        appkit::FontDialog dialog(start);
        dialog.SetFaces({"Alpha", "Beta", "Gamma"});
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            EXPECT_EQ(d.ListChosen(appkit::FontDialog::kFaceList), 1);  // the start face
            EXPECT_EQ(d.GetItemText(appkit::FontDialog::kSize), "14");
            if (c.line >= 0) d.ChooseLine(appkit::FontDialog::kFaceList, c.line);
            d.SetItemText(appkit::FontDialog::kSize, c.size);
            if (c.ok) d.PressEnter();
            else d.PressEscape();
        });
        EXPECT_EQ(dialog.DoModal(), c.ok ? appkit::IDOK : appkit::IDCANCEL);
        const appkit::FontChoice& got = dialog.GetChoice();
        EXPECT_EQ(got.face, c.face);
        EXPECT_EQ(got.height, c.height);
        EXPECT_EQ(got.weight, c.weight);
    }
    appkit::SetDialogHandler(nullptr);
    // The set-up installs the DejaVu faces.
    const std::vector<std::string> faces = appkit::font_families();
    EXPECT_NE(std::find(faces.begin(), faces.end(), "DejaVu Sans"), faces.end());
    const std::string file = appkit::font_file("DejaVu Sans", 700, false);
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_NE(file.find("Bold"), std::string::npos) << file;
    // The sample is drawn with FreeType: dark pixels on white, more of them with an underline, a
    // taller font covering more rows; an unreadable file gives no picture.
    auto dark_rows = [](const std::vector<uint32_t>& px, int w, int& darkPixels) {
        int rows = 0;
        darkPixels = 0;
        for (size_t y = 0; y * static_cast<size_t>(w) < px.size(); ++y) {
            int n = 0;
            for (int x = 0; x < w; ++x) n += (px[y * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFF) < 128;
            rows += n > 0;
            darkPixels += n;
        }
        return rows;
    };
    int plain = 0, underlined = 0, tall = 0;
    const int smallRows = dark_rows(appkit::render_font_sample(file, 12, false, "Ab", 80, 40), 80, plain);
    dark_rows(appkit::render_font_sample(file, 12, true, "Ab", 80, 40), 80, underlined);
    const int tallRows = dark_rows(appkit::render_font_sample(file, 30, false, "Ab", 80, 40), 80, tall);
    EXPECT_GT(plain, 20);
    EXPECT_GT(underlined, plain);
    EXPECT_GT(tallRows, smallRows);
    EXPECT_TRUE(appkit::render_font_sample("/nonexistent.ttf", 12, false, "Ab", 80, 40).empty());
}

}  // namespace
