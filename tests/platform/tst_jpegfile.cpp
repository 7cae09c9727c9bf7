#include "platform/JpegFile.h"
#include "support/KilledWriter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

#include <jpeglib.h>

namespace {

// Four blocks of plain colour, so that every colour survives JPEG well.
QImage blocks(int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(255, 0, 0));
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(0, 160, 0));
    painter.fillRect(0, height / 2, width / 2, height - height / 2, QColor(0, 0, 255));
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(250, 250, 250));
    return image;
}

bool near(QRgb a, QRgb b)
{
    constexpr int kTolerance = 12;
    return std::abs(qRed(a) - qRed(b)) <= kTolerance && std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// What libjpeg's own decoder reads from a file's header.
struct Header
{
    bool read = false;
    int components = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    bool progressive = true;
    int width = 0;
    int height = 0;
    std::array<std::array<UINT16, DCTSIZE2>, 2> tables{};
};

Header readHeader(QByteArray bytes)
{
    Header header;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<unsigned char *>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    header.read = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
    header.components = cinfo.num_components;
    header.space = cinfo.jpeg_color_space;
    header.progressive = cinfo.progressive_mode;
    header.width = int(cinfo.image_width);
    header.height = int(cinfo.image_height);
    for (int t = 0; t < 2; ++t)
        if (cinfo.quant_tbl_ptrs[t])
            std::copy_n(cinfo.quant_tbl_ptrs[t]->quantval, DCTSIZE2, header.tables[size_t(t)].begin());
    jpeg_destroy_decompress(&cinfo);
    return header;
}

// The luminance and chrominance tables libjpeg makes for a quality.
std::array<std::array<UINT16, DCTSIZE2>, 2> tablesFor(int quality)
{
    std::array<std::array<UINT16, DCTSIZE2>, 2> tables{};
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int t = 0; t < 2; ++t)
        std::copy_n(cinfo.quant_tbl_ptrs[t]->quantval, DCTSIZE2, tables[size_t(t)].begin());
    jpeg_destroy_compress(&cinfo);
    return tables;
}

} // namespace

class TestJpegFile : public QObject
{
    Q_OBJECT

private slots:
    void baselineColourAtQualityNinety()
    {
        const QByteArray bytes = JpegFile::encode(blocks(100, 60));
        QVERIFY(bytes.startsWith("\xFF\xD8"));
        QVERIFY(bytes.contains("\xFF\xC0"));  // baseline frame
        QVERIFY(!bytes.contains("\xFF\xC2")); // no progressive frame
        const Header header = readHeader(bytes);
        QVERIFY(header.read);
        QCOMPARE(header.width, 100);
        QCOMPARE(header.height, 60);
        QCOMPARE(header.components, 3);
        QCOMPARE(header.space, JCS_YCbCr);
        QVERIFY(!header.progressive);
        QVERIFY(header.tables == tablesFor(90));
        QVERIFY(header.tables != tablesFor(75)); // the comparison tells qualities apart
    }

    void keepsThePicture()
    {
        QImage decoded;
        QVERIFY(decoded.loadFromData(JpegFile::encode(blocks())));
        QCOMPARE(decoded.size(), QSize(64, 48));
        const QImage original = blocks();
        for (const QPoint &p : {QPoint(8, 8), QPoint(56, 8), QPoint(8, 40), QPoint(56, 40)})
            QVERIFY2(near(decoded.pixel(p), original.pixel(p)), qPrintable(QColor(decoded.pixel(p)).name()));
    }

    // Every pixel layout a capture may come in encodes as its RGB rows would.
    void everyLayoutAsRgb_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("RGB32 (a view's grab)") << QImage::Format_RGB32;
        QTest::newRow("ARGB32") << QImage::Format_ARGB32;
        QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("RGBX8888") << QImage::Format_RGBX8888;
        QTest::newRow("RGBA8888") << QImage::Format_RGBA8888;
        QTest::newRow("BGR888") << QImage::Format_BGR888;
    }

    void everyLayoutAsRgb()
    {
        QFETCH(QImage::Format, format);
        // Odd sizes, so that rows carry padding.
        const QImage rgb = blocks(37, 23);
        QCOMPARE(JpegFile::encode(rgb.convertToFormat(format)), JpegFile::encode(rgb));
        // A picture cut out of a larger one has rows longer than its width.
        const QImage wide = blocks(80, 23).convertToFormat(format);
        const QImage part = wide.copy(0, 0, 37, 23);
        QCOMPARE(JpegFile::encode(part), JpegFile::encode(part.convertToFormat(QImage::Format_RGB888)));
    }

    void writesAWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("shot.jpg");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(1 << 20, 'x')) > 0);
        old.close();
        QCOMPARE(JpegFile::write(blocks(), path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), JpegFile::encode(blocks())); // the old, longer file is gone entirely
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"shot.jpg"});
    }

    // Root may write anywhere, so these failures are of a kind no permission
    // lifts: the name is a folder, or a folder on the way is a file.
    void failsWithAReasonAndNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage>("image");
        QTest::newRow("name of a folder") << "folder" << blocks();
        QTest::newRow("under a file") << "file.txt/shot.jpg" << blocks();
        QTest::newRow("missing folder") << "missing/shot.jpg" << blocks();
        QTest::newRow("no picture") << "shot.jpg" << QImage();
    }

    void failsWithAReasonAndNoFile()
    {
        QFETCH(QString, name);
        QFETCH(QImage, image);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QFile text(dir.filePath("file.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("keep") == 4);
        text.close();
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        const QString reason = JpegFile::write(image, dir.filePath(name));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(QDir(dir.filePath("folder")).isEmpty());
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll(), QByteArray("keep"));
    }

    void aKilledWriterLeavesAWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("shot.jpg");
        QVERIFY(KilledWriter::killWhileWriting(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes == JpegFile::encode(blocks(1200, 900)) || bytes == JpegFile::encode(blocks(900, 1200)));
    }
};

int main(int argc, char *argv[])
{
    KilledWriter::runIfAsked(argc, argv, [](const QString &path, int i) {
        static const QImage pictures[] = {blocks(1200, 900), blocks(900, 1200)};
        if (!JpegFile::write(pictures[i % 2], path).isEmpty())
            std::abort();
    });
    prepareTestEnvironment();
    QApplication app(argc, argv);
    TestJpegFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_jpegfile.moc"
