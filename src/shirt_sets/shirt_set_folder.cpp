#include "shirt_sets/shirt_set_folder.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/file.h"

namespace kitloom::shirt_sets {
namespace {

using messages::Error;
using messages::Icon;
using messages::Message;
using messages::StringId;
using platform::PathFromUtf8;

constexpr char Separator = static_cast<char>(platform::fs::path::preferred_separator);
// An index of 105 teams is a few kilobytes; anything this large is not one.
constexpr std::uint64_t MaxIndexSize = 1 << 20;

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string PathIn(const std::string& folder, std::string_view name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == Separator) return folder + std::string(name);
    return folder + Separator + std::string(name);
}

std::string GameName(games::GameId game) { return std::string(games::GameNames[static_cast<std::size_t>(game)]); }

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Looks at teams.txt only to say when it is not what export writes; a set is applied
// without it.
std::optional<Message> IndexNotice(games::GameId game, const std::string& folder, const std::vector<std::string>& names) {
    const auto index = std::find(names.begin(), names.end(), IndexFileName);
    if (index == names.end()) return std::nullopt;
    const std::string path = PathIn(folder, IndexFileName);
    std::error_code error;
    const auto bytes = platform::ReadWholeFile(PathFromUtf8(path), MaxIndexSize, error);
    if (bytes && IndexWellFormed(game, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
        return std::nullopt;
    return Message(StringId::ShirtSetIndexMalformed, {path}, Icon::Information);
}

} // namespace

std::optional<std::size_t> TeamOfFileName(games::GameId game, std::string_view name) {
    const auto table = games::TeamTableOf(game);
    const std::string upper = Upper(name);
    for (std::size_t team = 0; team < table.size(); ++team)
        if (games::TexFileName(static_cast<unsigned>(team)) == upper) return team;
    return std::nullopt;
}

messages::Result<SetFolder> ReadSetFolder(games::GameId game, const std::string& folder) {
    const auto path = PathFromUtf8(folder);
    if (!platform::FileExists(path)) return Error(StringId::ShirtSetFolderMissing, {folder}, Icon::Error);
    if (!platform::IsFolder(path)) return Error(StringId::ShirtSetNotAFolder, {folder}, Icon::Error);
    std::error_code error;
    auto names = platform::FolderEntryNames(path, error);
    if (!names) return Error(StringId::ShirtSetFolderUnreadable, {folder, error.message()}, Icon::Error);
    std::sort(names->begin(), names->end());

    SetFolder set;
    set.folder = folder;
    std::map<std::size_t, std::vector<std::string>> byTeam;
    for (const std::string& name : *names) {
        const auto team = TeamOfFileName(game, name);
        // A folder named like a team's file holds no shirts.
        if (!team || platform::IsFolder(PathFromUtf8(PathIn(folder, name)))) {
            if (name != IndexFileName) set.ignored.push_back(name);
            continue;
        }
        byTeam[*team].push_back(name);
    }
    if (byTeam.empty()) return Error(StringId::ShirtSetEmpty, {folder, GameName(game)}, Icon::Error);

    Message clashes(StringId::ShirtSetTwoFilesForOneTeam, {folder, ""}, Icon::Error);
    bool clash = false;
    const auto table = games::TeamTableOf(game);
    for (const auto& [team, files] : byTeam) {
        if (files.size() > 1) {
            std::string list;
            for (const std::string& file : files) list += (list.empty() ? "" : ", ") + file;
            clashes.Append(StringId::ShirtSetTeamFiles, {std::string(table[team]), list});
            clash = true;
            continue;
        }
        set.files.push_back({team, files.front(), PathIn(folder, files.front())});
    }
    if (clash) return Error(clashes);
    set.indexNotice = IndexNotice(game, folder, *names);
    return set;
}

std::string FormatIndex(games::GameId game, std::span<const IndexLine> lines) {
    const auto table = games::TeamTableOf(game);
    std::string text = GameName(game) + "\n";
    for (const IndexLine& line : lines) {
        const std::string_view name = line.team < table.size() ? table[line.team] : std::string_view();
        text += std::to_string(line.team) + "\t" + line.fileName + "\t" + std::string(name) + "\t" +
                std::to_string(line.size) + "\n";
    }
    return text;
}

bool IndexWellFormed(games::GameId game, std::string_view text) {
    if (games::TeamTableOf(game).empty()) return false;
    std::vector<std::string_view> lines = Split(text, '\n');
    // The last line ends with a line break; a file saved on Windows may end its lines with \r\n.
    if (lines.empty() || !lines.back().empty()) return false;
    lines.pop_back();
    for (std::string_view& line : lines)
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lines.empty() || lines.front() != games::GameNames[static_cast<std::size_t>(game)]) return false;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const auto fields = Split(lines[k], '\t');
        if (fields.size() != 4) return false;
        const auto team = ParseNumber(fields[0]);
        if (!team || !ParseNumber(fields[3])) return false;
        if (TeamOfFileName(game, fields[1]) != team) return false;
    }
    return true;
}

