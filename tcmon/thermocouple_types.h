// The thermocouple type of each thermocouple the monitor reads, by module and thermocouple
// number.
#pragma once

#include <array>

#include "physics/its90.h"
#include "tcmon/monitor_settings.h"

namespace tcmon {

// Thermocouples are numbered 1 to thermocouples_per_module as the screen's rows "TC #  N" count
// them, not by input: thermocouples 1 and 2 are on inputs 1 and 2, and 3 to 6 on inputs 4 to 7,
// above the cold-junction input. Every thermocouple is type K unless set otherwise.
class ThermocoupleTypes {
  public:
    static constexpr int module_count = largest_module_count;

    // module 0 to module_count - 1, tc_number 1 to thermocouples_per_module.
    physics::ThermocoupleType of_thermocouple(int module, int tc_number) const {
        return types_[module][tc_number - 1];
    }
    // input: one of the module's thermocouple inputs (not the zero reference or the cold
    // junction).
    physics::ThermocoupleType of_input(int module, int input) const {
        return of_thermocouple(module, thermocouple_number(input));
    }

    void set_thermocouple(int module, int tc_number, physics::ThermocoupleType type) {
        types_[module][tc_number - 1] = type;
    }
    void set_all(physics::ThermocoupleType type) {
        for (auto& module_types : types_) {
            module_types.fill(type);
        }
    }

    bool operator==(const ThermocoupleTypes&) const = default;

  private:
    using ModuleTypes = std::array<physics::ThermocoupleType, thermocouples_per_module>;
    std::array<ModuleTypes, module_count> types_ = [] {
        std::array<ModuleTypes, module_count> all{};
        for (auto& module_types : all) {
            module_types.fill(physics::ThermocoupleType::k);
        }
        return all;
    }();
};

}  // namespace tcmon
