// The file image of a record that lists its fields (R::Fields), and the record read back from one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/bytes.h"

namespace recordimage {

template <class R>
std::vector<uint8_t> image_of(const R& r) {
    plat::ByteWriter w;
    plat::FieldWriter out{w};
    R::Fields(out, r);
    return std::move(w.data());
}

template <class R>
R read_back(const std::vector<uint8_t>& img) {
    R r;
    plat::ByteReader in(img);
    plat::FieldReader f{in};
    R::Fields(f, r);
    EXPECT_TRUE(in.ok());
    return r;
}

}  // namespace recordimage
