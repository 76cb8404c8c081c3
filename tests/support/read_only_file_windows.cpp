#include "support/read_only_file.h"

namespace kitloom::testing {

// The read-only attribute stops administrators too, so the permissions always bind and no
// stronger flag is needed.
bool IgnoresFilePermissions() { return false; }

bool SetImmutable(const std::filesystem::path&, bool) { return false; }

} // namespace kitloom::testing
