// The camera item: its follow parameters and timed setters, the per-frame update with its mode handlers,
// the shake and the published view.
#include "world/camera.h"

#include <cstdlib>

#include "core/math/fixed.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"

// Runs the follow camera and hands its view to the renderer through these references into
// ViewPoint. Setters leave targets and frame counts behind. Update spends the elapsed frames on
// them, moves the tripod and focus, then lets the current mode's handler choose a goal
// orientation. Place blends toward that goal and settles the eye, the shake is laid over mView,
// and PublishView writes the result out last. The follow parameters are globals shared by the
// setters, Update and Place, so they outlive a camera.
CVector& CameraPosition = ViewPoint.mPosition;
SMatrix& CameraMatrix = ViewPoint.mOrientation;

SCamParam FollowDistXZ{288}, FollowDistY{-36}, FollowOffsetX{0}, FollowOffsetY{-6}, FollowOffsetZ{0};
SCamParam FollowYaw{0};
// Starting values; in the follow mode Update derives both again from the two distances. With 288
// and -36 that gives a distance of about 290 and an elevation of about 81 (4096 to the turn).
int32_t FollowDistance = 200, FollowElevation = 300;
CVector FocusOffset;
CItem* BossCamTarget = nullptr;
int32_t BossCamStationaryRadius = 0;
const uint32_t* CamLevelFrameCount = nullptr;

namespace {
// One shake, by axis x, y, z: the peak angle, what each update takes off it, and the phase advance
// per frame.
struct SShake {
    int16_t mAmplitude[3], mDecay[3], mFrequency[3];
};
constexpr SShake ShakeTable[4] = {
    {{25, 0, 50}, {3, 0, 3}, {600, 0, 600}},
    {{0, 0, 30}, {3, 0, 3}, {600, 0, 600}},
    {{0, 0, 25}, {3, 0, 3}, {600, 0, 600}},
    {{0, 0, 16}, {3, 0, 3}, {600, 0, 600}},
};

// A handle that was never given an item yields null without being looked up; otherwise the result
// must still be tested, as the item may be gone.
CItem* Resolve(SMemHandle& h) { return h.mpPtr ? static_cast<CItem*>(Mem_GetHandlePtr(h)) : nullptr; }

// frames = 0 sets the value and cancels a change; the offsets step in 20.12.
void StartParam(SCamParam& p, int32_t value, int32_t frames, bool fine) {
    if (frames == 0) {
        p.mValue = value;
        p.mFrames = 0;
        return;
    }
    p.mTarget = value;
    // The division truncates. From 0 to 10 in 4 frames the plain step is 2, the fine step 10240,
    // which is 2.5 in 20.12.
    p.mStep = fine ? ((value - p.mValue) << 12) / frames : (value - p.mValue) / frames;
    p.mFrames = frames;
}

void StepParam(SCamParam& p, int32_t e, bool fine) {
    // The comparison is strict: once the elapsed frames reach those left, the value is set to the
    // target itself, which makes up whatever the truncated steps lost. With no frames left nothing
    // changes.
    if (e < p.mFrames) {
        p.mFrames -= e;
        // mValue stays in whole units, so a fine step loses its fraction at each update: 10240
        // adds 2 for one frame but 5 for two.
        p.mValue += fine ? (e * p.mStep) >> 12 : e * p.mStep;
    } else if (p.mFrames) {
        p.mFrames = 0;
        p.mValue = p.mTarget;
    }
}

// The vector form of StepParam, with the same exact landing on the target; a frame count of 0
// leaves v alone.
void StepMotion(CVector& v, const CVector& target, const CVector& step, int32_t& frames, int32_t e) {
    if (e < frames) {
        frames -= e;
        v += step * e;
    } else if (frames) {
        frames = 0;
        v = target;
    }
}

// Yaw 0 looks along -Z: for (0, 0, -1) ratan2 gives -1024 and the sum is 0, while +X gives 3072.
int32_t YawOf(const CVector& d) { return (-ratan2(d.z, d.x) - 1024) & ANGLE_MASK; }
}  // namespace

