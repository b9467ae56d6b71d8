/*
 * Drives the queue in simulated time against a spawner that makes no processes. A test posts
 * events or calls advance() with a chosen time, reads what the fake recorded as started or
 * signalled, and ends children itself, which lets the queue start the next one. The expected
 * report lines are compared in full, and take_reports empties the list, so each check sees just
 * the lines since the one before.
 */
#include "alarm_command/command_queue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace alarm_command {
namespace {

using std::chrono::seconds;
using TimePoint = CommandQueue::TimePoint;

// Records every spawn and signal; children end only when the test says so.
class FakeSpawner final : public Spawner {
  public:
    SpawnResult spawn(const AlarmEvent& event) override {
        // A failed spawn leaves no trace in started or running, and uses up no child id.
        if (fail_with != 0) {
            return {std::nullopt, fail_with};
        }
        const ChildId child = next_child++;
        started.push_back(thermocouple_text(event) + " " + std::string(event_name(event.event)) +
                          " " + event.kind);
        running[child] = thermocouple_text(event);
        return {child, 0};
    }
    // Signals are only written down: a child stays running after KILL until the test calls end(),
    // as a real one does until it is reaped.
    void signal_group(ChildId child, GroupSignal signal) override {
        signals.push_back(std::to_string(child) +
                          (signal == GroupSignal::terminate ? " TERM" : " KILL"));
    }
    // The oldest running child of a thermocouple.
    ChildId child_of(const std::string& tc) const {
        // Ids are handed out in rising order and the map is sorted by id, so the first match is
        // the oldest.
        for (const auto& [child, of] : running) {
            if (of == tc) {
                return child;
            }
        }
        return -1;
    }
    void end(CommandQueue& queue, ChildId child, TimePoint now, ChildEnd how = {}) {
        // Removed before the queue is told, because ended() may at once spawn the same
        // thermocouple's next command.
        running.erase(child);
        queue.ended(child, how, now);
    }

