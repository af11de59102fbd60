// A stand-in for the posed showcase character of the menus: its model and its three animation lists,
// played one animation after another from a list picked at random.
#include "core/util/rand.h"
#include "frontend/shell/shell_internal.h"
#include "render/dcrender.h"
#include "render/spool.h"

namespace {
constexpr uint16_t LIST_END = 0xFFFF;
}

CShellCharacter::CShellCharacter(const char* pModel, uint16_t type, int32_t scale, int32_t yOffset, int32_t startAnim,
                                 const uint16_t* pList1, const uint16_t* pList2, const uint16_t* pList3) {
    mType = type;
    mScale = CSVector{int16_t(scale), int16_t(scale), int16_t(scale)};
    mPos.y = yOffset * 4096;
    SetLists(pList1, pList2, pList3);
    if (Spool_FindPSX(pModel) < 0) {
        mFlags |= BODYFLAG_HIDDEN;  // no model file: nothing to show
        return;
    }
    SetModel(pModel);
    RunAnim(startAnim, 0, -1);
    DCRender_SetItemMatrix(this);
}

void CShellCharacter::SetLists(const uint16_t* pList1, const uint16_t* pList2, const uint16_t* pList3) {
    mpLists[0] = pList1;
    mpLists[1] = pList2;
    mpLists[2] = pList3;
    mpPlaying = nullptr;
}

void CShellCharacter::StartRandomList() {
    mpPlaying = mpLists[Rand_Int(3)];
    if (mpPlaying && *mpPlaying != LIST_END && !(mFlags & BODYFLAG_HIDDEN)) RunAnim(*mpPlaying, 0, -1);
}

void CShellCharacter::Update() {
    if (mFlags & BODYFLAG_HIDDEN) return;
    if (mAnimDone) {
        if (mpPlaying && *mpPlaying != LIST_END) ++mpPlaying;
        if (!mpPlaying || *mpPlaying == LIST_END)
            StartRandomList();
        else
            RunAnim(*mpPlaying, 0, -1);
    }
    StepAnim();
    DCRender_SetItemMatrix(this);
}
