// A board driven by the kernel's comedi framework.
#include "board/comedi_board.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <utility>

#include "board/comedi_range_choice.h"
#include "board/converter_count.h"
#include "board/errno_text.h"
#include "board/sample_source_access.h"

namespace board {

namespace {

// Opening a device turns its subdevice list and range tables into a board that can be read without
// asking for them again. For each analogue input it settles a range, the volts at sample 0 and the
// volts per step, and stores them under the input's number. A reading then takes batches of raw
// samples, turns each into volts and then into a count, and adds the counts up. The table must be
// complete before the board is built, because sum_samples indexes it with the selected input. A
// driver error while reading becomes a notice text plus an empty or failed result.
std::string inputs_text(std::string_view device_name, int input_count) {
    return std::string(device_name)
        .append(" has ")
        .append(std::to_string(input_count))
        .append(input_count == 1 ? " analogue input" : " analogue inputs");
}

// How channel is read, or the errno of the query that failed; no range in volts gives EDOM.
int plan_input(ComediDevice& device, int subdevice, int channel,
               ComediBoard::InputReading& reading) {
    std::vector<ComediRange> ranges;
    if (const int error = device.ranges(subdevice, channel, ranges); error != 0) {
        return error;
    }
    // The result is an index into the device's own table, and read_samples is later given that
    // same index, so the table must not be filtered or reordered before this call.
    const std::optional<int> range = choose_range(ranges);
    if (!range) {
        return EDOM;
    }
    std::uint32_t max_sample = 0;
    if (const int error = device.max_sample(subdevice, channel, max_sample); error != 0) {
        return error;
    }
    // The largest sample is the divisor below, so 0 is turned away here, with the same errno as an
    // input without a range in volts.
    if (max_sample == 0) {
        return EDOM;
    }
    const ComediRange& chosen = ranges[static_cast<std::size_t>(*range)];
    // Nothing is written to reading until both queries have succeeded, so a failure leaves it at
    // its defaults.
    reading.range = *range;
    reading.min_v = chosen.min_v;
    // There are max_sample steps between the lowest and highest code: -5 to +5 V with a largest
    // sample of 10000 gives 10 / 10000, or 1 mV a step.
    reading.volts_per_step = (chosen.max_v - chosen.min_v) / static_cast<double>(max_sample);
    return 0;
}

}  // namespace

// The base class is initialised before the members, so its three texts are built from device_name
// and inputs while these still hold their values; the moves come afterwards.
ComediBoard::ComediBoard(std::unique_ptr<ComediDevice> device, std::string device_name,
                         int analogue_subdevice, std::vector<InputReading> inputs,
                         std::optional<int> digital_subdevice)
    : DriverBoard(inputs_text(device_name, static_cast<int>(inputs.size())),
                  device_name + " has no digital input", device_name + " answers again"),
      device_(std::move(device)),
      device_name_(std::move(device_name)),
      analogue_subdevice_(analogue_subdevice),
      inputs_(std::move(inputs)),
      digital_subdevice_(digital_subdevice) {}

// Builds the text in the string that the base class hands out. assign drops what stood there, so a
// later failure replaces an earlier one, as in "comedi3: read failed (No such device)".
void ComediBoard::read_failed(std::string_view what, int error) {
    std::string& notice = failure_notice_text();
    notice.assign(device_name_).append(": ").append(what).append(" failed (");
    append_errno_text(notice, error);
    notice.append(")");
}

std::optional<std::int32_t> ComediBoard::sum_samples(int sample_count) {
    // This must come before inputs_ is indexed; a missing input ends the reading without asking
    // the driver.
    if (!selected_input_exists(analogue_input_count())) {
        return std::nullopt;
    }
    const InputReading& input = inputs_[static_cast<std::size_t>(selected_input())];
    // A count is at most 65535, so the sum fits for up to 32768 samples (32768 * 65535 =
    // 2147450880).
    std::int32_t sum = 0;
    for (int taken = 0; taken < sample_count;) {
        // samples_ holds 128, so a reading of 300 goes as 128, 128 and 44.
        const auto batch = static_cast<std::size_t>(
            std::min<int>(sample_count - taken, static_cast<int>(samples_.size())));
        const std::span<std::uint32_t> samples(samples_.data(), batch);
        if (const int error =
                device_->read_samples(analogue_subdevice_, selected_input(), input.range, samples);
            error != 0) {
            // An error in a later batch also discards the counts already summed, so the caller
            // does not get a sum of fewer samples than it asked for.
            read_failed("read", error);
            return std::nullopt;
        }
        for (const std::uint32_t sample : samples) {
            // With min_v at -5 V and 1 mV a step, sample 7500 is -5 + 7.5 = 2.5 V, which becomes
            // count 49152.
            const double volts = input.min_v + static_cast<double>(sample) * input.volts_per_step;
            sum += count_from_volts(volts);
        }
        taken += static_cast<int>(batch);
    }
    return sum;
}

DigitalInputReading ComediBoard::digital_input() {
    if (!digital_subdevice_) {
        return no_digital_input();
    }
    std::uint32_t bits = 0;
    if (const int error = device_->read_bits(*digital_subdevice_, bits); error != 0) {
        read_failed("digital input read", error);
        return DigitalInputReading::failed;
    }
    // Channel 0 alone decides: 0xFFFFFFFE, with all the other channels set, is off.
    return (bits & 1U) != 0 ? DigitalInputReading::on : DigitalInputReading::off;
}

// Takes what follows the last slash. A path without a slash is used whole, and one that ends in a
// slash gives an empty name.
std::string comedi_device_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::unique_ptr<BoardAccess> open_comedi_board(std::string_view program_name,
                                               const std::string& path, ComediLayer& layer,
                                               std::string& error_message) {
    // Sets the message and gives the nullptr to return, so a refusal is one statement; a device
    // already opened is released by its unique_ptr on the way out.
    auto refuse = [&](std::string_view why) {
        error_message.assign(program_name).append(": ").append(why);
        return nullptr;
    };
    std::unique_ptr<ComediDevice> device;
    if (const int error = layer.open(path, device); error != 0) {
        // One text for a path that is missing, that the user cannot look up, or that is not
        // a comedi device node: the answer must not tell which.
        if (error == ENOENT || error == ENODEV || error == ENXIO) {
            return refuse("no comedi device at " + path +
                          "; load the board's driver (modprobe), or name the device with "
                          "--board=comedi:DEVICE");
        }
        const std::string reason = path + ": " + errno_text(error);
        if (error == EACCES || error == EPERM) {
            return refuse("no permission for the comedi device (" + reason +
                          "); give your group the device with a udev rule (see the README), "
                          "or run " +
                          std::string(program_name) + " as root");
        }
        return refuse("cannot open the comedi device (" + reason + ")");
    }
    std::vector<ComediSubdevice> subdevices;
    if (const int error = device->subdevices(subdevices); error != 0) {
        // ENODEV: a device file whose board no driver has been attached to.
        return refuse(path + " does not answer as a comedi device (" + errno_text(error) +
                      "); is a board attached to it (comedi_config)?");
    }
    std::optional<int> analogue;
    std::optional<int> digital_in;
    std::optional<int> digital_io;
    for (int index = 0; index < static_cast<int>(subdevices.size()); ++index) {
        const ComediSubdevice& subdevice = subdevices[static_cast<std::size_t>(index)];
        // A subdevice without channels is passed over, so it cannot hide a later one of the same
        // kind that has some.
        if (subdevice.channel_count <= 0) {
            continue;
        }
        // The first of each kind wins, and its position in the list is the subdevice number used
        // in later calls.
        if (subdevice.kind == ComediSubdeviceKind::analogue_input && !analogue) {
            analogue = index;
        } else if (subdevice.kind == ComediSubdeviceKind::digital_input && !digital_in) {
            digital_in = index;
        } else if (subdevice.kind == ComediSubdeviceKind::digital_io && !digital_io) {
            digital_io = index;
        }
    }
    if (!analogue) {
        return refuse(path + " has no analogue input");
    }
    const int channel_count = subdevices[static_cast<std::size_t>(*analogue)].channel_count;
    std::vector<ComediBoard::InputReading> inputs(static_cast<std::size_t>(channel_count));
    // One input that cannot be planned refuses the whole board, so no entry is left at its
    // defaults.
    for (int channel = 0; channel < channel_count; ++channel) {
        const int error =
            plan_input(*device, *analogue, channel, inputs[static_cast<std::size_t>(channel)]);
        if (error == EDOM) {
            return refuse(path + ": analogue input " + std::to_string(channel) +
                          " has no range in volts");
        }
        if (error != 0) {
            return refuse(path + ": cannot learn the ranges of analogue input " +
                          std::to_string(channel) + " (" + errno_text(error) + ")");
        }
    }
    // The board takes over the device here. A digital input is preferred to digital I/O wherever
    // the two stand in the list; with neither, an empty optional is passed.
    auto board =
        std::make_unique<ComediBoard>(std::move(device), comedi_device_name(path), *analogue,
                                      std::move(inputs), digital_in ? digital_in : digital_io);
    return std::make_unique<SampleSourceAccess>(std::move(board));
}

}  // namespace board
