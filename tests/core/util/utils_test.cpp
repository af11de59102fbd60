// The utilities: both CRC-32s, the string helpers, the pick by difficulty and the spatial helpers.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/math/gte.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "tests/fixtures/trace_capture.h"

namespace {

// Checks the utilities against fixed expected values, mostly in tables of rows whose trace message
// names the failing input. Positions are 20.12 fixed point, 4096 to the world unit, while
// distances come back in whole units and angles run 4096 to the turn. The rotation and direction
// tests read a sine table that the fixture builds once before the first test. Some cases also
// write engine globals, so what they leave behind can reach later tests.
constexpr int32_t U = 4096;  // one world unit

class UtilsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Math_BuildSinCosTable(); }
    // Each test gets a fresh fixture and so a fresh capture; a test that checks traces case by
    // case must clear it in between.
    CTraceCapture mCapture;
};

uint32_t ZlibCrc(const char* p) {
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(std::strlen(p))));
}

TEST_F(UtilsTest, TheTwoCrcs) {
    struct SRow {
        const char* pText;
        uint32_t name;  // Utils_StringCrc
        uint32_t zlib;  // the archives' standard crc32
    };
    // The name CRC starts at all ones and skips the final inversion: the empty string leaves
    // 0xffffffff, which the standard form inverts to 0.
    const SRow rows[] = {
        {"", 0xffffffffu, 0x00000000u},
        {"abc", 0xcadbbe3du, 0x352441c2u},
        {"123456789", 0x340bc6d9u, 0xcbf43926u},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pText);
        EXPECT_EQ(Utils_StringCrc(row.pText), row.name);
        EXPECT_EQ(ZlibCrc(row.pText), row.zlib);
    }
    // Bytes above 127 count unsigned; the name CRC is always the complement of the standard one.
    for (const char* p : {"shell", "\xff\x80\x7f", "Vantor PC"})
        EXPECT_EQ(Utils_StringCrc(p), ~ZlibCrc(p)) << p;
}

TEST_F(UtilsTest, StringEqualNoCase) {
    struct SRow {
        const char* pA;
        const char* pB;
        bool equal;
    };
    // Null equals only null, not the empty string. The pairs "[" and "{", "@" and "`", and 0xc0
    // and 0xe0 differ just by 0x20, as a letter's two cases do, so folding has to be limited to
    // A-Z.
    const SRow rows[] = {
        {"Shell", "sHELL", true}, {"ab", "abc", false},     {"abc", "ab", false}, {nullptr, "", false},
        {"", nullptr, false},     {nullptr, nullptr, true}, {"", "", true},       {"[", "{", false},
        {"@", "`", false},        {"\xc0", "\xe0", false},  {"Z9", "z9", true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string(row.pA ? row.pA : "(null)") + " / " + (row.pB ? row.pB : "(null)"));
        EXPECT_EQ(Utils_StringEqualNoCase(row.pA, row.pB), row.equal);
    }
}

TEST_F(UtilsTest, CopyString) {
    struct SRow {
        const char* pSource;
        int32_t n;
        int32_t copied;
        const char* pResult;  // null: the destination is untouched
        bool reported;
    };
    // n counts the terminator, so at most n - 1 characters are copied: ten characters fit in 11,
    // but with 10 the last is cut and reported. An empty source with n = 1 loses nothing and
    // reports nothing.
    const SRow rows[] = {
        {"0123456789", 9, 8, "01234567", true},
        {"0123456789", 11, 10, "0123456789", false},
        {"0123456789", 10, 9, "012345678", true},
        {"abc", 1, 0, "", true},
        {"", 1, 0, "", false},
        {"abc", 0, 0, nullptr, true},  // no room even for the terminator
        {"abc", -5, 0, nullptr, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pSource << " n=" << row.n);
        mCapture.Clear();
        // The copy goes to dest + 1, leaving a '#' on both sides to reveal a stray write. The
        // longest result takes bytes 1 to 11, so its closing guard at 12 is still inside the
        // array.
        char dest[16];
        std::memset(dest, '#', sizeof(dest));
        EXPECT_EQ(Utils_CopyString(row.pSource, dest + 1, row.n), row.copied);
        EXPECT_EQ(dest[0], '#');
        if (row.pResult) {
            EXPECT_STREQ(dest + 1, row.pResult);
            EXPECT_EQ(dest[1 + std::strlen(row.pResult) + 1], '#');
        } else {
            EXPECT_EQ(dest[1], '#');
        }
        EXPECT_EQ(!mCapture.Traces().empty(), row.reported);
        // EXPECT does not stop the test, so the emptiness check keeps a missing report from
        // indexing an empty list.
        if (row.reported && !mCapture.Traces().empty()) {
            EXPECT_EQ(mCapture.Traces()[0], "Dest buffer overflow in Utils_CopyString");
        }
    }
}

