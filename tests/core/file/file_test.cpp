// The console file API and the PC file layer over a data.pkr written for each test.
#include <sys/stat.h>

#include <cstring>
#include <thread>

#include "D3d/pcmovie.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/sound/speech.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/pkr_writer.h"

namespace {
// Checks the File_ calls, which open a file by name and copy it to memory, and the PkrFile_ calls
// below them, which hand out slot handles for ordinary members and view handles for streamed ones.
// SetUp writes a fresh data.pkr into the current folder, Start mounts it, and TearDown ends the
// file API before the archives are unmounted. Failures are mostly recognised by their trace texts,
// so tests clear Traces() where an older message could satisfy a later check.
ByteVec Pattern(size_t size, uint8_t seed) {
    ByteVec b(size);
    // The product alone repeats every 256 bytes; adding i >> 8 shifts each following block by one,
    // so swapped or repeated sectors show up. With seed 1, byte 0 is 1, byte 256 is 2 and byte
    // 2048 is 9.
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(i * 13 + seed + (i >> 8));
    return b;
}

const ByteVec Readme = {'h', 'e', 'l', 'l', 'o', '\n'};
// One sector of 2048 bytes and a single byte more, the smallest size that needs both a
// whole-sector read and a tail.
const ByteVec Size2049 = Pattern(2049, 1);
const ByteVec Size4096 = Pattern(4096, 2);
const ByteVec Model = Pattern(700, 3);
// Five chunks of 1000 bytes exactly, which the thread test relies on when it expects every read to
// be full.
const ByteVec Stream = Pattern(5000, 4);
const ByteVec Loose = Pattern(64, 5);
const ByteVec Empty;

CPkrWriter DataArchiveFixture() {
    CPkrWriter w;
    w.Dir("data\\")
        .Stored("readme.txt", Readme)
        .Stored("size2049.bin", Size2049)
        .Stored("size4096.bin", Size4096)
        .Stored("intro.bik", Loose)
        .Stored("empty.bin", Empty);
    // Stored compressed, with the plain bytes passed beside it, so a correct read must return
    // Model and not the zlib stream.
    w.Dir("data\\lowres\\").Packed("model.psx", PKR_COMP_ZLIB, Fix_ZlibStream(Model), Model);
    w.Dir("data\\Voice\\")
        .Stored("line01.bik", Stream)
        .Stored("line02.BIK", Loose)
        .Stored("line.bik.txt", Loose)
        .Packed("packed.bik", PKR_COMP_ZLIB, Fix_ZlibStream(Stream), Stream);
    return w;
}
}  // namespace

class FileTest : public CSpineTest {
protected:
    void SetUp() override {
        CSpineTest::SetUp();
        ASSERT_TRUE(DataArchiveFixture().Write("data.pkr"));
    }
    // Also runs after tests that have already called File_Exit or PkrFile_Unmount, so both must
    // bear being called again. The temporary folder is a member of the fixture and goes only after
    // this, when the archives have been let go.
    void TearDown() override {
        File_Exit();
        PkrFile_Unmount();
        CSpineTest::TearDown();
    }
    // Clears the traces that mounting leaves, so a test sees just the messages of its own calls.
    // Tests that examine the mounting itself call File_Init directly.
    void Start() {
        File_Init();
        ASSERT_NE(DataArchive, nullptr);
        Traces().clear();
    }
    CTempDir mDir;
};

TEST_F(FileTest, OpenReadAndLoadWholeThroughTheArchive) {
    Start();
    // Both values are set away from what File_Open should leave behind; otherwise the two checks
    // after it could pass without it doing anything.
    SpeechGap = 0;
    MoviePlaying = 1;
    ASSERT_EQ(File_Open("readme.txt"), Readme.size());
    // Streams end before the archive is read: speech stopped (its gap restarted) and the movie ended.
    EXPECT_EQ(SpeechGap.load(), SPEECH_GAP_TICKS);
    EXPECT_EQ(MoviePlaying.load(), 0);
    EXPECT_STREQ(FileName, "readme.txt");
    uint8_t out[16] = {};
    File_Read(out);
    EXPECT_EQ(ByteVec(out, out + Readme.size()), Readme);

    // Folder and name compare whatever their case; the member is decompressed.
    uint32_t size = 0;
    // The buffer belongs to the caller until it is handed to File_FreeWhole.
    uint8_t* p = File_LoadWhole("LOWRES\\Model.PSX", &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ByteVec(p, p + size), Model);
    File_FreeWhole(p);
    EXPECT_TRUE(File_Exists("README.TXT"));
    EXPECT_FALSE(File_Exists("lowres\\readme.txt"));
}

