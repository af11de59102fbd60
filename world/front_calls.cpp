// The front end's calls, empty until the front end installs them.
#include "world/front_calls.h"

SFrontCalls FrontCalls = {};