TEST_F(UtilsTest, PickByDifficultyAndSwitches) {
    const int32_t saved = Difficulty;
    // Values outside 0 to 3, negative ones included, take the fourth choice.
    const int32_t expected[][2] = {{0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 40}, {-1, 40}};
    for (const auto& row : expected) {
        Difficulty = row[0];
        EXPECT_EQ(Utils_PickByDifficulty(10, 20, 30, 40), row[1]) << row[0];
    }
    Difficulty = saved;

    // Both switches start away from their reset values, so a reset that did nothing would fail.
    FreeCameraRequest = 5;
    HeroSteerSense = -1;
    Init_ResetSwitches();
    EXPECT_EQ(FreeCameraRequest, 0);
    EXPECT_EQ(HeroSteerSense, 1);
}

TEST_F(UtilsTest, Distances) {
    struct SRow {
        CVector a, b;
        int32_t distance, distanceXZ, approx, approxXZ;
    };
    // The approximation adds the largest axis, half the middle and a quarter of the smallest, and
    // drops the fraction last: 4095 + 2047 = 6142 gives 1, where the exact form has already cut
    // each axis to 0. In the wrapped row, -1 shifts down to -1 and squares to 1, but its absolute
    // value 1 approximates to 0.
    const SRow rows[] = {
        {CVector(0, 0, 0), CVector(3 * U, 4 * U, 0), 5, 3, 5, 3},
        {CVector(0, 0, 0), CVector(U, 2 * U, 4 * U), 4, 4, 5, 4},  // 4 + 2/2 + 1/4 and 4 + 1/2
        {CVector(10 * U, 0, 0), CVector(0, 0, 0), 10, 10, 10, 10},
        {CVector(4095, 4095, 0), CVector(0, 0, 0), 0, 0, 1, 0},  // below a unit per axis, whole before squaring
        // 20.12 differences wrap in 32 bits: INT_MAX - INT_MIN is -1.
        {CVector(INT_MAX, 0, 0), CVector(INT_MIN, 0, 0), 1, 1, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.b.x << "," << row.b.y << "," << row.b.z);
        EXPECT_EQ(Vec_Distance(row.a, row.b), row.distance);
        EXPECT_EQ(Vec_DistanceXZ(row.a, row.b), row.distanceXZ);
        EXPECT_EQ(Vec_ApproxDistance(row.a, row.b), row.approx);
        EXPECT_EQ(Vec_ApproxDistanceXZ(row.a, row.b), row.approxXZ);
    }
}

TEST_F(UtilsTest, RotateY) {
    CVector out;
    Vec_RotateY(out, CVector(8 * U, 5, 16 * U), 0);
    EXPECT_EQ(out, CVector(8 * U, 5, 16 * U));
    // A quarter turn: sine 4095, cosine -8.
    Vec_RotateY(out, CVector(8 * U, 5, 0), 1024);
    // The scale of 12 bits is split: 32768 >> 3 is 4096, and the products shifted by 9 give -64
    // and -32760.
    EXPECT_EQ(out, CVector((4096 * -8) >> 9, 5, (-4096 * 4095) >> 9));
    Vec_RotateY(out, CVector(8 * U, 5, 0), 1024 + 4096);  // only the low 12 bits of the angle count
    EXPECT_EQ(out, CVector(-64, 5, -32760));
    CVector same(8 * U, 5, 0);
    // Output and input may be the same vector, so x must be read before it is overwritten;
    // otherwise z would be worked out from -64.
    Vec_RotateY(same, same, 1024);
    EXPECT_EQ(same, CVector(-64, 5, -32760));

    // At 409600000, even a coordinate shifted down by 3 gives 51200000 * 4095, far past 32 bits,
    // so this form needs a wider product.
    Vec_RotateYWide(out, CVector(100000 * U, 7, 0), 1024);
    EXPECT_EQ(out, CVector(100000 * -8, 7, -100000 * 4095));
}

TEST_F(UtilsTest, FromAngles) {
    CVector out;
    Vec_FromAngles(out, 10, CSVector(0, 0, 0));  // yaw 0 looks along -Z
    EXPECT_EQ(out, CVector(0, 0, -10 * 4096));
    Vec_FromAngles(out, 10, CSVector(0, 1024, 0));  // yaw 1024 along -X
    EXPECT_EQ(out, CVector(-10 * 4095, 0, 80));
    Vec_FromAngles(out, 10, CSVector(1024, 0, 0));  // positive pitch toward +Y
    // The horizontal part is cut to whole units before the yaw is applied, and the shift rounds
    // down: -80 >> 12 is -1, not 0, so z becomes 4096.
    EXPECT_EQ(out, CVector(0, 40950, ((-8 * 10) >> 12) * -4096));
}

