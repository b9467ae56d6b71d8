// The type K reference function against the tabulated reference values.
#include "physics/type_k_reference.h"

#include <gtest/gtest.h>

namespace physics {
namespace {

TEST(TypeKEmf, ReferenceTableValues) {
    struct Case {
        double temperature_c;
        double emf_mv;
    };
    // Tabulated to three decimals: the function must round to them.
    const Case cases[] = {{-270.0, -6.458}, {-200.0, -5.891}, {-100.0, -3.554}, {-20.0, -0.778},
                          {0.0, 0.0},       {25.0, 1.000},    {100.0, 4.096},   {200.0, 8.138},
                          {300.0, 12.209},  {500.0, 20.644},  {800.0, 33.275},  {1000.0, 41.276},
                          {1372.0, 54.886}};
    for (const auto& c : cases) {
        EXPECT_NEAR(type_k_emf_mv(c.temperature_c), c.emf_mv, 0.0005) << c.temperature_c;
    }
}

}  // namespace
}  // namespace physics
