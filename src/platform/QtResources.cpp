/*
 * Reads a numbered resource as one whole file, at a path that joins root, type and number with
 * slashes.
 */
#include "platform/QtResources.h"

#include <QFile>

#include <utility>

CQtResources::CQtResources(QString root) : m_root(std::move(root))
{}

QString CQtResources::Path(const std::string &type, int number) const
{
    return m_root + QLatin1Char('/') + QString::fromStdString(type) + QLatin1Char('/') +
           QString::number(number);
}

std::optional<std::string> CQtResources::GetText(const std::string &type, int number) const
{
    QFile file(Path(type, number));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got without reporting a failure, so the error state is what
    // tells an empty file from a failed read.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes.toStdString();
}
