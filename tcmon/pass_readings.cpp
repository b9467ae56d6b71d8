// Counting the readings the board answered in a pass.
#include "tcmon/pass_readings.h"

namespace tcmon {

int readings_taken(const record::PassRecord& pass) {
    int taken = 0;
    for (int index = 0; index < pass.module_count; ++index) {
        const record::ModuleReadings& module = pass.modules[static_cast<std::size_t>(index)];
        for (const record::ThermocoupleReading& reading : module.thermocouples) {
            taken += reading.status == record::ReadingStatus::failed ? 0 : 1;
        }
    }
    return taken;
}

}  // namespace tcmon
