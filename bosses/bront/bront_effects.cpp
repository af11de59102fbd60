// The horned brute's own touches: the ground shadow fitted under its feet, the stars that circle its
// head while it is down, the breath puffs and the footsteps.
#include "bosses/bront/bront.h"
#include "bosses/bront/bront_internal.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "render/m3dutils.h"
#include "world/world_services.h"

// Adds the looks and sounds that follow the brute's pose: a shadow quad, three layers of circling
// stars, breath puffs and footsteps. Update calls these methods once a frame, the footsteps before
// the state runs and the rest after the matrix is set. Stars and shadow are made on first need,
// kept in members and moved, while puffs are let go and end themselves. The star angles, bob
// phases and last footstep are globals, shared by all bosses of this kind.
std::array<int16_t, BRONT_STARS> BrontStarYaw = {0, 819, 1638, 2458, 3277};
std::array<int16_t, BRONT_STARS> BrontStarBob = {0, 0, 0, 0, 0};
uint16_t BrontLastFootstep = 0;

namespace {
// Falls back to the object's own position when no hook service is set.
CVector HookPosition(CSuper* pSuper, int32_t part, const CSVector& offset) {
    CVector out = pSuper->mPos;
    SHookRecord hook{offset, uint16_t(part)};
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&out, pSuper, &hook);
    return out;
}

CVector Rotate(const SMatrix& m, const CVector& v) {
    Gte_SetRotMatrix(&m);
    Gte_LoadIR(&v);
    Gte_RotateIR();
    CVector out;
    Gte_StoreMac(out);
    return out;
}

struct SStarLayer {
    int16_t mSize;
    uint8_t mR, mG, mB;
};
// Green is half of red and blue is zero in each layer; the fade in StarSlot relies on this, as it
// rebuilds the colour from red alone.
constexpr SStarLayer STAR_LAYERS[BRONT_STAR_LAYERS] = {{192, 128, 64, 0}, {160, 96, 48, 0}, {128, 64, 32, 0}};

struct SPuffWindow {
    uint16_t mAnim;
    int16_t mFirst, mLast;
};
constexpr SPuffWindow PUFF_WINDOWS[] = {{0, 21, 38}, {9, 0, 9}, {15, 1, 12}};

struct SFootsteps {
    uint16_t mAnim;
    int8_t mFrames[4];  // -1: no step
};
constexpr SFootsteps FOOTSTEPS[] = {{2, {0, 15, -1, -1}}, {5, {0, 8, -1, -1}}, {12, {3, 13, 21, 30}}};
}  // namespace

void CBront::UpdateShadow() {
    SMatrix toBoss;
    // The transposed rotation is its inverse, so the hook points can be measured along the brute's
    // own axes. The box starts at a smallest size and only grows to take in the four parts.
    Math_TransposeMatrix(mMatrix, toBoss);
    int32_t minX = -32, maxX = 32, minZ = -64, maxZ = 64;
    for (int32_t part : {3, 6, 11, 14}) {
        const CVector p = Rotate(toBoss, (HookPosition(this, part, CSVector()) - mPos) >> 12);
        if (p.x > maxX)
            maxX = p.x;
        else if (p.x < minX)
            minX = p.x;
        if (p.z > maxZ)
            maxZ = p.z;
        else if (p.z < minZ)
            minZ = p.z;
    }
    // The foot offset is turned into the same local axes, and the corners are turned back to world
    // space and shifted up to 20.12.
    const int32_t y = Rotate(toBoss, CVector(0, mFootOffset, 0)).y;
    const CVector local[4] = {{minX, y, maxZ}, {minX, y, minZ}, {maxX, y, maxZ}, {maxX, y, minZ}};
    CVector corners[4];
    for (int32_t i = 0; i < 4; ++i)
        corners[i] = (Rotate(mMatrix, local[i]) << 12) + mPos;
    if (!mpShadow) {
        mpShadow = new CQuadBit;
        if (!mpShadow) return;
        mpShadow->mProtected = 1;
        mpShadow->SetTexture(0, 0);
        mpShadow->mDepthBias = 32;
        mpShadow->SetAdditive();
        mpShadow->SetSemiTransparent();
    }
    mpShadow->SetGrey(64);
    mpShadow->SetCorners(corners[0], corners[1], corners[2], corners[3]);
}

void CBront::StarSlot(int32_t layer, int32_t slot, bool make) {
    CFlatBit*& p = mpStars[layer][slot];
    const SStarLayer& look = STAR_LAYERS[layer];
    // An existing star is left as it is while the daze lasts. Without make it loses 4 of red per
    // call, so a full leader at 128 is deleted on the 32nd.
    if (make) {
        if (p) return;
        p = new CFlatBit;
        if (!p) return;
        p->mProtected = 1;
        p->SetAnim(0);
        p->SetSize(look.mSize);
        p->SetSemiTransparent();
        p->SetRGB(look.mR, look.mG, look.mB);
        return;
    }
    if (!p) return;
    const int32_t red = int32_t(p->mColour & 0xFF);
    if (red <= 4) {
        delete p;
        p = nullptr;
        return;
    }
    p->SetRGB(red - 4, (red - 4) / 2, 0);
}

