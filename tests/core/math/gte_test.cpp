// The geometry engine: every command with the registers it writes (and only those), the indexed
// register write, the stores, the leading-bit count and the matrix helpers.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/gte.h"
#include "core/system/sys.h"
#include "tests/fixtures/trace_capture.h"

namespace {

bool SameMatrix(const int16_t (&a)[3][3], const int16_t (&b)[3][3]) { return std::memcmp(a, b, sizeof(a)) == 0; }

// Names of the registers that differ between two register sets.
std::string DiffRegs(const SGteRegs& a, const SGteRegs& b) {
    // Stays empty when the sets match, so a test compares the result with "" and a failure prints
    // the stray registers by name. A register added to SGteRegs needs a line here, or changes to
    // it go unnoticed. GteProjection is not compared.
    std::string d;
    auto vec = [&](const char* pName, const CVector& x, const CVector& y) {
        if (x != y) d += std::string(pName) + " ";
    };
    if (!SameMatrix(a.RotMat, b.RotMat)) d += "RotMat ";
    if (!SameMatrix(a.Matrix2, b.Matrix2)) d += "Matrix2 ";
    if (!SameMatrix(a.Matrix3, b.Matrix3)) d += "Matrix3 ";
    vec("TransVec", a.TransVec, b.TransVec);
    vec("CrossA", a.CrossA, b.CrossA);
    vec("CrossB", a.CrossB, b.CrossB);
    vec("MAC", a.MAC, b.MAC);
    vec("V0", a.V0, b.V0);
    vec("V1", a.V1, b.V1);
    vec("V2", a.V2, b.V2);
    vec("IR", a.IR, b.IR);
    vec("ViewExtent", a.ViewExtent, b.ViewExtent);
    if (a.IR0 != b.IR0) d += "IR0 ";
    if (a.Lzc != b.Lzc) d += "Lzc ";
    return d;
}

// Fills row by row and takes nine values without checking the list's length, so every caller must
// pass nine.
void SetRot(int16_t (&m)[3][3], std::initializer_list<int16_t> values) {
    auto it = values.begin();
    for (auto& row : m)
        for (auto& e : row)
            e = *it++;
}

// Every register holds a recognisable value, so that a stray write shows.
void FillRegs() {
    // An identity rotation in 4.12 and a zero translation let input pass through unchanged, so a
    // test sets just what it studies.
    SetRot(GteRegs.RotMat, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096});
    SetRot(GteRegs.Matrix2, {11, 12, 13, 14, 15, 16, 17, 18, 19});
    SetRot(GteRegs.Matrix3, {21, 22, 23, 24, 25, 26, 27, 28, 29});
    GteRegs.TransVec = CVector(0, 0, 0);
    GteRegs.CrossA = CVector(31, 32, 33);
    GteRegs.CrossB = CVector(34, 35, 36);
    GteRegs.MAC = CVector(41, 42, 43);
    GteRegs.V0 = CVector(51, 52, 53);
    GteRegs.V1 = CVector(54, 55, 56);
    GteRegs.V2 = CVector(57, 58, 59);
    GteRegs.IR = CVector(61, 62, 63);
    GteRegs.ViewExtent = CVector(71, 72, 73);
    GteRegs.IR0 = 81;
    GteRegs.Lzc = 91;
}

// One command with its preparation and the MAC it must leave. writesIR says whether IR must take
// the same value; any other change counts as a stray write.
struct SCommandRow {
    const char* pName;
    std::function<void()> setUp;  // after FillRegs
    std::function<void()> command;
    CVector mac;
    bool writesIR;  // IR = MAC as well
};

