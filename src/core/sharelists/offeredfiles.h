#pragma once

#include "registry/sharesnapshot.h"
#include "sharelists/passwordfield.h"
#include "sharelists/sharerecord.h"

#include <functional>
#include <memory>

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
