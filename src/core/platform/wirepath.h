#pragma once

#include <QString>

#include <optional>

// Paths travel in Windows form: the native root "/" is drive Z:.
//   "/home/kim/a.txt" <-> "Z:\home\kim\a.txt",  "/home/kim/" <-> "Z:\home\kim\"
namespace corvina::wirepath {

// Nothing when the path is not absolute or holds '\' or ';', which the wire
// form cannot carry.
std::optional<QString> toWire(const QString &nativePath);

// Nothing unless the text is a Z: path whose components are plain names:
// no "." or "..", no '/', no empty component except a trailing separator.
std::optional<QString> toNative(const QString &wirePath);

} // namespace corvina::wirepath