TEST_F(FileTest, FailuresReadNothing) {
    Start();
    EXPECT_EQ(File_Open("missing.txt"), 0u);
    EXPECT_TRUE(Traced("unable to open file missing.txt"));
    EXPECT_TRUE(Traced("PKR\t: data\\missing.txt - PKR_ReadFile: File missing.txt not found in dir data\\\r\n"));

    // The array holds 1 to 8 so that an unwanted copy would be noticed; zeros could hide one.
    uint8_t out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    File_Read(out);  // no file is open: nothing may be read
    EXPECT_TRUE(Traced("No file has been opened yet"));
    EXPECT_EQ(out[0], 1);

    // Starts at 99 to prove that a failed load writes 0 itself and does not leave the caller's old
    // value.
    uint32_t size = 99;
    EXPECT_EQ(File_LoadWhole("missing.txt", &size), nullptr);
    EXPECT_EQ(size, 0u);

    ASSERT_EQ(File_Open("readme.txt"), Readme.size());
    File_Read(nullptr);
    EXPECT_TRUE(Traced("Reading to NULL pointer"));
    File_FreeWhole(nullptr);
    EXPECT_TRUE(Traced("Cannot free null pointer"));

    // Forty characters are more than a member name may have, so the open is refused with its own
    // message, not with the one for a missing file.
    std::string longName(40, 'a');
    EXPECT_EQ(File_Open(longName.c_str()), 0u);
    EXPECT_TRUE(Traced("PKR\t: File name too long " + longName + "\r\n"));
}

// Tells the two read paths apart by filling the bounce buffer with MARK and looking at what is
// left of it. Whole sectors go directly to an aligned destination but through the buffer to an odd
// one, while a tail shorter than a sector goes through it in either case.
TEST_F(FileTest, SectorsGoStraightInOrThroughTheBounceBuffer) {
    struct SRow {
        const char* name;
        const ByteVec* data;
        size_t misalign;
        bool firstSectorBounced;  // the whole sectors went through the bounce buffer
        bool tailBounced;
    } rows[] = {
        {"size2049.bin", &Size2049, 1, true, true},    // one sector through the bounce buffer, then one byte
        {"size4096.bin", &Size4096, 0, false, false},  // two sectors straight in
        {"size2049.bin", &Size2049, 0, false, true},   // one sector straight in, then one byte
        {"readme.txt", &Readme, 0, false, true},       // less than a sector
    };
    Start();
    constexpr uint8_t MARK = 0xA5;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(File_Open(row.name), row.data->size());
        std::memset(FileBounceBuffer, MARK, FILE_BOUNCE_SIZE);
        // Aligned to 32 bytes, so misalign alone decides whether the destination is aligned. It is
        // larger than the biggest file plus the offset, which keeps the guard byte after the data
        // inside the array.
        alignas(32) static uint8_t buffer[8192 + 64];
        std::memset(buffer, MARK, sizeof buffer);
        uint8_t* dest = buffer + row.misalign;
        File_Read(dest);
        EXPECT_EQ(ByteVec(dest, dest + row.data->size()), *row.data);
        EXPECT_EQ(dest[row.data->size()], MARK);  // nothing beyond the file
        EXPECT_EQ(FileBusy.load(), 0);
        size_t tail = row.data->size() % PKRFILE_SECTOR;
        // Start of the last piece: for 2049 bytes the tail is 1 and starts at 2048; for 4096 there
        // is no tail and the last sector starts at 2048; for 6 bytes the tail is the whole file
        // and starts at 0.
        size_t tailStart = row.data->size() - (tail ? tail : PKRFILE_SECTOR);
        // The tail comes last and overwrites the front of the buffer. For size2049.bin byte 0
        // becomes 9, the file's byte 2048, even when a whole sector beginning with 1 passed
        // through before it.
        if (row.tailBounced)
            EXPECT_EQ(FileBounceBuffer[0], (*row.data)[tailStart]);
        else
            EXPECT_EQ(FileBounceBuffer[0], MARK);
        // A whole sector that went through the bounce buffer left its later bytes there.
        if (row.firstSectorBounced)
            EXPECT_EQ(FileBounceBuffer[PKRFILE_SECTOR - 1], (*row.data)[PKRFILE_SECTOR - 1]);
        else
            EXPECT_EQ(FileBounceBuffer[PKRFILE_SECTOR - 1], MARK);
    }
}