// The orientation whose forward (camera z) is dir, with its up as near world +Y as it can be.
void Cam_LookQuat(const CVector& dir, SQuat& out) {
    CVector f;
    Vec_Normalise(dir >> 4, f);
    CVector side((4096 * f.z) >> 12, 0, (-4096 * f.x) >> 12);  // (0, 4096, 0) x f
    // Looking straight up or down leaves no horizontal part to build the side axis from, so a
    // fixed one stands in; otherwise the matrix would have an empty column.
    if (side.x == 0 && side.z == 0) side = CVector(-4096, 0, 0);
    Vec_Normalise(side, side);
    // f x side, both of unit length and at right angles, so the result needs no normalise. For f =
    // (0, 0, 4096) the side is +X and the up comes out as (0, 4096, 0).
    const CVector up((f.y * side.z - f.z * side.y) >> 12, (f.z * side.x - f.x * side.z) >> 12,
                     (f.x * side.y - f.y * side.x) >> 12);
    SMatrix m{};
    // The axes go in as columns because the matrix maps camera space to world space.
    const CVector* cols[3] = {&side, &up, &f};
    for (int c = 0; c < 3; ++c) {
        m.m[0][c] = int16_t(cols[c]->x);
        m.m[1][c] = int16_t(cols[c]->y);
        m.m[2][c] = int16_t(cols[c]->z);
    }
    Math_MatrixToQuat(m, out);
}

CCamera::CCamera(CItem* pTarget) {
    mType = CAM_OBJECT_TYPE;
    mRadius = 0;
    mItemFlags &= ~ITEMFLAG_SUSPENDABLE;
    SetTripodItem(pTarget);
    SetFocusItem(pTarget);
    // The eye starts on the target itself; the first updates draw it back to its distance.
    if (pTarget) mTripod = mFocus = mPos = mDesiredEye = pTarget->mPos;
    AddToList(&CameraList);
    // Gives the readers of the published view a valid one before the first Update; it must come
    // after mPos is set.
    PublishView();
}

CCamera::~CCamera() {
    // Items hidden by see-through would stay hidden once the list of them is gone with the camera.
    ReleaseHiddenItems();
    RemoveFromList(&CameraList);
}

void CCamera::SetTripodItem(CItem* pItem) { mTripodItem = Mem_MakeHandle(pItem); }
void CCamera::SetFocusItem(CItem* pItem) { mFocusItem = Mem_MakeHandle(pItem); }
CItem* CCamera::GetTripodItem() { return Resolve(mTripodItem); }
CItem* CCamera::GetFocusItem() { return Resolve(mFocusItem); }

int32_t CCamera::SetMode(int32_t mode) {
    const int32_t old = mMode;
    mMode = mode;
    // Stops a timed yaw change where it stands, since Update would otherwise go on stepping
    // FollowYaw during these modes.
    if (mode == CAMMODE_BOSSSEE || mode == CAMMODE_BOSSSEE2) FollowYaw.mFrames = 0;
    return old;
}

// There is one saved slot, so a second push overwrites the first.
void CCamera::PushMode() {
    mSavedMode = mMode;
    mSavedEye = mPos;
    mSavedOrientation = mOrientation;
}

void CCamera::PopMode() {
    mMode = mSavedMode;
    // The other modes work out their own placement, but these rest on stored state. mDesiredEye is
    // set along with mPos because UpdateFixedPos moves the eye there once no frames are left.
    if (mMode >= CAMMODE_FIXEDPOS && mMode <= CAMMODE_FIXEDFOCUS) {
        mPos = mDesiredEye = mSavedEye;
        mOrientation = mGoal = mPrevious = mSavedOrientation;
    }
}

