// Baddy scripts: the word codes of commands and variables, the run limits, and the script-only baddy,
// an invisible object that exists to run a script.
#pragma once

#include <cstdint>
#include <span>

#include "core/memory/mem.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

// A cut scene's skip: the hero's input asks for it and his cut-scene step ends it; while it is set the
// baddies' scripts pass over their cut-scene commands.
extern uint8_t CutSceneSkipped;
extern uint8_t& CutSceneSkipRequest;  // the same flag, by the name the baddy scripts read

class CSmokeJet;

// Commands a run executes before it yields on its own: a label loop without a yield cannot hang the frame.
constexpr int32_t MAX_SCRIPT_COMMANDS = 1000;

enum EScriptWord : uint16_t {
    C_END = 0x4100,
    C_GOTO = 0x4101,
    C_GOTO_WAIT = 0x4102,
    C_LABEL = 0x4104,
    C_FIND_LABELS = 0x4105,
    C_SET_SCRIPT_NODE = 0x4106,
    C_YIELD = 0x4107,
    C_ADD = 0x4110,
    C_SUB = 0x4111,
    C_IF_GREATER = 0x4112,
    C_IF_LESS = 0x4113,
    C_IF_EQUAL = 0x4114,
    C_IF_FLAGS_ALL = 0x4115,
    C_IF_FLAGS_NONE = 0x4116,
    C_IF_CONTEST = 0x4117,
    C_IF_PLAYER_CEILING_CHECK = 0x4118,
    C_IF_PLAYER_INVULNERABLE = 0x4119,
    C_ENDIF = 0x4120,
    C_SET_MODEL = 0x4200,
    C_CYCLE_ANIM = 0x4201,
    C_RUN_ANIM = 0x4202,
    C_SHOW = 0x4203,
    C_HIDE = 0x4204,
    C_DIE = 0x4205,
    C_STOP = 0x4226,
    C_FOLLOW_GROUND = 0x4227,
    C_END_SCRIPT = 0x4240,
    C_WAIT = 0x4280,
    C_WAIT_FOR_SIGNAL = 0x4281,
    C_START_LEVEL_SOUND = 0x428D,
    C_PLAY_LEVEL_SOUND = 0x428E,
    C_PLAY_LEVEL_SOUND_AT = 0x428F,
    C_PLAY_SOUND = 0x4290,
    C_PLAY_SOUND_AT = 0x4291,
    C_SPARKS = 0x4292,
    C_STOP_MOVIE = 0x4295,
    C_CAMERA_SHAKE = 0x4298,
    C_SELECT_MOVIE = 0x4299,
    C_EXPLOSION_AT_NODE = 0x429A,
    C_SMOKEJET_ON = 0x429B,
    C_SCREEN_FADE = 0x429C,
    C_SET_WATER_LEVEL = 0x429E,
    C_SMOKEJET_OFF = 0x429F,
    C_CREATE_PICKUP = 0x42A0,
    C_SMOKEJET2_ON = 0x42A1,
    C_SPEECH = 0x42A3,
    C_EXPLOSION = 0x42A6,
    C_GLOW_BURST = 0x42A7,
    C_SIGNAL_LINKS = 0x42B1,
    C_PULSE_LINKS = 0x42B2,
    C_SIGNAL_NODE = 0x42B3,
    C_PULSE_NODE = 0x42B4,
    C_RUIN_ENV_ITEM = 0x42B5,
    C_WAIT_UPDATES = 0x42B6,
    C_CUT_SCENE_ACTOR = 0x42B7,
    C_SEND_PUSHBACK = 0x42B8,
    C_SET_WIDESCREEN = 0x42B9,
    C_ALLOW_TARGET_MODE = 0x42BA,
    C_DEBRIS = 0x430A,
    C_THRAKUL_TENDRIL = 0x430B,
    C_ELECTRIFY_PLAYER = 0x430C,
    C_UNELECTRIFY_PLAYER = 0x430D,
    C_START_SOUND = 0x4507,
    C_START_SOUND_AT = 0x4508,
    C_STOP_SOUND = 0x4509,
    C_SPEECH_AT = 0x450A,
    C_START_LEVEL_SOUND_AT = 0x450B,
    C_COMPASS_TARGET = 0x450C,
    C_BLAST_PLAYER = 0x450D,
    C_BOSSCAM_STATIONARY_RADIUS = 0x450E,
    C_SHOW_LINKED = 0x450F,
    C_SET_LINKED_FACE_A = 0x4511,
    C_SET_LINKED_FACE_B = 0x4512,
    C_REPEL_XENOFORMS = 0x4513,
    C_MOVE_TO_PLAYER = 0x4506,
    C_SET_FLAG20_HIDE = 0x4601,
    C_SET_FLAG21 = 0x4602,
    C_SET_FLAG22 = 0x4603,
    C_REQUEST_01 = 0x4702,
    C_REQUEST_02 = 0x4703,
    C_REQUEST_08 = 0x4704,
    C_REQUEST_10 = 0x4705,
    C_REQUEST_08B = 0x4706,
    C_SET_REQUEST_VALUE = 0x4707,
    C_REQUEST_20 = 0x4708,
    C_REQUEST_40 = 0x4709,
    C_SET_SCRIPT_WORD = 0x470B,
    C_SET_PARAMETER_BY_INDEX = 0x470C,
    C_IGNORE_PLAYER_INPUT = 0x470D,
    C_CUT_SCENE = 0x470E,
    C_SET_BADDY_FLAG25 = 0x470F,

