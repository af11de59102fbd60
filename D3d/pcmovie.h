// PC movies: full-screen Bink movies from the media archive.
#pragma once

#include "core/file/pcmovie_mount.h"
