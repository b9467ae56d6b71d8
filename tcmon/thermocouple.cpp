// Thermocouple signal and cold-junction temperature to degrees Celsius, by segment tables.
#include "tcmon/thermocouple.h"

#include <array>
#include <limits>

namespace tcmon {

namespace {

// Marks the last segment of a table, which has no upper bound.
constexpr float no_bound = std::numeric_limits<float>::infinity();

constexpr std::array<ThermocoupleSegment, 10> type_k_segments{{
    {326.0f, 0.0f, 4.07f, 0.0f},
    {654.0f, 326.0f, 4.11f, 80.0f},
    {1137.0f, 654.0f, 4.02f, 160.0f},
    {1935.0f, 1137.0f, 4.2f, 280.0f},
    {2932.0f, 1935.0f, 4.26f, 470.0f},
    {3614.0f, 2932.0f, 4.11f, 704.0f},
    {4276.0f, 3614.0f, 3.94f, 870.0f},
    {4811.0f, 4276.0f, 3.77f, 1038.0f},
    {5241.0f, 4811.0f, 3.58f, 1180.0f},
    {no_bound, 5241.0f, 3.43f, 1300.0f},
}};

// Type T alone has segments below signal 0: the third segment is the one through 0 degrees.
constexpr std::array<ThermocoupleSegment, 8> type_t_segments{{
    {-112.0f, -112.0f, 3.53f, -30.0f},
    {0.0f, 0.0f, 3.74f, 0.0f},
    {202.0f, 0.0f, 4.04f, 0.0f},
    {474.0f, 202.0f, 4.53f, 50.0f},
    {822.0f, 474.0f, 4.968f, 110.0f},
    {1256.0f, 822.0f, 5.425f, 180.0f},
    {1780.0f, 1256.0f, 5.825f, 260.0f},
    {no_bound, 1780.0f, 6.15f, 350.0f},
}};

constexpr std::array<ThermocoupleSegment, 7> type_e_segments{{
    {366.0f, 0.0f, 6.1f, 0.0f},
    {836.0f, 366.0f, 6.72f, 60.0f},
    {1487.0f, 836.0f, 7.223f, 130.0f},
    {2494.0f, 1487.0f, 7.74f, 220.0f},
    {5633.0f, 2494.0f, 8.049f, 350.0f},
    {6878.0f, 5633.0f, 7.785f, 740.0f},
    {no_bound, 6878.0f, 7.6f, 900.0f},
}};

constexpr std::array<ThermocoupleSegment, 5> type_j_segments{{
    {411.0f, 0.0f, 5.2f, 0.0f},
    {2738.0f, 411.0f, 5.527f, 79.0f},
    {3367.0f, 2738.0f, 5.72f, 500.0f},
    {3911.0f, 3367.0f, 6.05f, 610.0f},
    {no_bound, 3911.0f, 6.33f, 700.0f},
}};

// The first segment whose bound lies above the signal (a signal on a bound belongs to the
// segment after it); the last segment when no bound does.
const ThermocoupleSegment& segment_for(const ThermocoupleTable& table, float signal) {
    const auto last = table.segments.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        if (table.segments[i].upper_bound > signal) {
            return table.segments[i];
        }
    }
    return table.segments[last];
}

}  // namespace

const ThermocoupleTable type_k_table{4.07f, type_k_segments};
const ThermocoupleTable type_t_table{4.04f, type_t_segments};
const ThermocoupleTable type_e_table{6.1f, type_e_segments};
const ThermocoupleTable type_j_table{5.2f, type_j_segments};

const ThermocoupleTable* thermocouple_table(physics::ThermocoupleType type) {
    switch (type) {
        case physics::ThermocoupleType::k:
            return &type_k_table;
        case physics::ThermocoupleType::t:
            return &type_t_table;
        case physics::ThermocoupleType::e:
            return &type_e_table;
        case physics::ThermocoupleType::j:
            return &type_j_table;
        case physics::ThermocoupleType::b:
        case physics::ThermocoupleType::n:
        case physics::ThermocoupleType::r:
        case physics::ThermocoupleType::s:
            break;
    }
    return nullptr;
}

float convert_thermocouple(const ThermocoupleTable& table, float tc_signal, float cold_junction_c) {
    // The compensated signal is stored, so both the segment choice and the line use the
    // single-precision value.
    const float compensated = static_cast<float>(
        static_cast<double>(cold_junction_c) * static_cast<double>(table.compensation_factor) +
        static_cast<double>(tc_signal));
    const ThermocoupleSegment& segment = segment_for(table, compensated);
    return static_cast<float>(
        (static_cast<double>(compensated) - static_cast<double>(segment.start_signal)) /
            static_cast<double>(segment.slope) +
        static_cast<double>(segment.start_temperature_c));
}

float convert_type_k(float tc_signal, float cold_junction_c) {
    return convert_thermocouple(type_k_table, tc_signal, cold_junction_c);
}

float convert_type_t(float tc_signal, float cold_junction_c) {
    return convert_thermocouple(type_t_table, tc_signal, cold_junction_c);
}

float convert_type_e(float tc_signal, float cold_junction_c) {
    return convert_thermocouple(type_e_table, tc_signal, cold_junction_c);
}

float convert_type_j(float tc_signal, float cold_junction_c) {
    return convert_thermocouple(type_j_table, tc_signal, cold_junction_c);
}

}  // namespace tcmon
