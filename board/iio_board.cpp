// A board made of converters behind the kernel's IIO framework.
#include "board/iio_board.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <map>
#include <span>
#include <utility>

#include "board/converter_count.h"
#include "board/errno_text.h"
#include "board/sample_source_access.h"
#include "core/quoted_input.h"

namespace board {

namespace {

// Turns a list of kernel converter devices, given by sysfs name or driver name, into one board
// with consecutively numbered analogue inputs. The text is first parsed into names without
// touching the system; open_iio_board then lists and opens the devices, matches the names against
// them, and gathers each input's scale, offset and open sample file. The resulting IioBoard owns
// the devices and refers to them from its channels by index, so the order built while opening is
// the numbering used when sampling. Setup problems end in one error message and no board, while a
// failed read later leaves a notice and no sum.
constexpr std::string_view sysfs_prefix = "iio:device";
constexpr std::string_view voltage_prefix = "in_voltage";

// The whole of text as a number from 0 to 9999 in decimal digits.
std::optional<int> small_number(std::string_view text) {
    // The limit of four characters keeps the value within int, so the result of from_chars needs
    // no check. A sign, a space or an empty text is refused, while leading zeros pass: 0012 gives
    // 12.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A driver's name as the kernel gives it: letters, digits and - _ . , up to 32 of them.
bool is_driver_name(std::string_view text) {
    // The set leaves out '+' and '@', which separate items and ordinals in the device list, so a
    // name can be split from them without escaping.
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
}

// The N of "iio:deviceN".
std::optional<int> sysfs_number(std::string_view sysfs_name) {
    if (!sysfs_name.starts_with(sysfs_prefix)) {
        return std::nullopt;
    }
    // The rest must be a number and nothing else: "iio:device12" gives 12, while "iio:device" and
    // "iio:device1x" give nullopt.
    return small_number(sysfs_name.substr(sysfs_prefix.size()));
}

// The N of an attribute "in_voltageN" + suffix: a single-ended voltage input's.
std::optional<int> voltage_input_number(std::string_view attribute, std::string_view suffix) {
    // "in_voltage3_raw" gives 3. A differential input such as "in_voltage0-voltage1_raw" leaves
    // "0-voltage1" in the middle and is refused, and "in_voltage_raw" leaves nothing. The prefix
    // and "_raw" cannot overlap, so the length below does not wrap.
    if (!attribute.starts_with(voltage_prefix) || !attribute.ends_with(suffix)) {
        return std::nullopt;
    }
    return small_number(attribute.substr(voltage_prefix.size(),
                                         attribute.size() - voltage_prefix.size() - suffix.size()));
}

// The verb follows the number of devices and not of inputs: "iio:device0 has 4 analogue inputs",
// "iio:device0+iio:device1 have 8 analogue inputs".
std::string has_text(const std::string& device_names, int device_count, std::string_view what) {
    return std::string(device_names).append(device_count == 1 ? " has " : " have ").append(what);
}

std::string inputs_text(int input_count) {
    return std::to_string(input_count)
        .append(input_count == 1 ? " analogue input" : " analogue inputs");
}

// "iio:device0+iio:device1": how the notices name the devices together.
std::string joined_sysfs_names(const std::vector<IioBoard::Device>& devices) {
    std::string names;
    for (const IioBoard::Device& device : devices) {
        names.append(names.empty() ? "" : "+").append(device.sysfs_name);
    }
    return names;
}

// The number an attribute's text holds, as a scale or an offset is written ("0.125000").
std::optional<double> attribute_number(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed, so a unit or even a trailing newline makes it no number.
    // "inf" and "nan" do parse, which is why finiteness is tested as well: either would spoil each
    // sample computed from it.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A device found in the listing, whether or not it could be opened. A failure is kept here instead
// of being reported at once, so a broken device that nobody named does not stop the board from
// opening.
struct FoundDevice {
    int number = 0;           // the N of iio:deviceN
    std::string sysfs_name;   // iio:deviceN
    std::string driver_name;  // its name attribute, or empty
    // Null when opening failed; moved into the board once the device's inputs are set up.
    std::unique_ptr<IioDevice> device;
    int open_error = 0;
};

// "iio:device0 (ads1015), iio:device1 (ads1015)"
std::string listing(const std::vector<FoundDevice>& found) {
    if (found.empty()) {
        // Completes the sentence in parentheses after "no IIO device ...", so the user sees what
        // could have been named.
        return "there are none; load the converter's driver";
    }
    std::string text = "the devices are ";
    for (std::size_t k = 0; k < found.size(); ++k) {
        text.append(k == 0 ? "" : ", ").append(found[k].sysfs_name);
        if (!found[k].driver_name.empty()) {
            text.append(" (").append(core::escaped_input(found[k].driver_name)).append(")");
        }
    }
    return text;
}

}  // namespace

// Takes one item at a time up to the next '+'. "iio:device0+ads1015@1" gives a sysfs name and then
// a driver name with ordinal 1. The order is kept, because it decides how the analogue inputs are
// numbered.
std::optional<std::vector<IioDeviceName>> parse_iio_device_names(std::string_view text,
                                                                 std::string& error_message) {
    std::vector<IioDeviceName> names;
    for (;;) {
        const std::size_t plus = text.find('+');
        const std::string_view item = text.substr(0, plus);
        IioDeviceName name;
        const std::size_t at = item.find('@');
        // The sysfs form is tested first and takes no ordinal: "iio:device0@1" fails here, since
        // "0@1" is not a number.
        if (item.starts_with(sysfs_prefix)) {
            name.is_sysfs_name = true;
            if (!sysfs_number(item)) {
                error_message = "bad IIO device " + core::quoted_input(item) +
                                ": a sysfs name is iio:deviceN, as iio:device0";
                return std::nullopt;
            }
            name.name = std::string(item);
        } else if (!is_driver_name(item.substr(0, at)) ||
                   (at != std::string_view::npos && !small_number(item.substr(at + 1)))) {
            error_message = "bad IIO device " + core::quoted_input(item) +
                            ": name one as iio:device0, by its driver's name as ads1015, or the "
                            "Nth of that name as ads1015@1";
            return std::nullopt;
        } else {
            name.name = std::string(item.substr(0, at));
            if (at != std::string_view::npos) {
                name.ordinal = small_number(item.substr(at + 1));
            }
        }
        // Compares spellings, not devices: "ads1015" and "ads1015@0" differ here though they may
        // pick the same device. That case is caught in open_iio_board, once the names are
        // resolved.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            error_message = "--board=iio: names " + core::quoted_input(item) + " twice";
            return std::nullopt;
        }
        names.push_back(std::move(name));
        if (plus == std::string_view::npos) {
            break;
        }
        // A trailing '+' leaves an empty text, and the next round refuses it as an empty item.
        text.remove_prefix(plus + 1);
    }
    return names;
}

std::string iio_device_name_text(const IioDeviceName& name) {
    std::string text = name.name;
    if (name.ordinal) {
        text.append("@").append(std::to_string(*name.ordinal));
    }
    return text;
}

std::uint16_t iio_sample_count(std::int64_t raw, double offset, double scale_mv) {
    // A raw value of 1000 with offset 0 and scale 2.0 is 2000 mV, passed on as 2.0 volts. The raw
    // value becomes a double before the offset is added, so a fractional offset keeps its
    // fraction. The offset is in raw steps and therefore comes before the scale.
    const double millivolts = (static_cast<double>(raw) + offset) * scale_mv;
    return count_from_volts(millivolts / 1000.0);
}

// The base class is constructed before the members, so its texts are built from devices and
// channels while both are still filled; they are moved from only afterwards.
IioBoard::IioBoard(std::vector<Device> devices, std::vector<Channel> channels)
    : DriverBoard(
          has_text(joined_sysfs_names(devices), static_cast<int>(devices.size()),
                   inputs_text(static_cast<int>(channels.size()))),
          has_text(joined_sysfs_names(devices), static_cast<int>(devices.size()),
                   "no digital input"),
          joined_sysfs_names(devices) + (devices.size() == 1 ? " answers again" : " answer again")),
      devices_(std::move(devices)),
      channels_(std::move(channels)) {}

// Gives the sum of all the samples or nullopt; a failure part of the way discards what was added
// so far.
std::optional<std::int32_t> IioBoard::sum_samples(int sample_count) {
    // Must come before the lookups below, which index channels_ by the selected input without a
    // check of their own.
    if (!selected_input_exists(analogue_input_count())) {
        return std::nullopt;
    }
    const Channel& channel = channels_[static_cast<std::size_t>(selected_input())];
    const Device& device = devices_[static_cast<std::size_t>(channel.device)];
    std::int32_t sum = 0;
    for (int taken = 0; taken < sample_count;) {
        // Reads at most a buffer's worth at a time: 300 samples go as 128, 128 and 44. A count of
        // zero skips the loop and gives a sum of 0.
        const auto batch = static_cast<std::size_t>(
            std::min<int>(sample_count - taken, static_cast<int>(samples_.size())));
        const std::span<std::int64_t> samples(samples_.data(), batch);
        if (const int error = device.device->read_samples(channel.sample_file, samples);
            error != 0) {
            std::string& notice = failure_notice_text();
            // Assigning instead of appending replaces any earlier notice.
            notice.assign(device.sysfs_name);
            // A timeout gets its own wording with the limit in it; other errors carry the system's
            // text for the error number.
            if (error == ETIMEDOUT) {
                notice.append(" does not answer (a read took over ")
                    .append(std::to_string(iio_sample_timeout_ms))
                    .append(" ms)");
            } else {
                notice.append(": read failed (");
                append_errno_text(notice, error);
                notice.append(")");
            }
            return std::nullopt;
        }
        for (const std::int64_t raw : samples) {
            // Each sample is converted before it is added, so any rounding to a count happens
            // sample by sample. A count is at most 65535, so the 32-bit sum has room for 32768
            // samples at full scale.
            sum += iio_sample_count(raw, channel.offset, channel.scale_mv);
        }
        taken += static_cast<int>(batch);
    }
    return sum;
}

DigitalInputReading IioBoard::digital_input() {
    return no_digital_input();
}

// Works in three passes: find and open every device, resolve the names to devices, then collect
// the inputs of each picked device. Any refusal returns at once, and the local owners release what
// was opened up to then.
std::unique_ptr<BoardAccess> open_iio_board(std::string_view program_name,
                                            const std::vector<IioDeviceName>& names,
                                            IioLayer& layer, std::string& error_message) {
    auto refuse = [&](std::string_view why) {
        error_message.assign(program_name).append(": ").append(why);
        return nullptr;
    };

    // Every device there, in the order of its number, with its driver's name.
    std::vector<std::string> sysfs_names;
    // ENOENT, no IIO folder at all, counts as an empty list, so the user is told that there are no
    // devices and to load the driver instead of getting a bare system error.
    if (const int error = layer.device_names(sysfs_names); error != 0 && error != ENOENT) {
        return refuse("cannot list the IIO devices (" + errno_text(error) + ")");
    }
    std::vector<FoundDevice> found;
    for (const std::string& sysfs_name : sysfs_names) {
        // Entries of another form are skipped, such as the triggers that IIO lists beside its
        // devices.
        if (const std::optional<int> number = sysfs_number(sysfs_name)) {
            found.push_back({*number, sysfs_name, {}, nullptr, 0});
        }
    }
    // Sorted by number and not by text, so iio:device10 comes after iio:device2. The meaning of
    // "@N" rests on this order.
    std::sort(found.begin(), found.end(),
              [](const FoundDevice& a, const FoundDevice& b) { return a.number < b.number; });
    for (FoundDevice& device : found) {
        // Every device is opened, named or not, because its driver name can be read only through
        // the open device and both matching and the listing need it.
        device.open_error = layer.open_device(device.sysfs_name, device.device);
        if (device.open_error == 0 &&
            device.device->read_attribute("name", device.driver_name) != 0) {
            // An unreadable name is treated as none. The parser lets no empty name through, so
            // such a device can still be picked by its sysfs name but not by a driver name.
            device.driver_name.clear();
        }
    }

    // The device each name picks.
    std::vector<FoundDevice*> picked;
    for (const IioDeviceName& name : names) {
        const std::string text = iio_device_name_text(name);
        std::vector<FoundDevice*> matching;
        for (FoundDevice& device : found) {
            if ((name.is_sysfs_name ? device.sysfs_name : device.driver_name) == name.name) {
                matching.push_back(&device);
            }
        }
        FoundDevice* device = nullptr;
        if (name.is_sysfs_name || name.ordinal) {
            // A sysfs name has no ordinal and takes the first match. With two devices called
            // ads1015, "@1" takes the second and "@2" is refused.
            const auto k = static_cast<std::size_t>(name.ordinal.value_or(0));
            if (k >= matching.size()) {
                return refuse("no IIO device " + text + " (" + listing(found) + ")");
            }
            // matching was filled in the sorted order of found, so k counts devices of this name
            // by rising sysfs number.
            device = matching[k];
        } else if (matching.size() == 1) {
            device = matching[0];
        } else if (matching.empty()) {
            return refuse("no IIO device " + text + " (" + listing(found) + ")");
        } else {
            // A driver name alone must be unique, since picking one of several silently could
            // measure the wrong inputs. With three matches the message offers "@0" to "@2".
            return refuse(std::to_string(matching.size()) + " IIO devices are named " + text +
                          ": name one as " + text + "@0 to " + text + "@" +
                          std::to_string(matching.size() - 1));
        }
        if (device->open_error == ELOOP) {
            return refuse(device->sysfs_name + " leads outside the kernel's device folders");
        }
        // The open error kept from the first pass is reported now, because this device was
        // actually asked for.
        if (device->device == nullptr) {
            return refuse("cannot open the IIO device " + device->sysfs_name + " (" +
                          errno_text(device->open_error) + ")");
        }
        // Compares the devices themselves, so two spellings of one device are caught, such as
        // iio:device0 together with ads1015.
        if (std::find(picked.begin(), picked.end(), device) != picked.end()) {
            return refuse("--board=iio: names " + device->sysfs_name + " twice");
        }
        picked.push_back(device);
    }

    // Each device's voltage inputs, in the order of N, with their scales and offsets.
    std::vector<IioBoard::Device> devices;
    std::vector<IioBoard::Channel> channels;
    for (FoundDevice* found_device : picked) {
        IioDevice& device = *found_device->device;
        const std::string& sysfs_name = found_device->sysfs_name;
        std::vector<std::string> attributes;
        if (const int error = device.attribute_names(attributes); error != 0) {
            return refuse("cannot list the attributes of " + sysfs_name + " (" + errno_text(error) +
                          ")");
        }
        // The map sorts by N as a number, whatever order the attributes were listed in, so
        // in_voltage10_raw follows in_voltage2_raw.
        std::map<int, std::string> raw_attributes;  // by N
        for (const std::string& attribute : attributes) {
            if (const std::optional<int> n = voltage_input_number(attribute, "_raw")) {
                raw_attributes.emplace(*n, attribute);
            }
        }
        if (raw_attributes.empty()) {
            return refuse(sysfs_name + " has no voltage inputs (in_voltageN_raw)");
        }
        auto has = [&](const std::string& attribute) {
            return std::find(attributes.begin(), attributes.end(), attribute) != attributes.end();
        };
        // The input's own attribute, else the device's shared one; nullopt when neither is there.
        auto number_of = [&](int n, std::string_view suffix,
                             std::optional<double>& value) -> std::optional<std::string> {
            const std::string own = "in_voltage" + std::to_string(n) + std::string(suffix);
            const std::string shared = "in_voltage" + std::string(suffix);
            // For input 3 this prefers in_voltage3_scale to in_voltage_scale. If neither is there,
            // the shared name is chosen and the next test finds it absent.
            const std::string& attribute = has(own) ? own : shared;
            if (!has(attribute)) {
                return std::nullopt;
            }
            std::string text;
            if (const int error = device.read_attribute(attribute, text); error != 0) {
                return sysfs_name + ": cannot read " + attribute + " (" + errno_text(error) + ")";
            }
            value = attribute_number(text);
            if (!value) {
                return sysfs_name + ": " + attribute +
                       " is not a number: " + core::quoted_input(text);
            }
            return std::string();
        };
        // The index this device will get when it is appended after the loop; each of its channels
        // stores it.
        const int device_index = static_cast<int>(devices.size());
        for (const auto& [n, raw_attribute] : raw_attributes) {
            IioBoard::Channel channel;
            channel.device = device_index;
            std::optional<double> scale;
            const std::optional<std::string> scale_error = number_of(n, "_scale", scale);
            // Without a scale the raw steps cannot be turned into millivolts, so there is no
            // default.
            if (!scale_error) {
                return refuse(sysfs_name + ": in_voltage" + std::to_string(n) +
                              " has no scale (in_voltage" + std::to_string(n) +
                              "_scale or in_voltage_scale)");
            }
            if (!scale_error->empty()) {
                return refuse(*scale_error);
            }
            channel.scale_mv = *scale;
            std::optional<double> offset;
            if (const std::optional<std::string> offset_error = number_of(n, "_offset", offset);
                offset_error && !offset_error->empty()) {
                return refuse(*offset_error);
            }
            // An absent offset leaves the optional empty and counts as 0.
            channel.offset = offset.value_or(0.0);
            // Opened once here and kept in the channel, so sampling needs no attribute lookup. The
            // number has meaning only together with the device that gave it.
            if (const int error = device.open_sample_file(raw_attribute, channel.sample_file);
                error != 0) {
                return refuse(sysfs_name + ": cannot open " + raw_attribute + " (" +
                              errno_text(error) + ")");
            }
            // The position in this list is the analogue input's number: if the first device has
            // four inputs, the second one's lowest becomes input 4.
            channels.push_back(channel);
        }
        // Ownership passes to the board's list only now, after the last use of the device in this
        // round; the entry in found is left with a null pointer.
        devices.push_back({sysfs_name, std::move(found_device->device)});
    }
    return std::make_unique<SampleSourceAccess>(
        std::make_unique<IioBoard>(std::move(devices), std::move(channels)));
}

}  // namespace board
