#pragma once

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>

#include "LoggerBytes.h"
#include "window/LocalPath.h"

#include <logger/EvaluationResult.h>

#include <cstdint>
#include <filesystem>
#include <vector>

// Logger files for the window tests, written to disk like real recordings.
namespace LoggerFixture {

// Header with the interval code, then `records` records whose Z count is
// zCount (x count 512 + record number mod 100). A Z count from 536 on makes
// speed and height grow from record 20 on.
inline QByteArray loggerBytes(int records, std::uint16_t zCount = 600,
                              std::uint8_t intervalCode = 10)
{
    std::vector<logger::test::RawRecord> raw;
    for (int r = 1; r <= records; ++r)
        raw.push_back({zCount, static_cast<std::uint16_t>(512 + r % 100)});
    const std::vector<std::uint8_t> bytes = logger::test::LoggerBytes(intervalCode, raw);
    return {reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size())};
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
    return logger::EvaluateLoggerFile(LocalPathFromText(path), showSpeed, showHeight,
                                      QLocale::system().decimalPoint().toStdString());
}

} // namespace LoggerFixture
