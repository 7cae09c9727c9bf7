#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// JPEG files written with libjpeg: baseline (not progressive), colour (three
// components, YCbCr), libjpeg's own defaults otherwise.
namespace JpegFile {

constexpr int kQuality = 90;

// The JPEG bytes of image. Empty, with the reason in *error, when the image
// is empty or libjpeg refuses it.
QByteArray encode(const QImage &image, int quality = kQuality, QString *error = nullptr);

// Writes image to path as a JPEG file, whole or not at all: the bytes go to a
// temporary file beside path, which then takes its place. Returns why the
// file could not be written, or an empty string when it was.
QString write(const QImage &image, const QString &path, int quality = kQuality);

} // namespace JpegFile
