// The front end's flags that lower layers read.
#include "core/system/play_flags.h"

int32_t DemoPlay = 0;
uint8_t KidModeControls = 0;
uint8_t CheatAlternativeStart = 0;

uint8_t ElsewhenContest = 0;
uint8_t CheatUnlimitedWebbing = 0;
uint8_t CheatPulsatingHead = 0;
uint8_t CheatStickFigure = 0;
uint8_t CheatCartoon = 0;
uint8_t CheatInvulnerable = 0;
int32_t TrainingKills = 0;
uint8_t WorldFrozen = 0;
