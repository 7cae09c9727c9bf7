#include "JpegFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("JpegFile", text);
}

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the encoder with the message.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void leaveOnError(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->escape, 1);
}

// The image as rows libjpeg can read without a copy: 24-bit RGB as it is,
// 32-bit pixels through libjpeg-turbo's own RGBX reader, anything else
// converted to 24-bit RGB first.
struct Rows
{
    QImage image;
    J_COLOR_SPACE space = JCS_RGB;
    int components = 3;
};

Rows rowsOf(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB888:
        return {image, JCS_RGB, 3};
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // 0xffRRGGBB in memory order: B, G, R, X on little-endian machines.
        return {image, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB, 4};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        return {image, JCS_EXT_RGBX, 4};
    default:
        return {image.convertToFormat(QImage::Format_RGB888), JCS_RGB, 3};
    }
}

// The encoder proper. Nothing in it has a destructor: error_exit jumps out of
// libjpeg straight back into it.
bool compress(const Rows &rows, int quality, unsigned char **buffer, unsigned long *size, char *message)
{
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveOnError;
    if (setjmp(errors.escape)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = JDIMENSION(rows.image.width());
    cinfo.image_height = JDIMENSION(rows.image.height());
    cinfo.input_components = rows.components;
    cinfo.in_color_space = rows.space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const uchar *bits = rows.image.constBits();
    const qsizetype stride = rows.image.bytesPerLine();
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uchar *>(bits + stride * qsizetype(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

namespace JpegFile {

QByteArray encode(const QImage &image, int quality, QString *error)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        if (error)
            *error = tr("there is no picture to save");
        return {};
    }
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = compress(rowsOf(image), quality, &buffer, &size, message);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    else if (error)
        *error = tr("the picture could not be encoded: %1").arg(QString::fromLocal8Bit(message));
    std::free(buffer);
    return bytes;
}

QString write(const QImage &image, const QString &path, int quality)
{
    QString problem;
    const QByteArray bytes = encode(image, quality, &problem);
    if (bytes.isEmpty())
        return problem;
    if (QFileInfo(path).isDir())
        return tr("it is a folder");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace JpegFile
