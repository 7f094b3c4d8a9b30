#pragma once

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
// for the entry, only when a record is asked for.
class OfferedRecordWalk
{
public:
    using Visit = std::function<bool(const ShareEntrySnapshot &entry, QByteArrayView name)>;

    OfferedRecordWalk(const ShareSnapshot &snapshot, OwnerIdentity owner);

    // Visits the files whose name travels, in forEachOfferedFile's order,
    // with the name in code page 949; the view lasts for the call. False
    // when the visitor stopped the walk.
    bool run(const Visit &visit);
    // Inside visit: the current file's record, the bytes shareRecordText
    // gives for it, or empty when it cannot travel.
    QByteArrayView record();

private:
    bool visitFile(const ShareEntrySnapshot &entry, QByteArrayView name, QByteArrayView size,
                   const Visit &visit);
    const QByteArray *entryTail();

    const ShareSnapshot &m_snapshot;
    OwnerIdentity m_owner;
    PasswordFieldCache m_passwords;
    const ShareEntrySnapshot *m_entry = nullptr;
    QString m_wireDirectory;
    QByteArrayView m_name;
    QByteArrayView m_size;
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
