// Object messages: small records queued on a baddy and read in its own update, newest first.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "world/base/item.h"

class CBaddy;

constexpr int32_t MESSAGE_MAX_PARAMS = 2;
constexpr int32_t MESSAGE_MAX_VECTORS = 2;

// Types this subsystem posts; the character classes add their own.
constexpr int32_t MESSAGE_HIT = 5;
constexpr int32_t MESSAGE_WEBBED = 6;
constexpr int32_t MESSAGE_ALARM = 10;  // one vector: the alarm point

// The parameters a message is built with.
struct SMessageParams {
    int32_t mUnused = 0;
    int32_t mNumParams = 0;   // 0..2
    int32_t mNumVectors = 0;  // 0..2
    int32_t mParams[MESSAGE_MAX_PARAMS] = {0, 0};
    const CVector* mpVectors[MESSAGE_MAX_VECTORS] = {nullptr, nullptr};
};

class CMessage : public CClass {
public:
    // Pushed at the head of the receiver's queue. The sender (any game-heap object, may be null) is kept
    // as a weak handle.
    CMessage(void* pSender, CBaddy* pReceiver, int32_t type, const SMessageParams* pParams);
    ~CMessage() override;  // unlinks it from the receiver's queue
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;

    static constexpr uint32_t MESSAGEFLAG_HANDLED = 0x01;

    CMessage* mpPrev = nullptr;  // null at the head
    CMessage* mpNext = nullptr;
    CBaddy* mpReceiver = nullptr;
    uint32_t mFlags = 0;
    int32_t mType = 0;
    SMemHandle mSender = {nullptr, 0};
    int32_t mParam[MESSAGE_MAX_PARAMS] = {0, 0};
    CVector mVec[MESSAGE_MAX_VECTORS];
};
