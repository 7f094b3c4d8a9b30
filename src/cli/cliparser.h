#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvina {

// One command of corvina-cli, as the command line gives it.
struct CliRequest
{
    enum class Command {
        Peers,
        List,
        Search,
        Get,
        Downloads,
        Start,
        Stop,
        Remove,
        Clear,
        Share,
        Check,
        Network,
        Ping,
        Info,
        Trust,
        Quit,
    };
    Command command = Command::Peers;
    QString shareAction; // share: "list", "add", "remove", "comment" or "password"
    QStringList arguments;
    QString targetFolder; // get --to; empty: the current folder
    QString comment;      // share add --comment
    bool askPassword = false;
    QString passwordFile;       // --password-file: its first line is the password
    bool passwordStdin = false; // --password-stdin: one line of the input is
    bool resume = false;
    bool noClobber = false;
    bool startOver = false; // start --over
    bool detach = false;    // get --detach: queued, not followed
    bool json = false;
    bool plain = false;    // tab-separated, unpadded rows
    bool noHeader = false; // tables without their header line
    // --timeout: how long one call waits for the instance's answer.
    int timeoutSeconds = DefaultTimeoutSeconds;
    static constexpr int DefaultTimeoutSeconds = 60;
};
inline constexpr int MaximumTimeoutSeconds = 86400;

struct CliParse
{
    std::optional<CliRequest> request;
    QString error; // for the user, when the command line is not one
    bool help = false;
    QString helpCommand; // help for one command, or empty for all
    bool version = false;
};

// The command line's words: its parsing, its help.
class CliParser
{
    Q_DECLARE_TR_FUNCTIONS(CliParser)
public:
    // Reads the arguments after the program's name.
    static CliParse parse(const QStringList &arguments);
    // What --help prints: every command, or one command in full. Empty for
    // a command that is none.
    static QString helpText(const QString &command = {});
};

} // namespace corvina
