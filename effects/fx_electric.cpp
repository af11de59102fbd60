// Electricity: arcs crawling over an electrified superitem, the jittering bolts of electric fences made
// from chains of trigger nodes, and lines that slide away while their bright end fades.
#include <vector>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "world/base/hero_record.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/trig.h"

namespace {
constexpr int32_t ARC_WIDTH = 25;
constexpr int32_t ARC_RGB[3] = {0, 32, 128};
constexpr const char* ARC_TEXTURES[3] = {"BrontBolt_01", "BrontBolt_02", "BrontBolt_03"};
constexpr int32_t HERO_ARCS = 10, OTHER_ARCS = 20;
constexpr int32_t NO_ARCS_COSTUME = 4;
constexpr int32_t CAMERA_PULL = 30;  // whole units
constexpr uint8_t HIT_KIND_DAMAGE_DIRECTION = 14;
constexpr int32_t HIT_ELECTRIC = 26;
constexpr size_t ELECTROLINE_DATA = 42;  // bytes after the node's position
constexpr const char* BOLT_TEXTURES[3] = {"Bolt", "Bolt2", "Bolt3"};

void SetArcTexture(CSimpleTexturedRibbon& ribbon, int32_t face, const char* pName) {
    if (const STextureEntry* p = Spool_FindTextureByName(pName)) ribbon.SetTexturei(face, p);
}

bool IsHero(const CItem& item) { return item.mType == PLAYER_OBJECT_TYPE; }
}  // namespace

CElectrify* Effects_FindElectrify(const CItem* pSuper) {
    if (!pSuper) return nullptr;
    for (CBit* p = SpecialDisplayList; p; p = p->mpNext) {
        auto* e = dynamic_cast<CElectrify*>(p);
        if (e && !e->mDead && e->Super() == pSuper) return e;
    }
    return nullptr;
}

void Effects_StopElectrify(CItem* pSuper) {
    if (CElectrify* p = Effects_FindElectrify(pSuper)) delete p;
}

void Effects_Electrify(CItem* pSuper) {
    if (!pSuper) {
        Sys_Assert("NULL pSuper?");
        return;
    }
    // The old arcs go first, also when no new ones come: there is never a second effect.
    Effects_StopElectrify(pSuper);
    if (!(pSuper->mFlags & CBody::BODYFLAG_SUPER)) {
        Sys_Assert("Non superitem sent to CElectrify");
        return;
    }
    if (IsHero(*pSuper) && Player_CostumeNumber() == NO_ARCS_COSTUME) return;
    new CElectrify(static_cast<CSuper*>(pSuper), IsHero(*pSuper) ? HERO_ARCS : OTHER_ARCS);
}

CElectrify::CElectrify(CSuper* pSuper, int32_t arcs) : CSimpleTexturedRibbon(arcs) {
    if (!pSuper) {
        Sys_Assert("NULL pSuper?");
        return;
    }
    if (!(pSuper->mFlags & CBody::BODYFLAG_SUPER)) {
        Sys_Assert("Non superitem sent to CElectrify");
        return;
    }
    if (Effects_FindElectrify(pSuper)) Sys_Assert("pSuper already electrified");
    mSuper = Mem_MakeHandle(pSuper);
    mSpread = IsHero(*pSuper) ? 64 : pSuper->mType == BRONT ? 180 : 100;
    // An effect that cannot place its arcs goes at the next reap.
    Die();
    const SPSXRegion* pRegion = pSuper->mRegion < MAXPSXS ? &PSXRegions[pSuper->mRegion] : nullptr;
    if (!pRegion || !pRegion->mModelTable || pRegion->mModelCount == 0) {
        Sys_Assert("NULL ppModels?");
        return;
    }
    const int32_t parts = int32_t(pRegion->mModelCount);
    if (pRegion->mHierarchy.size() < 2 * size_t(parts)) {
        Sys_Assert("NULL pHierarchy?");
        return;
    }
    mpHooks = Fx_NewArray<SHookRecord>(parts);
    mpPartPositions = Fx_NewArray<CVector>(parts);
    if (!mpHooks || !mpPartPositions || mNumFaces == 0) return;
    mDead = 0;
    mPartCount = parts;
    for (int32_t face = 0; face < mNumFaces; ++face)
        SetArcTexture(*this, face, ARC_TEXTURES[0]);
    SetWidth(ARC_WIDTH);
    SetRGB(ARC_RGB[0], ARC_RGB[1], ARC_RGB[2]);
    SetAdditive();
    PlaceArcs(0, 1);
}

