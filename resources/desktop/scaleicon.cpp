// Writes the program icon at another hicolor size: scaleicon IN OUT SIZE.
// Whole multiples keep the drawn pixels sharp; other sizes are smoothed.
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: scaleicon IN OUT SIZE\n");
    return 2;
  }
  const QImage in(QString::fromLocal8Bit(argv[1]));
  const int size = QString::fromLocal8Bit(argv[3]).toInt();
  if (in.isNull() || size <= 0 || in.width() != in.height()) {
    std::fprintf(stderr, "scaleicon: cannot scale %s to %s\n", argv[1], argv[3]);
    return 1;
  }
  const Qt::TransformationMode mode =
      size % in.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
  const QImage out = in.scaled(size, size, Qt::IgnoreAspectRatio, mode);
  if (!out.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "scaleicon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
