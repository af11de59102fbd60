#include "world/base/hero_record.h"

SHeroRecord HeroRecord;
SHeroCalls HeroCalls;
