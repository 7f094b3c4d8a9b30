#pragma once

#include <QString>

#include <functional>

// Runs body as a user without root's rights, for the cases that only show
// with files a user cannot read (root reads everything). As root, body runs
// in a child process that gives up root first (user and group 65534) and
// must work in folders of its own, such as a new QTemporaryDir; otherwise it
// runs here. body returns what went wrong, or an empty text; so does this.
QString runUnprivileged(const std::function<QString()> &body);
