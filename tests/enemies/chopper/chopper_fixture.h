// The chopper module's tests' world: the baddy world with line checks, items on a line and sounds faked,
// hook positions at the item's own position, a "chopper" model file of five parts, and writers of the
// script-point and object nodes the module reads.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/chopper/chopper.h"
#include "enemies/chopper/chopper_internal.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "tests/world/baddy_fixture.h"
#include "world/trig.h"

constexpr int32_t U = 4096;

class ChopperTest : public BaddyWorldTest {
protected:
    void SetUp() override {
        BaddyWorldTest::SetUp();
        mMore.emplace(&mWorld, CFakeWorld::FAKE_LINES | CFakeWorld::FAKE_SOUNDS);
        WorldServices.mpHookPosition = [](CVector* pOut, CSuper* pSuper, const SHookRecord*) { *pOut = pSuper->mPos; };
        SPSXRegion& r = PSXRegions[REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "chopper");
        r.mUsable = 1;
        r.mPartCount = 5;
        Rand_Seed(1);
        mSavedDifficulty = Difficulty;
        mSavedView = ViewPoint;
        mSavedProjection = GteProjection;
        Stub_StartRecording();
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        Difficulty = mSavedDifficulty;
        ViewPoint = mSavedView;
        GteProjection = mSavedProjection;
        PSXRegions[REGION] = SPSXRegion{};
        mMore.reset();
        BaddyWorldTest::TearDown();
    }

    // A script point (1000) or, with an id, an IDSCRIPTPOINT (1002) at whole-unit position pos.
    void PutScriptPoint(int32_t node, const std::vector<uint16_t>& links, const CVector& pos, int32_t id = -1) {
        CScriptAsm n;
        n.Word(id < 0 ? NODE_SCRIPTPOINT : NODE_IDSCRIPTPOINT);
        if (id >= 0) n.Word(uint16_t(id));
        n.Word(uint16_t(links.size()));
        for (uint16_t l : links)
            n.Word(l);
        n.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        n.Word(0).Word(0).Word(0).Words("C_END");
        mWorld.mNodes[node] = n;
    }
    // An object node of the type with its links, at whole-unit position pos, then position and rotation.
    void PutObject(int32_t node, uint16_t type, const std::vector<uint16_t>& links, const CVector& pos) {
        CScriptAsm n;
        n.Word(NODE_OBJECT).Word(type).Word(0).Word(uint16_t(links.size()));
        for (uint16_t l : links)
            n.Word(l);
        const uint8_t end = 0xFF;
        n.Bytes({&end, 1});
        n.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        n.Word(0).Word(0).Word(0);
        mWorld.mNodes[node] = n;
    }
    // The record the trigger file hands the module for an object node; its data starts at the position.
    STrigCreateRecord Record(int32_t node, int16_t type) {
        const std::span<const uint8_t> data = mWorld.mNodes[node].Data();
        const uint8_t* pPos = data.data();
        const SScriptNodeView view = Baddy_ReadNode(node);
        if (view.mHasPos) pPos = data.data() + data.size() - 18;
        return STrigCreateRecord{type == BADDYCHOPPER ? pPos : nullptr, uint16_t(node), type};
    }
    CChopper* MakeChopper(const CVector& pos, int32_t node = 50) {
        PutObject(node, BADDYCHOPPER, {}, pos);
        const STrigCreateRecord record = Record(node, BADDYCHOPPER);
        CItem* pOut = nullptr;
        Chopper_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        return static_cast<CChopper*>(pOut);
    }
    // The camera's position is the view point's. A view from the whole-unit point looking along +z, unrotated: a point d units ahead and x to the
    // side lands 256 x / d right of the screen's centre (256, 120).
    void SetView(const CVector& eye) {
        ViewPoint = SViewPoint{};
        Math_SetIdentityMatrix(ViewPoint.mOrientation);
        ViewPoint.mPosition = eye;
        GteProjection.H = 256;
        GteProjection.Width = 512;
        GteProjection.Height = 240;
    }
    // n world updates of one frame each.
    void Step(CItem* p, int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            ++mWorld.mLevelFrameCount;
            p->mFrames = 1;
            p->Update();
        }
    }
    void RunBits(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            Bit_UpdateAll();
            Bit_Reap();
        }
    }
    template <class T>
    static int32_t CountBits(CBit* pList) {
        int32_t n = 0;
        for (CBit* p = pList; p; p = p->mpNext)
            n += dynamic_cast<T*>(p) != nullptr && !p->mDead;
        return n;
    }
    static int32_t Tracers() { return CountBits<CChopperBulletTracer>(GLineList); }
    static CChopperBulletTracer* NewestTracer() { return dynamic_cast<CChopperBulletTracer*>(GLineList); }
    static size_t Count(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == name || c.rfind(name + "(", 0) == 0;
        return n;
    }

    static constexpr int32_t REGION = 7;
    std::optional<CFakeWorld> mMore;
    int32_t mSavedDifficulty = 0;
    SViewPoint mSavedView{};
    SGteProjection mSavedProjection{};
};