void CCamera::SetTripodInterpolation(int32_t x, int32_t y, int32_t z) {
    // The weights are sixteenths. One bad value rejects the whole call and the old weights stay.
    if (x > 16 || y > 16 || z > 16 || x < 0 || y < 0 || z < 0) {
        Sys_Assert("Bad tripod interpolation value");
        return;
    }
    mTripodWeight[0] = x;
    mTripodWeight[1] = y;
    mTripodWeight[2] = z;
}

// While the motion has frames left, Update does not take the tripod from its item.
void CCamera::SetTripodMotion(const CVector& target, int32_t frames) {
    if (frames <= 0) {
        Sys_Assert("bad time value in SetTripodMotion");
        return;  // the step would divide by it
    }
    mTripodMotionTarget = target;
    // The truncated step can fall short of the target; StepMotion closes the gap on the last step.
    mTripodMotionStep = (target - mTripod) / frames;
    mTripodMotionFrames = frames;
}

void CCamera::SetFocusMotion(const CVector& target, int32_t frames) {
    if (frames <= 0) {
        Sys_Assert("bad time value in SetFocusMotion");
        return;
    }
    mFocusMotionTarget = target;
    mFocusMotionStep = (target - mFocus) / frames;
    mFocusMotionFrames = frames;
}

void CCamera::SetAngle(int32_t yaw, int32_t frames) {
    // The boss modes turn the yaw themselves in UpdateBoss, so a request here is dropped, not kept
    // for later.
    if (mMode >= CAMMODE_BOSS && mMode <= CAMMODE_BOSSSEE2) return;
    yaw &= ANGLE_MASK;
    const int32_t diff = Math_AngleDelta(FollowYaw.mValue, yaw);
    // Zero frames jump to the yaw at once; a zero difference merely cancels a change in progress.
    if (frames == 0 || diff == 0) {
        if (frames == 0) FollowYaw.mValue = yaw;
        FollowYaw.mFrames = 0;
        return;
    }
    FollowYaw.mTarget = yaw;
    // The step is signed. From 1000 to 1100 in 30 frames it is 3, so 29 single frames reach 1087
    // and the last one sets 1100.
    FollowYaw.mStep = diff / frames;
    FollowYaw.mFrames = frames;
}

void CCamera::SetDistXZ(int32_t value, int32_t frames) { StartParam(FollowDistXZ, value, frames, false); }
void CCamera::SetDistY(int32_t value, int32_t frames) { StartParam(FollowDistY, value, frames, false); }
void CCamera::SetOffsetX(int32_t value, int32_t frames) {
    // In the two fixed modes the call is ignored, though a change already running goes on being
    // stepped by Update.
    if (mMode != CAMMODE_FIXEDPOS && mMode != CAMMODE_FIXEDORIENT) StartParam(FollowOffsetX, value, frames, true);
}
void CCamera::SetOffsetY(int32_t value, int32_t frames) {
    if (mMode != CAMMODE_FIXEDPOS && mMode != CAMMODE_FIXEDORIENT) StartParam(FollowOffsetY, value, frames, true);
}
void CCamera::SetOffsetZ(int32_t value, int32_t frames) {
    if (mMode != CAMMODE_FIXEDPOS && mMode != CAMMODE_FIXEDORIENT) StartParam(FollowOffsetZ, value, frames, true);
}
int32_t CCamera::GetDistXZ() const { return Fixed_Wrap16(FollowDistXZ.mValue); }
int32_t CCamera::GetDistY() const { return Fixed_Wrap16(FollowDistY.mValue); }
int32_t CCamera::GetOffsetX() const { return Fixed_Wrap16(FollowOffsetX.mValue); }
int32_t CCamera::GetOffsetY() const { return Fixed_Wrap16(FollowOffsetY.mValue); }
int32_t CCamera::GetOffsetZ() const { return Fixed_Wrap16(FollowOffsetZ.mValue); }
void CCamera::SetZoom(int32_t value, int32_t frames) { StartParam(mZoom, value, frames, false); }
int32_t CCamera::GetZoom() const { return mZoom.mValue; }

