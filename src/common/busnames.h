#pragma once

namespace corvina {

// Where a running corvina (window or headless) answers on the session bus,
// and where corvina-cli looks for it.
inline constexpr char BusService[] = "org.example.corvina";
inline constexpr char BusPath[] = "/org/example/corvina";
inline constexpr char BusInterface[] = "org.example.corvina.Core";
// The errors a call can end with; the message is the text for the user.
inline constexpr char BusErrorRefused[] = "org.example.corvina.Error.Refused";
inline constexpr char BusErrorNotFound[] = "org.example.corvina.Error.NotFound";

} // namespace corvina
