#include "fuzz/image_input.h"

#include <algorithm>

#include "disc/raw_image.h"

namespace kitloom::fuzz {

using namespace disc;

std::vector<std::uint8_t> ImageFromInput(std::span<const std::uint8_t> input) {
    if (input.empty()) return {};
    const std::span<const std::uint8_t> rest = input.subspan(1);
    if ((input[0] & 1) == 0) return {rest.begin(), rest.end()};

    std::vector<std::uint8_t> image(BlockOffset(RootDirectorySector), 0);
    std::copy(ImageSignature.begin(), ImageSignature.end(), image.begin());
    for (std::size_t at = 0; at < rest.size(); at += Sector::UserDataSize) {
        const std::size_t length = std::min(Sector::UserDataSize, rest.size() - at);
        image.insert(image.end(), rest.begin() + static_cast<std::ptrdiff_t>(at),
                     rest.begin() + static_cast<std::ptrdiff_t>(at + length));
        if (at + length < rest.size()) image.resize(image.size() + Sector::BlockStep, 0);
    }
    return image;
}

std::vector<std::uint8_t> InputFromImageBlocks(std::span<const std::uint8_t> image) {
    std::vector<std::uint8_t> input{1};
    for (std::uint64_t block = RootDirectorySector; BlockOffset(block) < image.size(); ++block) {
        const std::size_t at = static_cast<std::size_t>(BlockOffset(block));
        const std::size_t length = std::min(Sector::UserDataSize, image.size() - at);
        input.insert(input.end(), image.begin() + static_cast<std::ptrdiff_t>(at),
                     image.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    return input;
}

std::vector<std::uint8_t> InputFromRawImage(std::span<const std::uint8_t> image) {
    // Sized once and copied into: GCC 12 misreads inserting into a one-byte vector at -O3
    // (-Warray-bounds).
    std::vector<std::uint8_t> input(image.size() + 1, 0);
    std::copy(image.begin(), image.end(), input.begin() + 1);
    return input;
}

} // namespace kitloom::fuzz
