#include "app/qt/QtPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace vx {

namespace {

QString toQt(const std::string &key) { return QString::fromStdString(key); }

// INI files give every stored value back as text, so conversions are by content.
template <typename T>
std::optional<T> convert(const QVariant &stored);

template <>
std::optional<bool> convert<bool>(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

template <>
std::optional<long long> convert<long long>(const QVariant &stored)
{
    bool ok = false;
    const long long number = stored.toLongLong(&ok);
    return ok ? std::optional<long long>(number) : std::nullopt;
}

template <>
std::optional<std::string> convert<std::string>(const QVariant &stored)
{
    if (!stored.canConvert<QString>())
        return std::nullopt;
    return stored.toString().toStdString();
}

} // namespace

QtPreferences::QtPreferences() : m_settings(std::make_unique<QSettings>())
{
    keepToOwner();
}

QtPreferences::QtPreferences(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
    keepToOwner();
}

// The preferences name the records' database and the admin's servers: the
// file is made for its owner alone before the first save, which keeps the
// mode of the file it replaces, and a file from before is made so too.
void QtPreferences::keepToOwner()
{
    const QString path = m_settings->fileName();
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFileInfo::exists(path)) {
        QFile::setPermissions(path, ownerOnly);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        file.close();
}

void QtPreferences::registerDefaults(const std::map<std::string, PreferenceValue> &defaults)
{
    for (const auto &[key, value] : defaults)
        m_defaults[key] = value;
}

// A stored value of the wrong kind reads as if it were not stored.
template <typename T>
T QtPreferences::value(const std::string &key) const
{
    const QString qtKey = toQt(key);
    if (m_settings->contains(qtKey))
        if (auto stored = convert<T>(m_settings->value(qtKey)))
            return *stored;
    auto it = m_defaults.find(key);
    if (it != m_defaults.end() && std::holds_alternative<T>(it->second))
        return std::get<T>(it->second);
    return T{};
}

bool QtPreferences::boolValue(const std::string &key) const { return value<bool>(key); }
long long QtPreferences::intValue(const std::string &key) const { return value<long long>(key); }
std::string QtPreferences::stringValue(const std::string &key) const { return value<std::string>(key); }

void QtPreferences::setBool(const std::string &key, bool value) { m_settings->setValue(toQt(key), value); }
void QtPreferences::setInt(const std::string &key, long long value) { m_settings->setValue(toQt(key), value); }
void QtPreferences::setString(const std::string &key, const std::string &value)
{
    m_settings->setValue(toQt(key), QString::fromStdString(value));
}

} // namespace vx
