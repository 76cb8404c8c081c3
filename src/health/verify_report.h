#pragma once
// The words of a verify result, shared by the command-line tool and the windows: the
// summary (each kind found, the bad sectors by file, notes), one line per bad sector, and
// the verdict.
#include <functional>
#include <string>
#include <vector>

#include "health/verify_image.h"

namespace kitloom::health {

// Keys are shown with any control character escaped, as "\x01".
std::string OwnerName(const SectorOwner& owner);

// One row of the counts: the sectors counted under a kind, its name, and the other faults
// those sectors show ("" for none).
struct KindRow {
    std::string count;
    std::string kind;
    std::string also;
};
// Every kind found, in the order sectors are counted by; the counts add up to the image's
// sectors, the partial last one included.
std::vector<KindRow> KindRows(const ScanReport& scan);
// The heading of the summary: the image, its sectors and its size.
std::string SummaryHeading(const ScanReport& scan, const std::string& imagePath);

// How the counts are laid out: padded with spaces for a terminal, or as rows of cells
// separated by tabs, for a window that lays tables out itself.
enum class Columns { Spaces, Tabs };

std::vector<std::string> SummaryLines(const VerifyResult& result, const std::string& imagePath,
                                      Columns columns = Columns::Spaces);
// The summary without the bad sectors by file: the heading, each kind found, the notes.
std::vector<std::string> SummaryHeadLines(const VerifyResult& result, const std::string& imagePath,
                                          Columns columns = Columns::Spaces);
// The bad sectors fresh codes would make sound, those repair mends.
std::uint64_t SectorsRepairCanMend(const ScanReport& scan);
// Every bad sector in image order: number, address, byte offset, kinds, owner.
void ForEachBadSectorLine(const VerifyResult& result, const std::function<void(const std::string&)>& line);
std::string VerdictLine(const VerifyResult& result);
// The summary and the verdict, a line each, as kitloom-cli verify prints them without --list.
std::string SummaryText(const VerifyResult& result, const std::string& imagePath, Columns columns = Columns::Spaces);

} // namespace kitloom::health
