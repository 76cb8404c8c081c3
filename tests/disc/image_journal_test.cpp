// The journal beside an image is input like the image: one row per kind of journal, well
// formed or not, each held both to its stated outcome and to the model of what recovery
// must do (support/journal_bytes.h). And the writer writes only what recovery accepts.
#include <gtest/gtest.h>

#include "disc/image_journal.h"
#include "disc/memory_image_store.h"
#include "disc/raw_image.h"
#include "support/shown_catalogue.h"
#include "support/journal_bytes.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"

namespace kitloom::disc {
namespace {

using testing::JournalFate;
using testing::JournalFields;
using testing::JournalRange;
using testing::Bytes;
using testing::Pattern;

// Twenty raw sectors, so sectors 0 to 19 exist; sector ImageSectors starts exactly at ImageSize
// and is the first one past the end, which the past-the-end cases rely on.
constexpr std::uint64_t ImageSectors = 20;
constexpr std::uint64_t ImageSize = ImageSectors * Sector::RawSize;

// The bytes a sector held before the interrupted change: unlike anything in the image.
JournalRange Original(std::uint64_t sector, std::uint8_t seed) {
    return {SectorOffset(sector), Pattern(Sector::RawSize, seed), std::nullopt};
}

// The well-formed base journal that most rows mutate: an image of ImageSize bytes and two ranges,
// at sectors 3 and 7, in order and apart. Its count field, the one the Count rows set, is left
// nullopt.
JournalFields TwoSectors() { return {ImageSize, {Original(3, 101), Original(7, 102)}, std::nullopt}; }

// One row of the table: a journal builder, the outcome recovery must report, and the fragments its
// single message must contain. imageSize is raised only by rows that need an image ending partway
// into a sector.
struct JournalCase {
    const char* name;
    Bytes (*journal)();
    RecoveryOutcome outcome;
    std::vector<std::string> mentions;  // in the one message; none: no message at all
    std::uint64_t imageSize = ImageSize;
};

class JournalRecovery : public ::testing::TestWithParam<JournalCase> {};

// Stores the row's journal beside a patterned image and runs recovery with its messages captured.
// It then holds the result both to the row's stated outcome and to the model's image and fate, so
// the row and the model cannot drift apart unnoticed.
TEST_P(JournalRecovery, AppliesOnlyAJournalThatFitsTheImage) {
    const Bytes image = Pattern(static_cast<std::size_t>(GetParam().imageSize), 9);
    const Bytes journal = GetParam().journal();
    MemoryImageStore store(image, "disc.bin");
    // The journal must be stored whole before recovery runs; a failure here is a failure of the
    // fixture, not of recovery.
    ASSERT_TRUE(store.CreateJournal() && store.AppendToJournal(journal) && store.CloseJournal());

    testing::ScriptedPrompts prompts;
    const RecoveryOutcome outcome = testing::ShownRecovery(prompts, RecoverInterruptedChange(store));
    EXPECT_EQ(outcome, GetParam().outcome);

    // The model sees the same journal and the original image, and its image must match the store's
    // in every row, applied or not.
    const testing::ExpectedRecovery expected = testing::ExpectRecovery(journal, image);
    EXPECT_EQ(store.Image(), expected.image);
    // A rollback is reported exactly when the model says the journal restores the image.
    const bool applied = outcome == RecoveryOutcome::RolledBack;
    EXPECT_EQ(applied, expected.fate == JournalFate::Restored);
    if (!applied) {
        EXPECT_EQ(store.Image(), image);
    }
    // Only a journal that was applied, or never finished, may go.
    const bool kept = outcome == RecoveryOutcome::ForeignJournal || outcome == RecoveryOutcome::Failed;
    EXPECT_EQ(store.HasJournal(), kept);
    EXPECT_EQ(MayWrite(outcome), !kept);

    // An empty mentions list means recovery must stay silent, as the DiscardedIncomplete rows
    // expect.
    if (GetParam().mentions.empty()) {
        EXPECT_TRUE(prompts.shown.empty());
        return;
    }
    // Exactly one message; on a missing fragment the fragment and the whole text are printed to
    // show the difference.
    ASSERT_EQ(prompts.shown.size(), 1u);
    for (const std::string& text : GetParam().mentions)
        EXPECT_NE(prompts.shown[0].text.find(text), std::string::npos) << text << "\n---\n" << prompts.shown[0].text;
}

const std::string Undone = "An interrupted change to this image was undone";
// The journal's path is the image name with ".kitloom-journal" appended, on its own line after the
// sentence.
const std::string Removable = "the journal can be removed:\ndisc.bin.kitloom-journal";

INSTANTIATE_TEST_SUITE_P(
    Journals, JournalRecovery,
    ::testing::Values(
        JournalCase{"TwoSectors", [] { return testing::EncodeJournal(TwoSectors()); }, RecoveryOutcome::RolledBack,
                    {Undone, "disc.bin"}},
        JournalCase{"NoRanges", [] { return testing::EncodeJournal({ImageSize, {}, std::nullopt}); },
                    RecoveryOutcome::RolledBack, {Undone}},
        JournalCase{"LastSectorOfAnImageCutShort",
                    [] { return testing::EncodeJournal({ImageSize + 1000, {Original(ImageSectors - 1, 3)}, std::nullopt}); },
                    RecoveryOutcome::RolledBack, {Undone}, ImageSize + 1000},
        // Cut anywhere before the checksum was written: the image was never touched.
        JournalCase{"ChecksumWrong",
                    [] {
                        // Flips the lowest bit of the journal's last byte, leaving its length
                        // whole.
                        Bytes journal = testing::EncodeJournal(TwoSectors());
                        journal.back() ^= 1;
                        return journal;
                    },
                    RecoveryOutcome::DiscardedIncomplete, {}},
        JournalCase{"CutInsideARange",
                    [] {
                        Bytes journal = testing::EncodeJournal(TwoSectors());
                        // Drops the last 1000 bytes, so the journal ends partway through its data,
                        // as a write cut off midway would leave it.
                        journal.resize(journal.size() - 1000);
                        return journal;
                    },
                    RecoveryOutcome::DiscardedIncomplete, {}},
        JournalCase{"HeaderOnly", [] { return Bytes{'K', 'I', 'T', 'L', 'O', 'O', 'M'}; }, RecoveryOutcome::DiscardedIncomplete, {}},
        JournalCase{"AnotherImageSize",
                    [] {
                        // The journal names an image one sector larger than the real one. Recovery
                        // must not apply it; it reports a foreign journal and keeps it, naming the
                        // path so the user can remove it.
                        JournalFields fields = TwoSectors();
                        fields.imageSize += Sector::RawSize;
                        return testing::EncodeJournal(fields);
                    },
                    RecoveryOutcome::ForeignJournal, {"belongs to another image or another size of this one", Removable}},
        JournalCase{"CountAboveItsRanges",
                    [] {
                        // The count says 3 while two ranges follow, so the count and the journal's
                        // length disagree.
                        JournalFields fields = TwoSectors();
                        fields.countField = 3;
                        return testing::EncodeJournal(fields);
                    },
                    RecoveryOutcome::Failed, {"it says it holds 3 ranges, but its length says otherwise", Removable}},
        JournalCase{"CountBelowItsRanges",
                    [] {
                        JournalFields fields = TwoSectors();
                        fields.countField = 1;
                        return testing::EncodeJournal(fields);
                    },
                    RecoveryOutcome::Failed, {"it says it holds 1 ranges"}},
        JournalCase{"CountOfBillions",
                    [] {
                        // The largest 32-bit count, printed in decimal as 4294967295 in the
                        // message, while only two ranges follow.
                        JournalFields fields = TwoSectors();
                        fields.countField = 0xFFFFFFFF;
                        return testing::EncodeJournal(fields);
                    },
                    RecoveryOutcome::Failed, {"it says it holds 4294967295 ranges"}},
        JournalCase{"RangePastTheEnd",
                    [] { return testing::EncodeJournal({ImageSize, {Original(ImageSectors, 1)}, std::nullopt}); },
                    RecoveryOutcome::Failed, {"range 1 lies past the end of the image"}},
        JournalCase{"RangeAcrossTheEnd",
                    [] { return testing::EncodeJournal({ImageSize + 1000, {Original(ImageSectors, 1)}, std::nullopt}); },
                    RecoveryOutcome::Failed, {"range 1 lies past the end of the image"}, ImageSize + 1000},
        JournalCase{"RangeFarPastTheEnd",
                    [] {
                        // Rounding the offset down to a multiple of Sector::RawSize keeps the
                        // range on the sector grid. Only its distance past the end can then reject
                        // it.
                        return testing::EncodeJournal(
                            {ImageSize, {{0xFFFFFFFFFFFFF000 / Sector::RawSize * Sector::RawSize, Pattern(Sector::RawSize, 1), {}}},
                             std::nullopt});
                    },
                    RecoveryOutcome::Failed, {"range 1 lies past the end of the image"}},
        JournalCase{"RangeCutShort",
                    [] {
                        // The second range holds 1000 bytes while its length field still claims a
                        // whole sector, so the journal claims more than it holds. The outcome is
                        // Failed and the journal is kept, not discarded as an interrupted write.
                        JournalFields fields = TwoSectors();
                        fields.ranges[1].bytes.resize(1000);
                        fields.ranges[1].lengthField = Sector::RawSize;
                        return testing::EncodeJournal(fields);
                    },
                    RecoveryOutcome::Failed, {"range 2 is cut short"}},
        JournalCase{"RangesOverlap",
                    [] { return testing::EncodeJournal({ImageSize, {Original(4, 1), Original(4, 2)}, std::nullopt}); },
                    RecoveryOutcome::Failed, {"range 2 overlaps the range before it"}},
        JournalCase{"RangesOutOfOrder",
                    [] { return testing::EncodeJournal({ImageSize, {Original(7, 1), Original(3, 2)}, std::nullopt}); },
                    RecoveryOutcome::Failed, {"range 2 overlaps the range before it or comes before it"}},
        JournalCase{"RangeOffTheSectorGrid",
                    [] {
                        // Moves the first range by UserDataOffset, so it no longer starts at a
                        // sector boundary though its length is still one sector.
                        JournalFields fields = TwoSectors();
                        fields.ranges[0].offset += Sector::UserDataOffset;
                        return testing::EncodeJournal(fields);
                    },
                    RecoveryOutcome::Failed, {"range 1 is not one whole sector at a sector boundary"}},
        JournalCase{"RangeOfHalfASector",
                    [] {
                        // Right offset, but only half a sector of bytes.
                        JournalFields fields = TwoSectors();
                        fields.ranges[1].bytes.resize(Sector::RawSize / 2);
                        return testing::EncodeJournal(fields);
                    },
                    RecoveryOutcome::Failed, {"range 2 is not one whole sector"}},
        JournalCase{"RangeOfTwoSectors",
                    [] {
                        // Two sectors' worth of bytes at one offset: each range must be exactly
                        // one sector.
                        JournalFields fields = TwoSectors();
                        fields.ranges[0].bytes = Pattern(2 * Sector::RawSize, 5);
                        return testing::EncodeJournal(fields);
                    },
                    RecoveryOutcome::Failed, {"range 1 is not one whole sector"}},
        // More than a journal of every sector of the image: not even read.
        JournalCase{"LargerThanAnyJournalOfTheImage",
                    [] {
                        // Sectors 0 to 20 inclusive give 21 ranges; the modulo wraps the last one
                        // back to sector 0. That is one more range than the 20 sectors a journal
                        // of this image could ever hold, and the message names the journal's path.
                        JournalFields fields{ImageSize, {}, std::nullopt};
                        for (std::uint64_t sector = 0; sector <= ImageSectors; ++sector)
                            fields.ranges.push_back(Original(sector % ImageSectors, 1));
                        return testing::EncodeJournal(fields);
                    },
                    RecoveryOutcome::Failed, {"could not be read or applied", "disc.bin.kitloom-journal"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeps a copy of every piece of journal the writer appends.
class JournalCopyingStore : public MemoryImageStore {
public:
    using MemoryImageStore::MemoryImageStore;
    bool AppendToJournal(ByteSpan piece) override {
        written.insert(written.end(), piece.begin(), piece.end());
        return MemoryImageStore::AppendToJournal(piece);
    }
    Bytes written;
};

// A one-sector change: the original is copied from the image at that sector, and the replacement
// is a seeded pattern of the same raw length.
ImageChange SectorChange(const Bytes& image, std::uint64_t sector, std::uint8_t seed) {
    const auto at = image.begin() + static_cast<std::ptrdiff_t>(SectorOffset(sector));
    return {SectorOffset(sector), Bytes(at, at + Sector::RawSize), Pattern(Sector::RawSize, seed)};
}

// Changes sectors 2, 3 and 19, the last sector, through the real writer. The journal it appended,
// beside the image it left, must be one the model restores to the starting bytes.
TEST(JournalWriter, WritesWhatRecoveryRestores) {
    const Bytes image = Pattern(ImageSize, 9);
    JournalCopyingStore store(image);
    const auto source = store.OpenImage(ImageAccess::ReadWrite);
    const std::vector<ImageChange> changes = {SectorChange(image, 2, 50), SectorChange(image, 3, 51), SectorChange(image, 19, 52)};
    const auto applied = ApplyChanges(store, *source, changes);
    ASSERT_TRUE(applied) << applied.error().Text();

    // The journal of that change, beside the changed image, must give the old image back.
    const testing::ExpectedRecovery expected = testing::ExpectRecovery(store.written, store.Image());
    EXPECT_EQ(expected.fate, JournalFate::Restored);
    EXPECT_EQ(expected.image, image);
}

// A malformed change shape; changes builds it from the image so each original matches the image's
// real bytes.
struct ShapeCase {
    const char* name;
    std::vector<ImageChange> (*changes)(const Bytes& image);
};
class JournalWriterShape : public ::testing::TestWithParam<ShapeCase> {};

// Every malformed change must fail with ChangeNotWholeSectors before anything is written: no
// journal is created and the image keeps every byte.
TEST_P(JournalWriterShape, RefusesAChangeRecoveryWouldRefuse) {
    const Bytes image = Pattern(ImageSize, 9);
    MemoryImageStore store(image);
    const auto source = store.OpenImage(ImageAccess::ReadWrite);
    const auto applied = ApplyChanges(store, *source, GetParam().changes(image));
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().Id(), messages::StringId::ChangeNotWholeSectors);
    EXPECT_EQ(applied.error().Text(), "The change is not made of whole sectors in order inside the image; nothing was written.");
    EXPECT_FALSE(store.HasJournal());
    EXPECT_EQ(store.Image(), image);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, JournalWriterShape,
    ::testing::Values(ShapeCase{"HalfASector",
                                [](const Bytes& image) {
                                    // Original and replacement are both cut to 1000 bytes, so
                                    // their lengths agree and only the partial sector is at fault.
                                    ImageChange change = SectorChange(image, 2, 1);
                                    change.original.resize(1000);
                                    change.replacement.resize(1000);
                                    return std::vector<ImageChange>{change};
                                }},
                      ShapeCase{"OffTheSectorGrid",
                                [](const Bytes& image) {
                                    ImageChange change = SectorChange(image, 2, 1);
                                    // 24 bytes past the sector start: whole length, wrong
                                    // alignment.
                                    change.offset += 24;
                                    return std::vector<ImageChange>{change};
                                }},
                      ShapeCase{"ReplacementOfAnotherLength",
                                [](const Bytes& image) {
                                    ImageChange change = SectorChange(image, 2, 1);
                                    // The replacement is one byte longer than the original it
                                    // replaces.
                                    change.replacement.push_back(0);
                                    return std::vector<ImageChange>{change};
                                }},
                      ShapeCase{"PastTheEnd",
                                [](const Bytes& image) {
                                    ImageChange change = SectorChange(image, 2, 1);
                                    // Offset of sector 20, the first past the end, while the bytes
                                    // are still those of sector 2.
                                    change.offset = SectorOffset(ImageSectors);
                                    return std::vector<ImageChange>{change};
                                }},
                      ShapeCase{"OutOfOrder",
                                [](const Bytes& image) {
                                    // Sector 5 then sector 4: changes must come in ascending
                                    // order.
                                    return std::vector<ImageChange>{SectorChange(image, 5, 1), SectorChange(image, 4, 2)};
                                }},
                      ShapeCase{"SameSectorTwice",
                                [](const Bytes& image) {
                                    // Two changes to sector 5, which the in-order rule refuses as
                                    // well.
                                    return std::vector<ImageChange>{SectorChange(image, 5, 1), SectorChange(image, 5, 2)};
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kitloom::disc
