// The trigger system's event plumbing: command points and their touch cycle, the pending command
// lists, pulses, signals, activate and suspend, kills, and the restart point.
#include <cstring>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "render/spool.h"
#include "world/base/hero_record.h"
#include "world/base/item.h"
#include "world/base/object_types.h"
#include "world/trig_internal.h"

// Carries events between the nodes of the loaded trigger file and the objects made from them.
// Command points queue their command lists when touched or pulsed, and Trig_ExecutePendingLists
// runs the queue and empties it. For touches, a cycle is Trig_ClearTouched, then a
// Trig_TriggerCommandPoint call per contact, then Trig_RearmCommandPoints, so that a point fires
// once per contact. Signals, suspends and kills follow links to nodes and find the matching
// objects by their mNode. A restart is chosen by name first and executed later.
SCommandPoint* CommandPointHash[COMMANDPOINT_HASH_SIZE] = {};
SCommandPoint* CommandPointList = nullptr;
// A null mpList marks a free entry. Entries fill from the front, and the first free one ends the
// run in Trig_ExecutePendingLists.
SPendingList PendingCommandLists[MAXPENDING] = {};
int32_t PulseObjectsThisFrame = 0;
// Used by all crates in place of a list in the file, so a command list pointer need not lie inside
// TrigFile.
const uint8_t TrigDefaultCrateList[4] = {3, 0, 0xFF, 0xFF};
uint16_t RestartNode = NO_TRIGNODE;
uint8_t RestartReached = 0;
uint16_t EndLevelNode = NO_TRIGNODE;

namespace {

void ClearPending() {
    for (SPendingList& e : PendingCommandLists)
        e = {0, nullptr};
}

// The lists an object made from a node can be in, in the order the group operations visit them.
CItem** const NodeObjectLists[] = {&BaddyList, &ControlBaddyList, &EnvironmentalObjectList};

bool IsObjectNode(uint16_t kind) { return kind == NODE_OBJECT || kind == NODE_SEEDOBJECT; }

// Reads the aligned 32-bit value behind the links, the same one Trig_ParseTriggerFile uses as the
// crate's trigger id. The node must be a crate; its kind is not tested here.
uint32_t CrateChecksum(uint16_t node) {
    CByteReader r = Trig_FileReader();
    r.at(Trig_LinksOffset(node));
    r.skip(size_t(r.u16()) * 2);
    Trig_Align(r);
    return r.u32();
}

// Loudly, the object is only hit with its own health, so that it dies by its own death handling; one
// whose Hit does nothing lives on.
void KillItem(CItem* p, int32_t loudly) {
    if (!loudly) {
        p->Kill();
        return;
    }
    HITINFO hit;
    hit.mFlags = 4;
    hit.mDamage = p->mHealth;
    p->Hit(&hit);
}

// An object already dead has had its death: a second kill in the same frame would break or hit it again.
void KillInList(CItem* pList, uint16_t node, int32_t loudly) {
    CItemWalk walk(pList);
    while (CItem* p = walk.Next())
        if (p->mNode == node && !p->IsDead()) KillItem(p, loudly);
}

// A pulse's object, unless the heap is near full or this frame's pulses have made their share.
void PulseCreate(uint16_t node) {
    if (MemNearFull) {
        Sys_Assert("Heap near full: pulse to node %i makes no object", node);
        return;
    }
    if (PulseObjectsThisFrame >= MAXPULSEOBJECTS) {
        Sys_Assert("Too many objects made in one frame: pulse to node %i ignored", node);
        return;
    }
    // Counted before the object is made, so an attempt that yields nothing uses up a share too.
    // The count goes back to 0 in Trig_ExecutePendingLists.
    ++PulseObjectsThisFrame;
    Trig_CreateObject(node);
}
}  // namespace

