/*
 * Turns a game or team given on the command line into an index into a list of names. A run of
 * digits is taken as the index itself, and any other text is matched against the names without
 * regard to letter case. Text that matches nothing is thrown as a UsageError whose text gives the
 * valid range or the three closest names.
 */
#include "cli/name_choice.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "cli/commands.h"

namespace kitloom::cli {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Levenshtein distance kept in one row: diagonal holds the previous row's value at j - 1 before it
// is overwritten. For "tem" against "team" the result is 1, one insertion.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool IsNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

} // namespace

std::size_t Resolve(const std::string& text, std::span<const std::string_view> names, const char* what) {
    if (IsNumber(text)) {
        const std::size_t digits = text.find_first_not_of('0');
        // At most nine significant digits keep std::stoul in range. With ten names, "007" gives 7,
        // while "1234567890" falls through to the error.
        if (digits != std::string::npos && text.size() - digits <= 9 && std::stoul(text) < names.size()) return std::stoul(text);
        if (digits == std::string::npos && !names.empty()) return 0;
        throw UsageError(std::string("no ") + what + " " + text + ": " + what + "s are numbered 0 to " +
                         std::to_string(names.size() - 1));
    }
    const std::string wanted = Lower(text);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (Lower(names[i]) == wanted) return i;
    }

    std::vector<std::pair<std::size_t, std::size_t>> ranked; // distance, index
    for (std::size_t i = 0; i < names.size(); ++i) ranked.emplace_back(EditDistance(wanted, Lower(names[i])), i);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string message = std::string("unknown ") + what + " \"" + text + "\"; closest:";
    for (std::size_t k = 0; k < std::min<std::size_t>(3, ranked.size()); ++k) {
        message += "\n  " + std::to_string(ranked[k].second) + "  " + std::string(names[ranked[k].second]);
    }
    throw UsageError(message);
}

games::GameId ResolveGame(const std::string& text) {
    return static_cast<games::GameId>(Resolve(text, games::GameNames, "game"));
}

} // namespace kitloom::cli
