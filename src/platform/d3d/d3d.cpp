#include "platform/d3d/d3d.h"

#include <bit>
#include <cstring>

#include "platform/d3d/null/d3d_null.h"

namespace plat::d3d {
namespace {

DriverFactory& factory_slot() {
    static DriverFactory factory;
    return factory;
}

}  // namespace

void multiply_4x4(float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * i + k] * b[4 * k + j];
            r[4 * i + j] = sum;
        }
    }
    std::memcpy(out, r, sizeof r);
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    multiply_4x4(r.m, a.m, b.m);
    return r;
}

int mask_bits(uint32_t mask) { return std::popcount(mask); }

uint32_t fvf_stride(uint32_t fvf) {
    const bool xyz = fvf & kFvfXyz;
    const bool rhw = fvf & kFvfXyzRhw;
    if (xyz == rhw) return 0;
    uint32_t bytes = xyz ? 12 : 16;
    if (fvf & kFvfNormal) bytes += 12;
    if (fvf & kFvfDiffuse) bytes += 4;
    if (fvf & kFvfSpecular) bytes += 4;
    if (fvf & kFvfTex2) bytes += 16;
    else if (fvf & kFvfTex1) bytes += 8;
    return bytes;
}

void set_driver_factory(DriverFactory factory) { factory_slot() = std::move(factory); }

Result create_driver(Driver** out) {
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    if (factory_slot()) return factory_slot()(out);
    return create_null_driver(NullOptions{}, out);
}

}  // namespace plat::d3d