TEST(GteTest, CommandsWriteOnlyTheirResults) {
    // With H = 276, screen x is x * 276 / z + 256 and screen y is y * 276 / z + 120. The centred
    // row gives 100 + 256 = 356 and -50 + 120 = 70. In the truncating row, -7 * 276 / 5 = -386.4
    // becomes -386, and adding 256 gives -130; rounding down would give -131. At depth 0 both
    // coordinates come out as 32768.
    const SCommandRow rows[] = {
        {"perspective, centred", [] { GteRegs.V0 = CVector(100, -50, 276); }, Gte_RotTransPerspV0,
         CVector(356, 70, 276), false},
        {"perspective truncates toward zero", [] { GteRegs.V0 = CVector(-7, 7, 5); }, Gte_RotTransPerspV0,
         CVector(-130, 506, 5), false},
        {"perspective adds TransVec unshifted",
         [] {
             // Depth is 176 + 100 = 276 and x is 10 * 276 / 276 + 256 = 266. Shifting TransVec by
             // 12 would turn both 10 and 100 into 0.
             GteRegs.TransVec = CVector(10, 0, 100);
             GteRegs.V0 = CVector(0, 0, 176);
         },
         Gte_RotTransPerspV0, CVector(266, 120, 276), false},
        {"perspective at depth 0 is off screen", [] { GteRegs.V0 = CVector(5, 5, 0); }, Gte_RotTransPerspV0,
         CVector(32768, 32768, 0), false},
        {"cross product >> 12",
         [] {
             GteRegs.CrossA = CVector(4096, 0, 0);
             GteRegs.CrossB = CVector(0, 4096, 0);
         },
         Gte_CrossProduct12, CVector(0, 0, 4096), true},
        {"cross product unshifted",
         [] {
             // The same vectors as above without the shift: 4096 * 4096 = 16777216. This form
             // leaves IR alone.
             GteRegs.CrossA = CVector(4096, 0, 0);
             GteRegs.CrossB = CVector(0, 4096, 0);
         },
         Gte_CrossProduct0, CVector(0, 0, 16777216), false},
        {"cross product shifts each difference",
         [] {
             // The x difference is 2 * -6 - 3 * 5 = -27 and y is 3 * -4 - 1 * -6 = -6, both -1
             // after the shift; z is 5 + 8 = 13, which gives 0. Shifting the products first would
             // make y 0 and z 1.
             GteRegs.CrossA = CVector(1, 2, 3);
             GteRegs.CrossB = CVector(-4, 5, -6);
         },
         Gte_CrossProduct12, CVector(-1, -1, 0), true},
        {"matrix-vector on IR, sf 1", [] { GteRegs.IR = CVector(5, -6, 7); },
         [] { Gte_MulMatrixVector(1, 0, 3, 3, 0); }, CVector(5, -6, 7), true},
        {"matrix-vector on V0, sf 0", [] { GteRegs.V0 = CVector(3, -4, 5); },
         [] { Gte_MulMatrixVector(0, 0, 0, 3, 0); }, CVector(3 * 4096, -4 * 4096, 5 * 4096), true},
        {"rotate V0",
         [] {
             // z is -301 * 2048 / 4096 = -150.5, which the arithmetic shift takes down to -151; an
             // integer division would give -150.
             SetRot(GteRegs.RotMat, {0, 4096, 0, -4096, 0, 0, 0, 0, 2048});
             GteRegs.V0 = CVector(100, 200, -301);
         },
         Gte_RotateV0, CVector(200, -100, -151), true},
        {"rotate V0 wraps in 32 bits",
         [] {
             // 2 * 32767 * 65536 is 2^32 - 131072, which wraps to -131072, and >> 12 gives -32. A
             // 64-bit sum would give 1048544.
             SetRot(GteRegs.RotMat, {32767, 32767, 32767, 0, 0, 0, 0, 0, 0});
             GteRegs.V0 = CVector(65536, 65536, 0);
         },
         Gte_RotateV0, CVector(-32, 0, 0), true},
        {"rotate IR", [] { GteRegs.IR = CVector(8192, -4096, 1); }, Gte_RotateIR, CVector(8192, -4096, 1), false},
        {"Matrix2 on V0", [] { GteRegs.V0 = CVector(4096, 0, 0); }, Gte_Matrix2V0, CVector(11, 14, 17), false},
        {"Matrix3 on V0", [] { GteRegs.V0 = CVector(4096, 8192, 0); }, Gte_Matrix3V0,
         CVector((21 * 4096 + 22 * 8192) >> 12, (24 * 4096 + 25 * 8192) >> 12, (27 * 4096 + 28 * 8192) >> 12), false},
        {"rotate-translate shifts TransVec",
         [] {
             // Here the translation is shifted, unlike in the perspective command: (-1, 8192,
             // 4097) >> 12 is (-1, 2, 1), added to (10, 20, 30).
             GteRegs.TransVec = CVector(-1, 8192, 4097);
             GteRegs.V0 = CVector(10, 20, 30);
         },
         Gte_RotTransV0, CVector(9, 22, 31), false},
        {"square IR wraps", [] { GteRegs.IR = CVector(3, -4, 65536); }, Gte_SquareIR, CVector(9, 16, 0), false},
        {"scale IR wraps",
         [] {
             GteRegs.IR0 = -2;
             GteRegs.IR = CVector(1, 2, INT_MIN);
         },
         Gte_ScaleIR, CVector(-2, -4, 0), false},
        {"scale IR >> 12 is arithmetic",
         [] {
             // -1 * 2048 >> 12 is -1, because the shift rounds down, while 3 * 2048 = 6144 gives
             // 1.
             GteRegs.IR0 = 2048;
             GteRegs.IR = CVector(4096, -1, 3);
         },
         Gte_ScaleIR12, CVector(2048, -1, 1), false},
        {"accumulate scaled IR",
         [] {
             // IR0 = 4096 is a factor of 1.0, so IR is added as it stands and INT_MAX + 1 wraps to
             // INT_MIN.
             GteRegs.MAC = CVector(10, 10, INT_MAX);
             GteRegs.IR0 = 4096;
             GteRegs.IR = CVector(1, -20, 1);
         },
         Gte_AccumulateScaledIR, CVector(11, -10, INT_MIN), false},
    };
    // FillRegs does not set H, so it is fixed here for the perspective rows.
    GteProjection.H = 276;
    for (const SCommandRow& row : rows) {
        SCOPED_TRACE(row.pName);
        FillRegs();
        row.setUp();
        // The snapshot comes after the row's setup and before the command, so that the setup does
        // not count as a stray write.
        SGteRegs expected = GteRegs;
        row.command();
        expected.MAC = row.mac;
        if (row.writesIR) expected.IR = row.mac;
        EXPECT_EQ(DiffRegs(GteRegs, expected), "");
    }
}