void CCamera::SetFixedPos(const CVector& eye, int32_t frames) {
    frames = Fixed_Wrap16(frames);
    mMode = CAMMODE_FIXEDPOS;
    // Together with a frame count of 0 this tells the handler to cut to the new view instead of
    // blending; the handler clears it.
    mMotionStarted = 1;
    mDesiredEye = eye;
    mMoveFrames = frames;
    // With 0 frames the old step can stay, as the handler goes straight to mDesiredEye.
    if (frames != 0) mMoveStep = (eye - mPos) / frames;
}

void CCamera::SetFixedOrientation(const CVector& eye, const SQuat& orientation, int32_t frames) {
    mMode = CAMMODE_FIXEDORIENT;
    mMotionStarted = 1;
    mDesiredEye = eye;
    mMoveFrames = frames;
    mMoveTo = orientation;
    if (frames != 0) {
        mMoveStep = (eye - mPos) / frames;
        // The total and the starting orientation are kept so that each update can work out the
        // turn afresh from its start, with no error building up.
        mMoveTotal = frames;
        mMoveFrom = mOrientation;
    }
}

void CCamera::SetFixedAngles(const CVector& eye, const CSVector& angles, int32_t frames) {
    // Angles look along -Z at 0; the camera looks along its own z, so the orientation takes the
    // direction the angles give.
    CVector dir;
    Vec_FromAngles(dir, 4096, angles);
    SQuat q;
    Cam_LookQuat(dir, q);
    SetFixedOrientation(eye, q, frames);
}

void CCamera::SetFixedPosAngles(const CVector& eye, const int16_t* pWords, int32_t frames) {
    SetFixedOrientation(eye, SQuat{pWords[0], pWords[1], pWords[2], pWords[3]}, frames);
}

void CCamera::SetFixedFocus(const CVector& point, int32_t distance, int32_t frames) {
    mMode = CAMMODE_FIXEDFOCUS;
    mMotionStarted = 1;
    mTargetPoint = point;
    // A third of the distance asked for is used: 900 gives 300. UpdateFixedFocus then moves
    // FollowDistance there gradually.
    mTargetDistance = int16_t(distance / 3);
    mMoveFrames = frames;
}

void CCamera::Shake(int32_t kind) {
    if (kind < 0 || kind > 3) {
        Sys_Assert("Unknown EShakeType!");
        return;
    }
    // A new shake replaces one in progress; the amplitudes do not add up.
    const SShake& s = ShakeTable[kind];
    mShakeAmplitude = CSVector(s.mAmplitude[0], s.mAmplitude[1], s.mAmplitude[2]);
    for (int i = 0; i < 3; ++i)
        mShakeDecay[i] = uint8_t(s.mDecay[i]);
    mShakeFrequency = CSVector(s.mFrequency[0], s.mFrequency[1], s.mFrequency[2]);
}

void CCamera::GetPosition(CVector& out) const { out = mPos; }

// Drops all smoothing in the follow mode: tripod, eye and orientations jump to where they belong.
// The published view changes at the next PublishView.
void CCamera::ResyncFollow() {
    if (mMode != CAMMODE_FOLLOW) return;
    if (CItem* p = GetTripodItem()) mTripod = p->mPos;
    PlaceFollow();
    mPos = mDesiredEye;
    mOrientation = mPrevious = mView = mGoal;
}

