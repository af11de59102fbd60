// The officer's insides are the engine's: the police and SWAT rows sit beside the class in cop_engine.h.
#pragma once

#include "enemies/police/cop_engine.h"
