// The camera: one item in CameraList that follows a tripod item in its modes, keeps out of walls, shakes,
// and publishes the view every frame; and the choice of a camera node for a fixed view. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/matrix.h"
#include "core/math/quat.h"
#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "world/base/item.h"

// The camera's published view, written every frame: its position in whole units and its orientation,
// whose rotation maps camera space to world space. They are the renderer's view-point members.
extern CVector& CameraPosition;
extern SMatrix& CameraMatrix;

// A follow parameter: its value, and a timed change toward a target by a step a frame.
struct SCamParam {
    int32_t mValue;
    int32_t mTarget = 0;
    int32_t mStep = 0;
    int32_t mFrames = 0;  // frames left of the change
};

// Whole units; kept from level to level until set again.
extern SCamParam FollowDistXZ, FollowDistY, FollowOffsetX, FollowOffsetY, FollowOffsetZ;
extern SCamParam FollowYaw;                      // 12-bit
extern int32_t FollowDistance, FollowElevation;  // the polar form of FollowDistXZ and FollowDistY
extern CVector FocusOffset;                      // from the tripod to the look point, 20.12
extern CItem* BossCamTarget;                     // the boss the boss modes turn toward; its destructor clears it
// Frames since the level started, the phase of the shake; the game main connects it (null: frame 0).
extern const uint32_t* CamLevelFrameCount;

enum EShakeType : int32_t { SHAKE_BIG = 0, SHAKE_MEDIUM = 1, SHAKE_SMALL = 2, SHAKE_TINY = 3 };

constexpr int32_t CAMMODE_FOLLOW = 3, CAMMODE_FIXEDPOS = 4, CAMMODE_FIXEDORIENT = 5, CAMMODE_FIXEDFOCUS = 6,
                  CAMMODE_HOLD = 7, CAMMODE_LOOKATFOCUS = 8, CAMMODE_FREE = 13, CAMMODE_BOSS = 15, CAMMODE_BOSSSEE = 16,
                  CAMMODE_BOSSSEE2 = 17;
constexpr int32_t CAM_MAX_HIDDEN = 8;
constexpr uint16_t CAM_OBJECT_TYPE = 99;

class CCamera : public CItem {
public:
    explicit CCamera(CItem* pTarget);
    ~CCamera() override;
    void Update() override;

    int32_t SetMode(int32_t mode);  // the old mode
    void PushMode();
    void PopMode();
    void SetTripodInterpolation(int32_t x, int32_t y, int32_t z);
    void SetTripodMotion(const CVector& target, int32_t frames);
    void SetFocusMotion(const CVector& target, int32_t frames);
    void SetAngle(int32_t yaw, int32_t frames);
    void SetDistXZ(int32_t value, int32_t frames);
    void SetDistY(int32_t value, int32_t frames);
    void SetOffsetX(int32_t value, int32_t frames);
    void SetOffsetY(int32_t value, int32_t frames);
    void SetOffsetZ(int32_t value, int32_t frames);
    int32_t GetDistXZ() const;
    int32_t GetDistY() const;
    int32_t GetOffsetX() const;
    int32_t GetOffsetY() const;
    int32_t GetOffsetZ() const;
    void SetZoom(int32_t value, int32_t frames);
    int32_t GetZoom() const;
    void SetFixedPos(const CVector& eye, int32_t frames);
    void SetFixedOrientation(const CVector& eye, const SQuat& orientation, int32_t frames);
    void SetFixedAngles(const CVector& eye, const CSVector& angles, int32_t frames);
    void SetFixedFocus(const CVector& point, int32_t distance, int32_t frames);
    // A camera fixed point's four words are the orientation (a quaternion, 4.12).
    void SetFixedPosAngles(const CVector& eye, const int16_t* pWords, int32_t frames);
    void Shake(int32_t kind);
    void GetPosition(CVector& out) const;
    void ResyncFollow();
    void SetColijSide(int32_t v) { mColijSide = v; }
    void SetColijBack(int32_t v) { mColijBack = v; }
    void SetColijAngleSide(int32_t v) { mColijAngleSide = int16_t(v); }
    void SetColijAngleBack(int32_t v) { mColijAngleBack = int16_t(v); }
    void PublishView();
    void Place();
    // Shows again every item see-through hid, and forgets them; pKeep (the object the hero carries) stays
    // hidden and listed.
    void ReleaseHiddenItems(const CBody* pKeep = nullptr);

