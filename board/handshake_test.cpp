// The handshake's port order, bit meanings, sample coding and the bound on the busy wait.
#include "board/handshake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "board/testing/logging_port_bus.h"
#include "board/testing/scene_board.h"
#include "board/testing/timed_port_bus.h"
#include "core/testing/end_request_catcher.h"
#include "core/testing/manual_clock.h"

namespace board {
namespace {

using testing::AccessKind;
using testing::LoggingPortBus;
using testing::PortAccess;
using testing::TimedPortBus;
using namespace std::chrono_literals;

// These tests drive the handshake against fake port buses and a hand-moved clock, so each port
// access and each microsecond of waiting can be checked exactly. The early tests feed it fixed
// status and data bytes; the later ones run it on a simulated board described by a scene text.
// Buses are stacked as wrappers: one logs accesses, one charges time to the clock, one raises a
// signal, and each passes the access on to the bus inside. A reading follows a fixed order: select
// the channel, discard one read, then for each sample wait for ready and read two bytes. The
// timing tests count status reads, because the clock is consulted just once in a block of them.
constexpr BoardPorts ports_797{797, 796, 798};

// Gives each port's bytes from a script, in turn; an exhausted script reads 0xFF.
class ScriptedBus final : public PortBus {
  public:
    // Replaces whatever the port still had queued. Each port has its own queue, so the order of
    // reads across ports is checked through ports_read and not by the script.
    void script(std::uint16_t port, std::vector<std::uint8_t> bytes) {
        bytes_[port].assign(bytes.begin(), bytes.end());
    }
    std::uint8_t read_port(std::uint16_t port) override {
        // Recorded before the script is consulted, so a read past the end of the script still
        // shows up and fails an exact comparison of ports_read.
        ports_read.push_back(port);
        // An unscripted port gets an empty queue here and so reads 0xFF, which looks like a busy
        // board with its input off.
        auto& bytes = bytes_[port];
        if (bytes.empty()) {
            return 0xFF;
        }
        const std::uint8_t byte = bytes.front();
        bytes.pop_front();
        return byte;
    }
    void write_port(std::uint16_t, std::uint8_t) override {}
    std::vector<std::uint16_t> ports_read;

