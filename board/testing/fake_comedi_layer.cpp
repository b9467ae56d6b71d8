// A fake of the comedi layer for tests.
#include "board/testing/fake_comedi_layer.h"

#include <cerrno>

namespace board::testing {

namespace {

// Stands in for an opened comedi device by answering each call from a FakeComediDeviceState that
// the layer, the test and the device share. FakeComediLayer::open hands that state to a new
// device, whose lifetime drives the open flag. The state is read afresh at each call, so a change
// the test makes after the open shows in the next answer. Channel calls first check the subdevice
// and channel, then the error the test has set, and only then fill the caller's output, which
// stays untouched on failure.
class FakeComediDevice final : public ComediDevice {
  public:
    explicit FakeComediDevice(std::shared_ptr<FakeComediDeviceState> state)
        : state_(std::move(state)) {
        state_->open = true;
    }
    ~FakeComediDevice() override { state_->open = false; }
    FakeComediDevice(const FakeComediDevice&) = delete;
    FakeComediDevice& operator=(const FakeComediDevice&) = delete;

    int subdevices(std::vector<ComediSubdevice>& subdevices) override {
        if (state_->subdevices_error != 0) {
            return state_->subdevices_error;
        }
        subdevices = state_->subdevices;
        return 0;
    }

    int ranges(int subdevice, int channel, std::vector<ComediRange>& ranges) override {
        if (!known(subdevice, channel)) {
            return EINVAL;
        }
        if (state_->ranges_error != 0) {
            return state_->ranges_error;
        }
        // Own ranges are looked up by channel alone, so an entry for channel 3 applies to channel
        // 3 of each subdevice.
        const auto own = state_->channel_ranges.find(channel);
        ranges = own != state_->channel_ranges.end() ? own->second : state_->ranges;
        return 0;
    }

    int max_sample(int subdevice, int channel, std::uint32_t& max_sample) override {
        if (!known(subdevice, channel)) {
            return EINVAL;
        }
        max_sample = state_->max_sample;
        return 0;
    }

    int read_samples(int subdevice, int channel, int range,
                     std::span<std::uint32_t> samples) override {
        if (!known(subdevice, channel)) {
            return EINVAL;  // as the kernel answers a channel the subdevice does not have
        }
        // Logged before the error check, so a read that fails with read_error still appears in the
        // log, while one refused with EINVAL does not.
        state_->reads.push_back({subdevice, channel, range, samples.size()});
        if (state_->read_error != 0) {
            return state_->read_error;
        }
        for (std::uint32_t& sample : samples) {
            // Called once per element, so a sample function that keeps a count can give a changing
            // series within one read.
            sample = state_->sample(channel, range);
        }
        return 0;
    }

    int read_bits(int subdevice, std::uint32_t& bits) override {
        if (!known(subdevice, 0)) {
            return EINVAL;
        }
        ++state_->bits_reads;
        if (state_->bits_error != 0) {
            return state_->bits_error;
        }
        bits = state_->bits;
        return 0;
    }

  private:
    bool known(int subdevice, int channel) const {
        // The sign test comes before the cast to an unsigned index. With the default state,
        // subdevice 1 channel 7 is known; channel 8 and subdevice 2 are not.
        return subdevice >= 0 && subdevice < static_cast<int>(state_->subdevices.size()) &&
               channel >= 0 &&
               channel < state_->subdevices[static_cast<std::size_t>(subdevice)].channel_count;
    }

    std::shared_ptr<FakeComediDeviceState> state_;
};

}  // namespace

int FakeComediLayer::open(const std::string& path, std::unique_ptr<ComediDevice>& device) {
    // Kept even when the open fails, so a test can see which path was tried.
    opened_path = path;
    if (open_error != 0) {
        return open_error;
    }
    device = std::make_unique<FakeComediDevice>(state);
    return 0;
}

}  // namespace board::testing