// Puts the new point at the front of both its hash chain and the overall list, so among points
// with one id the latest is found first. pList is kept as a pointer and has to outlive the point.
SCommandPoint* Trig_CreateCommandPoint(uint16_t node, uint32_t triggerId, const uint8_t* pList) {
    auto* p = static_cast<SCommandPoint*>(Mem_NewAligned(sizeof(SCommandPoint), 0, 1, 0, 1));
    if (!p) {
        Sys_Assert("No memory for the command point of node %i", node);
        return nullptr;
    }
    *p = SCommandPoint{};
    p->mpList = pList;
    p->mNode = node;
    p->mTriggerId = triggerId;
    // The low byte of the id picks the chain, so 0x12345678 goes to 0x78 and the table needs 256
    // entries. Different ids share a chain, which is why lookups compare the full id.
    SCommandPoint*& head = CommandPointHash[triggerId & 0xFF];
    p->mpHashNext = head;
    head = p;
    p->mpNext = CommandPointList;
    CommandPointList = p;
    return p;
}

// The hash is keyed by trigger id, not by node, so this has to search the whole list.
SCommandPoint* Trig_FindCommandPoint(uint16_t node) {
    for (SCommandPoint* p = CommandPointList; p; p = p->mpNext)
        if (p->mNode == node) return p;
    return nullptr;
}

void Trig_ClearCommandPoints() {
    for (SCommandPoint*& head : CommandPointHash)
        head = nullptr;
    // Each point is in the hash and in this list, but it is deleted through this list alone, after
    // the hash heads have been emptied.
    while (SCommandPoint* p = CommandPointList) {
        CommandPointList = p->mpNext;
        Mem_Delete(p);
    }
    ClearPending();
}

// Takes the first free entry; false means the table was full and the request is lost. pList must
// not be null, since null marks an entry as free. A list queued twice runs twice.
bool Trig_QueueList(uint16_t node, const uint8_t* pList) {
    for (SPendingList& e : PendingCommandLists) {
        if (e.mpList) continue;
        e = {node, pList};
        return true;
    }
    Sys_Assert("Pending command list overflow, increase MAXPENDING in trig");
    return false;
}

// Several points may share an id, and each call fires at most one. With two of them, the first
// call queues one, the second call marks that one touched, passes it and queues the other, and a
// third returns null.
SCommandPoint* Trig_TriggerCommandPoint(uint32_t triggerId) {
    for (SCommandPoint* p = CommandPointHash[triggerId & 0xFF]; p; p = p->mpHashNext) {
        if (p->mTriggerId != triggerId) continue;
        p->mTouched = 1;
        if (p->mTriggered) continue;
        Sys_Assert("\tCommandPoint Triggered: node %i", p->mNode);
        // A request dropped by a full table still counts: the zone stays quiet while contact lasts.
        Trig_QueueList(p->mNode, p->mpList);
        p->mTriggered = 1;
        return p;
    }
    return nullptr;
}

void Trig_ClearTouched() {
    for (SCommandPoint* p = CommandPointList; p; p = p->mpNext)
        p->mTouched = 0;
}

// A point that fired and is touched in three cycles stays triggered through them; the first cycle
// without a touch makes it ready to fire again.
void Trig_RearmCommandPoints() {
    for (SCommandPoint* p = CommandPointList; p; p = p->mpNext)
        if (p->mTriggered && !p->mTouched) p->mTriggered = 0;
}

void Trig_ExecutePendingLists() {
    // Lists queued while this runs land behind the current entry and run in the same pass.
    for (int i = 0; i < MAXPENDING && PendingCommandLists[i].mpList; ++i) {
        const SPendingList e = PendingCommandLists[i];
        Trig_ExecuteCommandList(e.mpList, e.mNode, 0);
    }
    ClearPending();
    PulseObjectsThisFrame = 0;  // the next frame's pulses start afresh
}

// Objects and power-ups are made at once, within the limits of PulseCreate, while a command
// point's list is only queued. Other kinds ignore the pulse.
void Trig_SendPulseToNode(uint16_t node) {
    if (!Trig_ValidNode(node)) {
        Sys_Assert("Bad node sent to Trig_SendPulseToNode");
        return;
    }
    Sys_Assert("\tSending pulse to node %i", node);
    switch (Trig_GetNodeKind(node)) {
        case NODE_OBJECT:
        case NODE_SEEDOBJECT:
        case NODE_POWERUP:
        case NODE_POWERUP2: PulseCreate(node); break;
        case NODE_COMMANDPOINT: {
            SCommandPoint* p = Trig_FindCommandPoint(node);
            if (!p) {
                Sys_Assert("Sent pulse to command point node before command point was created");
                return;
            }
            // Counted before the queuing, so the pulse registers even when the table is full. The
            // triggered mark plays no part here: each pulse asks for the list again.
            ++p->mPulseCount;
            Trig_QueueList(node, p->mpList);
            break;
        }
        default: break;
    }
}

