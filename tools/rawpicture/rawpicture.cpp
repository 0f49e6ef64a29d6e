// rawpicture: turns a picture into C++ source holding its pixels, so the program can show it
// without decoding it at start-up.
//
//   rawpicture PICTURE OUTPUT.cpp NAME
//
// OUTPUT.cpp defines `const vt::RawPicture NAME` (app/RawPicture.h): width, height and the
// rows in QImage::Format_ARGB32_Premultiplied, four bytes a pixel, as this machine stores them.

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rawpicture PICTURE OUTPUT.cpp NAME\n");
        return 2;
    }
    const QImage picture = QImage(QString::fromLocal8Bit(argv[1]))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        std::fprintf(stderr, "rawpicture: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray out;
    out += "// Made by tools/rawpicture from " +
           QFileInfo(QString::fromLocal8Bit(argv[1])).fileName().toUtf8() + "; do not edit.\n";
    out +=
        "#include \"app/RawPicture.h\"\n\nnamespace {\nalignas(4) const unsigned char kPixels[] = "
        "{\n";
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width() * 4; ++x) {
            out += QByteArray::number(row[x]);
            out += (x % 32 == 31) ? ",\n" : ",";
        }
        out += '\n';
    }
    out += "};\n}  // namespace\n\nconst vt::RawPicture " + QByteArray(argv[3]) + " = {" +
           QByteArray::number(picture.width()) + ", " + QByteArray::number(picture.height()) +
           ", kPixels};\n";
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size()) {
        std::fprintf(stderr, "rawpicture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