messages::Result<std::vector<std::string>> FilesWritingWouldReplace(games::GameId game, const std::string& folder,
                                                                     std::span<const SetEntry> entries) {
    const auto path = PathFromUtf8(folder);
    if (!platform::FileExists(path)) return std::vector<std::string>{};
    if (!platform::IsFolder(path)) return Error(StringId::ShirtSetNotAFolder, {folder}, Icon::Error);
    std::error_code error;
    auto names = platform::FolderEntryNames(path, error);
    if (!names) return Error(StringId::ShirtSetFolderUnreadable, {folder, error.message()}, Icon::Error);
    std::sort(names->begin(), names->end());
    std::vector<std::string> replaced;
    for (const std::string& name : *names) {
        const auto team = TeamOfFileName(game, name);
        const bool written = team && std::any_of(entries.begin(), entries.end(),
                                                 [&](const SetEntry& entry) { return entry.team == *team; });
        if (written || name == IndexFileName) replaced.push_back(name);
    }
    return replaced;
}

messages::Result<std::vector<std::string>> WriteSet(games::GameId game, const std::string& folder,
                                                    std::span<const SetEntry> entries, const std::string& imagePath) {
    const auto table = games::TeamTableOf(game);
    const auto path = PathFromUtf8(folder);
    if (platform::FileExists(path) && !platform::IsFolder(path))
        return Error(StringId::ShirtSetNotAFolder, {folder}, Icon::Error);
    platform::CreateFolder(path);
    std::error_code error;
    const auto names = platform::FolderEntryNames(path, error);
    if (!names) return Error(StringId::ShirtSetFolderUnreadable, {folder, error.message()}, Icon::Error);

    // Each team's file under the name it has in the folder already, if it has exactly one.
    std::vector<IndexLine> lines;
    std::vector<const SetEntry*> sources;
    for (const SetEntry& entry : entries) {
        if (entry.team >= table.size()) continue;
        std::string name = games::TexFileName(static_cast<unsigned>(entry.team));
        const auto sameTeam = [&](const std::string& existing) { return TeamOfFileName(game, existing) == entry.team; };
        if (std::count_if(names->begin(), names->end(), sameTeam) == 1)
            name = *std::find_if(names->begin(), names->end(), sameTeam);
        lines.push_back({entry.team, name, entry.bytes.size()});
        sources.push_back(&entry);
    }
    // By identity: an image kept in the folder as TEX_05.BIN, or linked there, is the image.
    for (const IndexLine& line : lines) {
        const std::string target = PathIn(folder, line.fileName);
        if (platform::SameFile(PathFromUtf8(target), PathFromUtf8(imagePath)))
            return Error(StringId::OutputIsInput, {target, imagePath}, Icon::Error);
    }

    std::vector<std::string> written;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string target = PathIn(folder, lines[k].fileName);
        if (!platform::ReplaceFileAtomically(PathFromUtf8(target), sources[k]->bytes, error))
            return Error(Message(StringId::WriteError, {target}, Icon::Error).Append("\n").Append(error.message()));
        written.push_back(lines[k].fileName);
    }
    const std::string index = FormatIndex(game, lines);
    const std::string indexPath = PathIn(folder, IndexFileName);
    const auto* indexBytes = reinterpret_cast<const std::uint8_t*>(index.data());
    if (!platform::ReplaceFileAtomically(PathFromUtf8(indexPath), std::span(indexBytes, index.size()), error))
        return Error(Message(StringId::WriteError, {indexPath}, Icon::Error).Append("\n").Append(error.message()));
    written.emplace_back(IndexFileName);
    return written;
}

} // namespace kitloom::shirt_sets