TEST(GteTest, MatrixVectorReportsUnsupportedForms) {
    struct SRow {
        int sf, mx, v, cv, lm;
        const char* pTrace;
    };
    // Each row breaks one argument of a supported call, so one trace is expected. Values 0 and 3
    // of v are supported, selecting V0 and IR.
    const SRow rows[] = {
        {2, 0, 0, 3, 0, "sf!=0 && sf!=1"}, {1, 1, 0, 3, 0, "MX!=0"}, {1, 0, 1, 3, 0, "bad v"},
        {1, 0, 0, 0, 0, "cv!=3"},          {1, 0, 0, 3, 1, "lm!=0"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pTrace);
        CTraceCapture capture;
        FillRegs();
        // The two possible inputs lie on different axes, so the result shows which one was read.
        // With sf 2 and v 0 the shift is left out: 8192 * 4096 = 33554432.
        GteRegs.IR = CVector(4096, 0, 0);
        GteRegs.V0 = CVector(0, 8192, 0);
        Gte_MulMatrixVector(row.sf, row.mx, row.v, row.cv, row.lm);
        ASSERT_EQ(capture.Traces().size(), 1u);
        EXPECT_EQ(capture.Traces()[0], row.pTrace);
        // Computed all the same: RotMat, no translation, V0 only when v is 0, shifted only for sf 1.
        const CVector input = row.v == 0 ? CVector(0, 8192, 0) : CVector(4096, 0, 0);
        const CVector expected = row.sf == 1 ? input : input * 4096;
        EXPECT_EQ(GteRegs.MAC, expected);
        EXPECT_EQ(GteRegs.IR, expected);
    }
    CTraceCapture capture;
    Gte_MulMatrixVector(1, 0, 3, 3, 0);
    EXPECT_TRUE(capture.Traces().empty());
}