void CCamera::PlaceFollow() {
    SMatrix r{};
    Math_AnglesToRotMatrix(mCamAngles, r);
    // The arm from tripod to eye, a unit vector in 4.12. At yaw 0 and elevation 81 it is about (0,
    // -508, 4064), so a distance of 290 puts the eye near 36 units toward -Y and 288 toward +Z.
    const int32_t s = Math_Sin(FollowElevation), c = Math_Cos(FollowElevation);
    const CVector v((r.m[0][1] * -s + r.m[0][2] * c) >> 12, (r.m[1][1] * -s + r.m[1][2] * c) >> 12,
                    (r.m[2][1] * -s + r.m[2][2] * c) >> 12);
    // A 4.12 direction times whole units is already 20.12, the scale of mTripod, so no shift is
    // wanted.
    mDesiredEye = mTripod + v * FollowDistance;
    mLookPoint = mTripod;
    mUpVector = CVector((r.m[0][1] * c + r.m[0][2] * s) >> 12, (r.m[1][1] * c + r.m[1][2] * s) >> 12,
                        (r.m[2][1] * c + r.m[2][2] * s) >> 12);
    const CVector f(-v.x, -v.y, -v.z);
    const CVector& u = mUpVector;
    const CVector side((u.y * f.z - u.z * f.y) >> 12, (u.z * f.x - u.x * f.z) >> 12, (u.x * f.y - u.y * f.x) >> 12);
    SMatrix m{};
    const CVector* cols[3] = {&side, &u, &f};
    for (int k = 0; k < 3; ++k) {
        m.m[0][k] = int16_t(cols[k]->x);
        m.m[1][k] = int16_t(cols[k]->y);
        m.m[2][k] = int16_t(cols[k]->z);
    }
    Math_MatrixToQuat(m, mGoal);
    // With pitch or roll the real heading can differ from the yaw that went in, so it is read back
    // from the forward axis.
    if (mCamAngles.x != 0 || mCamAngles.z != 0) mCamAngles.y = int16_t(YawOf(f));
}

void CCamera::UpdateFixedPos(int32_t e) {
    // Must be taken before the code below clears the two fields it reads.
    const bool instant = mMotionStarted && mMoveFrames == 0;
    if (mMoveFrames > e) {
        mMoveFrames -= e;
        mPos += mMoveStep * e;
    } else {
        mMoveFrames = 0;
        mPos = mDesiredEye;
    }
    const CVector d = (mFocus + FocusOffset) - mPos;
    Cam_LookQuat(d, mGoal);
    // Setting the orientation to the goal leaves Place's blend nothing to turn through, so the cut
    // shows no swing.
    if (instant) mOrientation = mPrevious = mGoal;
    mMotionStarted = 0;
    mCamAngles.y = int16_t(YawOf(d >> 12));
}

void CCamera::UpdateFixedOrientation(int32_t e) {
    const bool instant = mMotionStarted && mMoveFrames == 0;
    if (mMoveFrames > e) {
        mMoveFrames -= e;
        mPos += mMoveStep * e;
        SQuat from = mMoveFrom;
        // The fraction done, in 4.12: with 10 of 40 frames left it is (30 << 12) / 40 = 3072,
        // three quarters.
        Math_QuatSlerp(from, mMoveTo, ((mMoveTotal - mMoveFrames) << 12) / mMoveTotal, mGoal);
    } else {
        mMoveFrames = 0;
        mPos = mDesiredEye;
        mGoal = mMoveTo;
    }
    if (instant) mOrientation = mPrevious = mGoal;
    mMotionStarted = 0;
}

void CCamera::UpdateFixedFocus(int32_t e) {
    // Closes in by 16 units a frame, and by one frame's worth even when no frame has elapsed.
    FollowDistance = Math_StepTowards(FollowDistance, mTargetDistance, 16 * (e > 0 ? e : 1));
    Cam_LookQuat(mTargetPoint - mTripod, mGoal);
    mMotionStarted = 0;
}

void CCamera::UpdateLookAtFocus() { Cam_LookQuat(mFocus - mTripod, mGoal); }

