#include "platform/secrets/SecretStore.h"

// glib names a struct member "signals", which Qt defines as a keyword.
// Its error enum is named like the store's own error.
#pragma push_macro("signals")
#undef signals
#define SecretError LibsecretErrorCode
#include <libsecret/secret.h>
#undef SecretError
#pragma pop_macro("signals")

#include <memory>
#include <string>

namespace {

// The attributes every Orlatch key has carried in the keyring; items written
// before keep being found, so no schema name is matched.
const SecretSchema* schema()
{
    static const SecretSchema s = {
        "org.orlatch.ApiKey",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
struct HashUnref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct ValueUnref {
    void operator()(SecretValue* v) const { secret_value_unref(v); }
};
struct ItemListFree {
    void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};

using Error = std::unique_ptr<GError, GErrorFree>;
template <typename T>
using Ref = std::unique_ptr<T, ObjectUnref>;

// Throws the failure as the store's error; the message is the library's, never a secret.
void check(GError* raw, const char* what)
{
    Error error(raw);
    if (error)
        throw SecretError(std::string(what) + ": " + error->message);
}

std::unique_ptr<GHashTable, HashUnref> attributes(const QString& account)
{
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("application"), g_strdup("orlatch"));
    g_hash_table_insert(table, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    return std::unique_ptr<GHashTable, HashUnref>(table);
}

// The desktop's keyring through libsecret: the bus starts the service when it
// is activatable, and the secrets travel in the encrypted session libsecret
// negotiates. The calls block; callers keep them off the main thread. A keyring
// that would have to ask the user (locked) is treated as refusing.
class DesktopKeyring : public SecretStore {
    template <typename F>
    auto dropOnFailure(F f) -> decltype(f())
    {
        try {
            return f();
        } catch (const SecretError&) {
            service_.reset();
            throw;
        }
    }

public:
    bool isAvailable() override
    {
        try {
            service();
            return true;
        } catch (const SecretError&) {
            return false;
        }
    }

    std::optional<QString> read(const QString& account) override
    {
        return dropOnFailure([&] { return readNow(account); });
    }

    void write(const QString& account, const QString& secret) override
    {
        dropOnFailure([&] { writeNow(account, secret); });
    }

    void remove(const QString& account) override
    {
        dropOnFailure([&] { removeNow(account); });
    }

private:
    std::optional<QString> readNow(const QString& account)
    {
        const std::unique_ptr<GList, ItemListFree> items(search(account, SECRET_SEARCH_LOAD_SECRETS));
        if (!items)
            return std::nullopt;
        auto* item = static_cast<SecretItem*>(items->data);
        const std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(item));
        if (!value)
            throw SecretError("the keyring gave no secret");
        gsize size = 0;
        const gchar* bytes = secret_value_get(value.get(), &size);
        return QString::fromUtf8(bytes, qsizetype(size));
    }

    void writeNow(const QString& account, const QString& secret)
    {
        ::SecretService* const svc = service();
        GError* error = nullptr;
        const Ref<SecretCollection> collection(
            secret_collection_for_alias_sync(svc, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
        check(error, "the keyring's default collection");
        if (!collection)
            throw SecretError("the keyring has no default collection");  // making one would ask the user
        if (secret_collection_get_locked(collection.get()))
            throw SecretError("the keyring is locked");
        const QByteArray bytes = secret.toUtf8();
        const std::unique_ptr<SecretValue, ValueUnref> value(secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
        const auto attrs = attributes(account);
        const Ref<SecretItem> item(secret_item_create_sync(collection.get(), schema(), attrs.get(), "Orlatch API key",
                                                           value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, &error));
        check(error, "the keyring's write");
        // Any other item of this account (from before) would shadow the new one on read.
        const std::unique_ptr<GList, ItemListFree> items(search(account, SECRET_SEARCH_NONE));
        for (GList* l = items.get(); l; l = l->next)
            if (g_strcmp0(g_dbus_proxy_get_object_path(G_DBUS_PROXY(l->data)),
                          g_dbus_proxy_get_object_path(G_DBUS_PROXY(item.get()))) != 0)
                remove(static_cast<SecretItem*>(l->data));
    }

    void removeNow(const QString& account)
    {
        const std::unique_ptr<GList, ItemListFree> items(search(account, SECRET_SEARCH_NONE));
        for (GList* l = items.get(); l; l = l->next)
            remove(static_cast<SecretItem*>(l->data));
    }

    // Connects (the bus activates the service) and opens the session once; a
    // failure drops the connection so that a restarted keyring is found again.
    ::SecretService* service()
    {
        if (service_)
            return service_.get();
        GError* error = nullptr;
        ::SecretService* made =
            secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        check(error, "the keyring");
        if (!made)
            throw SecretError("the keyring did not answer");
        service_.reset(made);
        return made;
    }

    // Every item of the account; a locked one makes the keyring refuse rather
    // than ask the user.
    GList* search(const QString& account, SecretSearchFlags flags)
    {
        ::SecretService* const svc = service();
        GError* error = nullptr;
        const auto attrs = attributes(account);
        GList* found = secret_service_search_sync(svc, schema(), attrs.get(),
                                                  SecretSearchFlags(flags | SECRET_SEARCH_ALL), nullptr, &error);
        check(error, "the keyring's search");
        std::unique_ptr<GList, ItemListFree> items(found);
        for (GList* l = found; l; l = l->next)
            if (secret_item_get_locked(static_cast<SecretItem*>(l->data)))
                throw SecretError("the keyring is locked");
        return items.release();
    }

    static void remove(SecretItem* item)
    {
        GError* error = nullptr;
        secret_item_delete_sync(item, nullptr, &error);
        check(error, "the keyring's delete");
    }

    Ref<::SecretService> service_;
};

}  // namespace

std::unique_ptr<SecretStore> makeSecretStore()
{
    return std::make_unique<DesktopKeyring>();
}
