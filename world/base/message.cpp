// Object messages: posting on a receiver's queue, unlinking, and the receiver's clearing of its queue.
#include "world/base/message.h"

#include "core/system/sys.h"
#include "world/baddy.h"

CMessage::CMessage(void* pSender, CBaddy* pReceiver, int32_t type, const SMessageParams* pParams) {
    if (!pReceiver) {
        Sys_Assert("What? No pointer to owner?");
        return;
    }
    mpReceiver = pReceiver;
    mpNext = pReceiver->mpMessages;
    if (mpNext) mpNext->mpPrev = this;
    pReceiver->mpMessages = this;
    mSender = pSender ? Mem_MakeHandle(pSender) : SMemHandle{nullptr, 0};
    mType = type;
    if (!pParams) return;
    if (pParams->mNumParams > MESSAGE_MAX_PARAMS) Sys_Assert("Too many params passed.");
    if (pParams->mNumVectors > MESSAGE_MAX_VECTORS) Sys_Assert("Too many vects passed.");
    for (int32_t i = 0; i < pParams->mNumParams && i < MESSAGE_MAX_PARAMS; ++i)
        mParam[i] = pParams->mParams[i];
    for (int32_t i = 0; i < pParams->mNumVectors && i < MESSAGE_MAX_VECTORS; ++i)
        if (pParams->mpVectors[i]) mVec[i] = *pParams->mpVectors[i];
}

CMessage::~CMessage() {
    if (!mpReceiver) return;
    if (mpPrev)
        mpPrev->mpNext = mpNext;
    else
        mpReceiver->mpMessages = mpNext;
    if (mpNext) mpNext->mpPrev = mpPrev;
}

void CBaddy::DeleteMessages(bool all, int32_t type) {
    for (CMessage* p = mpMessages; p;) {
        CMessage* pNext = p->mpNext;
        if (all || (p->mFlags & CMessage::MESSAGEFLAG_HANDLED) || p->mType == type) delete p;
        p = pNext;
    }
}
