// The memory-card operations, the backup layer and the save file VANTORGM.DAT.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/save/backup.h"
#include "core/save/card.h"
#include "core/save/pcbackup.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/save_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {
// Copies the live global into a vector, so a test can hold on to one state while a save or load
// changes CardImage.
ByteVec ImageBytes() {
    const auto* p = reinterpret_cast<const uint8_t*>(&CardImage);
    return ByteVec(p, p + sizeof CardImage);
}

// The size is checked before the copy, because a longer vector would write past the end of
// CardImage. A failed ASSERT returns from this helper alone, so the calling test carries on with
// the image unchanged.
void SetImage(const ByteVec& bytes) {
    ASSERT_EQ(bytes.size(), sizeof CardImage);
    std::memcpy(&CardImage, bytes.data(), bytes.size());
}

// A relative path, so it is looked up in the current folder at the moment of each use. A test that
// changes folder also changes which file this names.
const std::filesystem::path SaveFile = "save/VANTORGM.DAT";
// Holds the descriptor limit between two steps of AFailedWriteKeepsTheOldSave. Those steps are
// lambdas kept as plain function pointers, which cannot capture a local variable.
rlimit SavedOpenFiles{};

// Makes the current folder a folder of exactly length characters under base.
std::filesystem::path EnterDeepFolder(const std::filesystem::path& base, size_t length) {
    // The base has to be shorter than length, as the loop can only add. Names stop at 200
    // characters because common file systems allow no more than 255, and the 1 taken off pays for
    // the separator. From a base of 20 characters to 250: a name of 200 gives 20 + 1 + 200 = 221,
    // then a name of 28 gives 221 + 1 + 28 = 250.
    std::filesystem::path deep = base;
    while (deep.string().size() < length)
        deep /= std::string(std::min<size_t>(200, length - deep.string().size() - 1), 'd');
    std::filesystem::create_directories(deep);
    // This changes the folder of the whole process, so the caller has to go back itself.
    std::filesystem::current_path(deep);
    return deep;
}
}  // namespace

// Gives each test a zeroed CardImage, an initialized card layer with its port selected and an
// empty trace list. All of these are globals, so nothing but SetUp separates one test from the
// next.
class SaveTest : public CSpineTest {
protected:
    // The traces are cleared last, so a message from Card_Init or Card_SelectPort cannot satisfy a
    // test that looks for the same text.
    void SetUp() override {
        CSpineTest::SetUp();
        std::memset(&CardImage, 0, sizeof CardImage);
        Card_Init();
        Card_SelectPort();
        Traces().clear();
    }
    // Undoes SetUp in reverse. Card_Exit runs here in every case, so a test that calls it early
    // starts the card layer again before it ends.
    void TearDown() override {
        Card_Exit();
        CSpineTest::TearDown();
    }
    // An image whose header area is already as Card_StampHeader writes it, so a save and a load
    // give back exactly these bytes.
    ByteVec StampedImage(uint8_t seed) {
        // Besides returning the bytes, this leaves them in CardImage. Tests use that: a Card_Save
        // right after the call writes exactly the returned image.
        SetImage(Fix_SaveImage(seed));
        Card_StampHeader();
        return ImageBytes();
    }
    CTempDir mDir;
};

// With no file, Card_Load returns 1. The other results in these tests are 0 for a load that worked
// and 2 for a file that is there but refused.
TEST_F(SaveTest, FreshInstallationHasAFolderAndNoSave) {
    EXPECT_TRUE(std::filesystem::is_directory("save"));
    for (uint8_t ready : DriveReady)
        EXPECT_EQ(ready, 1);
    EXPECT_EQ(CardPort, 0);
    EXPECT_EQ(CardFound, 1);
    EXPECT_TRUE(Card_CheckFreeSpace());
    uint32_t before = TickCount.load();
    EXPECT_EQ(Card_Load(), 1);
    EXPECT_EQ(TickCount.load(), before);  // no pause when there is no file
    EXPECT_TRUE(Traced("Card_Load: Invalid Block Size or File does not exist"));
}

