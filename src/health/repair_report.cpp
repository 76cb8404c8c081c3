/*
 * Turns a RepairResult into words: the question put before anything is written, and the summary
 * lines after. Both list owners through one line format: the owner's name, its sector count and
 * its runs of sectors, with at most RangesShown runs named and the rest only counted.
 * RepairSummaryLines starts from verify's summary head for what the scan found. It then adds the
 * owners mended or to mend, the owners left alone, one verdict line and, after a successful
 * outcome, a count of the sectors left as found. RepairSummaryText joins those lines.
 */
#include "health/repair_report.h"

#include <algorithm>

#include "health/verify_report.h"
#include "messages/string_table.h"

namespace kitloom::health {
namespace {

using messages::FormatString;
using messages::LoadStdString;
using messages::StringId;

// Runs named on an owner's line; the rest are counted. verify --list names every sector.
constexpr std::size_t RangesShown = 8;

// Each range is an inclusive (first, last) pair, and a single sector shows as one number: ranges
// (20,20) and (30,34) give "20, 30-34". With 10 ranges, 8 are written and RepairMoreRanges is
// given the count 2.
std::string RangesText(const OwnerGroup& group) {
    std::string text;
    const std::size_t shown = std::min(RangesShown, group.ranges.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const auto [first, last] = group.ranges[i];
        if (i > 0) text += ", ";
        text += first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
    }
    if (shown < group.ranges.size())
        text += ", " + FormatString(StringId::RepairMoreRanges, {std::to_string(group.ranges.size() - shown)});
    return text;
}

// Groups come out in the order given, each indented two spaces under the heading the caller has
// just pushed.
void AddOwnerLines(std::vector<std::string>& lines, const std::vector<OwnerGroup>& groups) {
    for (const OwnerGroup& group : groups)
        lines.push_back("  " + FormatString(StringId::RepairOwnerLine,
                                            {OwnerName(group.owner), SectorCount(group.sectors), RangesText(group)}));
}

std::string LeftAsFound(const RepairResult& result) {
    return FormatString(StringId::RepairLeftAsFound, {SectorCount(result.sectorsLeft)});
}

// Refused is the one outcome that falls out of the switch. When the scan itself did not complete,
// verify's verdict on what it found comes first and the "nothing repaired" text follows it.
// Otherwise the refusal came after a complete scan, and only the "nothing repaired" text is given.
std::string Verdict(const RepairResult& result, const std::string& imagePath) {
    switch (result.outcome) {
    case RepairOutcome::Repaired: return FormatString(StringId::RepairDone, {SectorCount(result.sectorsToMend)});
    case RepairOutcome::NothingToDo: return LoadStdString(StringId::RepairNothingToDo);
    case RepairOutcome::Declined: return LoadStdString(StringId::RepairDeclined);
    case RepairOutcome::Cancelled: return FormatString(StringId::RepairCancelled, {imagePath});
    case RepairOutcome::Refused: break;
    }
    if (result.found.scan.outcome != ScanOutcome::Complete)
        return VerdictLine(result.found) + " " + LoadStdString(StringId::RepairNothingRepaired);
    return LoadStdString(StringId::RepairNothingRepaired);
}

} // namespace

// The singular has its own string, so only 1 reads as one sector; 0 and every other count go
// through the plural format.
std::string SectorCount(std::uint64_t sectors) {
    return sectors == 1 ? LoadStdString(StringId::RepairOneSector)
                        : FormatString(StringId::RepairSectors, {std::to_string(sectors)});
}

// Built as one Message rather than lines. A head names the count to mend and the image, then one
// indented line follows per owner to mend. The left-as-found count appears only when some bad
// sectors stay, and the trust text and the yes/no ask come last.
messages::Message RepairQuestion(const RepairResult& result, const std::string& imagePath) {
    messages::Message question(StringId::RepairQuestionHead, {SectorCount(result.sectorsToMend), imagePath},
                               messages::Icon::Information);
    for (const OwnerGroup& group : result.mendGroups)
        question.Append("\n  ").Append(StringId::RepairOwnerLine, {OwnerName(group.owner), SectorCount(group.sectors), RangesText(group)});
    if (result.sectorsLeft > 0) question.Append("\n").Append(StringId::RepairLeftAsFound, {SectorCount(result.sectorsLeft)});
    question.Append("\n").Append(StringId::RepairQuestionTrust);
    question.Append("\n").Append(StringId::RepairQuestionAsk);
    return question;
}

std::vector<std::string> RepairSummaryLines(const RepairResult& result, const std::string& imagePath, Columns columns) {
    std::vector<std::string> lines = SummaryHeadLines(result.found, imagePath, columns);
    if (!result.mendGroups.empty()) {
        // Only Repaired says the sectors were mended. After any other outcome nothing was written,
        // so the same groups are headed as still to mend.
        lines.push_back(LoadStdString(result.outcome == RepairOutcome::Repaired ? StringId::RepairMendedHeading
                                                                                : StringId::RepairToMendHeading));
        AddOwnerLines(lines, result.mendGroups);
    }
    if (!result.leftGroups.empty()) {
        lines.push_back(LoadStdString(StringId::RepairLeftHeading));
        AddOwnerLines(lines, result.leftGroups);
    }
    lines.push_back(Verdict(result, imagePath));
    // The left-as-found line is added only after Repaired or NothingToDo, and only when at least
    // one bad sector was left.
    if (RepairSucceeded(result.outcome) && result.sectorsLeft > 0) lines.push_back(LeftAsFound(result));
    return lines;
}

std::string RepairSummaryText(const RepairResult& result, const std::string& imagePath, Columns columns) {
    std::string text;
    // Lines are separated by a newline, with none before the first line or after the last.
    for (const std::string& line : RepairSummaryLines(result, imagePath, columns)) text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace kitloom::health
