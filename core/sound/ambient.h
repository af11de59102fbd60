// Ambient sound sequencer and fight music.
#pragma once

void Ambient_Update();
