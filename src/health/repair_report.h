#pragma once
// The words of a repair, shared by the command-line tool and the windows: the question asked
// before anything is written, and the summary after.
#include <cstdint>
#include <string>
#include <vector>

#include "health/repair_image.h"
#include "health/verify_report.h"
#include "messages/error.h"

namespace kitloom::health {

// "1 sector", "12 sectors".
std::string SectorCount(std::uint64_t sectors);

// What repair will write, by file, what it leaves, and whether to go on.
messages::Message RepairQuestion(const RepairResult& result, const std::string& imagePath);

// What the scan found, the sectors repaired (or to repair) and those left, by file, and the
// verdict; the summary text is the lines joined.
std::vector<std::string> RepairSummaryLines(const RepairResult& result, const std::string& imagePath,
                                            Columns columns = Columns::Spaces);
std::string RepairSummaryText(const RepairResult& result, const std::string& imagePath, Columns columns = Columns::Spaces);

} // namespace kitloom::health
