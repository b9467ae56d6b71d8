// The real-arithmetic settings of a program run: rounding to nearest, and the faults that stop
// the program ("Overflow" for an invalid operation or a result too large for its destination,
// "Division by zero"). Underflow, denormals and inexact results stop nothing.
#pragma once

#include "core/error_stop.h"

namespace console {

// Made once at start, before the program's own first step; the faults go to the installed
// error stop.
void apply_real_arithmetic_settings();

// What a floating-point fault shows: the message for its kind, the place from its address.
struct ArithmeticFault {
    const char* message;
    core::ErrorPlace place;
};
ArithmeticFault describe_arithmetic_fault(int signal_code, const void* fault_address);

}  // namespace console
