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

std::vector<std::string> SummaryLines(const VerifyResult& result, const std::string& imagePath);
// The summary without the bad sectors by file: the heading, each kind found, the notes.
std::vector<std::string> SummaryHeadLines(const VerifyResult& result, const std::string& imagePath);
// Every bad sector in image order: number, address, byte offset, kinds, owner.
void ForEachBadSectorLine(const VerifyResult& result, const std::function<void(const std::string&)>& line);
std::string VerdictLine(const VerifyResult& result);
// The summary and the verdict, a line each, as kitloom-cli verify prints them without --list.
std::string SummaryText(const VerifyResult& result, const std::string& imagePath);

} // namespace kitloom::health