CElectrify::~CElectrify() {
    if (mpHooks) Mem_Delete(mpHooks);
    if (mpPartPositions) Mem_Delete(mpPartPositions);
}

void CElectrify::PlaceArcs(int32_t first, int32_t step) {
    CSuper* pSuper = Super();
    if (!pSuper) {
        Sys_Assert("NULL pSuper?");
        return;
    }
    if (mPartCount == 0 || mNumFaces == 0) return;
    for (int32_t p = 0; p < mPartCount; ++p) {
        const int32_t x = Rand_Int(201) - 100;
        const int32_t y = Rand_Int(201) - 100;
        const int32_t z = Rand_Int(201) - 100;
        mpHooks[p] = SHookRecord{CSVector(int16_t(x), int16_t(y), int16_t(z)), uint16_t(p)};
        M3dUtils_GetDynamicHookPosition(&mpPartPositions[p], pSuper, &mpHooks[p]);
    }
    const std::span<uint8_t> hierarchy = PSXRegions[pSuper->mRegion].mHierarchy;
    if (hierarchy.size() < 2 * size_t(mPartCount)) {
        Sys_Assert("NULL pHierarchy?");
        return;
    }
    for (int32_t k = first; k <= mNumFaces; k += step) {
        const int32_t i = Rand_Int(mPartCount);
        int32_t j = Get_S16(hierarchy.data() + 2 * i);
        // The root has no parent (-1): its arcs stay on the part itself.
        if (j >= mPartCount) Sys_Assert("Bad Parent index");
        if (j < 0 || j >= mPartCount) j = i;
        const int32_t f = Rand_Int(mSpread + 256) - mSpread;
        const CVector& a = mpPartPositions[i];
        const CVector d = mpPartPositions[j] - a;
        CVector point(a.x + ((d.x * f) >> 8), a.y + ((d.y * f) >> 8), a.z + ((d.z * f) >> 8));
        CVector toCamera;
        Vec_Normalise(((CameraPosition << 12) - point) >> 12, toCamera);
        point += toCamera * CAMERA_PULL;
        mpPoints[k].mPos = point;
    }
}

void CElectrify::Update() {
    CSuper* pSuper = Super();
    if (!pSuper) {
        Die();
        return;
    }
    DCRender_SetItemMatrix(pSuper);
    if (mAge & 1)
        for (int32_t face = 0; face < mNumFaces; ++face)
            SetArcTexture(*this, face, ARC_TEXTURES[Rand_Int(3)]);
    ++mAge;
    if (IsHero(*pSuper))
        PlaceArcs(0, 1);
    else
        PlaceArcs(mAge % 4, 4);
    SetWidth(ARC_WIDTH);
    SetRGB(ARC_RGB[0], ARC_RGB[1], ARC_RGB[2]);
}

