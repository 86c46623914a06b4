// The sample game folder that mkdata builds mounts and delivers its files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "resource/mfs.h"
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

TEST(Mkdata, RefusesAMissingDataFolder) {
    testsupport::TempDir dir;
    std::string cmd = std::string(KVL_BINARY_DIR "/tools/mkdata ") + dir.path() + "/none " + dir.path() + "/out > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_NE(status, 0);
}

}  // namespace
