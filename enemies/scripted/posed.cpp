// Gekkar, Elsa Marn and Tidewend: characters who stand in a scene and hold a looping animation, which a
// trigger signal switches, and who leave when a cut scene is skipped (all but Gekkar).
#include "enemies/scripted/scripted.h"
#include "enemies/scripted/scripted_internal.h"
#include "render/dcrender.h"
#include "world/script.h"

const SPosedVariant* Posed_FindVariant(int32_t type) {
    for (const SPosedVariant& v : POSED_VARIANTS)
        if (v.mType == type) return &v;
    return nullptr;
}

CPosedCharacter::CPosedCharacter(const SPosedVariant& variant, std::span<const uint8_t> data, uint16_t node)
    : mpVariant(&variant) {
    SetModel(variant.mpModel);
    if (data.size() >= size_t(ACTOR_PLACEMENT)) ReadRotation(ReadPosition(data.data()));
    CycleAnim(0, 1);
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    AddToList(&BaddyList);
    mType = variant.mType;
    mNode = node;
    mRadius = 0;
    if (variant.mSkipDiesAtBirth && CutSceneSkipped) Die(0);
}

CGekkar::CGekkar(std::span<const uint8_t> data, uint16_t node) : CPosedCharacter(*Posed_FindVariant(GEKKAR), data, node) {}
CElsaMarn::CElsaMarn(std::span<const uint8_t> data, uint16_t node)
    : CPosedCharacter(*Posed_FindVariant(EM), data, node) {}
CTidewend::CTidewend(std::span<const uint8_t> data, uint16_t node)
    : CPosedCharacter(*Posed_FindVariant(TIDEWEND), data, node) {}

int32_t CPosedCharacter::Hit(HITINFO* pHit) { return Npc_IgnoreHit(pHit); }

void CPosedCharacter::Update() {
    const SPosedVariant& v = *mpVariant;
    if (v.mSkipDiesInUpdate && CutSceneSkipped) {
        Die(0);
        return;
    }
    // Tidewend never reads its messages either; they are dropped so that blows cannot pile them up.
    if (v.mMessagesFirst) DeleteMessages(true, 0);
    if (v.mToggleAnim >= 0 && (mSignals & 0x01)) {
        mSignals &= uint16_t(~0x01);
        CycleAnim(mAnim == 0 ? v.mToggleAnim : 0, 1);
    }
    if (!v.mMessagesFirst) DeleteMessages(true, 0);
    DCRender_SetItemMatrix(this);
}
