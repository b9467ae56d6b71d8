// The ITS-90 reference functions of thermocouple types K, T, E, J, B, N, R and S: EMF from
// temperature, and temperature from EMF, each over the range where it holds.
#include "physics/its90.h"

#include <array>
#include <cmath>
#include <span>

namespace physics {

namespace {

// One polynomial piece: taken for arguments from `from` up to the next piece's `from`.
struct Piece {
    // In each table here the first from equals the low end of the function's range, so the pieces
    // cover the range without a gap. A change to one needs the same change to the other.
    double from;
    // c0, c1, ... of sum c_i x^i; the longest function has 15, shorter ones end in zeros.
    std::array<double, 15> coefficients;
};

// A reference function: its pieces in ascending order and the closed range they cover.
struct ReferenceFunction {
    Interval range;
    std::span<const Piece> pieces;
};

double polynomial(const std::array<double, 15>& coefficients, double x) {
    // Horner's rule from the highest coefficient down.
    double sum = 0.0;
    for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) {
        // Padding zeros at the high end leave sum at 0 until the first real coefficient, so a
        // short polynomial comes out as if the array had its length. For 1 + 2x at x = 3 the sum
        // goes 0, then 2, then 2 * 3 + 1 = 7.
        sum = sum * x + *c;
    }
    return sum;
}

struct ValueAndSlope {
    double value;
    double slope;
};

// The polynomial and its derivative at x, both by Horner's rule in one sweep.
ValueAndSlope polynomial_and_slope(const std::array<double, 15>& coefficients, double x) {
    double sum = 0.0;
    double slope = 0.0;
    for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) {
        slope = slope * x + sum;
        sum = sum * x + *c;
    }
    return {sum, slope};
}

// Direct functions, E(t) in mV for t in degrees Celsius.

const Piece k_direct_pieces[] = {
    {-270.0,
     {0.00000000000E+00, 3.94501280250E-02, 2.36223735980E-05, -3.28589067840E-07,
      -4.99048287770E-09, -6.75090591730E-11, -5.74103274280E-13, -3.10888728940E-15,
      -1.04516093650E-17, -1.98892668780E-20, -1.63226974860E-23}},
    {0.0,
     {-1.76004136860E-02, 3.89212049750E-02, 1.85587700320E-05, -9.94575928740E-08,
      3.18409457190E-10, -5.60728448890E-13, 5.60750590590E-16, -3.20207200030E-19,
      9.71511471520E-23, -1.21047212750E-26}},
};

// Type K above 0 degrees adds a0 * exp(a1 * (t - a2)^2) to its polynomial.
constexpr double k_exponential_a0 = 1.185976000E-01;
// Negative, so the term is a bell: it peaks at a0, about 0.119 mV, at a2, about 127 degrees, and
// has faded to practically nothing at 1372.
constexpr double k_exponential_a1 = -1.183432000E-04;
constexpr double k_exponential_a2 = 1.269686000E+02;

// The negative T polynomial fills all 15 coefficients and so sets the array size in Piece; a
// longer one would not compile.
const Piece t_direct_pieces[] = {
    {-270.0,
     {0.00000000000E+00, 3.87481063640E-02, 4.41944343470E-05, 1.18443231050E-07, 2.00329735540E-08,
      9.01380195590E-10, 2.26511565930E-11, 3.60711542050E-13, 3.84939398830E-15, 2.82135219250E-17,
      1.42515947790E-19, 4.87686622860E-22, 1.07955392700E-24, 1.39450270620E-27,
      7.97951539270E-31}},
    {0.0,
     {0.00000000000E+00, 3.87481063640E-02, 3.32922278800E-05, 2.06182434040E-07,
      -2.18822568460E-09, 1.09968809280E-11, -3.08157587720E-14, 4.54791352900E-17,
      -2.75129016730E-20}},
};

