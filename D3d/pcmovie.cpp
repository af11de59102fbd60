// The PC movie layer: opens a movie from Media.pkr or as a loose file, copies each due frame into the
// movie surface, puts it on the back buffer and presents it.
#include "D3d/pcmovie.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "D3d/dxerror.h"
#include "D3d/dxinit.h"
#include "D3d/dxpoly.h"
#include "core/file/pkrfile.h"
#include "core/movie/movie.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"

std::unique_ptr<IPlatBink> MovieStream;
uint8_t MovieFile = 0;
std::unique_ptr<IPlatSurface> MovieSurface;
int32_t MovieSurfaceType = 0;
uint32_t MovieFramesShown = 0;

namespace {
constexpr const char* MOVIE_DIR = "data\\movie\\";

// The loose file data/movie/<name> under the current folder, each part matched whatever its case.
bool LooseMoviePath(const char* pName, char (&path)[HOSTFS_PATH_SIZE]) {
    char folder[HOSTFS_PATH_SIZE], found[HOSTFS_PATH_SIZE];
    std::snprintf(folder, sizeof folder, "%s", CurrentFolder[0] ? CurrentFolder : ".");
    for (const char* pPart : {"data", "movie", pName}) {
        const char* pOnDisk = HostFs_FindName(folder, pPart, found, sizeof found) ? found : pPart;
        char next[HOSTFS_PATH_SIZE];
        if (!HostFs_JoinPath(next, sizeof next, folder, pOnDisk)) return false;
        std::memcpy(folder, next, sizeof folder);
    }
    std::memcpy(path, folder, sizeof path);
    return true;
}

std::unique_ptr<IPlatBink> OpenFromMedia(const char* pName) {
    PKR_FILEINFO info{};
    SPkrMemberView view{};
    if (!PKR_GetFileInfo(MediaArchive, MOVIE_DIR, pName, &info) || int32_t(info.offset) == -1 ||
        !PKR_GetMemberView(MediaArchive, MOVIE_DIR, pName, &view)) {
        char error[PKR_ERROR_SIZE];
        PKR_GetLastError(error, sizeof error);
        Sys_Assert("PKR\t: %s%s - %s\r\n", MOVIE_DIR, pName, error);
        return nullptr;
    }
    if (!PKR_LockFile(MediaArchive)) {
        Sys_Assert("PKR\t: %s already locked\r\n", PKR_GetPath(MediaArchive));
        return nullptr;
    }
    std::string error;
    auto stream = Plat_BinkOpenView(view.fd, view.offset, view.length, &error);
    if (!stream) {
        PKR_UnlockFile(MediaArchive);
        Sys_Assert("\t\tMovie %s: %s\r\n", pName, error.c_str());
        return nullptr;
    }
    MovieFile = 1;
    return stream;
}

// A lost surface is restored and the call tried once more; any other failure is fatal.
template <typename Fn>
void Checked(IPlatSurface& surface, Fn&& call) {
    PlatResult r = call();
    if (r == PLATERR_SURFACELOST) {
        if (PlatResult restored = surface.Restore(); Plat_Failed(restored)) {
            DXINIT_ReportD3DError(restored, DXERROR_FILE_PCMOVIE, __LINE__);
            DXINIT_FatalExit(restored);
            return;
        }
        r = call();
    }
    if (Plat_Failed(r)) {
        DXINIT_ReportD3DError(r, DXERROR_FILE_PCMOVIE, __LINE__);
        DXINIT_FatalExit(r);
    }
}
}  // namespace

void PCMOVIE_SetVolume(int32_t volume) {
    if (!MovieStream) return;
    MovieStream->SetVolume(uint32_t(volume) * 32768 / 255);
    MovieStream->SetPan(0x8000);
}

bool PCMOVIE_Open(const char* pName, int32_t fullScreen) {
    Movie_InitSound();
    PCMOVIE_Close();
    if (!fullScreen) Sys_Assert("Request to play a non-full screen movie!");
    Sys_Assert("\t\tMOVIE PLAYING movie\\%s\r\n", pName);
    if (MediaArchive) {
        MovieStream = OpenFromMedia(pName);
    } else {
        char path[HOSTFS_PATH_SIZE];
        std::string error;
        if (LooseMoviePath(pName, path)) MovieStream = Plat_BinkOpenFile(path, &error);
    }
    if (!MovieStream) {
        Sys_Assert("\t\tUnable to open movie file %s\r\n", pName);
        PCMOVIE_Close();
        return false;
    }
    MovieStream->SetVideo(true);
    MovieFramesShown = 0;
    // The surface has the back buffer's size and format: the copy scales the picture into it, and the
    // blit onto the back buffer is then a plain copy.
    if (DXDirectDraw && DXBackBuffer) {
        const PlatResult r = DXDirectDraw->CreateSurface(EPlatSurfaceKind::Offscreen, DXBackBuffer->Width(),
                                                         DXBackBuffer->Height(), DXBackBuffer->Format(), MovieSurface);
        if (Plat_Failed(r)) {
            DXINIT_ReportD3DError(r, DXERROR_FILE_PCMOVIE, __LINE__);
            DXINIT_FatalExit(r);
            PCMOVIE_Close();
            return false;
        }
        MovieSurfaceType =
            Plat_BinkSupportsFormat(MovieSurface->Format()) ? int32_t(MovieSurface->Format().mBitCount) : 0;
        if (MovieSurfaceType == 0)
            Sys_Assert("Bink: Unsupported primary surface format %d.", int(MovieSurface->Format().mBitCount));
    }
    Win_PumpMessages();
    return true;
}

bool PCMOVIE_Frame(bool* pShown) {
    if (pShown) *pShown = false;
    if (!MovieStream) return false;
    if (MovieStream->Wait()) return true;
    if (!MovieStream->DoFrame()) {
        Sys_Assert("\t\tMovie unreadable at frame %u\r\n", unsigned(MovieStream->CurrentFrame()));
        PCMOVIE_Close();
        return false;
    }
    if (MovieSurface && MovieSurfaceType != 0 && DXBackBuffer) {
        Checked(*MovieSurface, [] { return MovieStream->CopyToSurface(*MovieSurface); });
        if (!MovieStream) return false;  // a fatal exit closed everything
        Checked(*DXBackBuffer, [] { return DXBackBuffer->Blt(MovieSurface.get(), true); });
        DXPOLY_Flip();
    }
    ++MovieFramesShown;
    if (pShown) *pShown = true;
    if (!MovieStream) return false;
    if (MovieStream->CurrentFrame() != MovieStream->FrameCount()) {
        MovieStream->NextFrame();
        return true;
    }
    PCMOVIE_Close();
    return false;
}

void PCMOVIE_Close() {
    MovieStream.reset();
    if (MovieFile && MediaArchive) PKR_UnlockFile(MediaArchive);
    MovieFile = 0;
    MovieSurface.reset();
    MovieSurfaceType = 0;
}
