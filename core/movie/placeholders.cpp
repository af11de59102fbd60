// Placeholders for the movie player, not built yet: each records its call and gives a neutral result, so the
// spine runs end to end. Deleted by the work that builds the movie player.
#include "core/movie/movie.h"
#include "core/util/stublog.h"

// Movies: none is found, so the logo step passes at once.
void Movie_InitSound() { Stub_Record("Movie_InitSound"); }
void Movie_Play(int32_t, int32_t, int32_t, float) { Stub_Record("Movie_Play"); }
void Movie_Stop() { Stub_Record("Movie_Stop"); }

// What the baddy scripts use.
int32_t MovieFrameCounter = 0;
void Movie_SelectTrack(int32_t) { Stub_Record("Movie_SelectTrack"); }
