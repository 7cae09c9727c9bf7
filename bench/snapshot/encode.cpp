// bench-jpeg-encode PPM JPEG [ROUNDS]: our JPEG writer on the pixels of a
// binary PPM, as cjpeg does the same job: read the PPM, write the JPEG file.
// With ROUNDS, the pixels are read once and both the encoding alone (to
// memory) and the whole write are timed that many times in this process;
// prints their medians in milliseconds.
#include "platform/JpegFile.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A binary PPM (P6, maxval 255) straight into a 24-bit RGB image.
QImage readPpm(const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return {};
    int width = 0, height = 0, maxval = 0;
    QImage image;
    if (std::fscanf(file, "P6 %d %d %d", &width, &height, &maxval) == 3 && maxval == 255 && std::fgetc(file) != EOF) {
        image = QImage(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            if (std::fread(image.scanLine(y), 3, size_t(width), file) != size_t(width)) {
                image = {};
                break;
            }
    }
    std::fclose(file);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PPM JPEG [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QImage image = readPpm(argv[1]);
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s as a binary PPM\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 0;
    if (rounds == 0) {
        const QString problem = JpegFile::write(image, out);
        if (!problem.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(problem));
        return problem.isEmpty() ? 0 : 1;
    }
    const auto median = [rounds](auto step) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (!step())
                return -1.0;
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double encode = median([&] { return !JpegFile::encode(image).isEmpty(); });
    const double write = median([&] { return JpegFile::write(image, out).isEmpty(); });
    std::printf("%.3f %.3f\n", encode, write);
    return 0;
}
