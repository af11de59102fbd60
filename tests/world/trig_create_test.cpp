// Object creation: every object type of the table builds its object, directly or through the creator
// of its code module (a fake registry stands in for the modules), with the node's flags applied.
#include <cstring>

#include "tests/world/trig_fixture.h"

namespace {
// What the fake module creators saw, and the object they made (in BaddyList).
std::vector<std::string> Created;
intptr_t FakeCreator(intptr_t a, intptr_t b) {
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(a);
    Created.push_back(std::to_string(pRecord->mType) + (pRecord->mpData ? " data" : " node-only"));
    if (pRecord->mType == 411) return 0;  // the droplet makes an effect only
    CItem* p = new CItem;
    if (pRecord->mpData) p->ReadPosition(pRecord->mpData);
    p->AddToList(pRecord->mType == 322 || pRecord->mType == 323 ? &ControlBaddyList : &BaddyList);
    *reinterpret_cast<CItem**>(b) = p;
    return 0;
}
const char* const Modules[] = {"em",       "thug",     "hostage", "cop",     "bront",   "dockru", "superkru",
                               "vespator", "phantaze", "vrask",   "thrakul", "orvil",   "gekman", "chopper",
                               "velvix",   "xenny",    "turret",  "gekkar",  "vtclone", "pyrel",  "tidewend"};
}  // namespace

