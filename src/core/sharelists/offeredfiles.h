#pragma once

#include "registry/folderlisting.h"
#include "registry/sharesnapshot.h"
#include "sharelists/passwordfield.h"
#include "sharelists/sharerecord.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>
#include <optional>

namespace corvina {

// The computer that answers: fields 5 and 6 of every record.
struct OwnerIdentity
{
    QString computerName;
    QString localIp;
    // The verifiers every answer shares; each answer computes its own
    // without them.
    std::shared_ptr<PasswordVerifiers> verifiers = nullptr;
};

// One file a snapshot offers, before it becomes a record.
struct OfferedFile
{
    const ShareEntrySnapshot *entry = nullptr;
    QString name;
    QString size;
    QString wireDirectory; // Windows form, ending in '\'
};

// Whether the snapshot shares any file now: a file entry, or a file directly
// inside a folder entry's folder. Lists no more than it needs.
bool sharesAnyFile(const ShareSnapshot &snapshot);

// Visits the offered files in registry order: file entries as registered,
// folders listed now, one level deep. Files whose path cannot travel (a
// name or folder holding '\' or ';') are skipped. The visitor returns false
// to stop; the result is false when it did.
bool forEachOfferedFile(const ShareSnapshot &snapshot,
                        const std::function<bool(const OfferedFile &)> &visit);

// The files of forEachOfferedFile in the form they travel, for answers:
// names in code page 949 straight from the file system's bytes, each
// encoded once, and the fields every file of an entry shares encoded once
// for the entry, only when a record is asked for. The walk goes one file at
// a time and keeps its place (a folder stays open between steps), so that
// an answer is made as it goes.
class OfferedRecordWalk
{
public:
    using Visit = std::function<bool(const ShareEntrySnapshot &entry, QByteArrayView name)>;

    OfferedRecordWalk(ShareSnapshot snapshot, OwnerIdentity owner);
    ~OfferedRecordWalk();

    // Moves to the next file whose name travels, in forEachOfferedFile's
    // order; false at the end.
    bool next();
    // The current file's entry and its name in code page 949 (valid until
    // the next step).
    const ShareEntrySnapshot &entry() const { return *m_entry; }
    QByteArrayView name() const { return m_name; }
    // The current file's record, the bytes shareRecordText gives for it, or
    // empty when it cannot travel.
    QByteArrayView record();

    // Visits the rest of the files; false when the visitor stopped the walk.
    bool run(const Visit &visit);

private:
    const QByteArray *entryTail();

    ShareSnapshot m_snapshot;
    OwnerIdentity m_owner;
    PasswordFieldCache m_passwords;
    qsizetype m_next = 0; // the entry after the current one
    std::unique_ptr<FolderFileWalk> m_folder;
    const ShareEntrySnapshot *m_entry = nullptr;
    QString m_wireDirectory;
    QByteArrayView m_name;
    QByteArrayView m_size;
    QByteArray m_nameBytes; // a name that had to be converted
    char m_sizeDigits[24] = {};
    QByteArray m_sizeBytes;
    const ShareEntrySnapshot *m_tailEntry = nullptr;
    // "comment;directory;owner;address;password;" of m_tailEntry; nothing
    // when one of them cannot travel.
    std::optional<QByteArray> m_tail;
    QByteArray m_record;
};

// Builds the records of one answer.
class ShareRecordFactory
{
public:
    explicit ShareRecordFactory(OwnerIdentity owner);
    ShareRecord record(const OfferedFile &file);

private:
    OwnerIdentity m_owner;
    PasswordFieldCache m_passwords;
};

} // namespace corvina