TEST(GteTest, Mtc2WritesOneRegisterByIndex) {
    struct SRow {
        uint32_t value;
        int32_t index;
        std::function<void(SGteRegs&)> expect;
        const char* pTrace;  // null: silent
    };
    // Indices 0, 2 and 4 take a packed pair, x in the low half and y in the high half: 0xffff8000
    // is x = -32768, y = -1. Indices 1, 3, 5 and 18 sign-extend the low half and drop the rest, so
    // 0x0001ffff is -1. The other writable indices take all 32 bits; rejected rows expect no
    // change.
    const SRow rows[] = {
        {0xffff8000u, 0, [](SGteRegs& r) { r.V0.x = -32768, r.V0.y = -1; }, nullptr},
        {0x0001ffffu, 1, [](SGteRegs& r) { r.V0.z = -1; }, nullptr},
        {0x00017fffu, 2, [](SGteRegs& r) { r.V1.x = 32767, r.V1.y = 1; }, nullptr},
        {0xabcd1234u, 3, [](SGteRegs& r) { r.V1.z = 0x1234; }, nullptr},
        {0xffff8000u, 4, [](SGteRegs& r) { r.V2.x = -32768, r.V2.y = -1; }, nullptr},
        {0x00008001u, 5, [](SGteRegs& r) { r.V2.z = -32767; }, nullptr},
        {7, 6, [](SGteRegs&) {}, "MTC2 tried to write to IR0."},
        {0x80000000u, 7, [](SGteRegs& r) { r.IR.x = INT_MIN; }, nullptr},
        {8, 8, [](SGteRegs& r) { r.IR.y = 8; }, nullptr},
        {9, 9, [](SGteRegs& r) { r.IR.z = 9; }, nullptr},
        {7, 10, [](SGteRegs&) {}, "MTC2 tried to write to MAC0."},
        {0xffffffffu, 11, [](SGteRegs& r) { r.MAC.x = -1; }, nullptr},
        {12, 12, [](SGteRegs& r) { r.MAC.y = 12; }, nullptr},
        {0x12345678u, 13, [](SGteRegs& r) { r.MAC.z = 0x12345678; }, nullptr},
        {7, 14, [](SGteRegs&) {}, "MTC2 tried to write to RotMat."},
        {7, 15, [](SGteRegs&) {}, "MTC2 tried to write to RotMat."},
        {7, 16, [](SGteRegs&) {}, "MTC2 tried to write to RotMat."},
        {7, 17, [](SGteRegs&) {}, "MTC2 tried to write to RotMat."},
        {0x1234fedcu, 18, [](SGteRegs& r) { r.RotMat[2][2] = static_cast<int16_t>(0xfedc); }, nullptr},
        {19, 19, [](SGteRegs& r) { r.TransVec.x = 19; }, nullptr},
        {0xfffffff0u, 20, [](SGteRegs& r) { r.TransVec.y = -16; }, nullptr},
        {21, 21, [](SGteRegs& r) { r.TransVec.z = 21; }, nullptr},
        {7, 22, [](SGteRegs&) {}, "Invalid GTE register specified to MTC2."},
        {7, -1, [](SGteRegs&) {}, "Invalid GTE register specified to MTC2."},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.index);
        CTraceCapture capture;
        FillRegs();
        SGteRegs expected = GteRegs;
        row.expect(expected);
        MTC2(static_cast<int32_t>(row.value), row.index);
        EXPECT_EQ(DiffRegs(GteRegs, expected), "");
        if (row.pTrace) {
            // Just the first trace is compared, because an index out of range can produce a second
            // one, as the call with 99 shows.
            ASSERT_FALSE(capture.Traces().empty());
            EXPECT_EQ(capture.Traces()[0], row.pTrace);
        } else {
            EXPECT_TRUE(capture.Traces().empty());
        }
    }
    CTraceCapture capture;
    MTC2(0, 99);
    ASSERT_EQ(capture.Traces().size(), 2u);
    EXPECT_EQ(capture.Traces()[1], "Unhandled case.");
}