CElectro::CElectro(int32_t faces, const CVector& start, const CVector& end, int32_t r, int32_t g, int32_t b,
                   int32_t width, int32_t jitter, int32_t textureCount, const uint32_t* pChecksums)
    : CSimpleTexturedRibbon(faces) {
    if (textureCount == 0) Sys_Assert("Zero NumTextures");
    if (textureCount < 0 || textureCount > MAX_TEXTURES) Sys_Assert("Suspicious NumTextures");
    if (!pChecksums) Sys_Assert("NULL pChecksums");
    // A ribbon refused or short of memory has no faces: the bolt is left empty, never half-made.
    if (mNumFaces == 0 || !pChecksums || textureCount <= 0 || textureCount > MAX_TEXTURES) {
        Release();
        return;
    }
    mppTextures = Fx_NewArray<const STextureEntry*>(textureCount);
    mpBase = Fx_NewArray<CVector>(mNumFaces + 1);
    if (!mppTextures || !mpBase) {
        if (mppTextures) Mem_Delete(mppTextures);
        if (mpBase) Mem_Delete(mpBase);
        mppTextures = nullptr;
        mpBase = nullptr;
        Release();
        return;
    }
    mTextureCount = textureCount;
    for (int32_t i = 0; i < textureCount; ++i) {
        mppTextures[i] = Spool_FindTexture(pChecksums[i]);
        if (!mppTextures[i]) Sys_Assert("Could not find CElectro texture");
    }
    if (mppTextures[0]) SetTexture(mppTextures[0]);
    mRGB[0] = uint8_t(r);
    mRGB[1] = uint8_t(g);
    mRGB[2] = uint8_t(b);
    SetRGB(r, g, b);
    SetAdditive();
    SetWidth(width);
    mJitter = uint16_t(jitter);
    const int32_t n = mNumFaces;
    const CVector step = end - start;
    for (int32_t i = 0; i < n; ++i)
        mpBase[i] = start + CVector(int32_t(int64_t(step.x) * i / n), int32_t(int64_t(step.y) * i / n),
                                    int32_t(int64_t(step.z) * i / n));
    mpBase[n] = end;
    for (int32_t i = 0; i <= n; ++i)
        mpPoints[i].mPos = mpBase[i];
}

CElectro::~CElectro() {
    if (mppTextures) Mem_Delete(mppTextures);
    if (mpBase) Mem_Delete(mpBase);
}

void CElectro::Update() {
    if (!mpBase || mNumFaces == 0) return;
    const int32_t n = mNumFaces;
    mpPoints[0].mPos = mpBase[0];
    mpPoints[n].mPos = mpBase[n];
    for (int32_t i = 1; i < n; ++i) {
        const int32_t d = Rand_Int(2 * mJitter + 1) - mJitter;
        mpPoints[i].mPos = mpBase[i] + mpPoints[i].mSide * d;
    }
    for (int32_t i = 1; i < n; ++i) {
        const int32_t g = Rand_Int(192) + 64;
        mpColours[i] =
            uint32_t((mRGB[0] * g) >> 8) | uint32_t((mRGB[1] * g) >> 8) << 8 | uint32_t((mRGB[2] * g) >> 8) << 16;
    }
    for (int32_t i = 1; i < n; ++i)
        mpPoints[i].mHalfWidth = mpPoints[0].mHalfWidth * (Rand_Int(56) + 200) / 256;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const SSimpleRibbonFace next = mpFaces[i + 1];
        const uint8_t flags = mpFaces[i].mFlags;
        mpFaces[i] = next;
        mpFaces[i].mFlags = flags;
    }
    const STextureEntry* pLast = mppTextures[Rand_Int(mTextureCount)];
    if (pLast) SetTexturei(n - 1, pLast);
}

CElectroline::CElectroline(uint16_t creator, const CVector& start, const CVector& end, int32_t r, int32_t g, int32_t b,
                           int32_t width, int32_t jitter, int32_t damage, int32_t segments, int32_t textureCount,
                           const uint32_t* pChecksums)
    : CElectro(segments, start, end, r, g, b, width, jitter, textureCount, pChecksums) {
    mType = BIT_TYPE;
    mDamage = uint16_t(damage);
    mCreator = int16_t(creator);
}

void CElectroline::Update() {
    CElectro::Update();
    CItem* pHero = MechList;
    if (mDamage == 0 || !pHero || !mpPoints) return;
    const CVector& a = mpPoints[0].mPos;
    const CVector& b = mpPoints[mNumFaces].mPos;
    CVector hitPoint;
    if (!Coll_FindItemOnLine(a, b, &hitPoint, pHero, nullptr, 4096)) return;
    const CVector bolt = (b - a) >> 12, offset = (pHero->mPos - a) >> 12;
    const int64_t side = int64_t(bolt.z) * offset.x - int64_t(bolt.x) * offset.z;
    HITINFO hit;
    hit.mFlags = HIT_KIND_DAMAGE_DIRECTION;
    hit.mKind = HIT_ELECTRIC;
    hit.mDamage = int16_t(mDamage);
    hit.mDirection = side < 0 ? CVector(-mPush.x, -mPush.y, -mPush.z) : mPush;
    pHero->Hit(&hit);
}

