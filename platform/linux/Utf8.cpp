#include "platform/linux/Utf8.h"

#include <QStringDecoder>

namespace tovrinel {

std::string validUtf8(std::string_view bytes)
{
    // A byte-order mark at the start is a valid character like any other: kept, not read as
    // a marker (Qt's plain conversion drops it). Readers of files that may begin with one
    // decide themselves what it means. Stateless: a sequence cut short at the end is invalid,
    // not the start of more input.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return text.toStdString();
}

} // namespace tovrinel
