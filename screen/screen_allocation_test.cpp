// Once the program runs, the screen path does not touch the heap.
#include <gtest/gtest.h>

#include <new>

#include "core/testing/allocation_counter.h"
#include "screen/testing/screen_fixture.h"

namespace screen {
namespace {

void write_a_pass(ScreenWriter& screen, float value) {
    // The monitor's table and the viewer's rows: formatted fields, number text, zones, scrolling.
    for (int module = 0; module < 2; ++module) {
        for (int row = 3; row <= 8; ++row) {
            screen.set_cursor(row, 16 * module + 12);
            screen.write_formatted("####.#    ", value * static_cast<float>(row), item_end::none);
        }
    }
    screen.set_cursor(5, 1);
    for (int channel = 0; channel < 4; ++channel) {
        screen.write_text("Channel", item_end::none);
        screen.write_number(static_cast<float>(channel), item_end::none);
        screen.write_text(" count = ", item_end::none);
        screen.write_formatted("#####", 32768.5f + value, item_end::none);
        screen.write_text("", item_end::next_zone);
        screen.write_text("voltage =", item_end::none);
        screen.write_formatted("##.####", value / 1000.0f, item_end::line_end);
    }
    screen.set_cursor(24, 1);
    screen.write_text("Press Esc to exit", item_end::line_end);  // scrolls
}

TEST(ScreenAllocation, CounterSeesAllocations) {
    std::size_t before = core::testing::allocation_count();
    void* memory = ::operator new(16);  // a direct call: no compiler may leave it out
    EXPECT_EQ(core::testing::allocation_count() - before, 1u);
    ::operator delete(memory);
}

TEST(ScreenAllocation, RepeatedWritesAllocateNothing) {
    testing::ScreenFixture f;
    write_a_pass(f.screen, 1.0f);  // warm-up
    std::size_t before = core::testing::allocation_count();
    for (int pass = 0; pass < 200; ++pass) {
        write_a_pass(f.screen, 23.45f + static_cast<float>(pass));
    }
    EXPECT_EQ(core::testing::allocation_count() - before, 0u);
}

}  // namespace
}  // namespace screen