    V_HEALTH = 0x2100,
    V_RADIUS = 0x2101,
    V_MELEE_DAMAGE = 0x2103,
    V_DAMAGE2 = 0x2106,
    V_REGISTER = 0x2120,
    V_ANIM_SPEED = 0x2121,
    V_FOOT_OFFSET = 0x2122,
    V_ATTRIBUTE = 0x2125,
    V_RANDOM = 0x2129,
    V_MY_NODE = 0x212A,
    V_FIRST_LINK = 0x212B,
    V_SIGNAL_COUNT = 0x212C,
    V_HIT_COUNT = 0x212D,
    V_SCRIPT_VALUE = 0x212E,
    V_MODEL = 0x212F,
    V_BODY_FLAG8 = 0x2131,
    V_PLAYER_DISTANCE = 0x2132,
    V_PLAYER_VISIBLE = 0x2133,
    V_SCRIPT_LONG = 0x2135,
    V_MOVIE_FRAME = 0x2136,
    V_LONG_UNUSED = 0x2138,
    V_DIFFICULTY = 0x2139,
    V_X = 0x2140,
    V_Y = 0x2141,
    V_Z = 0x2142,
    V_PLAYER_X = 0x2150,
    V_PLAYER_Y = 0x2151,
    V_PLAYER_Z = 0x2152,
};

class CScriptOnlyBaddy : public CBaddy {
public:
    // Node data: position (3 x int32 whole units, 4-aligned), rotation (3 x int16), then the script, all
    // within the given bytes.
    CScriptOnlyBaddy(std::span<const uint8_t> data, uint16_t node);
    static constexpr size_t PLACEMENT = 12 + 6;  // position and rotation before the script
    ~CScriptOnlyBaddy() override;
    CScriptOnlyBaddy(const CScriptOnlyBaddy&) = delete;
    CScriptOnlyBaddy& operator=(const CScriptOnlyBaddy&) = delete;

    void Update() override;
    int32_t ExecuteCommand(uint16_t command) override;
    void SetVariable(uint16_t variable) override;

    static constexpr uint32_t SCRIPTFLAG_COMPASS = 0x80;
    static constexpr uint32_t SCRIPTFLAG_REPEL = 0x100;

    // Kept by handle: the unprotected jet may be freed by the bit teardown while this object lives.
    SMemHandle mJet{};
    uint32_t mVoices = 0;  // 0: no sound
    int16_t mSoundPeriod = -1;
    int16_t mRepelRange = 0;  // whole units

private:
    void StopSound();
    void StartSmokeJet(bool protect);
    CSmokeJet* Jet();  // null once the kept jet is gone
};

// The script commands whose work is an actor's (a pickup made, the water level set, a boss's tendril):
// the owner installs a handler at start-up and the interpreter calls it with the operands it has read, so
// a command with nothing installed is read through and does nothing. Main thread only.
using ScriptCommandHandler = void (*)(CBaddy* pBaddy, std::span<const int32_t> operands);
constexpr int32_t MAX_SCRIPT_HANDLERS = 16;
// Installs the command's handler (null takes it out); gives back the one it replaced.
ScriptCommandHandler Script_SetCommandHandler(uint16_t command, ScriptCommandHandler handler);
ScriptCommandHandler Script_GetCommandHandler(uint16_t command);  // null when none
// Runs the command's handler on the baddy, if one is installed.
void Script_RunCommandHandler(uint16_t command, CBaddy* pBaddy, std::span<const int32_t> operands = {});

// What a repelling script-only baddy does every fourth frame to the baddies within range (whole units)
// of it: the owner of the repelled kind installs it; null, nothing.
extern void (*ScriptRepelHook)(CBaddy* pRepeller, int32_t range);

// A script-only baddy from its trigger node's object data (position first), linked into its list; null
// when nothing was made.
CItem* ScriptOnlyBaddy_Create(const uint8_t* pData, uint16_t node);