void CCamera::UpdateBoss() {
    // Without a boss the camera follows the tripod, with the distance and elevation last worked
    // out.
    if (!BossCamTarget) {
        mFocusItem = mTripodItem;
        PlaceFollow();
        return;
    }
    SetFocusItem(BossCamTarget);
    // Within the radius the yaw holds still.
    if (Vec_ApproxDistance(mTripod, BossCamTarget->mPos) > mBossRadius) {
        CSVector to;
        Math_AnglesToPoint(to, mTripod, BossCamTarget->mPos);
        const int32_t diff = Math_AngleDelta(mCamAngles.y, to.y);
        if (std::abs(diff) > 8) {
            // Limits the turn per update to the spin rate, whatever the frames elapsed: at 31 a
            // difference of 200 turns 31 and one of 20 turns 20. Differences up to 8 are ignored.
            const int32_t turn = diff > mBossSpinRate ? mBossSpinRate : diff < -mBossSpinRate ? -mBossSpinRate : diff;
            mCamAngles.y = int16_t((mCamAngles.y + turn) & ANGLE_MASK);
        }
    }
    FollowDistance = Math_Sqrt(FollowDistXZ.mValue * FollowDistXZ.mValue + FollowDistY.mValue * FollowDistY.mValue);
    FollowElevation = ratan2(-FollowDistY.mValue, FollowDistXZ.mValue);
    PlaceFollow();
}