TEST_F(SaveTest, SaveWritesTheWholeFileAndLoadGivesItBack) {
    ByteVec image = StampedImage(9);
    uint32_t before = TickCount.load();
    ASSERT_EQ(Card_Save(), 0);
    // The pause is checked as a lower bound, since the clock may run on further. The unsigned
    // difference stays right even if the counter wraps between the two readings.
    EXPECT_GE(TickCount.load() - before, CARD_ACCESS_PAUSE);

    ByteVec file = Fix_ReadFile(SaveFile);
    ASSERT_EQ(file.size(), FIX_SAVE_FILE_SIZE);
    // The length word is little-endian: 0x0A24 is 2596, the size of CardImage without the word
    // itself. The image follows at once, starting with the letters SC.
    EXPECT_EQ(ByteVec(file.begin(), file.begin() + 6), (ByteVec{0x24, 0x0A, 0x00, 0x00, 'S', 'C'}));
    // The image takes 2596 bytes after the 4 of the length word, so it ends at 2600. That needs
    // six blocks of 512 bytes, or 3072, which leaves 472 bytes of fill.
    EXPECT_EQ(ByteVec(file.begin() + 4, file.begin() + 2600), image);
    EXPECT_EQ(file, Fix_SaveFileBytes({image}));  // the rest of the last block is zero
    EXPECT_FALSE(std::filesystem::exists("save/VANTORGM.DAT.tmp"));

    // Other bytes go in first, so the comparison after the load cannot pass on what the save left
    // in memory.
    SetImage(Fix_SaveImage(77));
    before = TickCount.load();
    ASSERT_EQ(Card_Load(), 0);
    EXPECT_GE(TickCount.load() - before, CARD_ACCESS_PAUSE);
    EXPECT_EQ(ImageBytes(), image);
}

TEST_F(SaveTest, FilesOfTheWrongShapeAreRefusedAndChangeNothing) {
    // Each row varies the length word or the file size. The word must be exactly 2596 and the file
    // must hold at least 4 + 2596 = 2600 bytes, while extra bytes do no harm. For the row with
    // 3069, a file of 3072 bytes has 3068 after the word, one too few. In the last row, adding 4
    // to 0xFFFFFFFF in 32 bits would wrap round to 3, so a careless size check would let it
    // through.
    struct SRow {
        const char* what;
        uint32_t lengthWord;
        size_t fileSize;
        int32_t result;
        const char* trace;  // null: none expected
    } rows[] = {
        {"whole file", 2596, 3072, 0, nullptr},
        {"exactly the length word and the image", 2596, 2600, 0, nullptr},
        {"longer than its blocks", 2596, 5000, 0, nullptr},
        {"one byte short", 2596, 2599, 2, "Card_Load: VANTORGM.DAT holds 2599 bytes, fewer than 2600"},
        {"empty", 2596, 0, 2, "Card_Load: VANTORGM.DAT holds 0 bytes, fewer than 2600"},
        {"length word 2595", 2595, 3072, 2, "backup file size is wrong 2595"},
        {"length word 2597", 2597, 3072, 2, "backup file size is wrong 2597"},
        // Lengths beyond the bytes read are named as wrong lengths too.
        {"length word just beyond the bytes read", 3069, 3072, 2, "backup file size is wrong 3069"},
        {"length word far beyond the file", 0xFFFFFFFF, 3072, 2, "backup file size is wrong 4294967295"},
    };
    const ByteVec saved = Fix_SaveImage(200);
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        ByteVec file = Fix_SaveFileBytes({saved, row.lengthWord, row.fileSize, 0xEE});
        ASSERT_TRUE(Fix_WriteFile(SaveFile, file));
        // The image in memory comes from another seed than the file's, so a load that took the
        // data can be told from one that left memory alone.
        const ByteVec before = StampedImage(3);
        Traces().clear();
        uint32_t ticks = TickCount.load();
        EXPECT_EQ(Card_Load(), row.result);
        // The pause comes with refused files too. Only the missing file in the first test goes
        // without it.
        EXPECT_GE(TickCount.load() - ticks, CARD_ACCESS_PAUSE);
        EXPECT_EQ(Fix_ReadFile(SaveFile), file);  // a load never writes
        if (row.trace) {
            EXPECT_TRUE(Traced(row.trace));
        }
        // A refusal has to give its precise reason, not this general message.
        EXPECT_FALSE(Traced("backup file analyze failed"));
        if (row.result == 0) {
            // The file's data beyond the stamped header is taken.
            ByteVec now = ImageBytes();
            EXPECT_EQ(ByteVec(now.begin() + CARD_HEADER_STAMPED, now.end()),
                      ByteVec(saved.begin() + CARD_HEADER_STAMPED, saved.end()));
        } else {
            // The whole image is compared here, header included: a refused file must not get as
            // far as the stamp or a partial copy.
            EXPECT_EQ(ImageBytes(), before);
        }
    }
}