void Effects_KillElectrolines(uint16_t node) {
    for (CBit* p = SpecialDisplayList; p; p = p->mpNext)
        if (p->mType == CElectroline::BIT_TYPE && static_cast<CElectroline*>(p)->mCreator == int16_t(node)) p->Die();
}

void Effects_CreateElectroline(uint16_t node) {
    if (!TrigFile || node >= NumTrigNodes || Trig_GetNodeKind(node) != NODE_OBJECT) {
        Sys_Assert("Node is not an electroline");
        return;
    }
    const uint8_t* pNode = TrigNodes[node];
    if (pNode + 4 > TrigFile + TrigFileSize || Get_S16(pNode + 2) != ELECTROLINE) {
        Sys_Assert("Node is not an electroline");
        return;
    }
    CVector start;
    const uint8_t* pData = Trig_GetPosition(&start, node);
    if (!pData || pData < TrigFile || size_t(TrigFile + TrigFileSize - pData) < ELECTROLINE_DATA) {
        Sys_Assert("Electroline node %i runs past the end of the trigger file", node);
        return;
    }
    const uint32_t segments = Get_U32(pData + 8);
    int32_t slots = 0;
    while (slots < 4 && Get_U32(pData + 12 + 4 * slots) != 0)
        ++slots;
    if (slots != 3) {
        Sys_Assert("Electrolines isn't composed of 3 Textures.");
        return;
    }
    if (segments == 0 || segments > uint32_t(CSimpleTexturedRibbon::MAX_DRAWN_FACES)) {
        Sys_Assert("Electroline node %i of the trigger file has %u segments", node, segments);
        return;
    }
    uint32_t checksums[3];
    for (int32_t i = 0; i < 3; ++i)
        checksums[i] = Spool_GetTextureChecksum(BOLT_TEXTURES[i]);
    const int32_t r = pData[28], g = pData[30], b = pData[32];
    const int32_t width = Get_U16(pData + 34), jitter = Get_U16(pData + 36), damage = Get_U16(pData + 40);
    // A chain that loops back past its first node ends at the first node met again.
    std::vector<bool> visited(NumTrigNodes, false);
    uint16_t from = node;
    CVector fromPos = start;
    visited[from] = true;
    for (;;) {
        SNodeLinkInfo link;
        if (Trig_CopyLinks(from, &link, 1) < 1) return;
        const uint16_t to = uint16_t(link.mNode);
        CVector toPos;
        if (to >= NumTrigNodes || !Trig_GetPosition(&toPos, to)) return;
        new CElectroline(node, fromPos, toPos, r, g, b, width, jitter, damage, int32_t(segments), 3, checksums);
        if (to == node || visited[to]) return;
        visited[to] = true;
        from = to;
        fromPos = toPos;
    }
}

CFadingLine::CFadingLine(const CVector& position, const CSVector& angles, int32_t r, int32_t g, int32_t b,
                         int32_t fadeRate, int32_t length, int32_t speed) {
    CVector direction;
    Vec_FromAngles(direction, 4096, angles);
    Place(position, direction, r, g, b, fadeRate, length, speed);
}

CFadingLine::CFadingLine(const CVector& position, const CVector& direction, int32_t r, int32_t g, int32_t b,
                         int32_t fadeRate, int32_t length, int32_t speed) {
    Place(position, direction, r, g, b, fadeRate, length, speed);
}

void CFadingLine::Place(const CVector& position, const CVector& direction, int32_t r, int32_t g, int32_t b,
                        int32_t fadeRate, int32_t length, int32_t speed) {
    mEnd0 = position;
    mEnd1 = position + direction * length;
    mVel = direction * speed;
    mStartColour = (mStartColour & 0xFF000000u) | 0x02000000u;
    SetEndRGB(r, g, b);
    if ((fadeRate & 0xFF) == 0) {
        // A line that never fades would slide on for the rest of the level.
        Sys_Assert("Zero FadeRate");
        fadeRate = 1;
    }
    mFadeRate = uint8_t(fadeRate);
}

void CFadingLine::Update() {
    mEnd0 += mVel;
    mEnd1 += mVel;
    Bit_FadeColour(mEndColour, mFadeRate);
    if ((mEndColour & 0xFFFFFF) == 0) Die();
}