    std::vector<std::string> started;
    std::vector<std::string> signals;
    std::map<ChildId, std::string> running;
    ChildId next_child = 100;
    int fail_with = 0;
};

AlarmEvent event_of(EventKind kind, int module, int tc_number, std::string alarm_kind = "high") {
    AlarmEvent event;
    event.event = kind;
    event.module = module;
    event.tc_number = tc_number;
    event.kind = std::move(alarm_kind);
    return event;
}

class CommandQueueTest : public ::testing::Test {
  protected:
    TimePoint at(int s) const { return start + seconds(s); }
    FakeSpawner spawner;
    // Declared after spawner because the queue is built with a reference to it. The timeout of 30
    // s is what the deadlines in the tests are worked out from.
    CommandQueue queue{spawner, seconds(30)};
    TimePoint start = TimePoint(seconds(1000));
};

// The begin runs from 0 s, the change is kept at 1 s and replaced by the end at 2 s. The change is
// therefore never told, and one supersede is counted.
TEST_F(CommandQueueTest, OneThermocouplesEventsRunInOrderOneAtATimeLatestPendingKept) {
    queue.post(event_of(EventKind::begin, 1, 3), at(0));
    queue.post(event_of(EventKind::change, 1, 3, "no_reading"), at(1));
    queue.post(event_of(EventKind::end, 1, 3), at(2));  // supersedes the change
    EXPECT_EQ(spawner.started, std::vector<std::string>{"1.3 begin high"});
    EXPECT_TRUE(queue.take_reports().empty()) << "said only once the pending one starts";
    spawner.end(queue, spawner.child_of("1.3"), at(3));
    EXPECT_EQ(spawner.started, (std::vector<std::string>{"1.3 begin high", "1.3 end high"}));
    EXPECT_EQ(queue.take_reports(), std::vector<std::string>{"alarm command: 1 event superseded"});
    // The end event's command is running by now, so the queue is busy although nothing is pending.
    EXPECT_FALSE(queue.idle());
    spawner.end(queue, spawner.child_of("1.3"), at(4));
    EXPECT_TRUE(queue.idle());
    EXPECT_EQ(queue.succeeded(), 2u);
}

// 0.1 to 0.4 take the four places; 0.5 and 0.6 wait. Ending 0.2 before 0.1 shows that the order of
// posting decides who starts, not which place came free.
TEST_F(CommandQueueTest, AtMostFourRunAndTheOthersStartInTheOrderPosted) {
    for (int tc = 1; tc <= 6; ++tc) {
        queue.post(event_of(EventKind::begin, 0, tc), at(0));
    }
    EXPECT_EQ(queue.running(), most_running);
    EXPECT_EQ(spawner.started.size(), 4u);
    spawner.end(queue, spawner.child_of("0.2"), at(1));
    spawner.end(queue, spawner.child_of("0.1"), at(1));
    EXPECT_EQ(spawner.started,
              (std::vector<std::string>{"0.1 begin high", "0.2 begin high", "0.3 begin high",
                                        "0.4 begin high", "0.5 begin high", "0.6 begin high"}));
    EXPECT_EQ(queue.running(), most_running);
}

// Started at 0 s with a 30 s timeout: nothing at 29 s, SIGTERM at 30 s, SIGKILL 5 s later at 35 s.
TEST_F(CommandQueueTest, ACommandPastItsTimeIsTerminatedThenKilledAndReported) {
    queue.post(event_of(EventKind::begin, 0, 2), at(0));
    const ChildId child = spawner.child_of("0.2");
    EXPECT_EQ(queue.next_deadline(), at(30));
    queue.advance(at(29));
    EXPECT_TRUE(spawner.signals.empty());
    queue.advance(at(30));
    EXPECT_EQ(spawner.signals, std::vector<std::string>{std::to_string(child) + " TERM"});
    EXPECT_EQ(queue.next_deadline(), at(35));
    queue.advance(at(35));
    EXPECT_EQ(spawner.signals, (std::vector<std::string>{std::to_string(child) + " TERM",
                                                         std::to_string(child) + " KILL"}));
    // The child ends by signal 9, yet the report names the timeout, since the queue sent that
    // signal itself.
    spawner.end(queue, child, at(35), {true, 9});
    EXPECT_EQ(queue.take_reports(),
              std::vector<std::string>{"alarm command for TC 0.2 (begin) killed after 30 s"});
    EXPECT_EQ(queue.failed(), 1u);
    EXPECT_FALSE(queue.next_deadline());
}

TEST_F(CommandQueueTest, FailuresAreReportedOneLineEach) {
    struct Case {
        ChildEnd how;
        int spawn_error;
        const char* line;
    };
    const Case cases[] = {
        {{false, 3}, 0, "alarm command for TC 1.1 (begin) exited with status 3"},
        {{true, 11}, 0, "alarm command for TC 1.1 (begin) ended by signal 11"},
        {{}, ENOENT, "alarm command for TC 1.1 (begin) could not start: No such file or directory"},
    };
    for (const Case& c : cases) {
        // A fresh spawner and queue for each case, so that failed() is 1 every time and no
        // thermocouple is still busy.
        FakeSpawner fake;
        fake.fail_with = c.spawn_error;
        CommandQueue one(fake, seconds(30));
        one.post(event_of(EventKind::begin, 1, 1), at(0));
        // When the spawn failed there is no child to end; post() itself has already made the
        // report.
        if (c.spawn_error == 0) {
            fake.end(one, fake.child_of("1.1"), at(1), c.how);
        }
        EXPECT_EQ(one.take_reports(), std::vector<std::string>{c.line});
        EXPECT_EQ(one.failed(), 1u);
        EXPECT_TRUE(one.idle());
    }
}

TEST_F(CommandQueueTest, AFloodOfFlappingAlarmsKeepsOneEventAndSaysHowManyWereSuperseded) {
    for (int i = 0; i < 1000; ++i) {
        queue.post(event_of(i % 2 == 0 ? EventKind::begin : EventKind::end, 0, 1), at(0));
    }
    // The first began; the second to the 1000th were pending in turn, each but the last
    // superseded.
    EXPECT_EQ(spawner.started.size(), 1u);
    // One of the 1000 runs at once and 999 become pending in turn; the last is kept, which leaves
    // 998.
    EXPECT_EQ(queue.superseded(), 998u);
    EXPECT_TRUE(queue.take_reports().empty());
    // Exactly 60 s after the first supersede, the earliest time the count is reported while an
    // event is still pending.
    queue.advance(at(60));
    EXPECT_EQ(queue.take_reports(),
              std::vector<std::string>{"alarm command: 998 events superseded"});
    spawner.end(queue, spawner.child_of("0.1"), at(61));
    // The last post has i = 999, which is odd, so the event kept is an end.
    EXPECT_EQ(spawner.started, (std::vector<std::string>{"0.1 begin high", "0.1 end high"}));
    spawner.end(queue, spawner.child_of("0.1"), at(62));
    EXPECT_TRUE(queue.idle());
    EXPECT_TRUE(spawner.running.empty());
}

TEST_F(CommandQueueTest, TheEndGivesRunningCommandsFiveSecondsThenTerminatesAndKills) {
    queue.post(event_of(EventKind::begin, 0, 1), at(0));
    queue.post(event_of(EventKind::end, 0, 1), at(1));  // pending: never runs
    const ChildId child = spawner.child_of("0.1");
    queue.start_ending(at(2));
    queue.post(event_of(EventKind::begin, 0, 4), at(2));  // too late
    // Just the event pending at 2 s is counted; the one posted after the end began is not.
    EXPECT_EQ(queue.take_reports(),
              std::vector<std::string>{"alarm command: 1 event not run at the end of the run"});
    // The grace ends at 2 + 5 = 7 s, ahead of the command's own timeout at 30 s. SIGKILL then
    // follows 1 s after SIGTERM, at 8 s.
    EXPECT_EQ(queue.next_deadline(), at(7));
    queue.advance(at(7));
    EXPECT_EQ(spawner.signals, std::vector<std::string>{std::to_string(child) + " TERM"});
    EXPECT_EQ(queue.next_deadline(), at(8));
    queue.advance(at(8));
    EXPECT_EQ(spawner.signals.back(), std::to_string(child) + " KILL");
    spawner.end(queue, child, at(8), {true, 9});
    EXPECT_EQ(queue.take_reports(),
              std::vector<std::string>{"alarm command for TC 0.1 (begin) stopped at the end of "
                                       "the run"});
    EXPECT_TRUE(queue.idle());
    EXPECT_EQ(spawner.started.size(), 1u);
}

// The grace would run out at 6 s, but the command exits with status 0 at 3 s. advance() at 10 s
// then finds nothing running to signal, and a success makes no report line.
TEST_F(CommandQueueTest, ACommandThatEndsWithinTheGraceIsNotSignalled) {
    queue.post(event_of(EventKind::begin, 0, 1), at(0));
    queue.start_ending(at(1));
    spawner.end(queue, spawner.child_of("0.1"), at(3));
    queue.advance(at(10));
    EXPECT_TRUE(spawner.signals.empty());
    EXPECT_TRUE(queue.take_reports().empty());
    EXPECT_TRUE(queue.idle());
}

}  // namespace
}  // namespace alarm_command
