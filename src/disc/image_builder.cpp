#include "disc/image_builder.h"

namespace kitloom::disc {
std::vector<std::uint8_t> EncodeDirectoryRecord(const RecordSpec&) { return {}; }
void WriteSectorFrame(std::uint8_t*, std::uint32_t, bool) {}
void RawImageBuilder::AddDirectory(std::string_view, DirectoryOptions) {}
void RawImageBuilder::AddFile(std::string_view, std::vector<std::uint8_t>, FileOptions) {}
std::vector<std::uint8_t> RawImageBuilder::Build(std::uint64_t) { return {}; }
bool RawImageBuilder::WriteTo(const std::string&, std::uint64_t) { return false; }
std::optional<Placement> RawImageBuilder::Find(std::string_view) const { return std::nullopt; }
std::size_t RawImageBuilder::NodeFor(std::string_view, bool) { return 0; }
std::vector<std::uint8_t> RawImageBuilder::BuildUsed(std::uint64_t) { return {}; }
} // namespace kitloom::disc