TEST(GteTest, LoadsFillTheirRegister) {
    FillRegs();
    SMatrix m{};
    SetRot(m.m, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    m.t = CVector(-1, -2, -3);
    // Preset to a value that differs from m.t, so a rotation load that also touched the
    // translation would show.
    GteRegs.TransVec = CVector(9, 9, 9);
    Gte_SetRotMatrix(&m);
    EXPECT_TRUE(SameMatrix(GteRegs.RotMat, m.m));
    EXPECT_EQ(GteRegs.TransVec, CVector(9, 9, 9));  // the translation is a separate load
    Gte_SetTransMatrix(&m);
    EXPECT_EQ(GteRegs.TransVec, CVector(-1, -2, -3));
    Gte_ClearTransVector();
    EXPECT_EQ(GteRegs.TransVec, CVector(0, 0, 0));
    Gte_SetMatrix2(&m);
    Gte_SetMatrix3(&m);
    EXPECT_TRUE(SameMatrix(GteRegs.Matrix2, m.m));
    EXPECT_TRUE(SameMatrix(GteRegs.Matrix3, m.m));

    const CSVector row(-5, 6, -7);
    // Row 0 alone is replaced: RotMat[1][0] is still the 4 loaded from m.
    Gte_SetRotMatrixRow0(&row);
    Gte_SetMatrix2Row0(&row);
    EXPECT_EQ(GteRegs.RotMat[0][0], -5);
    EXPECT_EQ(GteRegs.RotMat[0][2], -7);
    EXPECT_EQ(GteRegs.RotMat[1][0], 4);
    EXPECT_EQ(GteRegs.Matrix2[0][1], 6);

    const CSVector s(-32768, 32767, -1);
    Gte_LoadV0Short(&s);
    Gte_LoadV1Short(&s);
    Gte_LoadV2Short(&s);
    EXPECT_EQ(GteRegs.V0, CVector(-32768, 32767, -1));
    EXPECT_EQ(GteRegs.V1, GteRegs.V0);
    EXPECT_EQ(GteRegs.V2, GteRegs.V0);

    Gte_SetViewExtent(1, 2, 3);
    EXPECT_EQ(GteRegs.ViewExtent, CVector(1, 2, 3));
    Gte_SetProjection(300);
    EXPECT_EQ(GteProjection.H, 300);
    // GteProjection is global and FillRegs leaves it alone, so 276 is put back for later tests.
    Gte_SetProjection(276);
}

TEST(GteTest, StoresPackAndTruncate) {
    FillRegs();
    int32_t xy = 0;
    GteRegs.MAC = CVector(-1, 2, 9);
    Gte_StoreScreenXY(xy);
    EXPECT_EQ(static_cast<uint32_t>(xy), 0x0002ffffu);
    // The part of x above 16 bits is dropped and does not carry into y: 0x12345 leaves 0x2345.
    GteRegs.MAC = CVector(0x12345, -1, 9);
    Gte_StoreScreenXY(xy);
    EXPECT_EQ(static_cast<uint32_t>(xy), 0xffff2345u);

    GteRegs.MAC = CVector(65537, -65536, 32768);
    CSVector s;
    Gte_StoreMacShort(s);
    EXPECT_EQ(s, CSVector(1, 0, -32768));
    int32_t mac1 = 0, mac3 = 0;
    Gte_StoreMac1(mac1);
    Gte_StoreMac3(mac3);
    EXPECT_EQ(mac1, 65537);
    EXPECT_EQ(mac3, 32768);

    GteRegs.IR = CVector(-1, 2, 70000);
    Gte_StoreIRShort(s);
    EXPECT_EQ(s, CSVector(-1, 2, 70000 - 65536));
    int32_t a = 0, b = 0, c = 0;
    // The source here is IR and not MAC: (-1, 2) packs to 0x0002ffff, and one value goes to all
    // three outputs.
    gte_stsxy3(&a, &b, &c);
    EXPECT_EQ(static_cast<uint32_t>(a), 0x0002ffffu);
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, a);
}

TEST(GteTest, CountLeadingBits) {
    struct SRow {
        uint32_t lzc;
        int32_t count;
    };
    // Counts the top bits equal to the sign bit, not just zeros: 0xffff0000 gives 16, and
    // 0x7fffffff gives 1 as the second bit already differs.
    const SRow rows[] = {
        {0xffffffffu, 32}, {1, 31},           {0x40000000u, 1},  {0x80000000u, 1},
        {0x7fffffffu, 1},  {0xfffffffeu, 31}, {0x00010000u, 15}, {0xffff0000u, 16},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.lzc);
        CTraceCapture capture;
        Gte_SetLzc(static_cast<int32_t>(row.lzc));
        int32_t count = -1;
        Gte_CountLeadingBits(count);
        EXPECT_EQ(count, row.count);
        EXPECT_TRUE(capture.Traces().empty());
    }
    CTraceCapture capture;
    // Zero is reported through the trace, although the count of 32 is still delivered.
    Gte_SetLzc(0);
    int32_t count = -1;
    Gte_CountLeadingBits(count);
    EXPECT_EQ(count, 32);
    ASSERT_EQ(capture.Traces().size(), 1u);
    EXPECT_EQ(capture.Traces()[0], "lzc not zero");
}

