// The seconds-since-midnight clock.
#pragma once

#include "console/platform.h"

namespace console {

// ((((h*60+m)*60+s)*100+c)/100 in extended precision, rounded to single precision:
// 12:34:56.78 gives 45296.78125. Read afresh at every call.
float seconds_since_midnight(Clock& clock);

}  // namespace console
