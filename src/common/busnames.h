#pragma once

namespace corvina {

// Where a running corvina (window or headless) answers on the session bus,
// and where corvina-cli looks for it.
inline constexpr char BusServiceName[] = "org.example.corvina";
inline constexpr char BusPath[] = "/org/example/corvina";
inline constexpr char BusInterface[] = "org.example.corvina.Core1";
// The errors a call can end with; the message is the text for a person.
inline constexpr char BusErrorRefused[] = "org.example.corvina.Error.Refused";
inline constexpr char BusErrorNotFound[] = "org.example.corvina.Error.NotFound";
// A computer named that was not heard (yet): a script may wait for it.
inline constexpr char BusErrorUnknownComputer[] = "org.example.corvina.Error.UnknownComputer";
inline constexpr char BusErrorPasswordNeeded[] = "org.example.corvina.Error.PasswordNeeded";
inline constexpr char BusErrorWrongPassword[] = "org.example.corvina.Error.WrongPassword";
inline constexpr char BusErrorFailed[] = "org.example.corvina.Error.Failed";
inline constexpr char BusErrorInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";

} // namespace corvina
