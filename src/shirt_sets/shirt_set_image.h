#pragma once
// Shirt sets and the image: every team's shirts out of an image into a set folder, and a
// set folder's shirts into the image in one change, all teams or none. Each command is
// split at its questions: a plan says what would happen and what to ask, the shell asks,
// and the last step does it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disc/image_store.h"
#include "games/team_table.h"
#include "messages/error.h"
#include "shirt_sets/shirt_set_folder.h"

namespace kitloom::shirt_sets {

// ---- Export

struct ExportPlan {
    games::GameId game = 0;
    std::string imagePath;
    std::string folder;
    std::vector<SetEntry> entries;          // every team's shirts as the image holds them
    std::vector<std::string> replaced;      // entries of the folder the export would replace
    std::vector<messages::Message> notices; // what opening the image had to say
};

// Reads every team's TEX file from the image, under its shared lock, reading only their sectors.
messages::Result<ExportPlan> PlanExport(games::GameId game, const std::string& imagePath, const std::string& folder);
// Asked before files of a folder are replaced; nothing when there are none.
std::optional<messages::Message> ReplaceQuestion(const std::string& folder, const std::vector<std::string>& replaced);
// Writes the set; the message says what was done.
messages::Result<messages::Message> Export(const ExportPlan& plan);

// ---- Apply

struct TeamChange {
    std::size_t team = 0;
    std::string fileName; // as in the set folder
    std::string key;      // on the disc: \BIN\TEX_05.BIN
    std::vector<std::uint8_t> bytes;    // the set's file
    std::vector<std::uint8_t> original; // the image's file now
    bool Unchanged() const { return bytes == original; }
};

struct ApplyPlan {
    games::GameId game = 0;
    std::string imagePath;
    std::string folder;
    std::vector<TeamChange> teams;             // team order, unchanged ones included
    std::vector<std::string> headerRuleBroken; // set files whose header breaks the TEX rule
    std::vector<messages::Message> notices;    // opening the image, teams.txt, files ignored
    std::size_t ChangedCount() const;
};

// Everything checked before anything is written: the set folder, every file readable and
// within the room of its team's file on the disc, the change within the journal's bound.
// Every file at fault is named in one error. The image is only read.
messages::Result<ApplyPlan> PlanApply(games::GameId game, const std::string& imagePath, const std::string& folder);
// Files that break the header rule go in only on the user's word, as check-tex asks; nothing
// when every file keeps the rule. After No, HeaderRefusal is the answer.
std::optional<messages::Message> HeaderQuestion(const ApplyPlan& plan);
messages::Error HeaderRefusal(const ApplyPlan& plan);
// Game, image and folder, then per team in the set: its name, its file, old and new size,
// or "unchanged"; then the question.
messages::Message Summary(const ApplyPlan& plan);

// The entries of a backup folder the backup would replace; refused for the set's own folder.
messages::Result<std::vector<std::string>> BackupWouldReplace(const ApplyPlan& plan, const std::string& backupFolder);

// With a backup folder, first writes the shirts the changed teams have now as a set there
// (applying it afterwards gives the image back), and writes nothing to the image if that
// fails. Then every changed team's file in one change of the image: all or none.
// `headerRuleAccepted` is the user's Yes to HeaderQuestion.
messages::Result<messages::Message> Apply(const ApplyPlan& plan, bool headerRuleAccepted,
                                          const std::optional<std::string>& backupFolder);
// The same on the image a store holds (a test's store that fails or stops at a step of the
// change); null: the image file at the plan's path.
messages::Result<messages::Message> Apply(const ApplyPlan& plan, bool headerRuleAccepted,
                                          const std::optional<std::string>& backupFolder, disc::ImageStore* store);

} // namespace kitloom::shirt_sets
