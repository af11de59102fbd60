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

    CItem* mpTarget = nullptr;
    int32_t mMode = 0;
    uint8_t mSeeThrough = 0;
};

// The radius of the stationary boss camera; scripts set it.
extern int32_t BossCamStationaryRadius;

void Cam_Init();