const Piece e_direct_pieces[] = {
    {-270.0,
     {0.00000000000E+00, 5.86655087080E-02, 4.54109771240E-05, -7.79980486860E-07,
      -2.58001608430E-08, -5.94525830570E-10, -9.32140586670E-12, -1.02876055340E-13,
      -8.03701236210E-16, -4.39794973910E-18, -1.64147763550E-20, -3.96736195160E-23,
      -5.58273287210E-26, -3.46578420130E-29}},
    {0.0,
     {0.00000000000E+00, 5.86655087100E-02, 4.50322755820E-05, 2.89084072120E-08,
      -3.30568966520E-10, 6.50244032700E-13, -1.91974955040E-16, -1.25366004970E-18,
      2.14892175690E-21, -1.43880417820E-24, 3.59608994810E-28}},
};

// Unlike the other types, J keeps one direct polynomial through 0 degrees and changes at 760
// instead; its inverse does split at 0.
const Piece j_direct_pieces[] = {
    {-210.0,
     {0.00000000000E+00, 5.03811878150E-02, 3.04758369300E-05, -8.56810657200E-08,
      1.32281952950E-10, -1.70529583370E-13, 2.09480906970E-16, -1.25383953360E-19,
      1.56317256970E-23}},
    {760.0,
     {2.96456256810E+02, -1.49761277860E+00, 3.17871039240E-03, -3.18476867010E-06,
      1.57208190040E-09, -3.06913690560E-13}},
};

// Types B, N, R and S have no exponential term.

const Piece b_direct_pieces[] = {
    {0.0,
     {0.00000000000E+00, -2.46508183460E-04, 5.90404211710E-06, -1.32579316360E-09,
      1.56682919010E-12, -1.69445292400E-15, 6.29903470940E-19}},
    {630.615,
     {-3.89381686210E+00, 2.85717474700E-02, -8.48851047850E-05, 1.57852801640E-07,
      -1.68353448640E-10, 1.11097940130E-13, -4.45154310330E-17, 9.89756408210E-21,
      -9.37913302890E-25}},
};

const Piece n_direct_pieces[] = {
    {-270.0,
     {0.00000000000E+00, 2.61591059620E-02, 1.09574842280E-05, -9.38411115540E-08,
      -4.64120397590E-11, -2.63033577160E-12, -2.26534380030E-14, -7.60893007910E-17,
      -9.34196678350E-20}},
    {0.0,
     {0.00000000000E+00, 2.59293946010E-02, 1.57101418800E-05, 4.38256272370E-08,
      -2.52611697940E-10, 6.43118193390E-13, -1.00634715190E-15, 9.97453389920E-19,
      -6.08632456070E-22, 2.08492293390E-25, -3.06821961510E-29}},
};

const Piece r_direct_pieces[] = {
    {-50.0,
     {0.00000000000E+00, 5.28961729765E-03, 1.39166589782E-05, -2.38855693017E-08,
      3.56916001063E-11, -4.62347666298E-14, 5.00777441034E-17, -3.73105886191E-20,
      1.57716482367E-23, -2.81038625251E-27}},
    {1064.18,
     {2.95157925316E+00, -2.52061251332E-03, 1.59564501865E-05, -7.64085947576E-09,
      2.05305291024E-12, -2.93359668173E-16}},
    {1664.5,
     {1.52232118209E+02, -2.68819888545E-01, 1.71280280471E-04, -3.45895706453E-08,
      -9.34633971046E-15}},
};

const Piece s_direct_pieces[] = {
    {-50.0,
     {0.00000000000E+00, 5.40313308631E-03, 1.25934289740E-05, -2.32477968689E-08,
      3.22028823036E-11, -3.31465196389E-14, 2.55744251786E-17, -1.25068871393E-20,
      2.71443176145E-24}},
    {1064.18,
     {1.32900444085E+00, 3.34509311344E-03, 6.54805192818E-06, -1.64856259209E-09,
      1.29989605174E-14}},
    {1664.5,
     {1.46628232636E+02, -2.58430516752E-01, 1.63693574641E-04, -3.30439046987E-08,
      -9.43223690612E-15}},
};

