// A test suite that shares one game folder built by mkdata from the project's data/.
#pragma once

#include <gtest/gtest.h>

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
    static inline TempDir* dir_ = nullptr;
    static inline int status_ = -1;
};

}  // namespace testsupport
