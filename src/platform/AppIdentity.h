#pragma once

/// Who the program is: its title, the short code that names its single-instance lock, its
/// version, and the company key its settings and files live under.
namespace AppIdentity {
inline constexpr const char *kTitle = "Caldera";
inline constexpr const char *kProductCode = "cdx";
inline constexpr const char *kVersion = "1.3.0";
inline constexpr const char *kCompany = "Orbweave";
} // namespace AppIdentity
