/*
 * Holds the password behind a mutex; the getter returns a copy, so no reference outlives the lock.
 */
#include "tools/password_store.h"

#include <mutex>

namespace vellora {

namespace {
std::mutex password_mutex;
QString stored_password;
} // namespace

void set_sudo_password(const QString &password)
{
    std::lock_guard lock(password_mutex);
    stored_password = password;
}

QString sudo_password()
{
    std::lock_guard lock(password_mutex);
    return stored_password;
}

} // namespace vellora
