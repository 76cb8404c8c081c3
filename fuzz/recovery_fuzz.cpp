// Recovery from any journal beside a small image in memory. The outcome must be exactly the
// one the independent model gives (support/journal_bytes.h): a journal Kitloom would write for
// this image is restored range for range and removed; an unfinished one is removed without
// a word; any other is refused with one message and kept, the image byte for byte as it was.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "disc/image_journal.h"
#include "disc/memory_image_store.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/recovery_input.h"
#include "platform/byte_order.h"
#include "support/journal_bytes.h"

namespace kitloom::fuzz {

namespace {

constexpr std::size_t SectorBytes = 2352;
constexpr std::size_t PartialSectorBytes = 1000;
constexpr std::size_t RecordedSizeAt = 16, RecordedSizeEnd = 24;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "recovery: %s\n", what);
    std::abort();
}

struct Expected {
    disc::RecoveryOutcome outcome;
    bool journalKept;
    int messages;
};

Expected ExpectedFor(testing::JournalFate fate) {
    switch (fate) {
    case testing::JournalFate::Discarded: return {disc::RecoveryOutcome::DiscardedIncomplete, false, 0};
    case testing::JournalFate::OtherImage: return {disc::RecoveryOutcome::ForeignJournal, true, 1};
    case testing::JournalFate::Refused: return {disc::RecoveryOutcome::Failed, true, 1};
    case testing::JournalFate::Restored: break;
    }
    return {disc::RecoveryOutcome::RolledBack, false, 1};
}

} // namespace

std::vector<std::uint8_t> RecoveryImage(std::uint8_t shape) {
    const std::size_t size = (1 + (shape & 15)) * SectorBytes + ((shape & 0x10) != 0 ? PartialSectorBytes : 0);
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i / SectorBytes * 31 + i * 7);
    return image;
}

RecoveryCase RecoveryCaseFromInput(std::span<const std::uint8_t> input) {
    if (input.size() < 2) return {};
    RecoveryCase result{RecoveryImage(input[1]), {input.begin() + 2, input.end()}};
    if ((input[0] & RecoveryFlag::ImageSize) != 0 && result.journal.size() >= RecordedSizeEnd)
        WriteLe64(result.journal, RecordedSizeAt, result.image.size());
    if ((input[0] & RecoveryFlag::Seal) != 0) {
        const std::uint32_t checksum = testing::JournalChecksum(result.journal);
        for (int i = 0; i < 4; ++i) result.journal.push_back(static_cast<std::uint8_t>(checksum >> (8 * i)));
    }
    return result;
}

std::vector<std::uint8_t> RecoveryInput(std::uint8_t flags, std::uint8_t shape, std::span<const std::uint8_t> journal) {
    std::vector<std::uint8_t> input(2 + journal.size());
    input[0] = flags;
    input[1] = shape;
    std::copy(journal.begin(), journal.end(), input.begin() + 2);
    return input;
}

int FuzzRecovery(Bytes input) {
    if (input.size() < 2) return 0;
    const RecoveryCase given = RecoveryCaseFromInput(input);
    disc::MemoryImageStore store(given.image, "fuzz.bin");
    if (!store.CreateJournal() || !store.AppendToJournal(given.journal) || !store.CloseJournal())
        Fail("the journal could not be put beside the image");

    const disc::Recovery recovery = disc::RecoverInterruptedChange(store);
    const disc::RecoveryOutcome outcome = recovery.outcome;
    const testing::ExpectedRecovery model = testing::ExpectRecovery(given.journal, given.image);
    const Expected expected = ExpectedFor(model.fate);
    if (outcome != expected.outcome) Fail("the outcome is not the model's");
    if (store.Image() != model.image) Fail("the image is not what the model expects");
    if (store.HasJournal() != expected.journalKept) Fail("the journal was kept or removed against the model");
    if ((recovery.message ? 1 : 0) != expected.messages) Fail("the user was told too much or too little");
    return 0;
}

} // namespace kitloom::fuzz
