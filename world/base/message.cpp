// Object messages: posting on a receiver's queue and unlinking.
#include "world/base/message.h"

#include "core/system/sys.h"
#include "world/base/object_hooks.h"

CMessage::CMessage(void* pSender, CBaddy* pReceiver, int32_t type, const SMessageParams* pParams) {
    if (!pReceiver) {
        Sys_Assert("What? No pointer to owner?");
        return;
    }
    // The queue head is the baddy's; without the baddy class the message goes nowhere.
    CMessage** ppQueue = ObjectHooks.mpMessageQueue ? ObjectHooks.mpMessageQueue(pReceiver) : nullptr;
    if (!ppQueue) return;
    // Set only once a queue is found: a null mpReceiver marks a message that was never linked, and
    // the destructor then leaves the queue alone.
    mpReceiver = pReceiver;
    mpNext = *ppQueue;
    if (mpNext) mpNext->mpPrev = this;
    *ppQueue = this;
    mSender = pSender ? Mem_MakeHandle(pSender) : SMemHandle{nullptr, 0};
    mType = type;
    if (!pParams) return;
    if (pParams->mNumParams > MESSAGE_MAX_PARAMS) Sys_Assert("Too many params passed.");
    if (pParams->mNumVectors > MESSAGE_MAX_VECTORS) Sys_Assert("Too many vects passed.");
    // The count is clamped as well as asserted: with 3 parameters, the first 2 are copied.
    for (int32_t i = 0; i < pParams->mNumParams && i < MESSAGE_MAX_PARAMS; ++i)
        mParam[i] = pParams->mParams[i];
    // A null vector pointer leaves that mVec entry at its default.
    for (int32_t i = 0; i < pParams->mNumVectors && i < MESSAGE_MAX_VECTORS; ++i)
        if (pParams->mpVectors[i]) mVec[i] = *pParams->mpVectors[i];
}

CMessage::~CMessage() {
    if (!mpReceiver) return;
    // No predecessor means this message is the head, so the queue's own pointer must move to the
    // next one, or it would keep pointing at a deleted message.
    if (mpPrev)
        mpPrev->mpNext = mpNext;
    else if (CMessage** ppQueue = ObjectHooks.mpMessageQueue ? ObjectHooks.mpMessageQueue(mpReceiver) : nullptr)
        *ppQueue = mpNext;
    if (mpNext) mpNext->mpPrev = mpPrev;
}
