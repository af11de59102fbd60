// Code modules by name and slot, over the 31-entry table.
#include "core/flow/module_table.h"
#include "core/system/winshell.h"
#include "core/util/utils.h"
#include "enemies/thug/thug.h"
#include "tests/core/flow/spine_fixture.h"

// Exercises the code module list and the lookups around it. Loading a name links a record keyed by
// the name's CRC into LoadedModules, calls then reach a function through the name and a slot
// number, and unloading takes the record out again. The object type rows tie in by naming the
// module that a type needs. State lives in globals such as LoadedModules, BaddyList and the
// captured traces, and tests that check the whole list count on it being empty at the start.
class ModuleTest : public CSpineTest {};

TEST_F(ModuleTest, TableHasThirtyOneNamedEntries) {
    EXPECT_STREQ(ModuleTable[0].mName, "thug");
    EXPECT_STREQ(ModuleTable[11].mName, "l5a4lsc");
    EXPECT_EQ(ModuleTable[11].mpInit, nullptr);
    EXPECT_STREQ(ModuleTable[29].mName, "shell");
    EXPECT_STREQ(ModuleTable[30].mName, "gekkar");
    // Strictly less, so that the terminating zero still fits in the name field.
    for (const SModuleEntry& e : ModuleTable)
        EXPECT_LT(std::strlen(e.mName), sizeof e.mName);
}

// The object types by code, each with the module a trigger node's creation goes through.
TEST_F(ModuleTest, EveryObjectTypeRowNamesItsModule) {
    struct SRow {
        uint16_t type;
        const char* pName;
        const char* pModule;  // null: built here, or not at all
    };
    // Several codes may share one module: 304 and 312 both go to "thug", while 318, 322 and 323
    // all go to "chopper".
    const SRow rows[] = {
        {203, "SCRIPTONLYBADDY", nullptr}, {303, "EM", "em"},
        {304, "THUG", "thug"},             {305, "HOSTAGE", "hostage"},
        {306, "POLICE", "cop"},            {307, "BRONT", "bront"},
        {308, "DOCKRU", "dockru"},         {309, "SUPERDOCKRU", "superkru"},
        {310, "VESPATOR", "vespator"},     {311, "PHANTAZE", "phantaze"},
        {312, "HENCHMAN", "thug"},         {313, "VRASK", "vrask"},
        {314, "THRAKUL", "thrakul"},       {315, "HOSTAGE", "hostage"},
        {316, "ORVIL", "orvil"},           {317, "GEKMAN", "gekman"},
        {318, "BADDYCHOPPER", "chopper"},  {319, "VELVIX", "velvix"},
        {320, "SWAT", "cop"},              {322, "SEARCHLIGHT", "chopper"},
        {323, "SNIPERTARGET", "chopper"},  {324, "XENOFORM", "xenny"},
        {325, "TURRET", "turret"},         {326, "GEKKAR", "gekkar"},
        {327, "VTCLONE", "vtclone"},       {328, "PYREL", "pyrel"},
        {401, "MANIPOB", nullptr},         {402, "PLATFORM", nullptr},
        {403, "LEVER", nullptr},           {404, "LASERFENCE", nullptr},
        {405, "TRIPWIRE", nullptr},        {407, "SWITCH", nullptr},
        {408, "LASERBEAM", nullptr},       {409, "ELECTROLINE", nullptr},
        {411, "XENNYDROPLET", "xenny"},    {412, "PUNCHOB", "xenny"},
        {600, "L1A3BOMB", nullptr},        {719, "TIDEWEND", "tidewend"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        const SObjectTypeRow* p = ObjectType_Find(row.type);
        // Stops the test here on a missing row, since the checks below read through the pointer.
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->mpName, row.pName);
        EXPECT_NE(p->mBuild, BUILD_REFUSED);
        if (!row.pModule) {
            EXPECT_EQ(p->mpModule, nullptr);
            // Without a module, a create function is present exactly when the row is built
            // directly; any other build kind must leave it null.
            EXPECT_EQ(p->mBuild == BUILD_DIRECT, p->mpCreate != nullptr);
            continue;
        }
        ASSERT_NE(p->mpModule, nullptr);
        EXPECT_STREQ(p->mpModule, row.pModule);
        bool listed = false;
        // Modules are loaded by name, so a row naming one that the table lacks could never get its
        // init run.
        for (const SModuleEntry& e : ModuleTable)
            listed = listed || std::strcmp(e.mName, p->mpModule) == 0;
        EXPECT_TRUE(listed);
    }
    // Named but never built by a node, and codes that are no type at all.
    for (uint16_t type : {321, 502})
        EXPECT_EQ(ObjectType_Find(type)->mBuild, BUILD_REFUSED);
    // Unlike the refused types above, these have no row, so callers must test the pointer before
    // reading the build kind.
    for (uint16_t type : {0, 302, 406, 410, 330})
        EXPECT_EQ(ObjectType_Find(type), nullptr);
}

TEST_F(ModuleTest, LoadingTwiceRunsTheInitOnce) {
    Module_Load("thug", 1);
    Module_Load("thug", 1);
    ASSERT_NE(LoadedModules, nullptr);
    EXPECT_EQ(LoadedModules->mpUser[0], &Thug_Create) << "the init filled the record";
    EXPECT_EQ(LoadedModules->mCrc, Utils_StringCrc("thug"));
    // New records go in at the head, so a duplicate would show up as a second record behind this
    // one.
    EXPECT_EQ(LoadedModules->mpNext, nullptr);
}