TEST_F(FileTest, FiveSlotsWithHandlesFromFEDown) {
    Start();
    PkrFileHandle h[PKRFILE_SLOTS];
    for (int i = 0; i < PKRFILE_SLOTS; ++i) {
        h[i] = PkrFile_Open("readme.txt");
        // A handle is 0xFE minus the slot's index, so the five slots give 0xFE down to 0xFA.
        EXPECT_EQ(h[i], PkrFileHandle(0xFE - i));
    }
    EXPECT_EQ(PkrFile_Open("readme.txt"), 0u);
    EXPECT_TRUE(Traced("PKR\t: TOO MANY OPEN FILES\r\n"));
    // 0xFC is slot 2, in the middle, so the next open shows that a freed slot is found again and
    // not just the end of the row.
    PkrFile_Close(0xFC);
    EXPECT_EQ(PkrFile_Open("size2049.bin"), 0xFCu);  // the first free slot
    uint32_t size = 0;
    EXPECT_EQ(PkrFile_GetSize(0xFC, &size), 1);
    EXPECT_EQ(size, 2049u);
    // h[2] is 0xFC, which now stands for size2049.bin, so this loop closes all five slots although
    // one was reopened.
    for (PkrFileHandle handle : h)
        PkrFile_Close(handle);
    for (const SPkrFileSlot& slot : PkrFileSlots)
        EXPECT_EQ(slot.mpData, nullptr);
}

TEST_F(FileTest, HandlesOutsideTheirRangesAreRefused) {
    Start();
    PkrFileHandle view = PkrFile_Open("Voice\\line01.bik");
    ASSERT_NE(view, 0u);
    uint8_t out[PKRFILE_SECTOR] = {};
    uint32_t size = 7;
    // Covers both sides of each range: 0xF9 lies just below the last slot, 0xFF just above the
    // first, and 0x1000 + PKRFILE_VIEWS just past the last view. 0xFE is in range but has nothing
    // open, and view is open but is not a slot, so the slot calls must refuse it too.
    for (PkrFileHandle bad : {0u, 0xF9u, 0xFFu, 0xFEu, 0x1000u + PKRFILE_VIEWS, view}) {
        SCOPED_TRACE(bad);
        // Cleared for each handle, so every one of them has to leave a trace of its own.
        Traces().clear();
        EXPECT_EQ(PkrFile_Read(bad, 1, out), 0);
        PkrFile_GetSize(bad, &size);
        EXPECT_EQ(size, 0u);
        EXPECT_FALSE(Traces().empty());
    }
    Traces().clear();
    PkrFile_Close(0x0FFF);
    EXPECT_TRUE(Traced("PKR\t: PkrFile_Close: bad file handle 00000FFF\r\n"));
    // The refusal works the other way as well: a slot handle is no view, and ReadView answers -1.
    EXPECT_EQ(PkrFile_ReadView(0xFE, 0, out, 4), -1);
    PkrFile_Close(view);
    EXPECT_EQ(PkrFile_ReadView(view, 0, out, 4), -1);  // closed
}

TEST_F(FileTest, BikMembersOfAFolderAreStreamedThroughAView) {
    struct SRow {
        const char* path;
        bool view;
    } rows[] = {
        {"Voice\\line01.bik", true},
        {"VOICE\\LINE02.bik", true},     // the ending compares whatever its case
        {"intro.bik", false},            // no folder: read whole like any file
        {"Voice\\line.bik.txt", false},  // contains ".bik" but does not end with it
    };
    Start();
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.path);
        PkrFileHandle h = PkrFile_Open(row.path);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(PkrFile_IsView(h), row.view);
        uint8_t first = 0;
        // The result alone separates the kinds: one byte read from a view, or -1 for a handle that
        // belongs to a slot.
        EXPECT_EQ(PkrFile_ReadView(h, 0, &first, 1), row.view ? 1 : -1);
        if (row.view) {
            EXPECT_GE(h, PKRFILE_VIEW_HANDLE_BASE);
        } else {
            // Closing at the end of each round leaves the slots free, so an ordinary open gets the
            // first one every time.
            EXPECT_EQ(h, 0xFEu);
        }
        PkrFile_Close(h);
    }
}