// Inverse functions, t(E) in degrees Celsius for E in mV.

const Piece k_inverse_pieces[] = {
    {-5.891,
     {0.000000000E+00, 2.517346200E+01, -1.166287800E+00, -1.083363800E+00, -8.977354000E-01,
      -3.734237700E-01, -8.663264300E-02, -1.045059800E-02, -5.192057700E-04}},
    {0.0,
     {0.000000000E+00, 2.508355000E+01, 7.860106000E-02, -2.503131000E-01, 8.315270000E-02,
      -1.228034000E-02, 9.804036000E-04, -4.413030000E-05, 1.057734000E-06, -1.052755000E-08}},
    {20.644,
     {-1.318058000E+02, 4.830222000E+01, -1.646031000E+00, 5.464731000E-02, -9.650715000E-04,
      8.802193000E-06, -3.110810000E-08}},
};

// As in the other inverse tables, the piece from 0.0 has a c0 of 0, so an EMF of 0 gives exactly 0
// degrees.
const Piece t_inverse_pieces[] = {
    {-5.603,
     {0.000000000E+00, 2.594919200E+01, -2.131696700E-01, 7.901869200E-01, 4.252777700E-01,
      1.330447300E-01, 2.024144600E-02, 1.266817100E-03}},
    {0.0,
     {0.000000000E+00, 2.592800000E+01, -7.602961000E-01, 4.637791000E-02, -2.165394000E-03,
      6.048144000E-05, -7.293422000E-07}},
};

const Piece e_inverse_pieces[] = {
    {-8.825,
     {0.000000000E+00, 1.697728800E+01, -4.351497000E-01, -1.585969700E-01, -9.250287100E-02,
      -2.608431400E-02, -4.136019900E-03, -3.403403000E-04, -1.156489000E-05}},
    {0.0,
     {0.000000000E+00, 1.705703500E+01, -2.330175900E-01, 6.543558500E-03, -7.356274900E-05,
      -1.789600100E-06, 8.403616500E-08, -1.373587900E-09, 1.062982300E-11, -3.244708700E-14}},
};

// The join at 42.919 mV is J's EMF at 760 degrees to three decimals, where the direct function
// changes polynomial too.
const Piece j_inverse_pieces[] = {
    {-8.095,
     {0.000000000E+00, 1.952826800E+01, -1.228618500E+00, -1.075217800E+00, -5.908693300E-01,
      -1.725671300E-01, -2.813151300E-02, -2.396337000E-03, -8.382332100E-05}},
    {0.0,
     {0.000000000E+00, 1.978425000E+01, -2.001204000E-01, 1.036969000E-02, -2.549687000E-04,
      3.585153000E-06, -5.344285000E-08, 5.099890000E-10}},
    {42.919,
     {-3.113581870E+03, 3.005436840E+02, -9.947732300E+00, 1.702766300E-01, -1.430334680E-03,
      4.738860840E-06}},
};

ReferenceFunction direct_function(ThermocoupleType type) {
    switch (type) {
        case ThermocoupleType::k:
            return {{-270.0, 1372.0}, k_direct_pieces};
        case ThermocoupleType::t:
            return {{-270.0, 400.0}, t_direct_pieces};
        case ThermocoupleType::e:
            return {{-270.0, 1000.0}, e_direct_pieces};
        case ThermocoupleType::j:
            return {{-210.0, 1200.0}, j_direct_pieces};
        case ThermocoupleType::b:
            return {{0.0, 1820.0}, b_direct_pieces};
        case ThermocoupleType::n:
            return {{-270.0, 1300.0}, n_direct_pieces};
        case ThermocoupleType::r:
            return {{-50.0, 1768.1}, r_direct_pieces};
        case ThermocoupleType::s:
            return {{-50.0, 1768.1}, s_direct_pieces};
    }
    return {{-270.0, 1372.0}, k_direct_pieces};
}

