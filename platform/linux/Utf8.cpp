#include "platform/linux/Utf8.h"

#include <QString>

namespace tovrinel {

std::string validUtf8(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

} // namespace tovrinel
