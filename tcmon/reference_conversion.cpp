// A thermocouple signal and its module's cold-junction sensor to degrees Celsius by the ITS-90
// reference functions, with LOW and HIGH where the result lies beyond them.
#include "tcmon/reference_conversion.h"

#include "physics/installation.h"

namespace tcmon {

namespace {

// tc_signal counts hundredths of a millivolt.
constexpr double signal_units_per_mv = 100.0;

ReferenceOutcome beyond(physics::RangeSide side) {
    return side == physics::RangeSide::below ? ReferenceOutcome::low : ReferenceOutcome::high;
}

}  // namespace

double reference_cold_junction_c(double cold_junction_mv, double cj_scale_mv_per_k) {
    return cold_junction_mv / cj_scale_mv_per_k - physics::thermodynamic_zero_c_k;
}

ReferenceTemperature convert_reference(physics::ThermocoupleType type, float tc_signal,
                                       double cold_junction_c) {
    const physics::RangedValue cold_junction_emf = physics::its90_emf_mv(type, cold_junction_c);
    if (!cold_junction_emf.inside()) {
        return {beyond(cold_junction_emf.side), 0.0f};
    }
    const double emf_mv =
        static_cast<double>(tc_signal) / signal_units_per_mv + cold_junction_emf.value;
    const physics::RangedValue temperature = physics::its90_temperature_c(type, emf_mv);
    if (!temperature.inside()) {
        return {beyond(temperature.side), 0.0f};
    }
    return {ReferenceOutcome::temperature, static_cast<float>(temperature.value)};
}

ReferenceTemperature convert_reference(physics::ThermocoupleType type, float tc_signal,
                                       float cold_junction_mv, float cj_scale_mv_per_k) {
    return convert_reference(type, tc_signal,
                             reference_cold_junction_c(static_cast<double>(cold_junction_mv),
                                                       static_cast<double>(cj_scale_mv_per_k)));
}

}  // namespace tcmon