TEST_F(FileTest, AViewReadsTheMemberWhileOrdinaryReadsGoOn) {
    Start();
    PkrFileHandle h = PkrFile_Open("Voice\\line01.bik");
    ASSERT_GE(h, PKRFILE_VIEW_HANDLE_BASE);
    ByteVec first(100);
    ASSERT_EQ(PkrFile_ReadView(h, 0, first.data(), 100), 100);
    EXPECT_EQ(first, ByteVec(Stream.begin(), Stream.begin() + 100));

    // The archive is neither closed nor moved by the stream: a whole-file read works meanwhile.
    uint32_t size = 0;
    uint8_t* p = File_LoadWhole("size4096.bin", &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ByteVec(p, p + size), Size4096);
    File_FreeWhole(p);

    ByteVec tail(200);
    // 4900 + 200 would end at 5100, but the member has 5000 bytes, so 100 are copied and 100 is
    // returned.
    EXPECT_EQ(PkrFile_ReadView(h, 4900, tail.data(), 200), 100);  // cut at the member's end
    EXPECT_EQ(ByteVec(tail.begin(), tail.begin() + 100), ByteVec(Stream.end() - 100, Stream.end()));
    // Reading at the very end gives 0, not -1, so a stream can tell its end from a bad handle.
    EXPECT_EQ(PkrFile_ReadView(h, 5000, tail.data(), 10), 0);
    PkrFile_Close(h);
}

TEST_F(FileTest, StreamThreadAndMainThreadReadTogether) {
    Start();
    // The stream side opens, reads and closes its view itself; the slots stay with the main thread.
    bool streamOk = true;
    // The thread uses views and the main thread uses slots, so they share the archive but no
    // handle. Each side writes its own flag, and streamOk is read only after join, which makes
    // plain bools enough.
    std::thread stream([&] {
        PkrFileHandle h = PkrFile_Open("Voice\\line01.bik");
        if (!PkrFile_IsView(h)) {
            streamOk = false;
            return;
        }
        ByteVec chunk(1000);
        for (int pass = 0; pass < 50; ++pass)
            for (uint64_t pos = 0; pos < Stream.size(); pos += chunk.size())
                if (PkrFile_ReadView(h, pos, chunk.data(), uint32_t(chunk.size())) != 1000 ||
                    !std::equal(chunk.begin(), chunk.end(), Stream.begin() + long(pos)))
                    streamOk = false;
        PkrFile_Close(h);
    });
    bool mainOk = true;
    for (int pass = 0; pass < 50; ++pass) {
        uint32_t size = 0;
        // Alternates a compressed member with a stored one, so both ways of loading run beside the
        // stream.
        uint8_t* p = File_LoadWhole(pass % 2 ? "lowres\\model.psx" : "size2049.bin", &size);
        mainOk = mainOk && p && ByteVec(p, p + size) == (pass % 2 ? Model : Size2049);
        if (p) File_FreeWhole(p);
    }
    stream.join();
    EXPECT_TRUE(streamOk);
    EXPECT_TRUE(mainOk);
    EXPECT_FALSE(Traced("PKR\t: TOO MANY OPEN FILES\r\n"));
}

TEST_F(FileTest, ViewsAreRefusedForPackedMembersAndWhenAllAreOpen) {
    Start();
    // A compressed member is refused with the same message as a missing one, though it does exist
    // in the archive.
    EXPECT_EQ(PkrFile_Open("Voice\\packed.bik"), 0u);
    EXPECT_TRUE(Traced("PKR\t: Bad BIK file name Voice\\packed.bik\r\n"));
    EXPECT_EQ(PkrFile_Open("Voice\\missing.bik"), 0u);
    EXPECT_TRUE(Traced("PKR\t: Bad BIK file name Voice\\missing.bik\r\n"));

    PkrFileHandle open[PKRFILE_VIEWS];
    for (int i = 0; i < PKRFILE_VIEWS; ++i) {
        // Opening one member several times gives a separate view each time, numbered upwards from
        // the base, whereas slot handles count down.
        open[i] = PkrFile_Open("Voice\\line01.bik");
        EXPECT_EQ(open[i], PKRFILE_VIEW_HANDLE_BASE + PkrFileHandle(i));
    }
    Traces().clear();
    // One open too many leaves two messages: the lack of a free view, and the name that could not
    // be opened.
    EXPECT_EQ(PkrFile_Open("Voice\\line01.bik"), 0u);
    EXPECT_TRUE(Traced("PKR\t: TOO MANY OPEN FILES\r\n"));
    EXPECT_TRUE(Traced("PKR\t: Bad BIK file name Voice\\line01.bik\r\n"));
    for (PkrFileHandle v : open)
        PkrFile_Close(v);
    // Views take no slot: all five slots stay free.
    for (const SPkrFileSlot& slot : PkrFileSlots)
        EXPECT_EQ(slot.mpData, nullptr);
}

