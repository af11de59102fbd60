// The sine and cosine table, the angle-producing functions, the integer square root, MulDiv and the
// approach helpers.
#include <climits>
#include <cmath>

#include "core/math/matrix.h"
#include "core/system/sys.h"

std::array<SSinCos, SINCOS_ENTRIES> SinCosTable;

namespace {

// The single-precision 651.0006, widened: every radian-to-angle conversion but the arc cosine's.
constexpr double UNITS_PER_RADIAN = static_cast<double>(ANGLE_UNITS_PER_RADIAN);

}  // namespace

void Math_BuildSinCosTable() {
    const double step = static_cast<double>(ANGLE_RADIANS_PER_UNIT);
    for (int32_t i = 0; i < SINCOS_ENTRIES; ++i) {
        const double r = i * step;
        SinCosTable[i].sin = Fixed_Wrap16(Fixed_FloatToInt(std::sin(r) * 4096.0));
        SinCosTable[i].cos = Fixed_Wrap16(Fixed_FloatToInt(std::cos(r) * 4096.0));
    }
}

int32_t Math_Sqrt(int32_t n) {
    if (n <= -32768) return 32768;
    if (n < 0) return 0;
    return Fixed_FloatToInt(std::sqrt(static_cast<double>(n)));
}

int32_t ratan2(int32_t y, int32_t x) {
    if (x != 0) return Fixed_FloatToInt(std::atan2(static_cast<double>(y), static_cast<double>(x)) * UNITS_PER_RADIAN);
    if (y < 0) return -1024;
    if (y > 0) return 1024;
    Sys_Assert("x and y are both zero (ratan2)");
    return 0;
}

int32_t Math_ArcTan(int32_t v) { return Fixed_FloatToInt(std::atan(v / 4096.0) * UNITS_PER_RADIAN); }

int32_t Math_ArcCos(int32_t v) {
    const float cosine = static_cast<float>(v) / 4096.0f;
    const float radians = static_cast<float>(std::acos(static_cast<double>(cosine)));
    return Fixed_FloatToInt(static_cast<double>(radians) * 2048.0 / static_cast<double>(3.1415927f));
}

int32_t Math_MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const double hope = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c);
    Sys_Assert(hope >= static_cast<double>(INT_MIN), "hope>=INT_MIN");
    Sys_Assert(hope <= static_cast<double>(INT_MAX), "hope<=INT_MAX");
    return Fixed_FloatToInt(hope);
}

int32_t Math_StepTowards(int32_t current, int32_t target, int32_t delta) {
    Sys_Assert(delta > 0, "delta must be greater than zero");
    if (current > target) return current - target <= delta ? target : current - delta;
    return target - current <= delta ? target : current + delta;
}

int32_t Math_StepTowardsShift(int32_t current, int32_t target, int32_t shift, int32_t snap) {
    Sys_Assert(shift > 0, "delta must be greater than zero");
    if (current > target) {
        const int32_t d = current - target;
        return d <= snap ? target : current - Fixed_Asr(d, shift);
    }
    const int32_t d = target - current;
    return d <= snap ? target : current + Fixed_Asr(d, shift);
}