TEST_F(SaveTest, TheProgramsHeaderReplacesTheFiles) {
    // Stamping any image gives the reference header. It is taken before the load, which overwrites
    // CardImage.
    ByteVec stamped = StampedImage(0);
    ByteVec image = Fix_SaveImage(50);  // a foreign header in the first 256 bytes
    ASSERT_TRUE(Fix_WriteFile(SaveFile, Fix_SaveFileBytes({image})));
    ASSERT_EQ(Card_Load(), 0);
    ByteVec now = ImageBytes();
    // The first 96 bytes are checked against the fixture's own copy of the header. The rest of the
    // stamped area, up to 256, is icon art, so the next check compares it with the program's
    // earlier stamp.
    EXPECT_EQ(ByteVec(now.begin(), now.begin() + 96), Fix_SaveHeaderStart());
    EXPECT_EQ(ByteVec(now.begin(), now.begin() + CARD_HEADER_STAMPED),
              ByteVec(stamped.begin(), stamped.begin() + CARD_HEADER_STAMPED));
    // Bytes 256 to 511 are the file's: the stamp leaves them alone.
    EXPECT_EQ(ByteVec(now.begin() + CARD_HEADER_STAMPED, now.end()),
              ByteVec(image.begin() + CARD_HEADER_STAMPED, image.end()));
}

TEST_F(SaveTest, SaveFolderAndFileAreFoundWhateverTheirCase) {
    // SetUp has already made a folder named save. It has to go before the upper-case one is
    // written, or two folders would match.
    Card_Exit();
    std::filesystem::remove_all("save");
    ASSERT_TRUE(Fix_WriteFile("SAVE/vantorgm.dat", Fix_SaveFileBytes({StampedImage(5)})));
    // StampedImage(5) in the line above also left its bytes in CardImage, so this reads the same
    // image that went into the file.
    const ByteVec image = ImageBytes();
    Card_Init();
    EXPECT_FALSE(std::filesystem::exists("save"));  // the existing folder is used, none is made
    SetImage(Fix_SaveImage(1));
    ASSERT_EQ(Card_Load(), 0);
    EXPECT_EQ(ImageBytes(), image);

    ByteVec other = StampedImage(6);
    ASSERT_EQ(Card_Save(), 0);  // written over the file as it is named on disk
    EXPECT_EQ(Fix_ReadFile("SAVE/vantorgm.dat"), Fix_SaveFileBytes({other}));
    // A second file that differs in case alone would leave two saves to choose from. The check
    // means something on a file system that tells case apart.
    EXPECT_FALSE(std::filesystem::exists("SAVE/VANTORGM.DAT"));
}

