#include "health/verify_report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "disc/disc_catalogue.h"
#include "messages/string_table.h"

namespace kitloom::health {
namespace {

using messages::FormatString;
using messages::LoadString;
using messages::StringId;

constexpr std::array<StringId, SectorKindCount> KindTexts = {
    StringId::HealthKindCodesMatch,    StringId::HealthKindEmpty,          StringId::HealthKindNoCodes,
    StringId::HealthKindForm2WithoutEdc, StringId::HealthKindBadSync,      StringId::HealthKindWrongAddress,
    StringId::HealthKindWrongMode,     StringId::HealthKindSubheaderMismatch, StringId::HealthKindForm1EdcWrong,
    StringId::HealthKindForm1ParityWrong, StringId::HealthKindForm2EdcWrong, StringId::HealthKindTruncatedTail,
};

std::string KindName(SectorKind kind) { return std::string(LoadString(KindTexts[static_cast<std::size_t>(kind)])); }

std::string FormatMsf(const Msf& address) {
    char text[40];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", address.minute, address.second, address.frame);
    return text;
}

std::string NamesOf(KindSet kinds) {
    std::string names;
    for (std::size_t kind = 0; kind < SectorKindCount; ++kind) {
        if (!kinds.Has(static_cast<SectorKind>(kind))) continue;
        if (!names.empty()) names += ", ";
        names += KindName(static_cast<SectorKind>(kind));
    }
    return names;
}

std::string Mebibytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

} // namespace

std::string OwnerName(const SectorOwner& owner) {
    switch (owner.kind) {
    case OwnerKind::SystemArea: return std::string(LoadString(StringId::HealthOwnerSystemArea));
    case OwnerKind::VolumeDescriptors: return std::string(LoadString(StringId::HealthOwnerVolumeDescriptors));
    case OwnerKind::File: return disc::ReadableKey(owner.key);
    case OwnerKind::Directory: return FormatString(StringId::HealthOwnerDirectory, {disc::ReadableKey(owner.key)});
    case OwnerKind::Outside: return std::string(LoadString(StringId::HealthOwnerOutside));
    case OwnerKind::Unnamed: break;
    }
    return std::string(LoadString(StringId::HealthOwnerUnnamed));
}

std::vector<KindRow> KindRows(const ScanReport& scan) {
    std::vector<KindRow> rows;
    for (std::size_t kind = 0; kind < SectorKindCount; ++kind) {
        if (scan.kindCounts[kind] == 0) continue;
        std::string also;
        for (std::size_t other = 0; other < SectorKindCount; ++other) {
            if (scan.alsoCounts[kind][other] == 0) continue;
            if (!also.empty()) also += ", ";
            also += FormatString(StringId::HealthAlsoKind,
                                 {KindName(static_cast<SectorKind>(other)), std::to_string(scan.alsoCounts[kind][other])});
        }
        if (!also.empty()) also = FormatString(StringId::HealthAlsoShown, {also});
        rows.push_back({std::to_string(scan.kindCounts[kind]), KindName(static_cast<SectorKind>(kind)), also});
    }
    return rows;
}

std::string SummaryHeading(const ScanReport& scan, const std::string& imagePath) {
    const std::uint64_t partialBytes = scan.imageBytes % disc::Sector::RawSize;
    if (partialBytes == 0)
        return FormatString(StringId::HealthSummaryHeading, {imagePath, std::to_string(scan.sectorCount), Mebibytes(scan.imageBytes)});
    return FormatString(StringId::HealthSummaryHeadingPartial,
                        {imagePath, std::to_string(scan.SectorTotal()), Mebibytes(scan.imageBytes), std::to_string(partialBytes)});
}

std::uint64_t SectorsRepairCanMend(const ScanReport& scan) {
    std::uint64_t sectors = 0;
    for (const BadRun& run : scan.badRuns) {
        // Only the system area depends on the position, and it ends at a fixed sector.
        const std::uint64_t end = run.first + run.count;
        const std::uint64_t from = std::max(run.first, std::uint64_t{disc::SystemAreaSectors});
        if (from < end && CodesRegenerable(run.kinds, from)) sectors += end - from;
    }
    return sectors;
}

std::vector<std::string> SummaryHeadLines(const VerifyResult& result, const std::string& imagePath, Columns columns) {
    const ScanReport& scan = result.scan;
    std::vector<std::string> lines{SummaryHeading(scan, imagePath)};
    if (scan.badSectors > 0) lines.emplace_back(LoadString(StringId::HealthCountRule));
    const std::vector<KindRow> rows = KindRows(scan);
    std::size_t width = 1;
    for (const KindRow& row : rows) width = std::max(width, row.count.size());
    for (const KindRow& row : rows) {
        if (columns == Columns::Tabs)
            lines.push_back(row.count + "\t" + row.kind + (row.also.empty() ? "" : "\t" + row.also));
        else
            lines.push_back("  " + std::string(width - row.count.size(), ' ') + row.count + "  " + row.kind +
                            (row.also.empty() ? "" : " " + row.also));
    }
    if (!result.unnamedReason.empty()) lines.push_back(FormatString(StringId::HealthFilesUnnamed, {result.unnamedReason}));
    if (!result.treeProblems.empty()) {
        lines.emplace_back(LoadString(StringId::HealthTreeDamaged));
        for (const std::string& problem : result.treeProblems) lines.push_back("  - " + disc::ReadableKey(problem));
    }
    return lines;
}

std::vector<std::string> SummaryLines(const VerifyResult& result, const std::string& imagePath, Columns columns) {
    std::vector<std::string> lines = SummaryHeadLines(result, imagePath, columns);
    if (!result.groups.empty()) {
        lines.emplace_back(LoadString(StringId::HealthByOwnerHeading));
        for (const OwnerGroup& group : result.groups) {
            const std::string owner = OwnerName(group.owner);
            lines.push_back("  " + (group.sectors == 1 ? FormatString(StringId::HealthOwnerOneSector, {owner, std::to_string(group.first)})
                                                       : FormatString(StringId::HealthOwnerSectors,
                                                                      {owner, std::to_string(group.sectors), std::to_string(group.first),
                                                                       std::to_string(group.last)})));
        }
    }
    return lines;
}

void ForEachBadSectorLine(const VerifyResult& result, const std::function<void(const std::string&)>& line) {
    for (const BadRun& run : result.scan.badRuns) {
        const std::string kinds = NamesOf(run.kinds);
        SectorOwners::Answer owner{nullptr, 0};
        std::string ownerName;
        for (std::uint64_t sector = run.first; sector < run.first + run.count; ++sector) {
            if (sector >= owner.sameUntil) {
                owner = result.owners.OwnerOf(sector);
                ownerName = OwnerName(*owner.owner);
            }
            line(FormatString(StringId::HealthListLine, {std::to_string(sector), FormatMsf(AddressOf(sector)),
                                                         std::to_string(sector * disc::Sector::RawSize), kinds, ownerName}));
        }
    }
}

std::string SummaryText(const VerifyResult& result, const std::string& imagePath, Columns columns) {
    std::string text;
    for (const std::string& line : SummaryLines(result, imagePath, columns)) text += line + "\n";
    return text + VerdictLine(result);
}

std::string VerdictLine(const VerifyResult& result) {
    const ScanReport& scan = result.scan;
    if (scan.outcome != ScanOutcome::Complete)
        return FormatString(StringId::HealthNotFinished, {std::to_string(scan.sectorsChecked), std::to_string(scan.sectorCount)});
    if (scan.badSectors == 0) return std::string(LoadString(StringId::HealthAllSound));
    if (scan.badSectors == 1) return std::string(LoadString(StringId::HealthOneBad));
    return FormatString(StringId::HealthSomeBad, {std::to_string(scan.badSectors)});
}

} // namespace kitloom::health
