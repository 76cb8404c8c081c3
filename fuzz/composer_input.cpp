#include "fuzz/composer_input.h"

#include <algorithm>

namespace kitloom::fuzz {

ComposerInput DecodeComposerInput(std::span<const std::uint8_t> input) {
    ComposerInput composition;
    const std::uint8_t flags = input.empty() ? 0 : input[0];
    const std::size_t sourceCount = (flags & 0x03) + 1;
    composition.overwriteFirstSource = (flags & 0x04) != 0;
    composition.declineConfirmation = (flags & 0x08) != 0;
    std::size_t at = std::min<std::size_t>(input.size(), 1);
    for (std::size_t slot = 0; slot < ComposerSlotCount; ++slot) {
        const std::uint8_t choice = at < input.size() ? input[at++] : 0;
        composition.slotSource[slot] = static_cast<std::uint8_t>((choice & 0x03) % sourceCount);
        composition.slotPart[slot] = static_cast<std::uint8_t>((choice >> 2) & 0x07);
    }
    for (std::size_t s = 0; s < sourceCount; ++s) {
        std::size_t length = input.size() - at;
        if (s + 1 < sourceCount) {
            if (input.size() - at >= 2) {
                length = std::min<std::size_t>(input[at] | (input[at + 1] << 8), input.size() - at - 2);
                at += 2;
            } else {
                length = 0;
                at = input.size();
            }
        }
        composition.sources.emplace_back(input.begin() + static_cast<std::ptrdiff_t>(at),
                                         input.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return composition;
}

std::vector<std::uint8_t> EncodeComposerInput(const ComposerInput& composition) {
    std::vector<std::uint8_t> out;
    const std::size_t count = std::clamp<std::size_t>(composition.sources.size(), 1, 4);
    out.push_back(static_cast<std::uint8_t>((count - 1) | (composition.overwriteFirstSource ? 0x04 : 0) |
                                            (composition.declineConfirmation ? 0x08 : 0)));
    for (std::size_t slot = 0; slot < ComposerSlotCount; ++slot)
        out.push_back(static_cast<std::uint8_t>((composition.slotSource[slot] & 0x03) |
                                                ((composition.slotPart[slot] & 0x07) << 2)));
    for (std::size_t s = 0; s < count; ++s) {
        const std::vector<std::uint8_t> empty;
        const auto& source = s < composition.sources.size() ? composition.sources[s] : empty;
        const std::size_t length = std::min<std::size_t>(source.size(), 0xFFFF);
        if (s + 1 < count) {
            out.push_back(static_cast<std::uint8_t>(length & 0xFF));
            out.push_back(static_cast<std::uint8_t>(length >> 8));
        }
        out.insert(out.end(), source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return out;
}

} // namespace kitloom::fuzz