void Trig_SendPulseToLinks(const uint8_t* pLinks) {
    STrigLinks links;
    if (!Trig_ReadLinks(pLinks, &links)) return;
    for (uint16_t i = 0; i < links.mCount; ++i)
        Trig_SendPulseToNode(links.At(i));
}

void Trig_SignalList(CItem* pList, uint16_t node) {
    // Setting a bit leaves the list as it is, so following Next() directly is enough.
    for (CItem* p = pList; p; p = p->Next())
        if (p->mNode == node) p->mSignals |= 0x0001;
}

void Trig_SendSignal(const uint8_t* pLinks) {
    STrigLinks links;
    if (!Trig_ReadLinks(pLinks, &links)) return;
    // Only a report: the loop below then has nothing to do.
    if (links.mCount == 0) Sys_Assert("Node sending a signal is not linked\n to anything");
    for (uint16_t i = 0; i < links.mCount; ++i) {
        const uint16_t link = links.At(i);
        if (!Trig_LinkInRange(link, "Trig_SendSignal") || !IsObjectNode(Trig_GetNodeKind(link))) continue;
        for (CItem** ppList : NodeObjectLists)
            Trig_SignalList(*ppList, link);
    }
}

// Kind 4 activates and 5 suspends; anything else is refused. Links to nodes that are not objects
// are passed over.
void Trig_SendActivateOrSuspend(const uint8_t* pLinks, int32_t kind) {
    if (kind != 4 && kind != 5) {
        Sys_Assert("Bad signaltype");
        return;
    }
    STrigLinks links;
    if (!Trig_ReadLinks(pLinks, &links)) return;
    if (links.mCount == 0) Sys_Assert("Node sending an activate or\n suspen is not linked\n to anything");
    for (uint16_t i = 0; i < links.mCount; ++i) {
        const uint16_t link = links.At(i);
        if (!Trig_LinkInRange(link, "Trig_SendActivateOrSuspend") || !IsObjectNode(Trig_GetNodeKind(link))) continue;
        if (kind == 5) {
            for (CItem** ppList : NodeObjectLists) {
                CItemWalk walk(*ppList);
                // Suspend is given the address of the list head, not just the item, so it has to
                // be the head of the list the object was found in.
                while (CItem* p = walk.Next())
                    if (p->mNode == link) p->Suspend(ppList);
            }
        } else {
            // Objects to activate are looked for in SuspendedList alone, not in the three lists
            // searched for suspending.
            CItemWalk walk(SuspendedList);
            while (CItem* p = walk.Next())
                if (p->mNode == link && (p->mItemFlags & CItem::ITEMFLAG_SUSPENDED)) p->Activate();
        }
    }
}

// Kills what the node's links lead to, not the node's own object. What a kill means depends on the
// linked kind: objects and power-ups die through KillInList, and crates are handled as environment
// items.
void SendKillFromNode(uint16_t node, int32_t loudly) {
    if (!Trig_ValidNode(node)) {
        Sys_Assert("Bad node sent to SendKillFromNode");
        return;
    }
    STrigLinks links;
    if (!Trig_ReadLinks(Trig_GetLinksPointer(node), &links)) return;
    for (uint16_t i = 0; i < links.mCount; ++i) {
        const uint16_t link = links.At(i);
        if (!Trig_LinkInRange(link, "SendKillFromNode")) continue;
        switch (Trig_GetNodeKind(link)) {
            case NODE_OBJECT:
            case NODE_SEEDOBJECT: {
                CByteReader r = Trig_FileReader();
                r.at(Trig_NodeOffset(link) + 2);
                // The word after the kind is the object's type. Electrolines are ended through the
                // effects code by node index, and the item lists are not searched for them.
                if (r.s16() == ELECTROLINE) {
                    Effects_KillElectrolines(link);
                    break;
                }
                for (CItem** ppList : NodeObjectLists)
                    KillInList(*ppList, link, loudly);
                break;
            }
            case NODE_POWERUP:
            case NODE_POWERUP2: KillInList(PowerUpList, link, loudly); break;
            case NODE_CRATE:
            case NODE_CRATE2: {
                CBody* pItem = Spool_FindEnviroItem(CrateChecksum(link));
                if (!pItem) break;
                // Loudly, the crate is destroyed through the effects code; quietly, it is only
                // flagged hidden.
                if (loudly)
                    Effects_DestroyEnvItem(pItem, 0, 0xFFFF);
                else
                    pItem->mFlags |= CBody::BODYFLAG_HIDDEN;
                break;
            }
            default: break;
        }
    }
}

