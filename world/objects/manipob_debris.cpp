// Debris: the pieces a broken object throws, which fall, spin and vanish at their first contact or
// when their life runs out.
#include "core/util/rand.h"
#include "render/spool.h"
#include "world/coll.h"
#include "world/objects/manipob.h"
#include "world/trig.h"

CDebris::CDebris(uint32_t checksum, const CVector& position, const CVector& velocity) {
    SetModel(ObjFileName);
    if (ObjFileRegion >= 0) {
        const int32_t model = Spool_GetModel(checksum, ObjFileRegion);
        if (model >= 0) mModel = uint16_t(model);
    }
    AddToList(&BaddyList);
    mFlags &= uint16_t(~BODYFLAG_SUPER);
    mRadius = 0;
    mType = CManipOb::TYPE;
    mVelDecay = SDecayShifts{12, 12, 12};
    mPos = position;
    mVel = velocity;
    mAngles.x = int16_t(Rand_Int(4096));
    mAngles.y = int16_t(Rand_Int(4096));
    mAccel = CVector(0, 4096, 0);
    mSpin.x = int16_t(64 - Rand_Int(32));
    mSpin.y = int16_t(64 - Rand_Int(32));
    mLife = 60 + Rand_Int(30);
}

void CDebris::Update() {
    mLife -= mFrames;
    if (mLife <= 0) {
        Kill();
        return;
    }
    const CVector old = mPos;
    for (int32_t f = 0; f < mFrames; ++f) {
        mVel += mAccel;
        mVel.Decay(mVelDecay);
        mPos += mVel;
        mAngles += mSpin;
    }
    SLineCheck check;
    if (ManipOb_CheckLine(old, mPos + ManipOb_Direction(old, mPos) * 64, &check)) Kill();
}
