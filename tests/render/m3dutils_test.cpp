// Model-part utilities: the tween of keyframed animations, hook positions (mirrored and not), part
// angles, posed part transforms and the checks on every lookup.
#include "render/m3dutils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/math/gte.h"
#include "tests/render/anim_fixture.h"

namespace {

// Rotations are stored row by row in fixed point, where 4096 is 1.0.
const std::array<int16_t, 9> IDENTITY = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
const std::array<int16_t, 9> QUARTER_Z = {0, -4096, 0, 4096, 0, 0, 0, 0, 4096};  // x onto y

SPsxAnimTransform Stored(std::array<int16_t, 9> rot, std::array<int16_t, 3> trans) {
    SPsxAnimTransform t;
    t.rot = rot;
    t.trans = trans;
    return t;
}

// Each Set function replaces the region's transform chunk, so a test calls one before it places an
// item. The region and the items then point into the data built here, which has to stay alive
// while they are used.
class CM3dUtilsTest : public CAnimTest {
protected:
    // One part, ten frames, a key every K = 4 frames (keys at 0, 4 and 8).
    void SetKeyframed(uint32_t frames = 10, int keys = 3, uint16_t parts = 1) {
        // The order is key by key, with all parts of one key together: part p of key k is at k *
        // parts + p.
        std::vector<SPsxAnimTransform> stored;
        // The rotation element does not move in step with the translation, so a tween that picked
        // the wrong pair of keys would show in at least one of the two.
        const int16_t m00[3] = {4096, 0, 1000};
        for (int k = 0; k < keys; ++k)
            for (int p = 0; p < parts; ++p)
                stored.push_back(Stored({m00[k % 3], 0, 0, 0, 4096, 0, 0, 0, 4096},
                                        {static_cast<int16_t>(400 * k), static_cast<int16_t>(p), 0}));
        // The upper half of the word is 3 for keys that lie 4 frames apart; the lower half is the
        // frame count. The single-frame tables below leave the upper half zero.
        SetRegion(ANIMCHUNK_TRANSFORMS, PsxAnim_WriteTransformTable({{3u << 16 | frames, stored}}), parts);
    }

    // Two parts, one frame: part 0 the identity at the origin, part 1 turned a quarter about z at (32, 0, 0).
    void SetTwoParts() {
        SetRegion(ANIMCHUNK_TRANSFORMS,
                  PsxAnim_WriteTransformTable({{1, {Stored(IDENTITY, {0, 0, 0}), Stored(QUARTER_Z, {32, 0, 0})}}}), 2);
        // Each hook is a position and a part number. Hook 2 names part 7, which a two-part file
        // lacks, so a valid hook number can still reach the part check.
        mHooks = PsxAnim_WriteHookTable({{16, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 7}});
    }

    // Three parts at (0, 0, 0), (100, 0, 0) and (0, 50, 0).
    void SetThreeParts() {
        SetRegion(
            ANIMCHUNK_TRANSFORMS,
            PsxAnim_WriteTransformTable(
                {{1, {Stored(IDENTITY, {0, 0, 0}), Stored(IDENTITY, {100, 0, 0}), Stored(IDENTITY, {0, 50, 0})}}}),
            3);
    }

    // The matrix holds the position in whole units and mPos holds the same point with 12 fraction
    // bits, so 10 becomes 40960. The two must agree, because the hook tests compare positions
    // worked out from the item with mPos.
    static void PlaceItem(CSuper& super) {
        Place(super, 0, 0);
        Math_SetIdentityMatrix(super.mMatrix);
        super.mMatrix.t = CVector(10, 20, 30);
        super.mPos = CVector(10 << 12, 20 << 12, 30 << 12);
    }

    // The item keeps a pointer to the list rather than a copy, which is why the bytes live in the
    // fixture. A second call replaces them, so an item posed earlier must not be built again after
    // it.
    void Pose(CSuper& super, const std::vector<SPsxPartEntry>& list) {
        mPartList = PsxAnim_WritePartList(list);
        super.mFlags |= CBody::BODYFLAG_POSED;
        M3dUtils_InitHierarchy(&super, mPartList.data());
    }

