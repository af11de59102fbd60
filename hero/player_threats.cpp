// The threat arrows: the baddies fighting the hero are counted for the fight music, and those attacking
// from off screen get a red arrow at the edge of the screen that points at them.
#include <algorithm>
#include <cmath>

#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "hero/player_internal.h"
#include "render/pcrender.h"
#include "world/baddy.h"

namespace {
constexpr uint32_t BADDY_FIGHTING = 0x20;
constexpr int32_t SCAN_TICKS = 20, REFRESH_TICKS = 3;
constexpr int32_t ARROW_SETTLE = 30;  // frames an arrow takes to slide in to the edge
constexpr float ARROW_LAYER = 4.0f;
constexpr int32_t FRAME_W = 256, FRAME_H = 240;

CBaddy* AsBaddy(CItem* p) { return (p->mFlags & CBody::BODYFLAG_SUPER) ? dynamic_cast<CBaddy*>(p) : nullptr; }

// An attacker the camera does not show: culled by the last draw, with a blow to give.
bool Threatens(CBaddy* p) {
    return (p->mFlags & CBody::BODYFLAG_CULLED) && p->mMeleeDamage != 0 && !p->IsDead() &&
           (p->mItemFlags & CItem::ITEMFLAG_TARGETABLE);
}

// The flattened direction from the hero to the item, turned into the camera's frame.
void CameraDirection(const CPlayer* pHero, const CItem* pItem, int32_t* pX, int32_t* pZ) {
    CVector d((pItem->mPos.x - pHero->mPos.x) >> 6, 0, (pItem->mPos.z - pHero->mPos.z) >> 6);
    if (d.x || d.z) Vec_Normalise(d, d);
    const int32_t yaw = Player_CameraYaw();
    const int32_t c = Math_Cos(yaw), s = Math_Sin(yaw);
    *pX = (d.x * c - d.z * s) >> 12;
    *pZ = (d.x * s + d.z * c) >> 12;
}
}  // namespace

void CPlayer::InitThreatArrows() {
    for (int32_t i = 0; i < THREAT_SLOTS; ++i)
        FreeThreatSlot(i);
    mLastThreatScan = mLastThreatUpdate = 0;
}

bool CPlayer::IsThreatTracked(CItem* pItem) const {
    for (const SThreatSlot& s : mThreatSlots) {
        SMemHandle h = s.mhItem;
        if (pItem && Mem_GetHandlePtr(h) == pItem) return true;
    }
    return false;
}

void CPlayer::FreeThreatSlot(int32_t slot) {
    if (slot < 0 || slot >= THREAT_SLOTS) return;
    mThreatSlots[slot] = SThreatSlot{};
}

void CPlayer::ScanThreats() {
    const uint32_t now = GameTicks;
    if (now - mLastThreatScan < uint32_t(SCAN_TICKS) && now >= mLastThreatScan) return;
    mLastThreatScan = now;
    int32_t fighting = 0, nearest = INT32_MAX, farthest = 0;
    for (CItem* pItem = BaddyList; pItem; pItem = pItem->Next()) {
        CBaddy* p = AsBaddy(pItem);
        if (!p) continue;
        if (p->mBaddyFlags & BADDY_FIGHTING) {
            ++fighting;
            const int32_t d = (p->mPos - mPos).Length();
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        if (!Threatens(p) || IsThreatTracked(p)) continue;
        for (SThreatSlot& s : mThreatSlots) {
            if (Mem_GetHandlePtr(s.mhItem)) continue;
            s = SThreatSlot{};
            s.mhItem = Mem_MakeHandle(p);
            CameraDirection(this, p, &s.mDirX, &s.mDirZ);
            break;
        }
    }
    mFightersEngaged = fighting;
    mNearestThreat = fighting ? nearest : 0;
    mFarthestThreat = farthest;
    if (!fighting) mFightStarted = 0;
}

void CPlayer::UpdateThreatArrows() {
    const uint32_t now = GameTicks;
    if (now - mLastThreatUpdate < uint32_t(REFRESH_TICKS) && now >= mLastThreatUpdate) return;
    mLastThreatUpdate = now;
    for (int32_t i = 0; i < THREAT_SLOTS; ++i) {
        SThreatSlot& s = mThreatSlots[i];
        if (!s.mhItem.mpPtr) continue;
        auto* pItem = static_cast<CItem*>(Mem_GetHandlePtr(s.mhItem));
        CBaddy* p = pItem ? AsBaddy(pItem) : nullptr;
        if (!p || !Threatens(p)) {
            FreeThreatSlot(i);
            continue;
        }
        CameraDirection(this, p, &s.mDirX, &s.mDirZ);
    }
}

void CPlayer::DrawThreatArrows() {
    const int32_t e = Player_Elapsed(this);
    for (SThreatSlot& s : mThreatSlots) {
        if (!Mem_GetHandlePtr(s.mhItem)) continue;
        const int32_t timer = s.mTimer;
        s.mTimer += e;
        if (!PCRender_InFrame()) continue;
        // Where the direction leaves the frame: the side edges for steep directions, else top or bottom.
        const float dx = float(s.mDirX) / 4096.0f, dz = float(-s.mDirZ) / 4096.0f;
        float ex, ey;
        if (std::abs(dx) * FRAME_H > std::abs(dz) * FRAME_W) {
            ex = dx > 0 ? FRAME_W : 0;
            ey = FRAME_H / 2.0f + dz / std::max(std::abs(dx), 0.001f) * FRAME_W / 2.0f;
        } else {
            ey = dz > 0 ? FRAME_H : 0;
            ex = FRAME_W / 2.0f + dx / std::max(std::abs(dz), 0.001f) * FRAME_H / 2.0f;
        }
        ex = std::clamp(ex, 0.0f, float(FRAME_W));
        ey = std::clamp(ey, 0.0f, float(FRAME_H));
        // Sliding in from the middle and shrinking until settled at the edge.
        const float k = timer < ARROW_SETTLE ? float(timer) / ARROW_SETTLE : 1.0f;
        const float cx = FRAME_W / 2.0f + (ex - FRAME_W / 2.0f) * k, cy = FRAME_H / 2.0f + (ey - FRAME_H / 2.0f) * k;
        const float size = 8.0f + 8.0f * (1.0f - k);
        const uint32_t colour = 0xFF800000u;
        const float sx = 640.0f / FRAME_W, sy = 480.0f / FRAME_H;
        const float len = std::max(std::sqrt(dx * dx + dz * dz), 0.001f);
        const float ux = dx / len, uy = dz / len;
        const SPCScreenVertex tip{(cx + ux * size) * sx, (cy + uy * size) * sy, 0, 0, colour};
        const SPCScreenVertex l{(cx - uy * size / 2) * sx, (cy + ux * size / 2) * sy, 0, 0, colour};
        const SPCScreenVertex r{(cx + uy * size / 2) * sx, (cy - ux * size / 2) * sy, 0, 0, colour};
        PCRender_SetTexture(1, 0);
        PCRender_DrawTriangle(tip, l, r, ARROW_LAYER);
    }
}
