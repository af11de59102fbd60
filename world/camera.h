// The camera as the game main needs it.
#pragma once

#include <cstdint>

#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "world/item.h"

// The camera's published view, written every frame: its position in whole units and its orientation,
// whose rotation maps camera space to world space. They are the renderer's view-point members.
extern CVector& CameraPosition;
extern SMatrix& CameraMatrix;

class CCamera : public CItem {
public:
    explicit CCamera(CItem* pTarget);
    ~CCamera() override;
    void SetMode(int32_t mode);
    int32_t GetZoom() const;
    void ReleaseHiddenItems();
    void Shake(const CVector& position, int32_t kind);
    // Follow parameters: set at once when frames is 0, else over that many frames.
    void SetAngle(int32_t angle, int32_t frames);
    void SetDistXZ(int32_t dist, int32_t frames);
    void SetDistY(int32_t dist, int32_t frames);
    void SetOffsetX(int32_t offset, int32_t frames);
    void SetOffsetY(int32_t offset, int32_t frames);
    void SetOffsetZ(int32_t offset, int32_t frames);
    void SetZoom(int32_t zoom, int32_t frames);
    void SetColijSide(int32_t dist);
    void SetColijBack(int32_t dist);
    void SetColijAngleSide(int32_t angle);
    void SetColijAngleBack(int32_t angle);
    void SetFixedPos(const CVector& position, int32_t frames);
    void SetFixedPosAngles(const CVector& position, const int16_t* pWords, int32_t frames);
    void SetFixedFocus(const CVector& position, int32_t value, int32_t frames);

    CItem* mpTarget = nullptr;  // the object it follows (its tripod)
    CItem* mpFocus = nullptr;
    int32_t mMode = 0;
    int32_t mPitchDamp = 0;
    int32_t mYDamp = 0;
    uint8_t mSeeThrough = 0;
    uint8_t mLOSCheck = 1;
};

// The radius of the stationary boss camera; scripts set it.
extern int32_t BossCamStationaryRadius;

void Cam_Init();
