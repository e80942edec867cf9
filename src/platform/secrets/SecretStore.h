#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// A place for secrets that the desktop keeps for the user (its keyring), with
// one secret per account name under the app's own label.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // A keyring runs, or the bus started one, and it answers. All calls block
    // (the keyring may be starting, or slow): keep them off the main thread.
    virtual bool isAvailable() = 0;
    // These throw SecretError when the keyring refuses or cannot be reached.
    virtual std::optional<QString> read(const QString& account) = 0;
    virtual void write(const QString& account, const QString& secret) = 0;
    virtual void remove(const QString& account) = 0;
};

class SecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The freedesktop Secret Service on the session bus, started by the bus when it is
// activatable, with the secrets encrypted in transit.
std::unique_ptr<SecretStore> makeSecretStore();
