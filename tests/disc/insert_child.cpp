// Runs one insertion and dies by SIGKILL just before write or flush step N, as a crash or
// power cut would end it. Usage: disc_insert_child IMAGE KEY SOURCE N
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "disc/disc_catalogue.h"
#include "disc/image_journal.h"

namespace {

int killAt = 0;

bool KillAtStep(int step) {
    if (step == killAt) std::raise(SIGKILL);
    return true;
}

class QuietPrompts : public kitloom::platform::Prompts {
public:
    kitloom::platform::Answer Show(std::string_view text, std::string_view, kitloom::platform::Icon,
                                   kitloom::platform::Buttons) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        return kitloom::platform::Answer::No;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    killAt = std::atoi(argv[4]);
    kitloom::disc::SetWriteStepHook(KillAtStep);
    QuietPrompts prompts;
    kitloom::disc::DiscCatalogue catalogue(prompts);
    if (!catalogue.Open(argv[1])) return 1;
    return catalogue.InsertFile(argv[2], argv[3]) ? 0 : 1;
}
