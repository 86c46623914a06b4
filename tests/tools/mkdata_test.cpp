// The sample game folder that mkdata builds mounts and delivers its files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/GfxD3D.h"
#include "resource/mfs.h"
#include "support/gfxfix.h"
#include "support/mkdata_suite.h"

namespace {

using MkdataTest = testsupport::MkdataSuite;

TEST_F(MkdataTest, BuildsAGameFolderWhoseLibrariesMount) {
    ASSERT_EQ(status_, 0) << testsupport::read_file(dir_->path() + "/mkdata.out");
    testsupport::ScopedCwd cwd(dir_->path());
    std::string error;
    ASSERT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
    for (const char* lib : {"RESLIB1A.RES", "RESLIB2.RES", "RESLIB3.RES", "RESLIB4.RES", "RESLIB5A.RES"}) {
        int h = MFSopen(0, lib);
        EXPECT_GT(h, 0) << lib << ": " << MFSlast_error();
    }
    MFScloseall();
    EXPECT_FALSE(testsupport::read_file(dir_->path() + "/ENGLISH.LNG").empty());
}

TEST_F(MkdataTest, SampleTexturesLoadThroughTheRenderer) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    gfx_set_shell_services(gfx_resource_library_services([] { return 0; }));
    testsupport::NullDriverScope driver;
    {
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, nullptr), 1);
        const struct {
            const char* name;
            int width, height, format;
        } textures[] = {{"checker.bmp", 64, 64, 4}, {"gradient.tga", 64, 64, 6}, {"hudframe.pcx", 128, 64, 4},
                        {"flare.bmp", 32, 32, 4}};
        for (const auto& t : textures) {
            const int h = g.LoadTexture(t.name, 0, 0);
            ASSERT_GE(h, 0) << t.name;
            EXPECT_EQ(g.GetTextureWidth(h), t.width) << t.name;
            EXPECT_EQ(g.GetTextureHeight(h), t.height) << t.name;
            EXPECT_EQ(g.FindTextureRecord(h)->format, t.format) << t.name;
        }
    }
    gfx_set_shell_services({});
}

TEST(Mkdata, RefusesAMissingDataFolder) {
    testsupport::TempDir dir;
    std::string cmd = std::string(KVL_BINARY_DIR "/tools/mkdata ") + dir.path() + "/none " + dir.path() + "/out > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_NE(status, 0);
}

}  // namespace
