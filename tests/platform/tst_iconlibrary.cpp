#include "platform/IconLibrary.h"
#include "support/IconLibraryWriter.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace IconLibraryWriter;

namespace {

using Writer = Layout (*)(const QList<Group> &);

// Whatever a damaged library still gives must be whole, sane images.
void checkExtractsSafely(const IconLibrary &library)
{
    for (int i = 0; i < library.count(); ++i)
        if (const auto icon = library.extract(i)) {
            QVERIFY(!icon->large.isNull() && !icon->small.isNull());
            QVERIFY(icon->large.width() <= IconLibrary::kMaxImageSide);
            QVERIFY(icon->small.height() <= IconLibrary::kMaxImageSide);
        }
}

int extractable(const IconLibrary &library)
{
    int n = 0;
    for (int i = 0; i < library.count(); ++i)
        n += library.extract(i).has_value();
    return n;
}

QList<Group> singleImageGroups(int count)
{
    QList<Group> groups;
    for (int i = 0; i < count; ++i)
        groups.append({{16, 32, colorOf(i)}});
    return groups;
}

} // namespace

class TestIconLibrary : public QObject
{
    Q_OBJECT

private slots:
    void readsImagesOfEveryKind_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<int>("bits");
        for (const auto &[format, writer] : {std::pair{"NE", Writer(&ne)}, std::pair{"PE", Writer(&pe)}})
            for (int bits : {1, 4, 8, 24, 32, 0})
                QTest::addRow("%s %s", format, bits ? qPrintable(QString::number(bits) + "-bit") : "PNG")
                    << writer << bits;
    }

    void readsImagesOfEveryKind()
    {
        QFETCH(Writer, writer);
        QFETCH(int, bits);
        // 1-bit images hold black and one colour; give them a pure one.
        const auto color = [bits](int i) { return bits == 1 ? QColor(Qt::white) : colorOf(i); };
        QList<Group> groups;
        for (int i = 0; i < 3; ++i)
            groups.append({{32, bits, color(i)}, {16, bits, color(i)}});
        const IconLibrary library = IconLibrary::fromBytes(writer(groups).bytes);

        QCOMPARE(library.count(), 3);
        for (int i = 0; i < 3; ++i) {
            const auto icon = library.extract(i, 32, 16);
            QVERIFY(icon);
            QCOMPARE(icon->large.size(), QSize(32, 32));
            QCOMPARE(icon->small.size(), QSize(16, 16));
            QCOMPARE(QColor(icon->large.pixel(16, 16)), color(i));
            QCOMPARE(QColor(icon->small.pixel(8, 8)), color(i));
            // The top-left pixel is masked (or has no alpha), the rest shows.
            QCOMPARE(qAlpha(icon->small.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(icon->small.pixel(15, 15)), 255);
        }
        QVERIFY(!library.extract(3));
        QVERIFY(!library.extract(-1));
    }

    void choosesTheNearestSize_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("chosen");
        QTest::newRow("exact") << 24 << 24;
        QTest::newRow("nearer smaller") << 32 << 24;
        QTest::newRow("tie takes the larger") << 36 << 48;
        QTest::newRow("beyond all") << 256 << 48;
        QTest::newRow("below all") << 8 << 16;
    }

    void choosesTheNearestSize()
    {
        QFETCH(int, requested);
        QFETCH(int, chosen);
        const IconLibrary library = IconLibrary::fromBytes(
            pe({{{16, 8, Qt::red}, {48, 32, Qt::blue}, {24, 4, Qt::green}, {24, 32, Qt::yellow}}}).bytes);
        const auto icon = library.extract(0, requested, 16);
        QVERIFY(icon);
        QCOMPARE(icon->large.width(), chosen);
        QCOMPARE(icon->small.width(), 16);
        if (chosen == 24) // of two equal sizes, the one with more colours
            QCOMPARE(QColor(icon->large.pixel(5, 5)), QColor(Qt::yellow));
    }

    void oneImageServesBothSizes()
    {
        const IconLibrary library = IconLibrary::fromBytes(ne({{{24, 32, Qt::blue}}}).bytes);
        const auto icon = library.extract(0, 32, 16);
        QVERIFY(icon);
        QCOMPARE(icon->large.width(), 24);
        QCOMPARE(icon->small.width(), 24);
    }

    void readsFilesAndRefusesOthers()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("24.icl");
        QVERIFY(writeFile(path, ne(simpleGroups(5)).bytes));
        QCOMPARE(IconLibrary::load(path).count(), 5);
        QCOMPARE(IconLibrary::load(dir.filePath("missing.icl")).count(), 0);
        QCOMPARE(IconLibrary::load(dir.path()).count(), 0);
        QCOMPARE(IconLibrary::fromBytes("[Form]\nTop=1\n").count(), 0);
        QCOMPARE(IconLibrary::fromBytes("MZ").count(), 0);
    }

    // Every prefix of a library: fewer icons, never a crash or over-read
    // (the fuzz target and sanitizer builds check the latter closely).
    void truncatedFilesGiveFewerIcons_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::newRow("NE") << Writer(&ne);
        QTest::newRow("PE") << Writer(&pe);
    }

    void truncatedFilesGiveFewerIcons()
    {
        QFETCH(Writer, writer);
        const QByteArray whole = writer({{{16, 32, Qt::red}}, {{16, 8, Qt::green}}, {{16, 0, Qt::blue}}}).bytes;
        int previous = 0;
        for (qint64 length = 0; length <= whole.size(); ++length) {
            const IconLibrary library = IconLibrary::fromBytes(whole.left(length));
            checkExtractsSafely(library);
            const int now = extractable(library);
            // A longer prefix never loses an icon a shorter one had.
            QVERIFY2(now >= previous && now <= 3, qPrintable(QString::number(length)));
            previous = now;
        }
        QCOMPARE(previous, 3);
    }

    void damagedFilesGiveFewerIcons_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("expected");
        for (const auto &[format, writer] : {std::pair{"NE", Writer(&ne)}, std::pair{"PE", Writer(&pe)}}) {
            QTest::addRow("%s image past the end", format) << writer << "image offset" << 2;
            QTest::addRow("%s image longer than the file", format)
                << writer << "image length" << (writer == &ne ? 3 : 2);
            QTest::addRow("%s huge image header", format) << writer << "image width" << 2;
            QTest::addRow("%s group counting more images than it holds", format) << writer << "group count" << 3;
            QTest::addRow("%s group naming a missing image", format) << writer << "group image id" << 2;
        }
        QTest::newRow("NE absurd alignment shift") << Writer(&ne) << "ne shift" << 0;
        QTest::newRow("NE type block counting past the end") << Writer(&ne) << "ne type count" << 0;
        QTest::newRow("PE directory looping to itself") << Writer(&pe) << "pe root loop" << 0;
        QTest::newRow("PE type directory looping to the root") << Writer(&pe) << "pe type loop" << 2;
        QTest::newRow("PE resources outside every section") << Writer(&pe) << "pe resource address" << 0;
        QTest::newRow("PE section past the end") << Writer(&pe) << "pe section offset" << 0;
    }

    void damagedFilesGiveFewerIcons()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, damage);
        QFETCH(int, expected);
        Layout layout = writer(singleImageGroups(3));
        QByteArray &b = layout.bytes;
        const bool isNe = writer == &ne;
        // NE table entries: offset, length, flags, id; PE data entries: address, size.
        if (damage == "image offset")
            isNe ? put16(b, layout.firstImageEntry, 0xFFFF) : put32(b, layout.firstImageEntry, 0x7FFFFFF0);
        else if (damage == "image length")
            isNe ? put16(b, layout.firstImageEntry + 2, 0xFFFF) : put32(b, layout.firstImageEntry + 4, 0x7FFFFFFF);
        else if (damage == "image width")
            put32(b, layout.firstImageData + 4, 100000);
        else if (damage == "group count")
            put16(b, layout.firstGroupData + 4, 0xFFFF);
        else if (damage == "group image id")
            put16(b, layout.firstGroupData + 6 + 12, 999);
        else if (damage == "ne shift")
            put16(b, layout.resourceTable, 40);
        else if (damage == "ne type count")
            put16(b, layout.resourceTable + 2 + 2, 0xFFFF);
        else if (damage == "pe root loop")
            put32(b, layout.resourceTable + 16 + 4, 0x80000000u);
        else if (damage == "pe type loop")
            put32(b, layout.resourceTable + 0x20 + 16 + 4, 0x80000000u); // the images' directory follows the root
        else if (damage == "pe resource address")
            put32(b, 0x58 + 96 + 16, 0x100000);
        else if (damage == "pe section offset")
            put32(b, 0x58 + 224 + 20, 0x7FFFFFFF);
        const IconLibrary library = IconLibrary::fromBytes(b);
        checkExtractsSafely(library);
        QCOMPARE(extractable(library), expected);
    }

    // Hostile trees a few MB long whose walk once took a minute: the real
    // icons listed before the decoys are still found, and promptly.
    void hostileTreesAreReadPromptly_data()
    {
        QTest::addColumn<int>("types");
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("languages");
        QTest::newRow("65,535 overlapping type directories") << 65533 << 0 << 0;
        QTest::newRow("languages outside 65,535 sections") << 0 << 65534 << 65000;
    }

    void hostileTreesAreReadPromptly()
    {
        QFETCH(int, types);
        QFETCH(int, sections);
        QFETCH(int, languages);
        const QByteArray bytes = pe(simpleGroups(3), {types, 2 * 1024 * 1024, sections, languages}).bytes;
        QTemporaryDir dir;
        const QString path = dir.filePath("24.icl");
        QVERIFY(writeFile(path, bytes));

        QElapsedTimer timer;
        timer.start();
        const IconLibrary library = IconLibrary::load(path);
        QCOMPARE(library.count(), 3);
        for (int i = 0; i < 3; ++i) {
            const auto icon = library.extract(i);
            QVERIFY(icon);
            QCOMPARE(QColor(icon->large.pixel(16, 16)), colorOf(i));
        }
        // A hang guard, not a speed goal (bench/icons has that).
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed()) + " ms"));
    }
};

TAVEX_TEST_MAIN(TestIconLibrary)
#include "tst_iconlibrary.moc"
