// A terminal view for unit tests that counts frames and bells.
#pragma once

#include "screen/view_hooks.h"

namespace screen::testing {

class CountingView final : public ViewHooks {
  public:
    void present_if_due() override { ++presents_if_due; }
    void present_now() override { ++presents_now; }
    void ring_bell() override { ++bells; }
    int presents_if_due = 0;
    int presents_now = 0;
    int bells = 0;
};

}  // namespace screen::testing
