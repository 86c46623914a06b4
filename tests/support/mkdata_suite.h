// A test suite that shares one game folder built by mkdata from the project's data/.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "resource/mfs.h"
#include "support/support.h"

namespace testsupport {

class MkdataSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        status_ = run_mkdata(dir_->path());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // mkdata's output, for failure messages.
    static std::string mkdata_output() { return read_file(dir_->path() + "/mkdata.out"); }
    // Enters the game folder and mounts its first library ("RESLIB1A.RES") into lib_.
    void mount_game_folder() {
        ASSERT_EQ(status_, 0) << mkdata_output();
        cwd_ = std::make_unique<ScopedCwd>(dir_->path());
        ASSERT_TRUE(MFSinit("kvlsetup.ini"));
        lib_ = MFSopen(0, "RESLIB1A.RES");
        ASSERT_GT(lib_, 0) << MFSlast_error();
    }
    // Enters the game folder with the resource libraries set up and the graphics engine reading
    // through them (undo with leave_graphics_folder).
    void enter_graphics_folder() {
        ASSERT_EQ(status_, 0) << mkdata_output();
        cwd_ = std::make_unique<ScopedCwd>(dir_->path());
        ASSERT_TRUE(MFSinit("kvlsetup.ini"));
        gfx_set_shell_services(gfx_resource_library_services([] { return 0; }));
    }
    void leave_graphics_folder() {
        gfx_set_shell_services({});
        MFScloseall();
        cwd_.reset();
    }
    // The sample asset classes read from the mounted library, which also serves the player's data
    // tables (the quick start's set-up needs its craft's class); undo with unload_sample_assets.
    void load_sample_assets() {
        player_library_set(lib_);
        ASSERT_EQ(asset_manager().Load("assets.ini"), 0);
    }
    void unload_sample_assets() {
        asset_manager().Clear();
        data_tables_free();
        player_library_set(0);
    }
    // Closes the libraries and leaves the game folder.
    void unmount_game_folder() {
        MFScloseall();
        cwd_.reset();
    }
    std::unique_ptr<ScopedCwd> cwd_;
    int lib_ = 0;
    static inline TempDir* dir_ = nullptr;
    static inline int status_ = -1;
};

}  // namespace testsupport