    // M3dUtils_SetHookTable leaves the region pointing into these bytes; after they are rebuilt it
    // has to be called again.
    ByteVec mHooks;
    ByteVec mPartList;
};

TEST_F(CM3dUtilsTest, TweensFollowTheKeys) {
    struct SRow {
        const char* mName;
        // With 1 the last key leads back to key 0; with 0 the animation ends at its last frame.
        uint8_t mMode;
        int16_t mFrame;
        int16_t mX;    // the translation, keys 0, 400, 800
        int16_t mM00;  // a rotation element, keys 4096, 0, 1000
    };
    // The weight t is 4096 for a whole interval. Looping at frame 9, only two frames separate key
    // 8 from the wrap to key 0, so t is 1/2: x = 800 - 400 = 400 and m00 = 1000 + 3096 / 2 = 2548.
    // Played once there is no later key, so the line from key 4 to key 8 runs on to t = 5/4: x =
    // 400 + 500 = 900 and m00 = 1250.
    const std::vector<SRow> rows = {
        {"looping 10 frames K=4 at frame 9: key 8 toward key 0, t=2048", 1, 9, 400, 2548},
        {"one-shot 10 frames K=4 at frame 9: keys 4 and 8 extended, t=5120", 0, 9, 900, 1250},
        {"one-shot at frame 8: the last key, t=4096", 0, 8, 800, 1000},
        {"between keys 4 and 8, t=1024", 1, 5, 500, 250},
        {"between keys 0 and 4, t=1024", 0, 1, 100, 3072},
        {"on a key, t=0", 0, 4, 400, 0},
    };
    SetKeyframed();
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        CSuper super;
        Place(super, 0, row.mFrame);
        super.mAnimMode = row.mMode;
        ASSERT_TRUE(M3dUtils_TweenCurrentFrame(&super));
        EXPECT_EQ(TweenBuffer[0].t.x, row.mX);
        EXPECT_EQ(TweenBuffer[0].m[0][0], row.mM00);
        // This element is 4096 in every key, so no weight may change it, not even one above 4096.
        EXPECT_EQ(TweenBuffer[0].m[1][1], 4096);
    }
    EXPECT_TRUE(mCapture->Traces().empty());
}

TEST_F(CM3dUtilsTest, AOneShotShorterThanItsKeyIntervalHoldsTheFirstKey) {
    // Three frames fit inside the first interval of four, so only the key at frame 0 is stored and
    // there is no second key to extend from.
    SetKeyframed(3, 1);
    CSuper super;
    Place(super, 0, 2);
    // Key 0 has x = 0, so a value left over from before would be told apart from a real write.
    TweenBuffer[0].t.x = 1234;
    ASSERT_TRUE(M3dUtils_TweenCurrentFrame(&super));
    EXPECT_EQ(TweenBuffer[0].t.x, 0);
}

TEST_F(CM3dUtilsTest, MoreThanThirtyPartsLeaveTheTweenBufferAlone) {
    SetKeyframed(10, 3, 31);
    CSuper super;
    Place(super, 0, 5);
    // The buffer's last entry is marked, so a refused call that wrote anything there would be
    // noticed.
    TweenBuffer[29].t.x = 1234;
    EXPECT_FALSE(M3dUtils_TweenCurrentFrame(&super));
    EXPECT_TRUE(mCapture->Saw("Too many parts for TweenBuffer"));
    const uint8_t* pTable = PSXRegions[REGION].mAnims.data();
    // Part 30 lies one past the buffer's last index. The next call starts at part 0 but asks for
    // all 31 parts, at 4 in the first argument for each.
    EXPECT_FALSE(M3dUtils_Tween(4, 4, pTable, &super, 30, 31));
    EXPECT_FALSE(M3dUtils_Tween(4 * 31, 4, pTable, &super, 0, 31));
    EXPECT_EQ(Decomp_GetAnimTransform(&super), nullptr);
    EXPECT_EQ(TweenBuffer[29].t.x, 1234);
    // One part of the 31 fits.
    EXPECT_TRUE(M3dUtils_Tween(4, 4, pTable, &super, 29, 31));
    // Frame 5 is a quarter of the way from key 4 to key 8: 400 + 400 / 4.
    EXPECT_EQ(TweenBuffer[29].t.x, 500);
}

