// The camera as the game main needs it.
#pragma once

#include <cstdint>

#include "world/item.h"

class CCamera : public CItem {
public:
    explicit CCamera(CItem* pTarget);
    ~CCamera() override;
    void SetMode(int32_t mode);
    int32_t GetZoom() const;
    void ReleaseHiddenItems();

    CItem* mpTarget = nullptr;
    int32_t mMode = 0;
    uint8_t mSeeThrough = 0;
};

void Cam_Init();