TEST(GteTest, MatrixHelpers) {
    SMatrix m{};
    SetRot(m.m, {0, 4096, 0, -4096, 0, 0, 0, 0, 4096});
    m.t = CVector(7, 8, 9);

    SMatrix identity{};
    identity.t = CVector(1, 2, 3);
    Math_SetIdentityMatrix(identity);
    EXPECT_EQ(identity.m[0][0], 4096);
    EXPECT_EQ(identity.m[0][1], 0);
    EXPECT_EQ(identity.t, CVector(1, 2, 3));

    // Math_MulRotMatrix takes one factor from GteRegs.RotMat, so this load has to come first.
    Gte_SetRotMatrix(&m);
    SMatrix out{};
    out.t = CVector(5, 5, 5);
    Math_MulRotMatrix(m, out);  // a quarter turn twice: a half turn about z
    EXPECT_EQ(out.m[0][0], -4096);
    EXPECT_EQ(out.m[1][1], -4096);
    EXPECT_EQ(out.m[2][2], 4096);
    EXPECT_EQ(out.t, CVector(5, 5, 5));

    Gte_SetMatrix3(&identity);
    Math_MulMatrix3(m, out);
    EXPECT_TRUE(SameMatrix(out.m, m.m));

    SMatrix t{};
    SetRot(t.m, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    SMatrix tt{};
    {
        CTraceCapture capture;
        DCTransposeMatrix(t, tt);
        EXPECT_TRUE(capture.Traces().empty());
    }
    EXPECT_EQ(tt.m[0][1], 4);
    EXPECT_EQ(tt.m[1][0], 2);
    EXPECT_EQ(tt.m[2][0], 3);
    {
        CTraceCapture capture;
        DCTransposeMatrix(tt, tt);
        ASSERT_EQ(capture.Traces().size(), 1u);
        EXPECT_EQ(capture.Traces()[0], "DCTransposeMatrix doesn't work on a single matrix.");
    }
    EXPECT_TRUE(SameMatrix(tt.m, t.m));  // still a true transpose
}

TEST(GteTest, TransformThroughMatrixPair) {
    SShortMatrix m1{};
    m1.m[0][0] = m1.m[1][1] = m1.m[2][2] = 4096;
    m1.t = CSVector(30000, 0, 0);
    SMatrix m2{};
    Math_SetIdentityMatrix(m2);
    m2.t = CVector(1, 2, 3);

    FillRegs();
    SGteRegs expected = GteRegs;
    // The inner result is 16 bits: 10000 + 30000 wraps to -25536.
    EXPECT_EQ(Math_TransformThroughMatrixPair(CSVector(10000, -5, 7), m1, m2), 10);
    // The return value is the z of the result, 7 + 3 = 10, which MAC.z holds as well.
    expected.MAC = CVector(-25536 + 1, -5 + 2, 7 + 3);
    EXPECT_EQ(DiffRegs(GteRegs, expected), "");

    // The sums are 64-bit: 3·32767² does not fit 32 bits.
    m1.t = CSVector(0, 0, 0);
    m2.m[2][0] = m2.m[2][1] = m2.m[2][2] = 32767;
    m2.t = CVector(0, 0, 0);
    // 3 * 32767 * 32767 = 3221028867, and >> 12 gives 786384. A 32-bit sum would wrap and give
    // -262192.
    EXPECT_EQ(Math_TransformThroughMatrixPair(CSVector(32767, 32767, 32767), m1, m2), 786384);
}

// Both calls are silent and leave the compared registers alone, so code must not expect results
// from them.
TEST(GteTest, StubsDoNothing) {
    CTraceCapture capture;
    FillRegs();
    const SGteRegs before = GteRegs;
    gte_rtpt();
    M3dAsm_ProcessPolys();
    EXPECT_EQ(DiffRegs(GteRegs, before), "");
    EXPECT_TRUE(capture.Traces().empty());
}

}  // namespace