    // The followed items, held by handle: either may be deleted while the camera lives.
    void SetTripodItem(CItem* pItem);
    void SetFocusItem(CItem* pItem);
    CItem* GetTripodItem();
    CItem* GetFocusItem();

    uint8_t mActive = 1;
    uint8_t mSeeThrough = 0;  // hide items between eye and tripod (AllowCamLOSCheck)
    int32_t mPitchDamp = 0;   // set by the trigger commands
    int32_t mYDamp = 0;
    SMemHandle mTripodItem{nullptr, 0};
    uint8_t mFollowTripodItem = 1;
    CVector mTripod;
    CVector mTripodMotionTarget, mTripodMotionStep;
    int32_t mTripodMotionFrames = 0;
    int32_t mTripodHook = -1;              // -1: the item's position, else that hook point of its model
    int32_t mTripodWeight[3] = {4, 8, 4};  // out of 16
    SMemHandle mFocusItem{nullptr, 0};
    uint8_t mFollowFocusItem = 1;
    CVector mFocus;
    CVector mFocusMotionTarget, mFocusMotionStep;
    int32_t mFocusMotionFrames = 0;
    SCamParam mZoom{2365};
    uint8_t mPushedIn = 0;
    // What see-through hid: a list item by handle, an environment body by address with its region and
    // model, which tell a reused slot.
    struct SHidden {
        SMemHandle mHandle;
        CBody* mpBody;
        uint8_t mRegion;
        uint16_t mModel;
    };
    SHidden mHidden[CAM_MAX_HIDDEN] = {};
    int32_t mHiddenCount = 0;
    CVector mContact;
    int32_t mSmoothedDistance = 0, mRawDistance = 0;  // whole units
    CVector mUpVector;
    SQuat mOrientation{0, 0, 0, 4096};
    SQuat mGoal{0, 0, 0, 4096};
    SQuat mPrevious{0, 0, 0, 4096};
    SQuat mView{0, 0, 0, 4096};
    CSVector mCamAngles;  // pitch, yaw, roll of the follow camera
    CVector mDesiredEye;
    CVector mLookPoint;
    int32_t mColijSide = -1, mColijBack = -1;
    int16_t mColijAngleSide = 256, mColijAngleBack = 784;
    CSVector mShakeAmplitude;
    uint8_t mShakeDecay[3] = {0, 0, 0};
    CSVector mShakeFrequency;
    int32_t mSavedMode = CAMMODE_FOLLOW;
    CVector mSavedEye;
    SQuat mSavedOrientation{0, 0, 0, 4096};
    int32_t mMode = CAMMODE_FOLLOW;
    int32_t mBossSpinRate = 31;
    int32_t mBossRadius = 512;  // whole units
    uint8_t mMotionStarted = 0;
    CVector mMoveStep;
    int32_t mMoveFrames = 0, mMoveTotal = 0;
    SQuat mMoveFrom{0, 0, 0, 4096}, mMoveTo{0, 0, 0, 4096};
    int16_t mTargetDistance = 0;
    CVector mTargetPoint;
    uint8_t mAlignOnHit = 0;  // blows given and taken turn the follow camera behind the hero at once

private:
    void PlaceFollow();
    void UpdateFixedPos(int32_t e);
    void UpdateFixedOrientation(int32_t e);
    void UpdateFixedFocus(int32_t e);
    void UpdateLookAtFocus();
    void UpdateBoss();
    void SeeThrough(const SMatrix& r);
};

// The camera of the level (the head of CameraList), or null.
CCamera* Cam_Get();
// Start-up hook; nothing to do.
void Cam_Init();
// The best camera node (kind 13) for a fixed view of one point or the midpoint of two; sets the camera's
// fixed view from it. 0 when none qualifies.
int32_t Cam_FindBestCameraNode(int32_t count, const CVector& p0, const CVector& p1);
// The orientation whose forward (camera z) is dir, with its up as near world +Y as it can be.
void Cam_LookQuat(const CVector& dir, SQuat& out);

// The radius of the stationary boss camera; scripts set it.
extern int32_t BossCamStationaryRadius;
