#include "step_fault_store.h"

#include <utility>

namespace kitloom::testing {
namespace {

class StepFaultSource : public disc::SectorSource {
public:
    StepFaultSource(std::unique_ptr<disc::SectorSource> inner, StepFaultStore& steps)
        : inner(std::move(inner)), steps(steps) {}

    bool TryLock(disc::ImageLock lock) override { return inner->TryLock(lock); }
    std::optional<std::uint64_t> Size() const override { return inner->Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override { return inner->ReadAt(offset, out); }
    bool WriteAt(std::uint64_t offset, ByteSpan bytes) override { return steps.Step() && inner->WriteAt(offset, bytes); }
    bool Flush() override { return steps.Step() && inner->Flush(); }
    bool Close() override { return inner->Close(); }

private:
    std::unique_ptr<disc::SectorSource> inner;
    StepFaultStore& steps;
};

} // namespace

StepFaultStore::StepFaultStore(disc::ImageStore& inner, AtStep atStep) : inner(inner), atStep(std::move(atStep)) {}

std::unique_ptr<disc::SectorSource> StepFaultStore::OpenImage(disc::ImageAccess access) {
    auto image = inner.OpenImage(access);
    if (!image) return nullptr;
    return std::make_unique<StepFaultSource>(std::move(image), *this);
}

} // namespace kitloom::testing
