#pragma once
// Error detection (EDC) and correction (ECC, P and Q parity) of CD-ROM XA Mode 2 sectors.
// Form 1 carries EDC over subheader and 2048 data bytes plus P and Q parity; Form 2 carries
// only an EDC over subheader and 2324 data bytes.
#include <cstdint>
#include <optional>
#include <span>

#include "disc/raw_image.h"

namespace kitloom::disc {

namespace CodeOffset {
constexpr std::size_t Form1Edc = 2072, Form1P = 2076, Form1Q = 2248, Form2Edc = 2348;
constexpr std::size_t PSize = 172, QSize = 104;
} // namespace CodeOffset

enum class SectorForm { Form1, Form2 };

// True when every byte is zero: an unwritten sector, codes left out, a syndrome with no error.
bool AllZero(std::span<const std::uint8_t> bytes);

// Continues an EDC over bytes; start with 0.
std::uint32_t ComputeEdc(std::span<const std::uint8_t> bytes, std::uint32_t edc = 0);

// The form named by the sector's own subheader (submode bit 5), or nothing when the
// header does not say Mode 2.
std::optional<SectorForm> Mode2FormOf(ConstRawSector sector);

// Recomputes EDC (and P and Q for Form 1) in place from the sector's current bytes.
// Sync, header and subheader are never touched. A sector that is not Mode 2 is left
// as it is and the result is false.
bool RegenerateSectorCodes(RawSector sector);

// True when a Mode 2 sector's stored EDC (and P and Q for Form 1) match its contents.
bool SectorErrorCodesValid(ConstRawSector sector);

// Each of the codes of a sector of the given form, checked on its own. Form 2 has no
// parity, so `parity` is always true there.
struct SectorCodeCheck {
    bool edc = false;
    bool parity = false;
};
SectorCodeCheck CheckSectorCodes(ConstRawSector sector, SectorForm form);

} // namespace kitloom::disc