TEST_F(UtilsTest, AnglesToPoint) {
    struct SRow {
        CVector to;
        int32_t pitch, yaw, distance;
    };
    // The returned distance is horizontal only: 10 across and 10 down still gives 10. With no
    // horizontal distance the yaw is 1024, and the pitch is 1024 for a point below and 3072
    // otherwise, even for the same point. Diagonals come out as 511, not 512.
    const SRow rows[] = {
        {CVector(0, 0, -10 * U), 0, 0, 10},
        {CVector(10 * U, 0, 0), 0, 3072, 10},
        {CVector(-10 * U, 0, 0), 0, 1024, 10},
        {CVector(0, 0, 10 * U), 0, 2048, 10},
        {CVector(10 * U, 0, -10 * U), 0, (-511) & 0xfff, 14},
        {CVector(0, 10 * U, -10 * U), 511, 0, 10},
        {CVector(0, -10 * U, -10 * U), (-511) & 0xfff, 0, 10},
        {CVector(0, -10 * U, 0), 3072, 1024, 0},  // straight up
        {CVector(0, 10 * U, 0), 1024, 1024, 0},
        {CVector(0, 0, 0), 3072, 1024, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.to.x << "," << row.to.y << "," << row.to.z);
        // Nonzero starting values show that all three components are written, the roll as 0.
        CSVector angles(1, 2, 3);
        EXPECT_EQ(Math_AnglesToPoint(angles, CVector(0, 0, 0), row.to), row.distance);
        EXPECT_EQ(angles, CSVector(row.pitch, row.yaw, 0));
    }
    // Only the difference counts.
    CSVector angles;
    EXPECT_EQ(Math_AnglesToPoint(angles, CVector(5 * U, 5 * U, 5 * U), CVector(5 * U, 5 * U, -5 * U)), 10);
    EXPECT_EQ(angles, CSVector(0, 0, 0));
}

TEST_F(UtilsTest, AngleDeltaRate) {
    CSVector velocity(7, 8, 9);
    CSVector acceleration(1, 2, 3);
    // The yaw difference 4000 wraps to -96.
    EXPECT_EQ(Math_AngleDeltaRate(CSVector(0, 0, 0), velocity, acceleration, CSVector(100, 4000, 55), 128), -96);
    // A rate of 128 halves the differences: 100 becomes 50 and -96 becomes -48. The z component is
    // left alone.
    EXPECT_EQ(acceleration, CSVector(50, -48, 3));
    EXPECT_EQ(velocity, CSVector(7, 8, 9));

    // On target: the velocity's x and y stop, the acceleration stays.
    EXPECT_EQ(Math_AngleDeltaRate(CSVector(4095, 10, 0), velocity, acceleration, CSVector(-1, 10, 9), 128), 0);
    // Pitch 4095 and -1 are the same angle modulo 4096, and the differing roll is not compared, so
    // this counts as on target.
    EXPECT_EQ(velocity, CSVector(0, 0, 9));
    EXPECT_EQ(acceleration, CSVector(50, -48, 3));
}

TEST_F(UtilsTest, PerpendicularsAndBases) {
    struct SRow {
        CVector direction, out1, out2;
    };
    // The first output zeroes the direction's smallest component and swaps the other two, negating
    // one. The second is direction x first, shifted down by 12: in the middle row y is (200 * 200
    // + 4096 * 4096) >> 12 = 4105. Nothing is normalised, so lengths may exceed 4096.
    const SRow rows[] = {
        {CVector(0, 0, 4096), CVector(0, -4096, 0), CVector(4096, 0, 0)},
        {CVector(4096, 100, 200), CVector(200, 0, -4096), CVector(-100, 4105, -5)},
        {CVector(4096, 300, 200), CVector(-300, 4096, 0), CVector(-200, -15, 4117)},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.direction.x << "," << row.direction.y << "," << row.direction.z);
        CVector out1, out2;
        Vec_PerpendicularPair(row.direction, out1, out2);
        EXPECT_EQ(out1, row.out1);
        EXPECT_EQ(out2, row.out2);
        EXPECT_EQ(GteRegs.IR, row.out2);  // through the engine's cross product
    }

    CVector side, third;
    Vec_BasisFromDirection(CVector(0, 0, -4096), side, third);
    EXPECT_EQ(side, CVector(4096, 0, 0));
    EXPECT_EQ(third, CVector(0, 4096, 0));
    // A vertical direction falls back on the perpendicular pair.
    Vec_BasisFromDirection(CVector(0, 4096, 0), side, third);
    // With x and z both 0 the tie zeroes x, which puts the side along +Z.
    EXPECT_EQ(side, CVector(0, 0, 4096));
    EXPECT_EQ(third, CVector(4096, 0, 0));
}

}  // namespace
