#include "disc/disc_catalogue.h"

namespace kitloom::disc {

DiscCatalogue::DiscCatalogue(platform::Prompts& prompts) : prompts(prompts) {}
bool DiscCatalogue::Open(const std::string& path) { imagePath = path; return false; }
const DiscFileEntry* DiscCatalogue::FindEntry(std::string_view) const { return nullptr; }
DiscFileEntry* DiscCatalogue::FindMutable(std::string_view) { return nullptr; }
bool DiscCatalogue::ExtractFile(std::string_view, const std::string&) { return false; }
bool DiscCatalogue::InsertFile(std::string_view, const std::string&) { return false; }
std::vector<const DiscFileEntry*> DiscCatalogue::Entries() const { return {}; }
std::string KeyFromTypedPath(std::string_view typed) {
    std::string key(typed);
    for (char& c : key) if (c == '/') c = '\\';
    return key;
}

} // namespace kitloom::disc
