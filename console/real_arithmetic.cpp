// The real-arithmetic settings and the floating-point fault handler.
#include "console/real_arithmetic.h"

#include <fenv.h>
#include <signal.h>

#include <cstdint>

#include "text/messages.h"

extern "C" char __executable_start;  // start of the program image, set by the linker

namespace console {

namespace {
void on_arithmetic_fault(int, siginfo_t* info, void*) {
    ArithmeticFault fault = describe_arithmetic_fault(info->si_code, info->si_addr);
    // The fault is synchronous, in the program's own arithmetic: the error stop may run here.
    // It never returns, so the faulting instruction is not retried.
    if (core::ErrorStopHandler* handler = core::installed_error_stop()) {
        handler->stop_on_error(fault.message, fault.place);
    }
    signal(SIGFPE, SIG_DFL);
    raise(SIGFPE);
}
}  // namespace

ArithmeticFault describe_arithmetic_fault(int signal_code, const void* fault_address) {
    const char* text = signal_code == FPE_FLTDIV || signal_code == FPE_INTDIV
                           ? text::message::division_by_zero.data()
                           : text::message::overflow.data();
    // The place is the fault's offset in the program image, the same on every run.
    auto offset =
        static_cast<std::uintptr_t>(static_cast<const char*>(fault_address) - &__executable_start);
    return {text, core::ErrorPlace{static_cast<std::uint16_t>(offset >> 16),
                                   static_cast<std::uint16_t>(offset & 0xFFFF)}};
}

void apply_real_arithmetic_settings() {
    fesetround(FE_TONEAREST);
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
    struct sigaction action {};
    action.sa_sigaction = on_arithmetic_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

}  // namespace console