// How a type's EMF becomes a temperature: by its inverse function, or, for a type without one
// (no pieces), by solving its direct function over range_c, where that rises strictly (type B
// from 250 degrees, where its EMF is 0.291 mV).
struct TemperatureFromEmf {
    Interval range_c;
    ReferenceFunction inverse;
};

TemperatureFromEmf temperature_from_emf(ThermocoupleType type) {
    switch (type) {
        case ThermocoupleType::k:
            return {{-200.0, 1372.0}, {{-5.891, 54.886}, k_inverse_pieces}};
        case ThermocoupleType::t:
            return {{-200.0, 400.0}, {{-5.603, 20.872}, t_inverse_pieces}};
        case ThermocoupleType::e:
            return {{-200.0, 1000.0}, {{-8.825, 76.373}, e_inverse_pieces}};
        case ThermocoupleType::j:
            return {{-210.0, 1200.0}, {{-8.095, 69.553}, j_inverse_pieces}};
        case ThermocoupleType::b:
            return {{250.0, 1820.0}, {}};
        case ThermocoupleType::n:
            return {{-270.0, 1300.0}, {}};
        case ThermocoupleType::r:
        case ThermocoupleType::s:
            return {{-50.0, 1768.1}, {}};
    }
    return {{-200.0, 1372.0}, {{-5.891, 54.886}, k_inverse_pieces}};
}

// The piece whose span holds x: the last one that starts at or below it. A value on a join
// between two pieces belongs to the upper one.
const Piece& piece_for(const ReferenceFunction& function, double x) {
    // An x below the first from would still get the first piece, so the callers check the range
    // before they come here.
    const Piece* chosen = &function.pieces.front();
    for (const Piece& piece : function.pieces) {
        // The loop runs on after a match because the ascending order makes the last match the
        // right one. For K's inverse, 4.096 mV passes -5.891 and 0.0 but not 20.644, so the middle
        // piece is taken.
        if (piece.from <= x) {
            chosen = &piece;
        }
    }
    return *chosen;
}

// Not-a-number fails both comparisons and counts as beyond the upper end.
RangeSide side_of(Interval range, double x) {
    if (x < range.low) {
        return RangeSide::below;
    }
    if (x <= range.high) {
        return RangeSide::inside;
    }
    return RangeSide::above;
}

// A solve stops once Newton's step is this small: far below what a single-precision temperature
// shows.
constexpr double solve_tolerance_c = 1e-9;

// The temperature within range_c at which direct gives emf_mv, where direct rises strictly over
// range_c from range_mv.low to range_mv.high and emf_mv lies between them. Newton's method from
// the chord's temperature, kept inside a bracket that every step narrows: a step that would leave
// it halves it instead, so a solve always ends, within most_solve_steps.
double solve_direct(const ReferenceFunction& direct, Interval range_c, Interval range_mv,
                    double emf_mv) {
    // Invariant: E(low_c) <= emf_mv <= E(high_c).
    double low_c = range_c.low;
    double high_c = range_c.high;
    double temperature_c =
        low_c + (emf_mv - range_mv.low) / (range_mv.high - range_mv.low) * (high_c - low_c);
    for (int step = 0; step < most_solve_steps; ++step) {
        const ValueAndSlope emf =
            polynomial_and_slope(piece_for(direct, temperature_c).coefficients, temperature_c);
        const double residual_mv = emf.value - emf_mv;
        if (residual_mv == 0.0) {
            return temperature_c;
        }
        (residual_mv < 0.0 ? low_c : high_c) = temperature_c;
        const double newton_c = temperature_c - residual_mv / emf.slope;
        // Converged: the step is tested before the bracket, since once the temperature is
        // found to the last bit the bracket has closed on it and every step lies outside.
        if (std::abs(newton_c - temperature_c) <= solve_tolerance_c) {
            return newton_c;
        }
        temperature_c = newton_c > low_c && newton_c < high_c ? newton_c : 0.5 * (low_c + high_c);
    }
    return temperature_c;
}

}  // namespace

