// The timed command lists the two tentacled bosses play their entrances from: signed 16-bit words in
// the boss's own node after its placement ({delay, opcode, operands}), read one step a frame, with the
// timed actions the opcodes queue. Each boss allows its own opcodes; the armoured doctor adds the walk
// and the fly, so the interpreter lives beside the boss frame for both.
#pragma once

#include <cstdint>
#include <span>

class CSuper;

enum EBossCommand : int16_t {
    BOSSCMD_PLACE = 1,
    BOSSCMD_WALK = 2,
    BOSSCMD_SPEECH = 4,
    BOSSCMD_FLY = 5,
    BOSSCMD_LOOP_ANIM = 6,
    BOSSCMD_HOLD = 8,
    BOSSCMD_WAIT_SIGNAL = 15,
    BOSSCMD_SNAP_NODE = 16,
    BOSSCMD_END = 255,
};
constexpr uint32_t BossCommandBit(int32_t op) { return op < 32 ? 1u << op : 0x80000000u; }  // 255: bit 31
// The plain doctor's set and the armoured doctor's.
constexpr uint32_t DOCKRU_COMMANDS = BossCommandBit(1) | BossCommandBit(4) | BossCommandBit(6) | BossCommandBit(8) |
                                     BossCommandBit(15) | BossCommandBit(16) | BossCommandBit(255);
constexpr uint32_t SUPERKRU_COMMANDS = DOCKRU_COMMANDS | BossCommandBit(2) | BossCommandBit(5);

// A queued action: {kind, length in words, operands}, chained in creation order, on the game heap.
struct SBossAction {
    int32_t mKind;
    int32_t mLength;
    int32_t mOps[4];
    SBossAction* mpNext;
};

class CBossCommands {
public:
    CBossCommands() = default;
    ~CBossCommands();  // frees the actions left
    CBossCommands(const CBossCommands&) = delete;
    CBossCommands& operator=(const CBossCommands&) = delete;

    // The list to read: from its first word to the end of the boss's node data.
    void SetCommandList(std::span<const uint8_t> list);
    // One step: the skip, the commands now due, the actions. hover is the boss's height above the floor
    // (whole units), opcodes the set the boss allows.
    void RunCommandList(CSuper& boss, int32_t hover, uint32_t opcodes);
    void DeleteActions(int32_t kind = -1);  // -1: every kind
    int32_t CountActions(int32_t kind = -1) const;

    uint32_t mCommandTimer = 0;  // frames since the last command ran
    uint8_t mCommandsRunning = 0;
    uint8_t mCommandsPending = 0;  // the list or one of its actions is still active
    const uint8_t* mpCommand = nullptr;
    const uint8_t* mpCommandEnd = nullptr;
    SBossAction* mpActions = nullptr;
    int32_t mActionValue = 0;
    int32_t mSnapNode = 0;  // 0: none

private:
    bool Read(int16_t* pWord);
    void RunCommand(CSuper& boss, int32_t hover, uint32_t opcodes);
    SBossAction* Queue(int32_t kind, int32_t length);
    void ProcessActions(CSuper& boss);
};