TEST_F(CM3dUtilsTest, TweenChecksItsData) {
    struct SRow {
        const char* mName;
        // Both arguments are references, so a row can spoil either the item or the table pointer
        // that the call will get.
        std::function<void(CSuper&, const uint8_t*&)> mBreak;
        const char* mTrace;
    };
    // The first row keeps the 12 bytes ahead of the transforms and two transforms of 24 bytes
    // each, which cuts off the key at frame 8. In the last two rows, frame 10 and animation 1 are
    // each the first number out of range.
    const std::vector<SRow> rows = {
        {"a missing key",
         [](CSuper&, const uint8_t*&) { PSXRegions[REGION].mAnims = PSXRegions[REGION].mAnims.first(12 + 48); },
         "runs past the end of its chunk"},
        {"another table", [](CSuper&, const uint8_t*& p) { ++p; }, "Bad anim table sent to M3dUtils_Tween"},
        {"a frame past the count", [](CSuper& s, const uint8_t*&) { s.mFrame = 10; }, "Bad frame number in pSuper"},
        {"a bad animation", [](CSuper& s, const uint8_t*&) { s.mAnim = 1; }, "Bad anim number in pSuper"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        // The first row shortens the region's chunk, so it is built afresh for every row.
        SetKeyframed();
        CSuper super;
        // Frame 9 is the last valid one and needs the key at 8, whether the animation loops or
        // not.
        Place(super, 0, 9);
        // The pointer is taken before the row does its damage, so that the second row can move it
        // off the region's own table.
        const uint8_t* pTable = PSXRegions[REGION].mAnims.data();
        row.mBreak(super, pTable);
        mCapture->Clear();
        EXPECT_FALSE(M3dUtils_Tween(4, 4, pTable, &super, 0, 1));
        EXPECT_TRUE(mCapture->Saw(row.mTrace)) << ::testing::PrintToString(mCapture->Traces());
    }
}

TEST_F(CM3dUtilsTest, HooksLieOnTheirPartsAndMirrorAlongX) {
    SetTwoParts();
    CSuper super;
    PlaceItem(super);
    M3dUtils_SetHookTable(&super, mHooks.data());
    // The region's pointer skips the table's four-byte head and goes straight to the first record.
    EXPECT_EQ(PSXRegions[REGION].mpHookTable, mHooks.data() + 4);

    // Part 1 turns (16, 0, 0) onto (0, 16, 0) and adds (32, 0, 0); the item adds (10, 20, 30) whole units;
    // model units are a sixteenth of a world unit: x = 10 << 12 + (32 << 12 >> 4).
    CVector hook;
    M3dUtils_GetHookPosition(&hook, &super, 0);
    EXPECT_EQ(hook, CVector(40960 + 8192, 81920 + 4096, 122880));
    // Hook 1 is the origin of part 0, which is itself the identity, so it falls on the item.
    M3dUtils_GetHookPosition(&hook, &super, 1);
    EXPECT_EQ(hook, super.mPos);

    // Mirroring flips only the offset along x: 8192 is now taken from 40960 instead of added,
    // while y and z stay.
    super.mSuperFlags |= CSuper::SUPERFLAG_MIRROR;
    M3dUtils_GetHookPosition(&hook, &super, 0);
    EXPECT_EQ(hook, CVector(40960 - 8192, 81920 + 4096, 122880));
    EXPECT_EQ(super.mMatrix.m[0][0], 4096);  // the item matrix is left as it was

    // This is the same position and part as hook 0. The mirror flag is still set, yet the result
    // is the unmirrored one: this call does not apply the flag.
    const SHookRecord record{CSVector(16, 0, 0), 1};
    M3dUtils_GetDynamicHookPosition(&hook, &super, &record);
    EXPECT_EQ(hook, CVector(40960 + 8192, 81920 + 4096, 122880));
    EXPECT_TRUE(mCapture->Traces().empty());
}

TEST_F(CM3dUtilsTest, HookLookupsAreChecked) {
    struct SRow {
        const char* mName;
        std::function<void(CSuper&)> mBreak;
        int32_t mHook;
        const char* mTrace;
    };
    const std::vector<SRow> rows = {
        {"no hook table", [](CSuper&) { PSXRegions[REGION].mpHookTable = nullptr; }, 0, "No hook table for animtest"},
        {"hook past the table", [](CSuper&) {}, 3, "Bad hook number sent to M3dUtils_GetHookPosition"},
        {"negative hook", [](CSuper&) {}, -1, "Bad hook number sent to M3dUtils_GetHookPosition"},
        {"hook on a part the file lacks", [](CSuper&) {}, 2, "Bad part number sent to M3dUtils_GetHookPosition"},
        {"region out of range", [](CSuper& s) { s.mRegion = 41; }, 0, "Bad mRegion in pSuper"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        SetTwoParts();
        CSuper super;
        PlaceItem(super);
        // SetTwoParts has rebuilt the hook bytes and the first row clears the region's pointer, so
        // the table is set again for each row before the damage is done.
        M3dUtils_SetHookTable(&super, mHooks.data());
        row.mBreak(super);
        mCapture->Clear();
        // A start value other than zero shows that a failed lookup writes a zero position instead
        // of leaving the output as it was.
        CVector hook(1, 1, 1);
        M3dUtils_GetHookPosition(&hook, &super, row.mHook);
        EXPECT_EQ(hook, CVector());
        EXPECT_TRUE(mCapture->Saw(row.mTrace)) << ::testing::PrintToString(mCapture->Traces());
    }

    SetTwoParts();
    CSuper super;
    PlaceItem(super);
    CVector hook(1, 1, 1);
    // The file has parts 0 and 1, so 2 is the first number refused.
    const SHookRecord badPart{CSVector(), 2};
    M3dUtils_GetDynamicHookPosition(&hook, &super, &badPart);
    EXPECT_EQ(hook, CVector());
    EXPECT_TRUE(mCapture->Saw("Bad part number sent to M3dUtils_GetDynamicHookPosition"));
    // Zero stands for no model table. A non-zero value is put back below, so that the last check
    // meets only the lack of posed transforms.
    PSXRegions[REGION].mModelTable = 0;
    const SHookRecord good{CSVector(), 1};
    M3dUtils_GetDynamicHookPosition(&hook, &super, &good);
    EXPECT_TRUE(mCapture->Saw("Tried to get hook position with no model table"));

    // A posing superitem without posed transforms has no hook positions.
    PSXRegions[REGION].mModelTable = 16;
    // The flag is set without M3dUtils_InitHierarchy, so the item claims to be posed but has no
    // transforms.
    super.mFlags |= CBody::BODYFLAG_POSED;
    hook = CVector(1, 1, 1);
    M3dUtils_GetDynamicHookPosition(&hook, &super, &good);
    EXPECT_EQ(hook, CVector());
}

TEST_F(CM3dUtilsTest, PartAnglesCombineItemPartAndBase) {
    SetTwoParts();
    CSuper super;
    PlaceItem(super);
    CSVector angles(9, 9, 9);
    M3dUtils_GetPartAngles(&super, 0, &angles, nullptr);
    EXPECT_EQ(angles, CSVector(0, 0, 0));
    M3dUtils_GetPartAngles(&super, 1, &angles, nullptr);
    // A full turn is 4096, so the quarter turn stored for part 1 reads back as 1024 about z.
    EXPECT_EQ(angles, CSVector(0, 0, 1024));

    const CSVector base(0, 0, 256);
    M3dUtils_GetPartAngles(&super, 0, &angles, &base);
    EXPECT_EQ(angles.x, 0);
    EXPECT_EQ(angles.y, 0);
    // The angles go into a matrix and are read back from it, which can cost a unit; hence the
    // tolerance.
    EXPECT_NEAR(angles.z, 256, 1);

    // Part 0 is the identity, so the item's own turn of 512, an eighth of a circle, must come back
    // alone.
    Math_AnglesToRotMatrix(CSVector(0, 512, 0), super.mMatrix);
    M3dUtils_GetPartAngles(&super, 0, &angles, nullptr);
    EXPECT_EQ(angles.x, 0);
    EXPECT_NEAR(angles.y, 512, 1);
    EXPECT_EQ(angles.z, 0);
    EXPECT_TRUE(mCapture->Traces().empty());
}

TEST_F(CM3dUtilsTest, PartAnglesAreChecked) {
    struct SRow {
        const char* mName;
        std::function<void(CSuper&)> mBreak;
        int32_t mPart;
        const char* mTrace;
    };
    const std::vector<SRow> rows = {
        {"region out of range", [](CSuper& s) { s.mRegion = 40; }, 0, "Bad mRegion in pSuper"},
        {"region not usable", [](CSuper&) { PSXRegions[REGION].mUsable = 0; }, 0, "mRegion not usable"},
        {"part past the count", [](CSuper&) {}, 2, "Bad part number sent to M3dUtils_GetPartAngles"},
        {"negative part", [](CSuper&) {}, -1, "Bad part number sent to M3dUtils_GetPartAngles"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        // The second row makes the region unusable; setting it up again lets the later rows get as
        // far as the part check.
        SetTwoParts();
        CSuper super;
        PlaceItem(super);
        row.mBreak(super);
        mCapture->Clear();
        CSVector angles(9, 9, 9);
        M3dUtils_GetPartAngles(&super, row.mPart, &angles, nullptr);
        EXPECT_EQ(angles, CSVector());
        EXPECT_TRUE(mCapture->Saw(row.mTrace)) << ::testing::PrintToString(mCapture->Traces());
    }
    CSVector angles;
    // A null item is reported rather than read.
    M3dUtils_GetPartAngles(nullptr, 0, &angles, nullptr);
    EXPECT_TRUE(mCapture->Saw("NULL pSuper sent to M3dUtils_GetPartAngles"));
}

TEST_F(CM3dUtilsTest, ZeroPoseRecordsLeaveTheAnimation) {
    SetThreeParts();
    CSuper super;
    PlaceItem(super);
    // Each entry is a part and its parent, so part 2 hangs from part 1.
    Pose(super, {{0, 0}, {1, 0}, {2, 1}});
    ASSERT_NE(super.mpTransforms, nullptr);
    ASSERT_NE(super.mpParts, nullptr);
    EXPECT_EQ(super.mPartCount, 3u);
    EXPECT_EQ(super.mpHierarchy, mPartList.data());
    M3dUtils_BuildPartMatrices(&super);
    EXPECT_TRUE(Same(super.mpTransforms[0], Identity()));
    EXPECT_TRUE(Same(super.mpTransforms[1], Identity({100, 0, 0})));
    // Stored transforms are already relative to the model, not to the parent: with no pose, part 2
    // stays at its own (0, 50, 0) although its parent is at x = 100.
    EXPECT_TRUE(Same(super.mpTransforms[2], Identity({0, 50, 0})));
}

TEST_F(CM3dUtilsTest, APosedPartCarriesItsChildren) {
    SetThreeParts();
    CSuper super;
    PlaceItem(super);
    Pose(super, {{0, 0}, {1, 0}, {2, 1}});
    // The offset moves part 1 from 100 to 105, and the same 5 is passed on to its child.
    super.mpParts[1].mOffset = CSVector(5, 0, 0);
    M3dUtils_BuildPartMatrices(&super);
    EXPECT_TRUE(Same(super.mpTransforms[0], Identity()));
    EXPECT_TRUE(Same(super.mpTransforms[1], Identity({105, 0, 0})));
    EXPECT_TRUE(Same(super.mpTransforms[2], Identity({5, 50, 0})));

    // A quarter turn about z, Rz = [-8 -4095 0; 4095 -8 0; 0 0 4096]: part 1 turns in place; the stack
    // holds Rz with (Rz (-100, 0, 0) >> 12) + (100, 0, 0) = (100, -100, 0), which carries part 2:
    // (Rz (0, 50, 0) >> 12) + (100, -100, 0) = (-50, -1, 0) + (100, -100, 0).
    super.mpParts[1] = SPoseRecord{CSVector(0, 0, 1024), CSVector()};
    // Each build starts again from the animation, so the offset of 5 from the build before is gone
    // and part 1 is back at x = 100.
    M3dUtils_BuildPartMatrices(&super);
    // The shift rounds down, so -8 * 50 = -400 becomes -1 rather than 0; that is why part 2 ends
    // at y = -101.
    const std::array<int16_t, 9> rz = {-8, -4095, 0, 4095, -8, 0, 0, 0, 4096};
    EXPECT_TRUE(Same(super.mpTransforms[1], Transform(rz, {100, 0, 0})));
    EXPECT_TRUE(Same(super.mpTransforms[2], Transform(rz, {50, -101, 0})));

    // The hooks of a posing superitem follow the posed parts.
    mHooks = PsxAnim_WriteHookTable({{0, 0, 0, 2}});
    M3dUtils_SetHookTable(&super, mHooks.data());
    CVector hook;
    M3dUtils_GetHookPosition(&hook, &super, 0);
    // A model unit is a sixteenth of a world unit, and so 256 in mPos, hence the shift by 8.
    EXPECT_EQ(hook, super.mPos + CVector(50 << 8, -101 << 8, 0));
}

TEST_F(CM3dUtilsTest, AParentOutsideTheListEmptiesTheStack) {
    SetThreeParts();
    CSuper super;
    PlaceItem(super);
    // Part 2 names parent 9, which is not in the list, so it inherits nothing: it stays at x = 0
    // although part 1 has moved by 5.
    Pose(super, {{0, 0}, {1, 0}, {2, 9}});
    super.mpParts[1].mOffset = CSVector(5, 0, 0);
    M3dUtils_BuildPartMatrices(&super);
    EXPECT_TRUE(Same(super.mpTransforms[1], Identity({105, 0, 0})));
    EXPECT_TRUE(Same(super.mpTransforms[2], Identity({0, 50, 0})));
}

TEST_F(CM3dUtilsTest, PartsOutsideTheListAreCopiedOrLeftMarked) {
    SetThreeParts();
    CSuper super;
    PlaceItem(super);
    // Part 2 is left out of the list. With a single stored frame its transform can be copied as it
    // is.
    Pose(super, {{0, 0}, {1, 0}});
    M3dUtils_BuildPartMatrices(&super);
    EXPECT_TRUE(Same(super.mpTransforms[2], Identity({0, 50, 0})));

    // Keyframed: the parts left out keep the not-set marker.
    SetKeyframed(10, 3, 3);
    CSuper keyed;
    PlaceItem(keyed);
    Pose(keyed, {{0, 0}});
    M3dUtils_BuildPartMatrices(&keyed);
    // For a keyframed animation the listed part takes its transform from the tween buffer, not
    // straight from the table.
    EXPECT_TRUE(Same(keyed.mpTransforms[0], TweenBuffer[0]));
    // The marker is -32768, far outside the -4096 to 4096 of a rotation element, so it cannot be
    // mistaken for a real matrix.
    EXPECT_EQ(keyed.mpTransforms[1].m[0][0], static_cast<int16_t>(0x8000));
    EXPECT_EQ(keyed.mpTransforms[2].m[0][0], static_cast<int16_t>(0x8000));
}

TEST_F(CM3dUtilsTest, ADeepChainOverflowsTheStackWithoutHarm) {
    // With every part the identity at the origin, the x of a built part is simply the sum of the
    // offsets carried down the chain.
    std::vector<SPsxAnimTransform> parts(8, Stored(IDENTITY, {0, 0, 0}));
    SetRegion(ANIMCHUNK_TRANSFORMS, PsxAnim_WriteTransformTable({{1, parts}}), 8);
    CSuper super;
    PlaceItem(super);
    std::vector<SPsxPartEntry> chain;
    for (uint16_t p = 0; p < 8; ++p)
        chain.push_back({p, static_cast<uint16_t>(p ? p - 1 : 0)});
    // Each part hangs from the one before it and part 0 names itself, so the chain goes deeper
    // than the matrix stack.
    Pose(super, chain);
    for (int j = 0; j < 8; ++j)
        super.mpParts[j].mOffset = CSVector(1, 0, 0);
    M3dUtils_BuildPartMatrices(&super);
    EXPECT_TRUE(mCapture->Saw("Matrix stack overflow"));
    // Every part adds its own 1 to what its parent passes on, so parts 0 to 5 stand at 1 to 6.
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(super.mpTransforms[p].t.x, p + 1) << "part " << p;
    // Part 6 still finds its parent's matrix, 6 + 1 = 7. A deeper stack would put part 7 at 8.
    EXPECT_EQ(super.mpTransforms[6].t.x, 7);
    EXPECT_EQ(super.mpTransforms[7].t.x, 7);  // composed on the sixth, the seventh was not pushed
}

TEST_F(CM3dUtilsTest, InitHierarchyHandlesAFullHeap) {
    SetThreeParts();
    std::vector<void*> blocks;
    // Blocks are taken until the heap returns null, so there is no room left for the posed parts.
    while (void* p = Mem_NewAligned(64, 0, 0, 0, 0))
        blocks.push_back(p);
    CSuper super;
    PlaceItem(super);
    Pose(super, {{0, 0}});
    EXPECT_TRUE(mCapture->Saw("No memory for the posed parts of animtest"));
    // After a failure both pointers are null, and the build below relies on that, since the posed
    // flag is still set.
    EXPECT_EQ(super.mpTransforms, nullptr);
    EXPECT_EQ(super.mpParts, nullptr);
    M3dUtils_BuildPartMatrices(&super);  // nothing to build
    // The heap is shared with the tests that run later, so every block goes back.
    for (void* p : blocks)
        Mem_Free(p);
}

}  // namespace