TEST_F(CTrigTest, EveryObjectTypeBuildsItsObject) {
    Created.clear();
    for (const char* pName : Modules) {
        Module_Load(pName, 1);
        ASSERT_NE(LoadedModules, nullptr);
        // The officers, the thugs and the hostages are built by their own modules, whose variant call the
        // object then shows.
        if (std::strcmp(pName, "cop") != 0 && std::strcmp(pName, "thug") != 0 && std::strcmp(pName, "hostage") != 0)
            LoadedModules->mpUser[0] = FakeCreator;
    }
    struct SRow {
        int16_t type;
        const char* pRecorded;  // the direct class's constructor, the module's record, or nothing
        bool object;
        bool variant;
    };
    const SRow rows[] = {
        {203, nullptr, true, false},
        {303, "303 data", true, false},
        {304, nullptr, true, true},
        {305, nullptr, true, true},
        {306, nullptr, true, true},
        {307, "307 data", true, false},
        {308, "308 data", true, false},
        {309, "309 data", true, false},
        {310, "310 data", true, false},
        {311, "311 data", true, false},
        {312, nullptr, true, true},
        {313, "313 data", true, false},
        {314, "314 data", true, false},
        {315, nullptr, true, true},
        {316, "316 data", true, false},
        {317, "317 data", true, false},
        {318, "318 data", true, false},
        {319, "319 data", true, false},
        {320, nullptr, true, true},
        {322, "322 node-only", true, false},
        {323, "323 node-only", true, false},
        {324, "324 data", true, false},
        {325, "325 data", true, false},
        {326, "326 data", true, false},
        {327, "327 data", true, false},
        {328, "328 data", true, false},
        {401, nullptr, true, false},
        {402, nullptr, true, false},  // the platform itself: its rotation and script follow the position
        {403, nullptr, false, false},
        {404, nullptr, true, false},
        {405, nullptr, true, false},
        {407, nullptr, true, false},
        {408, nullptr, true, false},
        {409, nullptr, false, false},
        {411, "411 data", false, false},
        {412, "412 data", true, false},
        {600, nullptr, true, false},
        {719, "719 data", true, false},
        {321, nullptr, false, false},
        {406, nullptr, false, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        STrgFile f;
        // The direct classes read their own data after the position: zeros (a manipulable object's and a
        // switch's words, a platform's rotation and an empty script).
        const bool direct = row.type == 401 || row.type == 407 || row.type == 600 || row.type == 203;
        // Officers, thugs, henchmen and hostages: the rotation, then an empty script.
        const bool cop = row.type == 306 || row.type == 320 || row.type == 304 || row.type == 312 ||
                         row.type == 305 || row.type == 315;
        f.mNodes = {Trg_Object(row.type, {}, {1, 2}, {3, 4, 5},
                               direct                   ? ByteVec(28, 0)
                               : row.type == 402 || cop ? ByteVec(8, 0)
                                                        : ByteVec{})};
        Created.clear();
        mCapture->Clear();
        Stub_StartRecording();
        ASSERT_TRUE(Load(f));
        CItem* p = BaddyList ? BaddyList : ControlBaddyList ? ControlBaddyList : EnvironmentalObjectList;
        EXPECT_EQ(p != nullptr, row.object);
        if (p) {
            EXPECT_EQ(p->mNode, 0);
            if (row.type >= 401 && row.type <= 408 && row.type != 403) {
                EXPECT_EQ(p->mType, row.type == 408 ? 404 : row.type);
            }
            if (row.type == 600) {
                EXPECT_EQ(p->mType, 600);
            }
            EXPECT_EQ(p->mPos.y, row.type == 322 || row.type == 323 ? 0 : 4 << 12);
        }
        if (row.pRecorded) {
            const bool seen = Recorded(row.pRecorded) || (!Created.empty() && Created[0] == row.pRecorded);
            EXPECT_TRUE(seen);
        }
        if (cop) {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->mType, row.type) << "the variant call set the type";
        } else {
            EXPECT_EQ(Recorded("SetType(" + std::to_string(row.type) + ")"), row.variant);
        }
        EXPECT_EQ(Traced("Bad object type in Trig_CreateObject"), row.type == 321 || row.type == 406);
        if (row.type == 403) {
            EXPECT_TRUE(Traced("\tCreating LEVER (Normal)"));
        }
        if (row.type == 409) {
            EXPECT_TRUE(Traced("Electroline node 0 runs past the end of the trigger file"));
        }
        for (CItem** pp : {&BaddyList, &ControlBaddyList, &EnvironmentalObjectList})
            while (*pp)
                delete *pp;
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
}

TEST_F(CTrigTest, FlagsDecideActivityAndSuspension) {
    Module_Load("thug", 1);
    LoadedModules->mpUser[0] = FakeCreator;
    STrgFile f;
    f.mNodes = {Trg_Object(304, {}, {1}, {0, 0, 0}),           // suspendable, suspended at once
                Trg_Object(304, {}, {1, 2, 4}, {0, 0, 0}),     // active, never suspended by distance
                Trg_Object(304, {}, {}, {0, 0, 0}, {}, true),  // a seed
                Trg_Point({2}, {0, 0, 0}), Trg_Point({}, {0, 0, 0}, 13)};
    ASSERT_TRUE(Load(f));
    ASSERT_EQ(ListLength(SuspendedList), 1u);
    EXPECT_EQ(SuspendedList->mNode, 0);
    EXPECT_EQ(SuspendedList->mppOwnerList, &BaddyList);
    EXPECT_TRUE(SuspendedList->mItemFlags & CItem::ITEMFLAG_SUSPENDABLE);
    ASSERT_EQ(ListLength(BaddyList), 1u);
    EXPECT_FALSE(BaddyList->mItemFlags & CItem::ITEMFLAG_SUSPENDABLE);
    // A seed pulsed three times makes three objects of its node; a kill through a linked node ends all.
    for (int i = 0; i < 3; ++i)
        Trig_SendPulseToNode(2);
    EXPECT_EQ(ListLength(SuspendedList), 4u);
    Trig_SendActivateOrSuspend(Trig_GetLinksPointer(3), 4);
    EXPECT_EQ(ListLength(BaddyList), 4u);
    SendKillFromNode(3, 0);
    size_t dead = 0;
    for (CItem* p = BaddyList; p; p = p->Next())
        dead += p->IsDead() && p->mNode == 2;
    EXPECT_EQ(dead, 3u);
    EXPECT_EQ(Trig_CreateObject(4), nullptr);
    EXPECT_TRUE(Traced("Bad node type sent to Trig_CreateObject"));
    EXPECT_EQ(Trig_CreateObject(50), nullptr);
    EXPECT_TRUE(Traced("Bad node sent to Trig_CreateObject"));
}

TEST_F(CTrigTest, ObjectDataCutShortAfterThePositionMakesNoObject) {
    Module_Load("turret", 1);  // its own creator
    struct SRow {
        int16_t type;
        const char* pTrace;
    } rows[] = {
        {401, "MANIPOB data of node 0 runs past the node"},
        {402, "PLATFORM data of node 0 runs past the node"},
        {203, "SCRIPTONLYBADDY data of node 0 runs past the node"},
        {325, "TURRET data of node 0 runs past the node"},
        {407, "SWITCH data of node 0 runs past the node"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        STrgFile f;
        f.mNodes = {Trg_Object(row.type, {}, {1, 2}, {3, 4, 5}, ByteVec{})};  // the position and no rotation
        mCapture->Clear();
        ASSERT_TRUE(Load(f));
        EXPECT_TRUE(Traced(row.pTrace));
        EXPECT_EQ(BaddyList, nullptr);
        EXPECT_EQ(ControlBaddyList, nullptr);
        EXPECT_EQ(EnvironmentalObjectList, nullptr);
        for (CItem** pp : {&BaddyList, &ControlBaddyList, &EnvironmentalObjectList})
            while (*pp)
                delete *pp;
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
}
