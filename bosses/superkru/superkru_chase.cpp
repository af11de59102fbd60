// The powered-up scientist's chase: his entrance by command list, then the path of script points, each
// path node's linked events (punish node, flinch, pulses, chase distance, speed, core temperature) taking
// effect as he reaches it, and his flinches.
#include <algorithm>

#include "bosses/superkru/superkru.h"
#include "bosses/superkru/superkru_internal.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// A script point's flag word and the parameter that follows its position by three words; false when the
// node is too short to hold them.
bool ReadEvent(int32_t node, const SScriptNodeView& view, uint16_t* pFlags, int16_t* pParam) {
    const std::span<const uint8_t> data = WorldServices.mpNodeData ? WorldServices.mpNodeData(node) : std::span<const uint8_t>();
    if (data.size() < 4 || view.mScript.size() < 2) return false;
    *pFlags = uint16_t(data[2] | data[3] << 8);
    *pParam = int16_t(view.mScript[0] | view.mScript[1] << 8);
    return true;
}
}  // namespace

void CSuperKru::RunState() {
    switch (mState) {
        case SUPERKRU_INIT: StateInit(); return;
        case SUPERKRU_INTRO: StateIntro(); return;
        case SUPERKRU_CHASE: StateChase(); return;
        case SUPERKRU_FLINCH: StateFlinch(); return;
        default: Sys_Assert("Unknown state"); return;
    }
}

void CSuperKru::StateInit() {
    mCurveStep = ARM_CURVE_STEP;
    mCurrentNode = mNode;
    SetState(SUPERKRU_INTRO);
}

void CSuperKru::StateIntro() {
    switch (mSubState) {
        case 0:
            mCommandsPending = 1;
            mCommandsRunning = 1;
            mSubState = 1;
            return;
        case 1:
            if (mCommandsPending) {
                RunCommandList(*this, mHeight, SUPERKRU_COMMANDS);
                return;
            }
            SetState(SUPERKRU_CHASE, 0);
            return;
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CSuperKru::HoldPosition() {
    mAiFlags &= ~SUPERKRU_FLY;
    mVel = CVector();
}

void CSuperKru::FlinchFromNode(const CVector& at) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(uint16_t(SUPERKRU_FLINCH_SOUND), at, 0);
    mVel = CVector();
    mAiFlags &= ~SUPERKRU_FLY;
    SetState(SUPERKRU_FLINCH, 0);
}

void CSuperKru::ReadPathNode() {
    // Past the last path node there are no links to read: he holds where he is.
    if (mCurrentNode < 0) {
        HoldPosition();
        return;
    }
    const int32_t from = mCurrentNode;
    const SScriptNodeView path = Baddy_ReadNode(from);
    mCurrentNode = -1;
    if (path.mLinkCount <= 0 || !path.mpLinks) {
        Sys_Assert("Error");
        HoldPosition();
        return;
    }
    for (int32_t i = 0; i < path.mLinkCount; ++i) {
        const int32_t link = path.mpLinks[2 + 2 * i] | path.mpLinks[3 + 2 * i] << 8;
        const SScriptNodeView node = link < NumTrigNodes ? Baddy_ReadNode(link) : SScriptNodeView();
        if (node.mKind < 0) {
            Sys_Assert("Bad link %i of path node %i", link, from);
            continue;
        }
        uint16_t flags = 0;
        int16_t param = 0;
        if (node.mKind != NODE_IDSCRIPTPOINT || !node.mHasPos || !ReadEvent(link, node, &flags, &param)) {
            Sys_Assert("Error");
            continue;
        }
        switch (flags) {
            case KRUNODE_PUNISH: mPunishNode = link; break;
            case KRUNODE_FLINCH: FlinchFromNode(node.mPos); break;
            case KRUNODE_PULSE: Trig_SendPulseToLinks(Trig_GetLinksPointer(uint16_t(link))); break;
            case KRUNODE_CHASE_DISTANCE: mChaseDistance = param; break;
            case KRUNODE_TARGET_SPEED: {
                // A speed the chase cannot keep, or one that runs backward, is brought into range.
                const int32_t speed = std::clamp<int32_t>(param, 0, SUPERKRU_MAX_NODE_SPEED);
                if (speed != param) Sys_Assert("Bad speed %i at node %i", param, link);
                mTargetSpeed = speed * 4096;
                break;
            }
            case KRUNODE_CORE_TEMP: {
                const int32_t temp = std::clamp<int32_t>(param, 0, SUPERKRU_MAX_CORE_TEMP);
                if (temp != param) Sys_Assert("Bad core temperature %i at node %i", param, link);
                mCoreTemp = temp;
                break;
            }
            case KRUNODE_NOTHING: break;
            default: {
                if (!(flags & KRUNODE_PATH) || mCurrentNode >= 0) break;
                mCurrentNode = link;
                mPathTarget = node.mPos;
                if (flags & KRUNODE_AIR) {
                    mNextMode = 0;
                    break;
                }
                mNextMode = 1;
                int32_t floor = 0;
                if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(node.mPos, 0, 4096, &floor, nullptr))
                    mPathTarget.y = floor - (int32_t(mHeight) << 12);
                else
                    Sys_Assert("No ground");
                break;
            }
        }
    }
    if (mCurrentNode < 0) HoldPosition();
}

bool CSuperKru::PassedTarget() const {
    if (mFrames <= 0 || Vec_Distance(mPos, mPathTarget) >= SUPERKRU_PASS_REACH) return false;
    const CVector step = (mVel * mFrames) >> 12;
    const CVector ahead = (mPathTarget - mPos) >> 12, behind = ahead + step;
    const auto dot = [](const CVector& a, const CVector& b) {
        return int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z;
    };
    // Ahead of him before the step, abeam or behind after it.
    return dot(behind, step) > 0 && dot(ahead, step) <= 0;
}

void CSuperKru::StateChase() {
    switch (mSubState) {
        case 0:
            ReadPathNode();
            // A node of the other mode is passed over: the next frame reads the links of the node chosen.
            if (mState == SUPERKRU_CHASE && mNextMode == mMode) mSubState = 1;
            return;
        case 1: {
            if (mCurrentNode >= 0)
                mAiFlags |= SUPERKRU_FLY;
            else
                HoldPosition();
            if (mAnimDone) {
                mSoundsPlayed = 0;
                if (mNextMode == mMode) {
                    Anim(mMode ? KRUANIM_WALK : KRUANIM_FLY);
                } else if (mNextMode == 1) {
                    Anim(KRUANIM_LAND);
                    mMode = 1;
                } else {
                    Anim(KRUANIM_TAKE_OFF);
                    mMode = 0;
                }
            }
            if (mCurrentNode < 0) return;
            // Arrived within reach of the node, or passed it this frame: faster than it can turn he would
            // otherwise circle the node for ever.
            if (Vec_Distance(mPos, mPathTarget) < SUPERKRU_ARRIVAL || PassedTarget()) ReadPathNode();
            return;
        }
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CSuperKru::StateFlinch() {
    switch (mSubState) {
        case 0:
            Anim(mMode ? KRUANIM_FLINCH_GROUND : KRUANIM_FLINCH_AIR);
            mSubState = 1;
            return;
        case 1:
            if (mAnimDone) SetState(SUPERKRU_CHASE, 1);
            return;
        default: Sys_Assert("Unknown substate"); return;
    }
}