void CCamera::Update() {
    if (!mActive || GamePaused.load()) return;
    const int32_t e = mFrames;

    CItem* pTripodItem = GetTripodItem();
    // A timed motion takes precedence over the item, and a dead or deleted item leaves the tripod
    // where it last was.
    if (!mTripodMotionFrames && mFollowTripodItem && pTripodItem && !pTripodItem->IsDead()) {
        CVector p = pTripodItem->mPos;
        if (mTripodHook != -1 && (pTripodItem->mFlags & BODYFLAG_SUPER))
            M3dUtils_GetHookPosition(&p, static_cast<CSuper*>(pTripodItem), mTripodHook);
        int32_t* pOld = &mTripod.x;
        const int32_t fresh[3] = {p.x, p.y, p.z};
        // Each axis moves by its weight in sixteenths toward the item: weight 4 closes a quarter
        // of the gap per update, 16 all of it. Shifting before multiplying keeps large 20.12
        // positions within 32 bits.
        for (int k = 0; k < 3; ++k)
            pOld[k] = (16 - mTripodWeight[k]) * (pOld[k] >> 4) + mTripodWeight[k] * (fresh[k] >> 4);
    }
    StepMotion(mTripod, mTripodMotionTarget, mTripodMotionStep, mTripodMotionFrames, e);
    if (mFocusMotionFrames) {
        StepMotion(mFocus, mFocusMotionTarget, mFocusMotionStep, mFocusMotionFrames, e);
    } else if (mFollowFocusItem) {
        if (CItem* pFocusItem = GetFocusItem(); pFocusItem && !pFocusItem->IsDead()) mFocus = pFocusItem->mPos;
    }
    StepParam(mZoom, e, false);
    StepParam(FollowDistXZ, e, false);
    StepParam(FollowDistY, e, false);
    StepParam(FollowOffsetX, e, true);
    StepParam(FollowOffsetY, e, true);
    StepParam(FollowOffsetZ, e, true);

    // This is the yaw as the previous update left it; the yaw step comes further down.
    const int32_t s = Math_Sin(mCamAngles.y), c = Math_Cos(mCamAngles.y);
    // X and Z are turned with the yaw, and the 4.12 sine and cosine bring them to 20.12; Y is not
    // turned and needs the shift.
    FocusOffset = CVector(-(FollowOffsetZ.mValue * s) - FollowOffsetX.mValue * c, FollowOffsetY.mValue << 12,
                          FollowOffsetX.mValue * s - FollowOffsetZ.mValue * c);

    if (e < FollowYaw.mFrames) {
        FollowYaw.mFrames -= e;
        // Yaw has its own stepping because it wraps: 4090 plus 10 becomes 4.
        FollowYaw.mValue = (FollowYaw.mValue + Fixed_Wrap16(e * FollowYaw.mStep)) & ANGLE_MASK;
    } else if (FollowYaw.mFrames) {
        FollowYaw.mFrames = 0;
        FollowYaw.mValue = FollowYaw.mTarget;
    }
    if (mMode < CAMMODE_BOSS || mMode > CAMMODE_BOSSSEE2) mCamAngles.y = int16_t(FollowYaw.mValue);

    if (mMode == CAMMODE_FOLLOW) {
        FollowDistance = Math_Sqrt(FollowDistXZ.mValue * FollowDistXZ.mValue + FollowDistY.mValue * FollowDistY.mValue);
        FollowElevation = ratan2(-FollowDistY.mValue, FollowDistXZ.mValue);
    }

    switch (mMode) {
        case CAMMODE_FOLLOW: PlaceFollow(); break;
        case CAMMODE_FIXEDPOS: UpdateFixedPos(e); break;
        case CAMMODE_FIXEDORIENT: UpdateFixedOrientation(e); break;
        case CAMMODE_FIXEDFOCUS: UpdateFixedFocus(e); break;
        case CAMMODE_HOLD: break;
        case CAMMODE_LOOKATFOCUS: UpdateLookAtFocus(); break;
        case CAMMODE_BOSS:
        case CAMMODE_BOSSSEE:
        case CAMMODE_BOSSSEE2: UpdateBoss(); break;
        default:
            // Mode 13 has no handler: the eye stays where it is.
            Sys_Assert("Unknown camera mode in switch!");
            PublishView();
            return;
    }
    // The handlers have set mGoal by now; the angles to the focus below need the final eye.
    Place();
    Math_AnglesToPoint(mAngles, mPos, mFocus);

    if (mShakeAmplitude.x || mShakeAmplitude.y || mShakeAmplitude.z) {
        const int16_t* pAmp = &mShakeAmplitude.x;
        const int16_t* pFreq = &mShakeFrequency.x;
        const uint32_t frame = CamLevelFrameCount ? *CamLevelFrameCount : 0;
        int32_t a[3];
        for (int k = 0; k < 3; ++k)
            a[k] = pAmp[k] * Math_Sin(int32_t(uint32_t(pFreq[k]) * frame)) / 4096;
        SQuat qx, qy, qz, t;
        Math_QuatFromAngleX(qx, a[0]);
        Math_QuatFromAngleY(qy, a[1]);
        Math_QuatFromAngleZ(qz, a[2]);
        // view = QZ·QX·orientation·QY: QY applied first.
        Math_QuatMul(t, qy, mOrientation);
        Math_QuatMul(t, t, qx);
        // The shake goes into mView alone. In mOrientation it would feed the next update's blend.
        Math_QuatMul(mView, t, qz);
        int16_t* pAmpW = &mShakeAmplitude.x;
        for (int k = 0; k < 3; ++k) {
            const int32_t v = pAmpW[k], d = mShakeDecay[k];
            if (v == 0) continue;
            // Decay runs per update and stops at 0 without changing sign: 50 less 3 at a time is
            // gone after 17 updates.
            const int32_t n = v > 0 ? v - d : v + d;
            pAmpW[k] = int16_t((v > 0 && n <= 0) || (v < 0 && n >= 0) ? 0 : n);
        }
    }
    PublishView();
}

void CCamera::PublishView() {
    CameraPosition = mPos >> 12;
    Math_QuatToMatrix(mView, CameraMatrix);
    CameraMatrix.t = CameraPosition;
    const int32_t m02 = CameraMatrix.m[0][2], m22 = CameraMatrix.m[2][2];
    // Takes the yaw from the view actually published. Looking straight up or down has no heading,
    // so the old yaw stays.
    if (m02 != 0 || m22 != 0) mCamAngles.y = int16_t((-ratan2(m22, m02) - 1024) & ANGLE_MASK);
}

// The cast holds as long as nothing but a CCamera is linked into CameraList.
CCamera* Cam_Get() { return static_cast<CCamera*>(CameraList); }

void Cam_Init() {}
