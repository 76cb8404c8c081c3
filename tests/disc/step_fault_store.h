#pragma once
// A store in front of another that numbers, from 1, every step by which a change reaches
// the disk: each piece written to the journal, flushing the journal, flushing its folder,
// each write to the image, flushing the image and removing the journal. Before each step
// it asks `atStep`; false makes that step fail as an input/output error would, and a test
// that wants a crash can end the process there instead.
#include <functional>

#include "disc/image_store.h"

namespace kitloom::testing {

class StepFaultStore : public disc::ImageStore {
public:
    using AtStep = std::function<bool(int step)>;
    StepFaultStore(disc::ImageStore& inner, AtStep atStep);

    const std::string& ImagePath() const override { return inner.ImagePath(); }
    const std::string& JournalPath() const override { return inner.JournalPath(); }
    std::unique_ptr<disc::SectorSource> OpenImage(disc::ImageAccess access) override;
    bool JournalExists() override { return inner.JournalExists(); }
    std::optional<std::vector<std::uint8_t>> ReadJournal(std::uint64_t maxSize) override {
        return inner.ReadJournal(maxSize);
    }
    bool CreateJournal() override { return inner.CreateJournal(); }
    bool AppendToJournal(ByteSpan piece) override { return Step() && inner.AppendToJournal(piece); }
    bool FlushJournal() override { return Step() && inner.FlushJournal(); }
    bool CloseJournal() override { return inner.CloseJournal(); }
    bool RemoveJournal() override { return Step() && inner.RemoveJournal(); }
    bool FlushJournalFolder() override { return Step() && inner.FlushJournalFolder(); }

    // One more step; false when it is to fail.
    bool Step() { return atStep(++steps); }

private:
    disc::ImageStore& inner;
    AtStep atStep;
    int steps = 0;
};

} // namespace kitloom::testing
