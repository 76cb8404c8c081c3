#pragma once
// The catalogue as a shell uses it, for tests written against what the user reads: each
// operation's notices and then its failure go to the prompts in order, as kitloom-cli and
// the windows show them, and the operation answers true when it succeeded. Tests of ids and
// values use the DiscCatalogue itself (`Core()`).
#include <string>
#include <string_view>
#include <vector>

#include "disc/disc_catalogue.h"
#include "messages/error.h"

namespace kitloom::testing {

class ShownCatalogue {
public:
    explicit ShownCatalogue(messages::Prompts& prompts) : prompts(prompts) {}

    bool Open(const std::string& imagePath) { return Shown(catalogue.Open(imagePath)); }
    bool Open(disc::ImageStore& store) { return Shown(catalogue.Open(store)); }
    bool ExtractFile(std::string_view key, const std::string& outputPath) {
        return Shown(catalogue.ExtractFile(key, outputPath));
    }
    bool InsertFile(std::string_view key, const std::string& sourcePath) {
        return Shown(catalogue.InsertFile(key, sourcePath));
    }
    // The insertion's own result, after it was shown.
    messages::Result<void, disc::ChangeError> Insert(std::string_view key, const std::string& sourcePath,
                                                     std::string_view sourceName) {
        auto result = catalogue.Insert(key, sourcePath, sourceName);
        Shown(result);
        return result;
    }

    const disc::DiscFileEntry* FindEntry(std::string_view key) const { return catalogue.FindEntry(key); }
    std::vector<const disc::DiscFileEntry*> Entries() const { return catalogue.Entries(); }
    const std::vector<std::string>& Problems() const { return catalogue.Problems(); }
    const std::string& ImagePath() const { return catalogue.ImagePath(); }
    disc::DiscCatalogue& Core() { return catalogue; }

private:
    template <class T, class E>
    bool Shown(const messages::Result<T, E>& result) {
        for (const messages::Message& notice : catalogue.TakeNotices()) messages::Show(prompts, notice);
        if (result) return true;
        if constexpr (std::is_same_v<E, disc::ChangeError>) messages::Show(prompts, result.error().error);
        else messages::Show(prompts, result.error());
        return false;
    }

    messages::Prompts& prompts;
    disc::DiscCatalogue catalogue;
};

// What recovery did, its message shown on the prompts as a shell shows it.
inline disc::RecoveryOutcome ShownRecovery(messages::Prompts& prompts, disc::Recovery recovery) {
    if (recovery.message) messages::Show(prompts, *recovery.message);
    return recovery.outcome;
}

} // namespace kitloom::testing