// Finds the first restart point of that name, ignoring case. The old choice is dropped before the
// search, so a failed lookup leaves no restart node rather than the previous one.
bool Trig_SetRestart(const char* pName) {
    RestartNode = NO_TRIGNODE;
    for (uint16_t i = 0; TrigFile && i < NumTrigNodes; ++i) {
        if (Trig_GetNodeKind(i) != NODE_RESTARTPOINT) continue;
        size_t at = Trig_PositionOffset(i);
        CByteReader r = Trig_FileReader();
        const char* pNodeName = nullptr;
        // The name lies 18 bytes past the position, as in RestartName; a point without a readable
        // name is passed over in silence.
        if (!at || !r.at(at + 18) || !Trig_ReadString(r, &pNodeName)) continue;
        if (!Utils_StringEqualNoCase(pNodeName, pName)) continue;
        RestartNode = i;
        Sys_Assert("\tSet RestartNode = %i", i);
        // A match on re_start_death leaves RestartReached as it was; any other restart point sets
        // it.
        if (!Utils_StringEqualNoCase(pName, "re_start_death")) RestartReached = 1;
        return true;
    }
    // No such point: no restart node is selected, and the next checkpoint shows no caption.
    Sys_Assert("Restart point %s not found", pName);
    return false;
}

// Everything that can fail is checked and read before the hero is moved, so a refused restart
// changes nothing.
void Trig_ExecuteRestart() {
    if (!Trig_ValidNode(RestartNode)) {
        Sys_Assert("Tried to execute a restart with no restart node set");
        return;
    }
    if (Trig_GetNodeKind(RestartNode) != NODE_RESTARTPOINT) {
        Sys_Assert("Eh? Restart node isn't a restart node!");
        return;
    }
    if (!MechList) {
        Sys_Assert("Tried to execute a restart with a NULL MechList");
        return;
    }
    CItem* pHero = HeroCalls.mpItem ? HeroCalls.mpItem() : nullptr;
    if (!pHero) return;
    CVector pos = pHero->mPos;
    if (!Trig_GetPosition(&pos, RestartNode)) return;
    CByteReader r = Trig_FileReader();
    // With the position at 0x20, the three words start at 0x2C and the name at 0x32. A two-letter
    // name ends at 0x35, and the pad byte puts the command list at 0x36.
    r.at(Trig_PositionOffset(RestartNode) + 12);
    r.s16();
    const int16_t heading = r.s16();
    r.s16();
    const char* pName = nullptr;
    if (!r.ok() || !Trig_ReadString(r, &pName)) {
        Sys_Assert("Restart point %i has no name", RestartNode);
        return;
    }
    if (HeroCalls.mpPlaceAtRestart) HeroCalls.mpPlaceAtRestart(pos, heading);
    Sys_Assert("*** Executing Restart Node: %s ***", pName);
    // Lists queued before the restart are dropped, but those the restart list queues itself are
    // kept, because the table is emptied before it runs.
    ClearPending();
    // Reading the name left the reader on the first command, so the list starts at its position;
    // it runs as a loading list, like the start-up ones.
    Trig_ExecuteCommandList(TrigFile + r.pos(), RestartNode, 1);
}
