#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvina {

// One command of corvina-cli, as the command line gives it.
struct CliRequest
{
    enum class Command { Peers, List, Search, Get, Downloads, Start, Stop, Share, Check, Network };
    Command command = Command::Peers;
    QString shareAction; // share: "list", "add" or "remove"
    QStringList arguments;
    QString targetFolder; // get --to; empty: the running program's download folder
    QString comment;      // share add --comment
    bool askPassword = false;
    bool resume = false;
    bool json = false;
    bool plain = false;    // tab-separated, unpadded rows
    bool noHeader = false; // tables without their header line
};

struct CliParse
{
    std::optional<CliRequest> request;
    QString error; // for the user, when the command line is not one
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name.
CliParse parseCli(const QStringList &arguments);
// What --help prints.
QString cliHelpText();

} // namespace corvina