TEST_F(FileTest, ArchivesAreFoundWhateverTheirCaseOnDisk) {
    // SetUp has already written data.pkr in lower case, so it is renamed before File_Init looks
    // for it.
    std::filesystem::rename("data.pkr", "DATA.PKR");
    ASSERT_TRUE(CPkrWriter().Dir("data\\movie\\").Stored("intro.bik", Loose).Write("MEDIA.PKR"));
    File_Init();
    EXPECT_NE(DataArchive, nullptr);
    EXPECT_TRUE(Traced("PKR\t: Name       : DATA.PKR\r\n"));
    EXPECT_TRUE(Traced("PKR\t: N.O. Dir   : 3\r\n"));
    EXPECT_TRUE(Traced("PKR\t: N.O. Files : 10\r\n"));
    EXPECT_TRUE(Traced("CDPATH: C: - NOT FOUND\r\n"));
    EXPECT_EQ(MediaInCurrentFolder, 1);
    EXPECT_NE(MediaArchive, nullptr);
    EXPECT_EQ(File_Open("readme.txt"), Readme.size());

    // Mounting again finds both open.
    Traces().clear();
    PkrFile_Mount();
    EXPECT_TRUE(Traced("PKR\t: PKR DATA.PKR already open\r\n"));
    // Two messages are expected, one for the data archive and one for the media archive.
    EXPECT_EQ(std::count_if(Traces().begin(), Traces().end(),
                            [](const std::string& t) { return t.find("already open") != std::string::npos; }),
              2);
}

TEST_F(FileTest, MissingArchivesFailEveryOpen) {
    std::filesystem::remove("data.pkr");
    File_Init();
    EXPECT_EQ(DataArchive, nullptr);
    EXPECT_EQ(MediaArchive, nullptr);
    EXPECT_EQ(MediaInCurrentFolder, 0);
    EXPECT_EQ(File_Open("readme.txt"), 0u);
    EXPECT_EQ(PkrFile_Open("Voice\\line01.bik"), 0u);
    PkrFile_Unmount();
    // Cleared between the two calls, so the count of 2 comes from a single unmount, which reports
    // once for each archive.
    Traces().clear();
    PkrFile_Unmount();
    EXPECT_EQ(std::count(Traces().begin(), Traces().end(), "PKR\t: No PKR currently open.\r\n"), 2);
}

TEST_F(FileTest, FileExitEndsTheFileApiAndUnmountLeavesItAlone) {
    Start();
    ASSERT_EQ(File_Open("readme.txt"), Readme.size());
    // Called with a file still open: ending the API must also close that file's slot, or its data
    // would stay allocated.
    File_Exit();
    EXPECT_EQ(FileHandle, 0u);
    EXPECT_EQ(FileBounceBuffer, nullptr);
    EXPECT_EQ(FileSysStarted, 0);
    for (const SPkrFileSlot& slot : PkrFileSlots)
        EXPECT_EQ(slot.mpData, nullptr);
    PkrFile_Unmount();
    EXPECT_EQ(DataArchive, nullptr);

    // The archive was unmounted just above, so the open that follows works only because File_Init
    // mounts again.
    File_Init();  // a second run starts afresh
    EXPECT_NE(FileBounceBuffer, nullptr);
    EXPECT_EQ(File_Open("readme.txt"), Readme.size());
    PkrFile_Unmount();  // the layer below never ends the file API above it
    EXPECT_EQ(FileSysStarted, 1);
    EXPECT_NE(FileBounceBuffer, nullptr);
}