  private:
    std::map<std::uint16_t, std::deque<std::uint8_t>> bytes_;
};

PortAccess read_of(std::uint16_t port, std::uint8_t value) {
    return {AccessKind::read, port, value};
}

// The busy bit is 0x02. Every ready byte has it clear, even 0xFD with all the other bits set, and
// every busy byte has it set, so a test of the wrong bit or of the whole byte fails in some pair.
TEST(WaitUntilReady, OnlyTheBusyBitHoldsASampleBack) {
    const std::uint8_t ready_bytes[] = {0x80, 0x01, 0xFD, 0x00, 0x7D};
    const std::uint8_t busy_bytes[] = {0x02, 0xFF, 0x82, 0x03};
    for (std::uint8_t busy : busy_bytes) {
        for (std::uint8_t ready : ready_bytes) {
            ScriptedBus bus;
            core::testing::ManualClock clock;
            bus.script(796, {busy, busy, ready});
            EXPECT_EQ(Handshake(bus, ports_797, clock).wait_until_ready(), BusyWait::ready);
            // Two busy bytes and one ready byte must cost exactly three status reads: fewer means
            // a busy byte was taken as ready, more means the ready byte was passed over.
            EXPECT_EQ(bus.ports_read, (std::vector<std::uint16_t>{796, 796, 796}))
                << "busy " << int{busy} << ", ready " << int{ready};
        }
    }
}

// The input is active low on bit 7: 0x7F is on although all the other bits are set, and 0x80 is
// off although they are all clear. 0x02 and 0x82 show that being busy changes nothing.
TEST(DigitalInputOn, Bit7ZeroIsOnWhateverTheBusyBit) {
    struct Case {
        std::uint8_t status;
        bool on;
    };
    const Case cases[] = {{0x80, false}, {0x82, false}, {0xFF, false},
                          {0x7F, true},  {0x00, true},  {0x02, true}};
    for (const auto& c : cases) {
        ScriptedBus bus;
        core::testing::ManualClock clock;
        bus.script(796, {c.status});
        EXPECT_EQ(Handshake(bus, ports_797, clock).digital_input_on(), c.on) << int{c.status};
        // One status read is enough; the input is sampled without waiting for the busy bit to
        // clear.
        EXPECT_EQ(bus.ports_read, (std::vector<std::uint16_t>{796}));
    }
}

// The sample is high byte times 256 plus low byte, unsigned: 0x80 and 0x00 give 128 * 256 = 32768,
// not a negative number. Unequal pairs such as 0x12 and 0x34 expose swapped bytes, which would
// give 0x3412.
TEST(ReadSample, HighBytePortFirstThenBasePort) {
    struct Case {
        std::uint8_t high_byte;
        std::uint8_t low_byte;
        std::uint16_t sample;
    };
    const Case cases[] = {
        {0x80, 0x00, 32768},  {0x00, 0xFF, 255},   {0xFF, 0x00, 65280},
        {0x12, 0x34, 0x1234}, {0xFF, 0xFF, 65535}, {0x00, 0x00, 0},
    };
    for (const auto& c : cases) {
        ScriptedBus bus;
        core::testing::ManualClock clock;
        bus.script(798, {c.high_byte});
        bus.script(797, {c.low_byte});
        EXPECT_EQ(Handshake(bus, ports_797, clock).read_sample(), c.sample);
        // The order matters as much as the value: on the simulated board the status turns busy
        // again after the base port is read, so the high byte has to be fetched first.
        EXPECT_EQ(bus.ports_read, (std::vector<std::uint16_t>{798, 797}));
    }
}

TEST(SumSamples, AddsEverySampleExactly) {
    struct Case {
        std::string_view scene;
        int sample_count;
        std::int32_t sum;
    };
    // A scene lists a channel's values, which repeat in turn: 32768/32769 over 100 samples is 50 *
    // 65537 = 3276850. The sums go well past 16 bits, so a narrow accumulator would fail.
    const Case cases[] = {
        {"0=65535", 100, 6'553'500},
        {"0=0", 40, 0},
        {"0=32768/32769", 100, 3'276'850},
        {"0=32769,busy=0", 40, 1'310'760},
        {"0=1/2/3,busy=5", 7, 1 + 2 + 3 + 1 + 2 + 3 + 1},
    };
    for (const auto& c : cases) {
        auto board = testing::scene_board(c.scene);
        core::testing::ManualClock clock;
        Handshake handshake(*board, ports_797, clock);
        handshake.select_channel(0);
        handshake.discard_read();
        // The 1/2/3 case starts its sum at 1, so the discarded read does not use up the first
        // value of the scene.
        EXPECT_EQ(handshake.sum_samples(c.sample_count), (SampleSum{BusyWait::ready, c.sum}))
            << c.scene;
    }
}

TEST(Reading, PortAccessesComeInTheHandshakeOrder) {
    // The six bytes all differ, so each logged value shows which sample and which half it came
    // from. With busy=2 each wait sees two busy status bytes and then a ready one.
    auto board = testing::scene_board("0x17=0x0102/0x0304/0x0506,busy=2");
    LoggingPortBus bus(*board);
    core::testing::ManualClock clock;
    Handshake handshake(bus, ports_797, clock);

    handshake.select_channel(0x17);
    handshake.discard_read();
    const auto sum = handshake.sum_samples(3);
    const bool input_on = handshake.digital_input_on();

    EXPECT_EQ(sum, (SampleSum{BusyWait::ready, 0x0102 + 0x0304 + 0x0506}));
    // Status 0x82 has bit 7 set, which means off, and the busy bit in it does not disturb the
    // answer.
    EXPECT_FALSE(input_on);
    // Status 0x82: input off and busy; 0x80: input off and ready.
    const std::vector<PortAccess> expected = {
        {AccessKind::write, 797, 0x17},
        read_of(797, 0x02),  // the discarded read: low byte of the waiting conversion
        read_of(796, 0x82),
        read_of(796, 0x82),
        read_of(796, 0x80),
        read_of(798, 0x01),
        read_of(797, 0x02),
        read_of(796, 0x82),
        read_of(796, 0x82),
        read_of(796, 0x80),
        read_of(798, 0x03),
        read_of(797, 0x04),
        read_of(796, 0x82),
        read_of(796, 0x82),
        read_of(796, 0x80),
        read_of(798, 0x05),
        read_of(797, 0x06),
        read_of(796, 0x82),  // the digital input, between readings
    };
    const auto log = bus.log();
    // The whole log is compared, so an extra access anywhere fails the test just as a missing or
    // misplaced one does.
    EXPECT_EQ(std::vector<PortAccess>(log.begin(), log.end()), expected);
}

TEST(Reading, TouchesNoPortOutsideTheBoardsThree) {
    struct Case {
        std::string_view scene;
        BoardPorts ports;
    };
    // In each row the status port is one below the base and the high byte port one above: 0x312 is
    // 786, with 785 and 787 beside it. A scene without a base sits at 797.
    const Case cases[] = {
        {"0=100/200,0x30=7,busy=3,din=on", {797, 796, 798}},
        {"base=769,0x20=5/6/7,busy=1", {769, 768, 770}},
        {"base=0x312", {786, 785, 787}},
    };
    for (const auto& [scene, ports] : cases) {
        auto board = testing::scene_board(scene);
        LoggingPortBus bus(*board);
        core::testing::ManualClock clock;
        Handshake handshake(bus, ports, clock);
        for (std::uint8_t channel_code :
             std::initializer_list<std::uint8_t>{0x00, 0x10, 0x20, 0x30, 0x17}) {
            handshake.select_channel(channel_code);
            handshake.discard_read();
            // Readiness is checked so that the set of ports below comes from complete readings and
            // not from waits that gave up early.
            EXPECT_EQ(handshake.sum_samples(40).wait, BusyWait::ready) << scene;
            static_cast<void>(handshake.digital_input_on());
        }
        // One bit for each 16-bit port number. Equality demands that all three ports were used and
        // that no other was.
        std::bitset<65536> expected;
        expected.set(ports.status_port).set(ports.base_port).set(ports.high_byte_port);
        EXPECT_EQ(bus.ports_touched(), expected) << scene;
    }
}

// With every port access taking 1 us of simulated time, the first clock check (status read 64)
// sets the deadline 100 ms on, and the wait gives up at the first check at or past it: status
// read 64 * 1564 = 100096.
constexpr std::size_t status_reads_until_timeout = 100'096;

TEST(Reading, StuckBusyBitFailsTheReadingAtTheBound) {
    auto board = testing::scene_board("busy=stuck");
    LoggingPortBus log(*board, 4096);
    core::testing::ManualClock clock;
    // The timed bus wraps the logging one, so each access is both logged and charged 1 us. The
    // clock moves through accesses alone, which makes the waiting time equal to the number of
    // status reads.
    TimedPortBus bus(log, clock, 1us);
    Handshake handshake(bus, ports_797, clock);

    handshake.select_channel(0x05);
    handshake.discard_read();
    // Taken after the channel write and the discarded read, so their 2 us are not part of the
    // measured wait.
    const auto start = clock.now();
    const auto sum = handshake.sum_samples(100);
    const auto waited = clock.now() - start;

    EXPECT_EQ(sum, (SampleSum{BusyWait::timed_out, 0}));
    // The bound measured from the first clock check, which comes after 64 status reads.
    EXPECT_EQ(waited, 1us * status_reads_until_timeout);
    // 100096 us less the first 64 leaves 100032 us, which lies from 100000 up to but not including
    // 100064. The check before the last, at read 1563 * 64 = 100032, falls 32 us short of the
    // deadline at 100064.
    EXPECT_GE(waited - 1us * status_reads_per_clock_check, busy_timeout_ms);
    EXPECT_LT(waited - 1us * status_reads_per_clock_check,
              busy_timeout_ms + 1us * status_reads_per_clock_check);
    // Only status reads after the discarded read: no sample is read while busy.
    EXPECT_EQ(log.access_count(), 2 + status_reads_until_timeout);
    // Port 797 is here because of the channel write and the discarded read; 798 must stay
    // untouched, as no sample was ready.
    std::bitset<65536> expected;
    expected.set(796).set(797);
    EXPECT_EQ(log.ports_touched(), expected);
    const auto accesses = log.log();
    // Starts at 2 to step over the channel write and the discarded read.
    for (std::size_t i = 2; i < accesses.size(); ++i) {
        ASSERT_EQ(accesses[i], read_of(796, 0x82)) << i;
    }
}

TEST(Reading, AConversionReadyAtTheLastStatusReadBeforeTheBoundCounts) {
    struct Case {
        std::size_t busy_reads;
        bool ready;
    };
    // With 100095 busy reads, read 100096 is ready and must win although the clock check due at
    // that read would find the deadline passed: the status is judged before the clock. One more
    // busy read and the wait times out.
    const Case cases[] = {
        {status_reads_until_timeout - 1, true},  // ready at the read that would give up
        {status_reads_until_timeout, false},
        {5'000, true},
    };
    for (const auto& c : cases) {
        auto board = testing::scene_board("busy=" + std::to_string(c.busy_reads));
        core::testing::ManualClock clock;
        TimedPortBus bus(*board, clock, 1us);
        Handshake handshake(bus, ports_797, clock);
        handshake.select_channel(0);
        EXPECT_EQ(handshake.wait_until_ready(), c.ready ? BusyWait::ready : BusyWait::timed_out)
            << c.busy_reads;
    }
}

TEST(Reading, TheBoundHoldsWhateverABusAccessCosts) {
    // The overshoot past 100 ms is less than one block of 64 reads. At 50 us an access a block
    // takes 3.2 ms, and the wait ends 32 blocks, or 102.4 ms, after the first check. At 100 ns a
    // block is 6.4 us and the deadline is met exactly.
    for (const core::MonotonicClock::Duration access_time : {100ns, 700ns, 3000ns, 50000ns}) {
        auto board = testing::scene_board("busy=stuck");
        core::testing::ManualClock clock;
        TimedPortBus bus(*board, clock, access_time);
        Handshake handshake(bus, ports_797, clock);
        const auto start = clock.now();
        EXPECT_EQ(handshake.wait_until_ready(), BusyWait::timed_out);
        const auto after_first_check =
            clock.now() - start - access_time * status_reads_per_clock_check;
        EXPECT_GE(after_first_check, busy_timeout_ms) << access_time.count();
        EXPECT_LT(after_first_check, busy_timeout_ms + access_time * status_reads_per_clock_check)
            << access_time.count();
    }
}

TEST(Reading, NoBoardAtTheAddressFailsTheReading) {
    // The board sits at 797; an address of 780 finds only ports that read 0xFF.
    auto board = testing::scene_board("");
    LoggingPortBus log(*board, 16);
    core::testing::ManualClock clock;
    TimedPortBus bus(log, clock, 1us);
    Handshake handshake(bus, {780, 779, 781}, clock);
    handshake.select_channel(0x10);
    handshake.discard_read();
    // 0xFF has the busy bit set, so an empty address behaves like a board stuck busy and ends in
    // the same timeout. Bit 7 is set too, which reads as input off.
    EXPECT_EQ(handshake.wait_until_ready(), BusyWait::timed_out);
    EXPECT_FALSE(handshake.digital_input_on());
    // Entries 0 and 1 are the channel write and the discarded read, so entry 2 is the first status
    // read.
    EXPECT_EQ(log.log()[2], read_of(779, 0xFF));
}

// Asks for the end by SIGTERM at a given read, as a signal arriving during the wait would.
class SignalAtRead final : public PortBus {
  public:
    SignalAtRead(PortBus& inner, std::size_t read_number) : inner_(inner), at_(read_number) {}
    std::uint8_t read_port(std::uint16_t port) override {
        // Reads are counted from 1, and the request is made before the inner read, so it is
        // already pending when the handshake gets that read's byte.
        if (++reads == at_) {
            core::request_end_by_signal(SIGTERM);
        }
        return inner_.read_port(port);
    }
    void write_port(std::uint16_t port, std::uint8_t value) override {
        inner_.write_port(port, value);
    }
    std::size_t reads = 0;

  private:
    PortBus& inner_;
    std::size_t at_;
};

TEST(Reading, AnEndAskedForDuringTheBusyWaitIsHandedBackAtTheNextClockCheck) {
    // Early in the wait, and just before it would give up: either way within a clock check.
    for (std::size_t signal_read : {std::size_t{200}, status_reads_until_timeout - 100}) {
        auto board = testing::scene_board("busy=stuck");
        core::testing::ManualClock clock;
        TimedPortBus timed(*board, clock, 1us);
        SignalAtRead bus(timed, signal_read);
        // The last argument is the question the wait puts at its clock checks: whether an end has
        // been asked for.
        Handshake handshake(bus, ports_797, clock, core::end_pending);
        // The handshake never carries out the end itself: the catcher would throw.
        core::testing::EndRequestCatcher catcher(clock);
        const auto start = clock.now();
        EXPECT_EQ(handshake.wait_until_ready(), BusyWait::interrupted);
        EXPECT_FALSE(catcher.carried_out_at.has_value());
        EXPECT_EQ(core::pending_end_request().signal_number, SIGTERM) << "the end is still asked";
        const auto after_signal = clock.now() - (start + 1us * signal_read);
        EXPECT_LE(after_signal, 1us * status_reads_per_clock_check) << signal_read;
        EXPECT_LT(after_signal, 50ms);
    }
}

TEST(Reading, AnInterruptedSumStopsAtTheWaitAndReadsNoMoreOfTheBoard) {
    auto board = testing::scene_board("0=7,busy=stuck");
    core::testing::ManualClock clock;
    TimedPortBus timed(*board, clock, 1us);
    SignalAtRead signalling(timed, 300);
    LoggingPortBus bus(signalling, 4096);
    Handshake handshake(bus, ports_797, clock, core::end_pending);
    core::testing::EndRequestCatcher catcher(clock);
    EXPECT_EQ(handshake.sum_samples(100).wait, BusyWait::interrupted);
    // Only status reads up to the clock check after the signal's read.
    EXPECT_EQ(bus.access_count(), status_reads_per_clock_check * 5);
    EXPECT_FALSE(catcher.carried_out_at.has_value());
}

}  // namespace
}  // namespace board
