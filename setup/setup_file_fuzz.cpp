// Fuzzes the set-up file's reader: any bytes give a set-up within every range or one printable
// line that says where and why; nothing may crash, and a set-up read is the same when its check
// text is read back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "setup/setup_file.h"
#include "setup/setup_text.h"

namespace {

bool within_ranges(const setup::ThermocoupleSetup& tc) {
    const bool limits_ok =
        (!tc.low_c ||
         (*tc.low_c >= setup::lowest_limit_c && *tc.low_c <= setup::highest_limit_c)) &&
        (!tc.high_c ||
         (*tc.high_c >= setup::lowest_limit_c && *tc.high_c <= setup::highest_limit_c)) &&
        (!tc.low_c || !tc.high_c || *tc.low_c < *tc.high_c);
    return tc.gain >= setup::lowest_gain && tc.gain <= setup::highest_gain &&
           tc.offset_c >= -setup::largest_offset_c && tc.offset_c <= setup::largest_offset_c &&
           tc.deadband_c >= 0.0 && tc.deadband_c <= setup::largest_deadband_c && limits_ok &&
           tc.name.size() <= setup::longest_thermocouple_name;
}

bool within_ranges(const setup::ModuleSetup& module) {
    return module.amplifier_gain >= static_cast<float>(setup::lowest_amplifier_gain) &&
           module.amplifier_gain <= static_cast<float>(setup::highest_amplifier_gain) &&
           module.cj_scale_mv_per_k >= static_cast<float>(setup::lowest_cj_scale_mv_per_k) &&
           module.cj_scale_mv_per_k <= static_cast<float>(setup::highest_cj_scale_mv_per_k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const setup::SetupReading reading = setup::parse_setup_text(text, "/f.toml");
    if (!reading.setup) {
        if (reading.refusal.empty() || reading.refusal.find('\n') != std::string::npos) {
            __builtin_trap();
        }
        for (const char c : reading.refusal) {
            if (c < ' ' || c > '~') {
                __builtin_trap();  // a refusal goes to a terminal
            }
        }
        return 0;
    }
    setup::RunSetup run;
    run.modules = reading.setup->monitor.modules.value_or(physics::default_module_count);
    if (!physics::is_module_count(run.modules)) {
        __builtin_trap();
    }
    for (int module = 0; module < setup::largest_module_count; ++module) {
        // A table for a module beyond those read is refused, so theirs stay the defaults.
        if (module >= run.modules &&
            !(reading.setup->module_setups[module] == setup::ModuleSetup{})) {
            __builtin_trap();
        }
        if (!within_ranges(reading.setup->module_setups[module])) {
            __builtin_trap();
        }
        run.module_setups[module] = reading.setup->module_setups[module];
        for (int tc = 0; tc < setup::thermocouples_per_module; ++tc) {
            const setup::ThermocoupleSetup& read = reading.setup->thermocouples[module][tc];
            if (!within_ranges(read) ||
                (module >= run.modules && !(read == setup::ThermocoupleSetup{}))) {
                __builtin_trap();
            }
            run.thermocouples[module][tc] = read;
        }
    }
    // The check text is a set-up file that gives the same thermocouples back.
    const setup::SetupReading again =
        setup::parse_setup_text(setup::check_text(reading.setup->monitor, run), "/f.toml");
    if (!again.setup) {
        __builtin_trap();
    }
    if (again.setup->monitor.modules.value_or(physics::default_module_count) != run.modules ||
        again.setup->monitor.interval_s != reading.setup->monitor.interval_s) {
        __builtin_trap();
    }
    for (int module = 0; module < setup::largest_module_count; ++module) {
        if (!(again.setup->module_setups[module] == run.module_setups[module])) {
            __builtin_trap();
        }
        if (module >= run.modules) {
            continue;  // neither read nor written out
        }
        for (int tc = 0; tc < setup::thermocouples_per_module; ++tc) {
            setup::ThermocoupleSetup expected = run.thermocouples[module][tc];
            if (!expected.type) {
                expected.type = physics::ThermocoupleType::k;
            }
            if (!(again.setup->thermocouples[module][tc] == expected)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
