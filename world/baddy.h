// The scripted actor, as far as the message queue needs it.
#pragma once

#include <cstdint>

#include "world/item.h"

class CMessage;

class CBaddy : public CSuper {
public:
    CBaddy();
    ~CBaddy() override;  // deletes every queued message

    // Deletes every handled message, every message of the type, or with all every message.
    void DeleteMessages(bool all, int32_t type);

    CMessage* mpMessages = nullptr;  // newest first
};
