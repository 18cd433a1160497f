#pragma once

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>

#include <logger/EvaluationResult.h>

#include <cstdint>
#include <filesystem>

// Logger files for the window tests, written to disk like real recordings.
namespace LoggerFixture {

// Header with the interval code, then `records` records whose Z count is
// zCount (x count 512 + record number mod 100). A Z count from 536 on makes
// speed and height grow from record 20 on.
inline QByteArray loggerBytes(int records, std::uint16_t zCount = 600,
                              std::uint8_t intervalCode = 10)
{
    QByteArray bytes("\0\0\0\0", 4);
    bytes[1] = static_cast<char>(intervalCode);
    for (int r = 1; r <= records; ++r) {
        const auto xCount = static_cast<std::uint16_t>(512 + r % 100);
        for (const std::uint16_t count : {zCount, xCount}) {
            bytes.append(static_cast<char>(count >> 8));
            bytes.append(static_cast<char>(count & 0xFF));
        }
    }
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

// What the library makes of the file, under the separator the window uses.
inline logger::EvaluationResult evaluate(const QString &path, bool showSpeed = true,
                                         bool showHeight = true)
{
    return logger::EvaluateLoggerFile(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                      showSpeed, showHeight,
                                      QLocale::system().decimalPoint().toStdString());
}

} // namespace LoggerFixture
