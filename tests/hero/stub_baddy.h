// A stand-in baddy for the hero's fight tests: in a list of the test's choosing, it takes every strike
// and keeps each one's hit record.
#pragma once

#include <vector>

#include "world/base/item.h"
#include "world/base/object_types.h"

class CStrikeStub : public CSuper {
public:
    explicit CStrikeStub(const CVector& pos, uint16_t type = THUG, CItem** ppList = &BaddyList) {
        mPos = pos;
        mType = type;
        mRadius = 60;
        AddToList(ppList);
    }
    int32_t Hit(HITINFO* pHit) override {
        mHits.push_back(*pHit);
        return 1;
    }
    std::vector<HITINFO> mHits;
};
