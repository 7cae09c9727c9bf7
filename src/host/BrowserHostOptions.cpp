/*
 * Turns the option sets into the engine's flag words. Each table holds one constant per enum
 * member, in member order, and flagWord ORs in the constants of the members a set contains.
 */
#include "BrowserHostOptions.h"

namespace {

// The engine's constant for each member, in member order.
constexpr std::array<uint32_t, static_cast<size_t>(DownloadControl::Count)> kDownloadFlags = {
    0x10,   0x20,   0x40,    0x80,    0x100,   0x200,      0x400,      0x800,      0x1000,     0x2000,
    0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x10000000, 0x20000000, 0x40000000, 0x80000000,
};

constexpr std::array<uint32_t, static_cast<size_t>(UserInterface::Count)> kUserInterfaceFlags = {
    0x1,      0x2,      0x4,      0x8,       0x10,      0x20,      0x40,      0x80,       0x100,      0x200,
    0x400,    0x800,    0x1000,   0x2000,    0x4000,    0x10000,   0x20000,   0x40000,    0x80000,    0x100000,
    0x200000, 0x400000, 0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000, 0x20000000,
};

// For example, {DLCTL_DLIMAGES, DLCTL_VIDEOS} gives 0x10 | 0x20 = 0x30, and an empty set gives 0.
template <typename Member, size_t N>
uint32_t flagWord(const OptionSet<Member> &options, const std::array<uint32_t, N> &flags)
{
    uint32_t word = 0;
    for (size_t i = 0; i < N; ++i)
        if (options.contains(static_cast<Member>(i)))
            word |= flags[i];
    return word;
}

} // namespace

uint32_t downloadFlagWord(const TDownloadControlOptions &options)
{
    return flagWord(options, kDownloadFlags);
}

uint32_t userInterfaceFlagWord(const TUserInterfaceOptions &options)
{
    return flagWord(options, kUserInterfaceFlags);
}
