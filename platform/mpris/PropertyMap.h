#pragma once

#include <QLatin1String>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <optional>

namespace tovrinel {

// Of a dictionary of variants (a{sv}) as it came off the bus, the entries of those keys only.
// Every other value is stepped over without being read, so a player's property of tens of
// megabytes that the island does not read costs nothing beyond its message. Nested
// dictionaries stay marshalled, to be read the same way. Nothing when the value is no such
// dictionary (an already read QVariantMap is taken as well).
std::optional<QVariantMap> readProperties(const QVariant& dictionary, std::initializer_list<QLatin1String> keys);

} // namespace tovrinel
