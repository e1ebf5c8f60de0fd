/*
 * Picks the wanted entries out of a property dictionary, either by filtering a map that is already
 * read or by walking a marshalled one entry by entry.
 */
#include "platform/mpris/PropertyMap.h"

#include <QDBusArgument>
#include <QDBusVariant>

#include <algorithm>

namespace tovrinel {

std::optional<QVariantMap> readProperties(const QVariant& dictionary, std::initializer_list<QLatin1String> keys)
{
    const auto wanted = [&keys](const QString& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    QVariantMap read;
    if (dictionary.metaType() == QMetaType::fromType<QVariantMap>()) {
        const auto all = dictionary.toMap();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (wanted(it.key()))
                read.insert(it.key(), it.value());
        }
        return read;
    }
    if (dictionary.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    // Read through a const argument: only that one demarshals.
    const auto argument = dictionary.value<QDBusArgument>();
    // Checked before the walk starts, since beginMap and the reads below fit this layout only.
    // Nullopt means the wrong type; a dictionary with none of the keys gives an empty map instead.
    if (argument.currentSignature() != QLatin1String("a{sv}"))
        return std::nullopt;
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        QString key;
        argument >> key;
        // Ending the entry unread steps over its value.
        if (wanted(key) && !read.contains(key)) {
            // The first entry of a repeated key wins: a later one fails the contains test and is
            // stepped over.
            QDBusVariant value;
            argument >> value;
            read.insert(key, value.variant());
        }
        argument.endMapEntry();
    }
    argument.endMap();
    return read;
}

} // namespace tovrinel