char type_letter(ThermocoupleType type) {
    switch (type) {
        case ThermocoupleType::k:
            return 'K';
        case ThermocoupleType::t:
            return 'T';
        case ThermocoupleType::e:
            return 'E';
        case ThermocoupleType::j:
            return 'J';
        case ThermocoupleType::b:
            return 'B';
        case ThermocoupleType::n:
            return 'N';
        case ThermocoupleType::r:
            return 'R';
        case ThermocoupleType::s:
            return 'S';
    }
    return '?';
}

std::optional<ThermocoupleType> type_from_letter(char letter) {
    switch (letter) {
        case 'K':
        case 'k':
            return ThermocoupleType::k;
        case 'T':
        case 't':
            return ThermocoupleType::t;
        case 'E':
        case 'e':
            return ThermocoupleType::e;
        case 'J':
        case 'j':
            return ThermocoupleType::j;
        case 'B':
        case 'b':
            return ThermocoupleType::b;
        case 'N':
        case 'n':
            return ThermocoupleType::n;
        case 'R':
        case 'r':
            return ThermocoupleType::r;
        case 'S':
        case 's':
            return ThermocoupleType::s;
        default:
            return std::nullopt;
    }
}

Interval direct_range_c(ThermocoupleType type) {
    return direct_function(type).range;
}

Interval inverse_range_mv(ThermocoupleType type) {
    const TemperatureFromEmf conversion = temperature_from_emf(type);
    if (!conversion.inverse.pieces.empty()) {
        return conversion.inverse.range;
    }
    return {its90_emf_mv(type, conversion.range_c.low).value,
            its90_emf_mv(type, conversion.range_c.high).value};
}

Interval converted_range_c(ThermocoupleType type) {
    return temperature_from_emf(type).range_c;
}

RangedValue its90_emf_mv(ThermocoupleType type, double temperature_c) {
    const ReferenceFunction function = direct_function(type);
    const RangeSide side = side_of(function.range, temperature_c);
    // A polynomial can run far off outside the range it was fitted to, so none is evaluated there;
    // the 0.0 is a filler and does not mean 0 mV.
    if (side != RangeSide::inside) {
        return {side, 0.0};
    }
    double emf_mv = polynomial(piece_for(function, temperature_c).coefficients, temperature_c);
    // This bound must agree with the start of K's upper piece, which piece_for also takes at
    // exactly 0. At 0 degrees that piece gives about -0.0176 mV and the exponential about +0.0176
    // mV, which cancel; one without the other would put a step of that size at the join.
    if (type == ThermocoupleType::k && temperature_c >= 0.0) {
        const double offset_c = temperature_c - k_exponential_a2;
        emf_mv += k_exponential_a0 * std::exp(k_exponential_a1 * offset_c * offset_c);
    }
    return {RangeSide::inside, emf_mv};
}

RangedValue its90_temperature_c(ThermocoupleType type, double emf_mv) {
    const TemperatureFromEmf conversion = temperature_from_emf(type);
    const Interval range_mv = inverse_range_mv(type);
    const RangeSide side = side_of(range_mv, emf_mv);
    if (side != RangeSide::inside) {
        return {side, 0.0};
    }
    if (!conversion.inverse.pieces.empty()) {
        return {RangeSide::inside,
                polynomial(piece_for(conversion.inverse, emf_mv).coefficients, emf_mv)};
    }
    return {RangeSide::inside,
            solve_direct(direct_function(type), conversion.range_c, range_mv, emf_mv)};
}

}  // namespace physics