TEST_F(SaveTest, AFailedWriteKeepsTheOldSave) {
    ByteVec oldImage = StampedImage(1);
    ASSERT_EQ(Card_Save(), 0);
    const ByteVec oldFile = Fix_ReadFile(SaveFile);

    const std::string folder = SaveFolder;
    // Each row makes Card_Save fail in its own way through a limit of the process, then lifts it
    // again. The lambdas capture nothing, as they must convert to function pointers.
    struct SRow {
        const char* what;
        void (*arrange)();
        void (*restore)();
        std::string trace;  // names the file and the system's reason
        std::string error;  // what the player reads on standard error
    } rows[] = {
        {"disk full while writing",
         [] {
             // Writes past 1024 bytes of any file fail, as on a full disk.
             signal(SIGXFSZ, SIG_IGN);
             // The signal is ignored before the limit is set, because by default SIGXFSZ ends the
             // process. Ignored, it lets the write fail with the error "File too large". The file
             // needs 3072 bytes, so a limit of 1024 stops it partway.
             rlimit limit;
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 1024;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         [] {
             // Lowering the soft limit alone is what makes this possible: a process may raise it
             // again up to the hard limit without special rights.
             rlimit limit;
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = limit.rlim_max;
             setrlimit(RLIMIT_FSIZE, &limit);
             // The default action returns after the limit has been lifted, so no write in between
             // can end the process.
             signal(SIGXFSZ, SIG_DFL);
         },
         "PCBACKUP: cannot write " + folder + "VANTORGM.DAT: File too large\r\n",
         "vantor: cannot save the game to " + folder + "VANTORGM.DAT: File too large\n"},
        {"temporary file cannot be made",
         [] {
             // No descriptor is left to open a file with.
             getrlimit(RLIMIT_NOFILE, &SavedOpenFiles);
             // Files that are already open keep working under a soft limit of 0, but every new
             // open fails with "Too many open files".
             rlimit none = SavedOpenFiles;
             none.rlim_cur = 0;
             setrlimit(RLIMIT_NOFILE, &none);
         },
         [] { setrlimit(RLIMIT_NOFILE, &SavedOpenFiles); }, "PCBACKUP: cannot create " + folder + "VANTORGM.DAT.",
         "vantor: cannot save the game to " + folder + "VANTORGM.DAT: Too many open files\n"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        StampedImage(2);
        CTraceCapture capture;
        Traces().clear();
        row.arrange();
        int32_t result = Card_Save();
        // The limits are lifted before the first check, since the checks below open the save file
        // and list the folder, which need descriptors themselves.
        row.restore();
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(Traced("Save Failed"));
        EXPECT_TRUE(capture.Saw(row.trace));
        EXPECT_EQ(capture.Errors(), std::vector<std::string>{row.error});
        EXPECT_EQ(Fix_ReadFile(SaveFile), oldFile);
        // One entry means the old save is there and no temporary file is left beside it, whatever
        // name that file had.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("save"), std::filesystem::directory_iterator()), 1);
    }
    // The last check goes through Card_Load: after both failures the old file must still load, not
    // merely have the same bytes.
    SetImage(Fix_SaveImage(3));
    ASSERT_EQ(Card_Load(), 0);
    EXPECT_EQ(ImageBytes(), oldImage);
}

// A folder left at the temporary name of older builds is not in the way of the save, and stays.
TEST_F(SaveTest, AFolderAtTheOldTemporaryNameBlocksNothing) {
    // The file inside makes the folder non-empty, so a plain remove or a rename over it would
    // fail.
    ASSERT_TRUE(Fix_WriteFile("save/VANTORGM.DAT.tmp/keep", ByteVec{1}));
    ByteVec image = StampedImage(6);
    CTraceCapture capture;
    ASSERT_EQ(Card_Save(), 0);
    EXPECT_EQ(Fix_ReadFile(SaveFile), Fix_SaveFileBytes({image}));
    EXPECT_EQ(Fix_ReadFile("save/VANTORGM.DAT.tmp/keep"), ByteVec{1});
    EXPECT_TRUE(capture.Errors().empty());
    // The two entries are the save and the old folder, so the save's own temporary file is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("save"), std::filesystem::directory_iterator()), 2);
}

TEST_F(SaveTest, AFailedRenameFailsTheSave) {
    // A folder with something in it where the save belongs: the finished temporary file cannot
    // replace it, so nothing was saved.
    std::filesystem::create_directory(SaveFile);
    // The content lets the test see that the failed save neither emptied nor removed the folder.
    ASSERT_TRUE(Fix_WriteFile(SaveFile / "keep", ByteVec{1, 2, 3}));
    StampedImage(4);
    Traces().clear();
    EXPECT_EQ(Card_Save(), 1);
    EXPECT_TRUE(Traced("Save Failed"));
    EXPECT_TRUE(Traced("PCBACKUP: cannot write " + std::string(SaveFolder) + "VANTORGM.DAT: Is a directory\r\n"));
    EXPECT_EQ(Fix_ReadFile(SaveFile / "keep"), (ByteVec{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists("save/VANTORGM.DAT.tmp"));
    EXPECT_EQ(Card_Load(), 1);  // a folder is no save
}

// Opening a pipe for reading normally waits until someone opens it for writing. Nobody does here,
// so a wrong open would show as a hanging test, not as a failed check.
TEST_F(SaveTest, PipesNeverBlockASaveOrALoad) {
    // A pipe left at the temporary name is replaced by the new file.
    ASSERT_EQ(mkfifo("save/VANTORGM.DAT.tmp", 0666), 0);
    ByteVec image = StampedImage(5);
    ASSERT_EQ(Card_Save(), 0);
    EXPECT_FALSE(std::filesystem::exists("save/VANTORGM.DAT.tmp"));
    EXPECT_EQ(Fix_ReadFile(SaveFile), Fix_SaveFileBytes({image}));

    // A pipe in place of the save is no save file, and is read by nobody.
    std::filesystem::remove(SaveFile);
    ASSERT_EQ(mkfifo(SaveFile.c_str(), 0666), 0);
    uint8_t buffer[PCBACKUP_BLOCK];
    // Starts at 1, so the 0 expected below proves that the failing call sets the count itself.
    uint32_t got = 1;
    EXPECT_EQ(PCBACKUP_ReadFile(0, CARD_FILE_NAME, buffer, 1, &got), PCBACKUP_ERR_OPEN);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(Traced("PCBACKUP: cannot open " + std::string(SaveFolder) + "VANTORGM.DAT: not a regular file\r\n"));
    EXPECT_EQ(Card_Load(), 1);
    EXPECT_EQ(ImageBytes(), image);
}

TEST_F(SaveTest, APlainFileInPlaceOfTheSaveFolderIsReported) {
    // The layer is shut down before its folder is swapped for a file, and Card_Init below then
    // meets the file as a fresh start would.
    Card_Exit();
    std::filesystem::remove_all("save");
    ASSERT_TRUE(Fix_WriteFile("save", ByteVec{1, 2, 3}));
    CTraceCapture capture;
    Traces().clear();
    Card_Init();
    const std::string folder = (std::filesystem::current_path() / "save").string();
    EXPECT_TRUE(Traced("PCBACKUP: cannot create save folder " + folder + "\r\n"));
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"vantor: cannot create the save folder " + folder +
                                                          ": something else has its name (games cannot be saved)\n"});
    EXPECT_EQ(Card_Save(), 1);
    EXPECT_EQ(Card_Load(), 1);
    EXPECT_EQ(Fix_ReadFile("save"), (ByteVec{1, 2, 3}));  // left as it was

    // An existing folder is fine.
    std::filesystem::remove("save");
    std::filesystem::create_directory("save");
    Traces().clear();
    Card_Init();
    // rfind with position 0 tests whether the trace begins with the text, so the path that follows
    // does not matter.
    EXPECT_FALSE(std::any_of(Traces().begin(), Traces().end(), [](const std::string& t) {
        return t.rfind("PCBACKUP: cannot create save folder", 0) == 0;
    }));
    EXPECT_EQ(Card_Save(), 0);
}

TEST_F(SaveTest, AMissingSaveFolderFailsTheSave) {
    std::filesystem::remove_all("save");
    // The folder is removed behind the back of the running layer. A write does not make it again
    // but fails, both here and through Card_Save.
    EXPECT_EQ(PCBACKUP_WriteFile(0, CARD_FILE_NAME, Fix_SaveFileBytes({}).data(), 6, {}), PCBACKUP_ERR_CREATE);
    EXPECT_EQ(Card_Save(), 1);
    EXPECT_EQ(Card_Load(), 1);
}

// The limit is 259 characters. From a current folder of 250, adding /save/ gives 256, which fits,
// but the 12 characters of VANTORGM.DAT bring it to 268. A current folder of 300 is too long by
// itself.
TEST_F(SaveTest, LongCurrentFoldersNeverOverflow) {
    struct SRow {
        size_t length;
        const char* trace;  // begins the expected trace
    } rows[] = {
        {250, "PCBACKUP: path too long: "},  // the folder fits, the file's path does not
        {300, "PCBACKUP: current folder does not fit 259 characters"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.length);
        EnterDeepFolder(mDir.path(), row.length);
        Traces().clear();
        Card_Init();
        EXPECT_EQ(Card_Save(), 1);
        EXPECT_EQ(Card_Load(), 1);
        EXPECT_TRUE(std::any_of(Traces().begin(), Traces().end(),
                                [&](const std::string& t) { return t.rfind(row.trace, 0) == 0; }));
        // Goes back before the next row and before the final Card_Init, which has to find a folder
        // of usable length.
        std::filesystem::current_path(mDir.path());
    }
    Card_Init();  // back in a usable folder
    EXPECT_EQ(Card_Save(), 0);
}

TEST_F(SaveTest, ImagesCountTheirLengthWord) {
    // The length word counts towards both the room and the blocks: 508 + 4 = 512 fills one block,
    // while 509 + 4 = 513 takes two and is refused with room for 512. The room need not be whole
    // blocks, as an empty image fits in 4 bytes and still counts as one block.
    struct SRow {
        uint32_t length;
        size_t room;
        int32_t blocks;  // -1: refused
    } rows[] = {
        {2596, 3072, 6}, {508, 512, 1}, {509, 1024, 2}, {509, 512, -1}, {0, 4, 1}, {0, 3, -1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.length);
        // The buffer has one byte more than the function is told of. If that byte loses its 0xEE,
        // the image was written or zero-filled past the given room.
        ByteVec data(row.length, 0x42), dest(row.room + 1, 0xEE);
        EXPECT_EQ(PCBACKUP_MakeImage(dest.data(), row.room, {data.data(), row.length}), row.blocks);
        EXPECT_EQ(dest[row.room], 0xEE);
        if (row.blocks > 0) {
            SBackupImage image;
            ASSERT_EQ(PCBACKUP_AnalyzeImage(&image, dest.data(), row.room), 0);
            EXPECT_EQ(image.mLength, row.length);
            // The data pointer leads into the caller's buffer, just after the length word. Nothing
            // is copied, so it is good for as long as the buffer is.
            EXPECT_EQ(image.mpData, dest.data() + 4);
        }
    }
    SBackupImage image;
    uint8_t three[3] = {};
    // Three bytes cannot even hold the length word, and this is the one case here that returns -1.
    EXPECT_EQ(PCBACKUP_AnalyzeImage(&image, three, 3), -1);
    // A length beyond the bytes is given out, with no data to read.
    uint8_t claims9[13] = {9, 0, 0, 0, 1, 2, 3, 4};
    // Of 12 bytes, 8 are left after the word, fewer than the 9 claimed. The result is still 0, so
    // a caller has to look at mpData before it reads. With 13 bytes the 9 fit exactly and the
    // pointer is set.
    EXPECT_EQ(PCBACKUP_AnalyzeImage(&image, claims9, 12), 0);
    EXPECT_EQ(image.mLength, 9u);
    EXPECT_EQ(image.mpData, nullptr);
    EXPECT_EQ(PCBACKUP_AnalyzeImage(&image, claims9, 13), 0);
    EXPECT_EQ(image.mpData, claims9 + 4);
    // Sizes round up to whole blocks: five hold 2560 bytes, so 2600 needs a sixth, and 3073 is one
    // byte more than six hold.
    EXPECT_EQ(PCBACKUP_BlocksFor(2600), 6);
    EXPECT_EQ(PCBACKUP_BlocksFor(3073), 7);
}

TEST_F(SaveTest, BackupDrivesAndStubs) {
    // SetUp has already started the subsystem, so this second start has to be noticed and
    // reported.
    Backup_Init();
    EXPECT_TRUE(Traced("card already initialized"));
    EXPECT_EQ(Card_FormatCard(), 1);
    EXPECT_TRUE(Traced("stubbed out: Card_FormatCard"));
    EXPECT_TRUE(Backup_WaitReady());
    EXPECT_EQ(Backup_FindDrive(), 0);
    EXPECT_TRUE(Backup_WaitOperation(3, 600));
    // Status 2 makes the wait on drive 3 fail and status 1 makes it succeed again, so the wait
    // goes by the last status reported for the drive.
    EXPECT_EQ(Backup_OnDriveStatus(3, 2, 0), 0);
    EXPECT_FALSE(Backup_WaitOperation(3, 600));
    EXPECT_FALSE(Backup_WaitOperation(8, 600));
    Backup_OnDriveStatus(3, 1, 0);
    EXPECT_TRUE(Backup_WaitOperation(3, 600));
    // The largest signed 32-bit number, so no count of needed blocks can exceed it.
    EXPECT_EQ(PCBACKUP_GetFreeBlocks(0), 0x7FFFFFFF);
    EXPECT_EQ(PCBACKUP_GetFileBlocks(0, CARD_FILE_NAME), -1);
    // The count comes from the file's size alone: these 2600 zero bytes would not load as a save,
    // yet they take six blocks.
    ASSERT_TRUE(Fix_WriteFile(SaveFile, ByteVec(2600)));
    EXPECT_EQ(PCBACKUP_GetFileBlocks(0, CARD_FILE_NAME), 6);
    std::filesystem::create_directory("save/folder.dat");
    EXPECT_EQ(PCBACKUP_GetFileBlocks(0, "folder.dat"), -1);  // only a plain file is a save
    Card_Exit();
    EXPECT_TRUE(Traced("Shutting down backup subsystem"));
    EXPECT_EQ(BackupStarted, 0);
    // Starts the layer again so that the Card_Exit in TearDown has something to shut down.
    Card_Init();
}
