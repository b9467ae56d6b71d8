// The table of terminal key sequences: from the terminfo entry, with common fallbacks.
#include "platform/terminal/key_table.h"

#include <algorithm>
#include <array>

#include "platform/terminal/pc_keys.h"

namespace terminal {

namespace {

constexpr keys::Keystroke shift_tab_keystroke{0, keys::scan::shift_tab};
constexpr keys::Keystroke enter_keystroke{13, 28};

struct CapabilityKey {
    std::string name;
    std::optional<keys::Keystroke> key;
};

std::optional<keys::Keystroke> nav(NavKey key, int modifier_parameter = 1) {
    return nav_keystroke(key, modifiers_from_parameter(modifier_parameter));
}

std::optional<keys::Keystroke> function(int number, int modifier_parameter = 1) {
    return function_keystroke(number, modifiers_from_parameter(modifier_parameter));
}

// Terminfo capability names and what they mean on the PC keyboard, in the order in which a
// terminal's entry wins when it gives two of them the same string.
const std::vector<CapabilityKey>& capability_keys() {
    static const std::vector<CapabilityKey> keys = [] {
        std::vector<CapabilityKey> caps;
        const std::pair<const char*, NavKey> named[] = {
            {"kcuu1", NavKey::up},    {"kcud1", NavKey::down},    {"kcub1", NavKey::left},
            {"kcuf1", NavKey::right}, {"khome", NavKey::home},    {"kend", NavKey::end},
            {"kpp", NavKey::page_up}, {"knp", NavKey::page_down}, {"kich1", NavKey::insert},
            {"kdch1", NavKey::del},
        };
        for (auto [name, key] : named) {
            caps.push_back({name, nav(key)});
        }
        caps.push_back({"kcbt", shift_tab_keystroke});
        for (int n = 1; n <= 12; ++n) {
            caps.push_back({"kf" + std::to_string(n), function(n)});
            caps.push_back({"kf" + std::to_string(n + 12), function(n, 2)});  // Shift
            caps.push_back({"kf" + std::to_string(n + 24), function(n, 5)});  // Ctrl
            caps.push_back({"kf" + std::to_string(n + 36), std::nullopt});    // Ctrl-Shift
            caps.push_back({"kf" + std::to_string(n + 48), function(n, 3)});  // Alt
        }
        for (int n = 61; n <= 63; ++n) {
            caps.push_back({"kf" + std::to_string(n), std::nullopt});
        }
        // The keypad in application mode: Enter, and the corners and centre of the cursor pad.
        caps.push_back({"kent", enter_keystroke});
        caps.push_back({"ka1", nav(NavKey::home)});
        caps.push_back({"ka3", nav(NavKey::page_up)});
        caps.push_back({"kb2", std::nullopt});
        caps.push_back({"kc1", nav(NavKey::end)});
        caps.push_back({"kc3", nav(NavKey::page_down)});
        // Shifted keys with standard names: Shift leaves a gray key as it is on the PC.
        const std::pair<const char*, NavKey> shifted[] = {
            {"kri", NavKey::up},       {"kind", NavKey::down},      {"kLFT", NavKey::left},
            {"kRIT", NavKey::right},   {"kHOM", NavKey::home},      {"kEND", NavKey::end},
            {"kPRV", NavKey::page_up}, {"kNXT", NavKey::page_down}, {"kIC", NavKey::insert},
            {"kDC", NavKey::del},
        };
        for (auto [name, key] : shifted) {
            caps.push_back({name, nav(key)});
        }
        // ncurses' extended names: the key's name and xterm's modifier parameter 2..7.
        const std::pair<const char*, NavKey> extended[] = {
            {"kUP", NavKey::up},       {"kDN", NavKey::down},       {"kLFT", NavKey::left},
            {"kRIT", NavKey::right},   {"kHOM", NavKey::home},      {"kEND", NavKey::end},
            {"kPRV", NavKey::page_up}, {"kNXT", NavKey::page_down}, {"kIC", NavKey::insert},
            {"kDC", NavKey::del},
        };
        for (auto [name, key] : extended) {
            for (int parameter = 2; parameter <= 7; ++parameter) {
                caps.push_back(
                    {std::string(name) + std::to_string(parameter), nav(key, parameter)});
            }
        }
        return caps;
    }();
    return keys;
}

// The sequences of xterm and its kin, rxvt and the Linux console, for terminals whose terminfo
// entry lacks them or that send them outside keypad-transmit mode.
std::vector<KeySequence> fallback_sequences() {
    std::vector<KeySequence> out;
    const std::string esc = "\x1b";
    auto add = [&out](std::string bytes, std::optional<keys::Keystroke> key) {
        out.push_back({std::move(bytes), key});
    };
    // Cursor keys, Home and End: CSI or SS3 and a letter; modified as CSI 1 ; m letter.
    const std::pair<char, NavKey> lettered[] = {
        {'A', NavKey::up},   {'B', NavKey::down}, {'C', NavKey::right},
        {'D', NavKey::left}, {'H', NavKey::home}, {'F', NavKey::end},
    };
    for (auto [letter, key] : lettered) {
        add(esc + "[" + letter, nav(key));
        add(esc + "O" + letter, nav(key));
        for (int m = 2; m <= 8; ++m) {
            add(esc + "[1;" + std::to_string(m) + letter, nav(key, m));
            add(esc + "O" + std::to_string(m) + letter, nav(key, m));
        }
    }
    // rxvt: Shift with lower-case letters after CSI, Ctrl after SS3.
    const std::pair<char, NavKey> rxvt_arrows[] = {
        {'a', NavKey::up}, {'b', NavKey::down}, {'c', NavKey::right}, {'d', NavKey::left}};
    for (auto [letter, key] : rxvt_arrows) {
        add(esc + "[" + letter, nav(key, 2));
        add(esc + "O" + letter, nav(key, 5));
    }
    // Keys sent as CSI number ~, modified as CSI number ; m ~ (xterm) or with ^ $ @ (rxvt).
    struct Numbered {
        int number;
        std::optional<NavKey> nav_key;
        int function_number;
    };
    const Numbered numbered[] = {
        {1, NavKey::home, 0},   {2, NavKey::insert, 0},  {3, NavKey::del, 0},
        {4, NavKey::end, 0},    {5, NavKey::page_up, 0}, {6, NavKey::page_down, 0},
        {7, NavKey::home, 0},   {8, NavKey::end, 0},     {11, std::nullopt, 1},
        {12, std::nullopt, 2},  {13, std::nullopt, 3},   {14, std::nullopt, 4},
        {15, std::nullopt, 5},  {17, std::nullopt, 6},   {18, std::nullopt, 7},
        {19, std::nullopt, 8},  {20, std::nullopt, 9},   {21, std::nullopt, 10},
        {23, std::nullopt, 11}, {24, std::nullopt, 12},
    };
    for (const Numbered& k : numbered) {
        auto key_with = [&k](int m) {
            return k.nav_key ? nav(*k.nav_key, m) : function(k.function_number, m);
        };
        std::string start = esc + "[" + std::to_string(k.number);
        add(start + "~", key_with(1));
        for (int m = 2; m <= 8; ++m) {
            add(start + ";" + std::to_string(m) + "~", key_with(m));
        }
        if (k.nav_key) {
            add(start + "^", key_with(5));
            add(start + "$", key_with(2));
            add(start + "@", key_with(6));
        }
    }
    // F1..F4 as SS3 P..S, modified as CSI 1 ; m P..S; the Linux console's F1..F5.
    for (int n = 1; n <= 4; ++n) {
        char letter = static_cast<char>('P' + n - 1);
        add(esc + "O" + letter, function(n));
        for (int m = 2; m <= 8; ++m) {
            add(esc + "[1;" + std::to_string(m) + letter, function(n, m));
            add(esc + "O" + std::to_string(m) + letter, function(n, m));
        }
    }
    for (int n = 1; n <= 5; ++n) {
        add(esc + "[[" + static_cast<char>('A' + n - 1), function(n));
    }
    add(esc + "[Z", shift_tab_keystroke);
    // The numeric keypad in application mode sends SS3 and a letter for its keys.
    add(esc + "OM", enter_keystroke);
    const std::string_view keypad_letters = "jklmnopqrstuvwxy";
    const std::string_view keypad_keys = "*+,-./0123456789";
    for (std::size_t i = 0; i < keypad_letters.size(); ++i) {
        add(esc + "O" + keypad_letters[i],
            ascii_keystroke(static_cast<std::uint8_t>(keypad_keys[i])));
    }
    add(esc + "OX", ascii_keystroke('='));
    // The keypad's centre key (5 without Num Lock) has no code of its own.
    add(esc + "OE", std::nullopt);
    add(esc + "[E", std::nullopt);
    add(esc + "[G", std::nullopt);
    return out;
}

}  // namespace

KeyTable::KeyTable(std::vector<KeySequence> sequences) {
    std::erase_if(sequences,
                  [](const KeySequence& s) { return s.bytes.size() < 2 || s.bytes[0] != '\x1b'; });
    std::stable_sort(sequences.begin(), sequences.end(),
                     [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
    auto last =
        std::unique(sequences.begin(), sequences.end(),
                    [](const KeySequence& a, const KeySequence& b) { return a.bytes == b.bytes; });
    sequences.erase(last, sequences.end());
    sequences_ = std::move(sequences);
    for (const KeySequence& s : sequences_) {
        longest_bytes_ = std::max(longest_bytes_, s.bytes.size());
    }
}

const KeySequence* KeyTable::longest_match(std::string_view bytes) const {
    for (std::size_t length = std::min(bytes.size(), longest_bytes_); length >= 2; --length) {
        std::string_view head = bytes.substr(0, length);
        auto it = std::lower_bound(
            sequences_.begin(), sequences_.end(), head,
            [](const KeySequence& s, std::string_view b) { return std::string_view(s.bytes) < b; });
        if (it != sequences_.end() && it->bytes == head) {
            return &*it;
        }
    }
    return nullptr;
}

bool KeyTable::has_longer(std::string_view bytes) const {
    auto it = std::lower_bound(
        sequences_.begin(), sequences_.end(), bytes,
        [](const KeySequence& s, std::string_view b) { return std::string_view(s.bytes) < b; });
    if (it != sequences_.end() && it->bytes == bytes) {
        ++it;
    }
    return it != sequences_.end() && std::string_view(it->bytes).starts_with(bytes);
}

const std::vector<std::string>& key_capability_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const CapabilityKey& cap : capability_keys()) {
            if (std::find(list.begin(), list.end(), cap.name) == list.end()) {
                list.push_back(cap.name);
            }
        }
        return list;
    }();
    return names;
}

KeyTable build_key_table(const TerminfoKeys& terminfo) {
    std::vector<KeySequence> sequences;
    for (const CapabilityKey& cap : capability_keys()) {
        for (const auto& [name, bytes] : terminfo) {
            if (name == cap.name) {
                sequences.push_back({bytes, cap.key});
            }
        }
    }
    for (KeySequence& fallback : fallback_sequences()) {
        sequences.push_back(std::move(fallback));
    }
    return KeyTable(std::move(sequences));
}

}  // namespace terminal