void CBront::UpdateStars() {
    const bool make = mAnim == 17 || mAnim == 18;
    // The leading star stands for the whole set: its layer starts brightest, so in a fade from
    // full colour the followers are gone first.
    if (!make && !mpStars[0][0]) return;
    // Followers first, so each layer trails its leader by one update.
    for (int32_t layer = BRONT_STAR_LAYERS - 1; layer >= 1; --layer) {
        if (!mpStars[layer - 1][0]) continue;
        for (int32_t i = 0; i < BRONT_STARS; ++i) {
            StarSlot(layer, i, make);
            if (mpStars[layer][i] && mpStars[layer - 1][i]) mpStars[layer][i]->mPos = mpStars[layer - 1][i]->mPos;
        }
    }
    for (int32_t i = 0; i < BRONT_STARS; ++i) {
        // Both x and z swing by 768, a true circle set back by 416, while y bobs by 128 either way
        // around -320. At 64 per frame a star needs 64 frames for one turn.
        const CSVector offset(int16_t((Math_Sin(BrontStarYaw[i]) * 3) >> 4),
                              int16_t((Math_Sin(BrontStarBob[i]) >> 5) - 320),
                              int16_t(((Math_Cos(BrontStarYaw[i]) * 768) >> 12) - 416));
        BrontStarYaw[i] = int16_t((BrontStarYaw[i] + mFrames * 64) & ANGLE_MASK);
        BrontStarBob[i] = int16_t((BrontStarBob[i] + 64 + Rand_Int(64)) & ANGLE_MASK);
        const CVector target = HookPosition(this, 15, offset);
        StarSlot(0, i, make);
        if (mpStars[0][i]) mpStars[0][i]->mPos = target;
    }
}

void CBront::UpdateBreath() {
    bool inside = false;
    for (const SPuffWindow& w : PUFF_WINDOWS)
        inside |= mAnim == w.mAnim && mFrame >= w.mFirst && mFrame <= w.mLast;
    if (!inside) {
        mReactFlags &= ~BRONTREACT_BREATH;
        return;
    }
    // The flag gives one snort per window, though two puffs leave on every update inside it.
    if (!(mReactFlags & BRONTREACT_BREATH)) {
        SoundPair(64);
        mReactFlags |= BRONTREACT_BREATH;
    }
    for (int32_t side : {-1, 1}) {
        const CVector a = HookPosition(this, 15, CSVector(int16_t(32 * side), 128, -640));
        const CVector b = HookPosition(this, 15, CSVector(int16_t(48 * side), 176, -672));
        auto* pPuff = new CBrontPuff;
        if (!pPuff) return;
        pPuff->mPos = a;
        // The gap between the two hook points is both the direction and the distance of the first
        // step.
        pPuff->mVel = b - a;
        pPuff->SetAnim(1);
        pPuff->SetSemiTransparent();
        pPuff->SetGrey(64);
        pPuff->SetFrameStep(128);
        pPuff->SetSize(128);
        pPuff->mAngle = uint16_t(Rand_Int(4096));
    }
}

void CBrontPuff::Update() {
    if (mFrameStep != 0 && mNumFrames > 0) {
        // Frame and fraction form one number in 1/256 steps: frame 3 and 128 plus a step of 128
        // makes 1024, which is frame 4. The last frame is held by setting the step to zero.
        const int32_t at = mFrame * 256 + mFrameFraction + mFrameStep;
        if ((at >> 8) >= mNumFrames) {
            mFrameStep = 0;
            SetFrame(int8_t(mNumFrames - 1));
        } else {
            SetFrame(int8_t(at >> 8));
            mFrameFraction = uint8_t(at & 0xFF);
        }
    }
    mPos += mVel;
    mVel.y -= 1024;
    if (++mAge > 30) {
        Die();
        return;
    }
    // Age is at most 30 here, so grey falls from 62 to 4 and cannot go negative.
    SetGrey(64 - 2 * mAge);
    SetSize(int16_t(128 + 4 * mAge + Rand_Int(4)));
}

void CBront::PlayFootsteps() {
    for (const SFootsteps& row : FOOTSTEPS) {
        if (row.mAnim != mAnim) continue;
        for (int32_t i = 0; i < 4; ++i) {
            const uint32_t bit = 1u << i;
            // Testing for at least the frame catches steps that were jumped over, and the bit
            // keeps each from sounding twice until Anim clears it.
            if (row.mFrames[i] < 0 || (mFootBits & bit) || mFrame < row.mFrames[i]) continue;
            uint16_t id = 0;
            // Draws again until the sound differs from the last one; with three to choose from,
            // one is always free.
            do {
                id = uint16_t((76 + Rand_Int(3)) | 0x8000);
            } while (id == BrontLastFootstep);
            BrontLastFootstep = id;
            if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(id, mPos, 0);
            mFootBits |= bit;
            // One step per call, so a second one that is due sounds on the next update.
            return;
        }
        return;
    }
}