TEST_F(FileTest, StreamedMembersCannotBeOpenedAsFiles) {
    Start();
    // A streamed member opens as a view, which the whole-file API cannot read, so the call has to
    // close that view before it reports failure.
    EXPECT_EQ(File_Open("Voice\\line01.bik"), 0u);
    EXPECT_TRUE(Traced("unable to open file Voice\\line01.bik"));
    EXPECT_EQ(FileHandle, 0u);
    uint32_t size = 99;
    EXPECT_EQ(File_LoadWhole("VOICE\\LINE02.bik", &size), nullptr);
    EXPECT_EQ(size, 0u);
    // The views were given back: both can be opened again.
    PkrFileHandle views[PKRFILE_VIEWS];
    for (PkrFileHandle& v : views)
        EXPECT_TRUE(PkrFile_IsView(v = PkrFile_Open("Voice\\line01.bik")));
    for (PkrFileHandle v : views)
        PkrFile_Close(v);
    EXPECT_TRUE(File_Exists("Voice\\line01.bik"));  // a stream can still find it
}

TEST_F(FileTest, ASecondReadGivesTheWholeFileAgain) {
    struct SRow {
        const char* name;
        const ByteVec* data;
        size_t misalign;
    } rows[] = {
        {"readme.txt", &Readme, 0},
        {"size2049.bin", &Size2049, 1},
        {"size4096.bin", &Size4096, 0},
    };
    Start();
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(File_Open(row.name), row.data->size());
        alignas(32) static uint8_t buffer[8192 + 64];
        for (int pass = 0; pass < 2; ++pass) {
            // Filled anew before each pass, so the second comparison cannot succeed on bytes left
            // by the first. The file is not opened again between the passes, so File_Read itself
            // has to start from the beginning.
            std::memset(buffer, 0xA5, sizeof buffer);
            uint8_t* dest = buffer + row.misalign;
            File_Read(dest);
            EXPECT_EQ(ByteVec(dest, dest + row.data->size()), *row.data) << "pass " << pass;
        }
    }
}

TEST_F(FileTest, BusyAndEmptyFiles) {
    Start();
    // File_Open only complains about the unfinished read; it then resets the flag and opens the
    // new file all the same.
    FileBusy = FILE_BUSY_READING;  // as if a read were still copying
    EXPECT_EQ(File_Open("readme.txt"), Readme.size());
    EXPECT_TRUE(Traced("Previous file not finished loading"));
    EXPECT_EQ(FileBusy.load(), 0);

    // The archive refuses a member of no size, so an empty member fails like a missing one.
    Traces().clear();
    uint32_t size = 99;
    EXPECT_EQ(File_LoadWhole("empty.bin", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(Traced("unable to open file empty.bin"));
    EXPECT_EQ(FileHandle, 0u);
    EXPECT_FALSE(File_Exists("empty.bin"));

    // An open file of no size reads nothing.
    ASSERT_EQ(File_Open("readme.txt"), Readme.size());
    // Set by hand, because an empty member can never be opened and this branch of File_Read could
    // not be reached otherwise.
    FileSize = 0;
    uint8_t out[4] = {7, 7, 7, 7};
    File_Read(out);
    EXPECT_TRUE(Traced("Empty file"));
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(FileBusy.load(), 0);
}

TEST_F(FileTest, LongCurrentFoldersNeverOverflow) {
    struct SRow {
        size_t length;      // of the current folder
        const char* trace;  // begins the expected trace
    } rows[] = {
        {255, "PKR\t: Path too long: "},                             // the folder fits, folder + Media.pkr does not
        {300, "PKR\t: Current folder does not fit 259 characters"},  // not even the folder fits
    };
    // With 255 characters, a separator and the nine of Media.pkr make 265, over the limit of 259;
    // with 300 the folder alone is over it. In both cases the media archive is given up and the
    // data archive still opens.
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.length);
        std::filesystem::path deep = mDir.path();
        while (deep.string().size() < row.length) {
            // Builds the path to an exact length, keeping one character for the separator and each
            // name at 200 or less, since file systems commonly stop at 255. From a base of 20
            // characters to 255, it adds 200 and then 33, giving 221 and then 255.
            size_t want = std::min<size_t>(200, row.length - deep.string().size() - 1);
            deep /= std::string(std::max<size_t>(want, 1), 'd');
        }
        ASSERT_EQ(deep.string().size(), row.length);
        std::filesystem::create_directories(deep);
        std::filesystem::current_path(deep);
        ASSERT_TRUE(DataArchiveFixture().Write("data.pkr"));
        ASSERT_TRUE(CPkrWriter().Dir("data\\movie\\").Stored("intro.bik", Loose).Write("Media.pkr"));
        Traces().clear();
        PkrFile_Mount();
        // rfind from position 0 tests for a beginning only, as the rest of the message may vary
        // with the temporary folder.
        EXPECT_TRUE(std::any_of(Traces().begin(), Traces().end(),
                                [&](const std::string& t) { return t.rfind(row.trace, 0) == 0; }));
        EXPECT_NE(DataArchive, nullptr);  // data.pkr is opened relative to the current folder
        EXPECT_EQ(File_Open("readme.txt"), Readme.size());
        PkrFile_Unmount();
        // Goes back up before the next row and before the temporary folder is removed, so neither
        // happens from inside the deep folder.
        std::filesystem::current_path(mDir.path());
    }
}