TEST_F(ModuleTest, NewestModuleFirst) {
    Module_Load("thug", 1);
    Module_Load("cop", 1);
    ASSERT_NE(LoadedModules, nullptr);
    EXPECT_EQ(LoadedModules->mCrc, Utils_StringCrc("cop"));
    // The list is linked both ways: the older record has to point back at the new head.
    EXPECT_EQ(LoadedModules->mpNext->mpPrevious, LoadedModules);
}

TEST_F(ModuleTest, CallReachesTheShellEntry) {
    // With the window already closed the front end comes up, quits at once and goes down again.
    WinQuitSeen = true;
    Module_Load("shell", 1);
    EXPECT_EQ(Module_Call("shell", 0, 0, 0), 1);
    EXPECT_STREQ(GameState.LevelName, "l1a1_t");
    EXPECT_EQ(Count("Shell_Main"), 1u);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_EQ(ShellInitialised, 0);
    // The flag is global and would leak into later tests. Only EXPECT checks come before this
    // line, so a failed one doesn't skip the reset.
    WinQuitSeen = false;
}

TEST_F(ModuleTest, CallsThatFindNoSlotGiveZeroAndTrace) {
    struct SRow {
        const char* pName;
        int32_t slot;
    };
    Module_Load("l5a4lsc", 1);  // an entry without init
    Module_Load("shell", 1);
    // In turn: a module loaded without an init, three shell slots with nothing to call, and a
    // module that was not loaded here.
    const SRow rows[] = {{"l5a4lsc", 0}, {"shell", 2}, {"shell", 8}, {"shell", -1}, {"thug", 0}};
    for (const SRow& row : rows) {
        // Cleared for each row, or the message from an earlier row would satisfy the check.
        Traces().clear();
        EXPECT_EQ(Module_Call(row.pName, row.slot, 1, 2), 0) << row.pName << " " << row.slot;
        EXPECT_TRUE(Traced("Bad user function call")) << row.pName << " " << row.slot;
    }
}

TEST_F(ModuleTest, UnknownNameKeepsAnEmptyRecord) {
    Module_Load("nosuch", 1);
    EXPECT_TRUE(Traced("failed to load module nosuch"));
    ASSERT_NE(LoadedModules, nullptr);
    // The failed load left its record linked, so the second load finds it by CRC and adds nothing.
    Module_Load("nosuch", 1);
    EXPECT_EQ(LoadedModules->mpNext, nullptr);
}

TEST_F(ModuleTest, UnloadRunsTheCallbackAndUnloadingTwiceDoesNothing) {
    Module_Load("l5a4lsc", 1);  // keeps the placeholder callback
    Module_Unload("l5a4lsc");
    // The placeholder's own message is the evidence that unloading ran the callback.
    EXPECT_TRUE(Traced("relocatable function not loaded."));
    EXPECT_EQ(LoadedModules, nullptr);
    Module_Unload("l5a4lsc");
    // Never loaded in this test, so there is no record to find and the list stays empty.
    Module_Unload("thug");
    EXPECT_EQ(LoadedModules, nullptr);
}

TEST_F(ModuleTest, UnloadAllLeavesOnlyTheShellAndStrangers) {
    for (const char* pName : {"thug", "l2a1lsc", "l5a4lsc", "turret", "vrask", "shell", "nosuch"})
        Module_Load(pName, 1);
    Module_UnloadAll();
    EXPECT_TRUE(Traced("Not all code modules cleared!"));
    std::vector<uint32_t> left;
    for (SCodeModule* p = LoadedModules; p; p = p->mpNext)
        left.push_back(p->mCrc);
    // Newest first: "nosuch" was loaded last and so leads. It survives because it has no table
    // entry, the shell although it has one.
    EXPECT_EQ(left, (std::vector<uint32_t>{Utils_StringCrc("nosuch"), Utils_StringCrc("shell")}));
}

TEST_F(ModuleTest, UnloadAllClearsEveryLevelModule) {
    for (const SModuleEntry& e : ModuleTable)
        if (std::strcmp(e.mName, "shell") != 0) Module_Load(e.mName, 1);
    Module_UnloadAll();
    EXPECT_EQ(LoadedModules, nullptr);
    EXPECT_FALSE(Traced("Not all code modules cleared!"));
}

TEST_F(ModuleTest, UnloadAllDeletesTheObjectsOfTheFirstModules) {
    struct SRow {
        uint16_t type;
        bool deleted;
    };
    const SRow rows[] = {{304, true}, {305, true}, {306, true},  {312, true}, {315, true},
                         {317, true}, {320, true}, {307, false}, {318, false}};
    for (const SRow& row : rows) {
        CItem* p = new CItem;
        ASSERT_NE(p, nullptr);
        p->mType = row.type;
        p->AddToList(&BaddyList);
    }
    // No module is loaded here, so the objects are picked by type alone: those of thug, hostage,
    // cop and gekman go, while 307 (bront) and 318 (chopper) stay.
    Module_UnloadAll();
    std::vector<uint16_t> left;
    for (CItem* p = BaddyList; p; p = p->Next())
        left.push_back(p->mType);
    // Items are added at the head, so 318, added last, comes before 307.
    EXPECT_EQ(left, (std::vector<uint16_t>{318, 307}));
}
