// Writes the icon fuzzer's seed files: small NE and PE libraries holding
// images of every kind the reader decodes, and one with hostile additions.
#include "support/IconLibraryWriter.h"

#include <QDir>

using namespace IconLibraryWriter;

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QList<Group> mixed;
    for (int bits : {1, 4, 8, 16, 24, 32, 0})
        mixed.append({{16, bits == 16 ? 24 : bits, colorOf(bits)}, {24, bits == 16 ? 24 : bits, colorOf(bits + 1)}});
    bool ok = writeFile(folder.filePath("mixed-ne.icl"), ne(mixed).bytes);
    ok &= writeFile(folder.filePath("mixed-pe.icl"), pe(mixed).bytes);
    ok &= writeFile(folder.filePath("simple-ne.icl"), ne(simpleGroups(4)).bytes);
    ok &= writeFile(folder.filePath("simple-pe.icl"), pe(simpleGroups(4)).bytes);
    // Small hostile trees for mutations to grow from: overlapping
    // directories, many sections, many languages.
    ok &= writeFile(folder.filePath("decoys-pe.icl"), pe(simpleGroups(2), {8000, 512 * 1024, 2000, 2000}).bytes);
    return ok ? 0 : 1;
}