TEST_F(FileTest, AnUnusableDataArchiveIsToldOnceOnStandardError) {
    const std::string folder = std::filesystem::current_path().string();
    struct SRow {
        const char* what;
        // A plain function pointer, so these lambdas may capture nothing; they act on the current
        // folder.
        void (*make)();
        std::string error;
    } rows[] = {
        {"missing", [] {}, "vantor: cannot open the game archive " + folder + "/data.pkr: No such file or directory\n"},
        {"named pipe", [] { ASSERT_EQ(mkfifo("data.pkr", 0666), 0); },
         "vantor: cannot open the game archive " + folder + "/data.pkr: not a regular file\n"},
        {"folder", [] { std::filesystem::create_directory("data.pkr"); },
         "vantor: cannot open the game archive " + folder + "/data.pkr: not a regular file\n"},
        {"not an archive", [] { ASSERT_TRUE(Fix_WriteFile("data.pkr", ByteVec(64, 0x41))); },
         "vantor: cannot open the game archive " + folder +
             "/data.pkr: data.pkr is not a valid PKR. Magic code 41414141 isn't correct, should be 33524B50\n"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // remove_all also clears a folder or a pipe left by the row before, which would make the
        // next mkfifo or create_directory meet an existing name.
        std::filesystem::remove_all("data.pkr");
        row.make();
        mpCapture->Clear();
        File_Init();  // mounts; the hardware start has mounted once already in the game
        // A second failed attempt on purpose: the comparison with a list of exactly one line
        // proves that the repeat adds nothing to standard error.
        PkrFile_Mount();
        EXPECT_EQ(DataArchive, nullptr);
        EXPECT_EQ(mpCapture->Errors(), std::vector<std::string>{row.error});
        EXPECT_EQ(File_Open("readme.txt"), 0u);  // the game goes on; every open fails
        File_Exit();
        PkrFile_Unmount();
    }
    // A good archive says nothing there.
    std::filesystem::remove_all("data.pkr");
    ASSERT_TRUE(DataArchiveFixture().Write("data.pkr"));
    // Drops the error lines of the rows above, so the check for silence covers this start alone.
    mpCapture->Clear();
    Start();
    EXPECT_TRUE(mpCapture->Errors().empty());
}

TEST_F(FileTest, AMediaArchiveThatIsNoRegularFileIsNotUsed) {
    // A pipe and a folder both carry the right name but cannot serve as an archive; the media
    // archive is skipped with a trace while the data archive works as usual.
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        std::filesystem::remove_all("Media.pkr");
        if (pipe)
            ASSERT_EQ(mkfifo("Media.pkr", 0666), 0);
        else
            std::filesystem::create_directory("Media.pkr");
        mpCapture->Clear();
        File_Init();  // returns at once: a pipe without a writer would block an ordinary open
        const std::string path = (std::filesystem::current_path() / "Media.pkr").string();
        EXPECT_TRUE(Traced("PKR\t: " + path + " not used: not a regular file\r\n"));
        EXPECT_EQ(MediaInCurrentFolder, 0);
        EXPECT_EQ(MediaArchive, nullptr);
        EXPECT_NE(DataArchive, nullptr);
        EXPECT_EQ(File_Open("readme.txt"), Readme.size());
        EXPECT_TRUE(mpCapture->Errors().empty());  // the movies are optional
        File_Exit();
        PkrFile_Unmount();
    }
}
