#pragma once

// A picture compiled into the program as pixels (tools/rawpicture makes the source from a
// PNG at build time): showing it needs no decoder, which keeps it out of the start-up time.

#include <QImage>
#include <QPixmap>

namespace vt {

struct RawPicture {
    int width;
    int height;
    const unsigned char* pixels;  // rows of QImage::Format_ARGB32_Premultiplied
};

inline QPixmap toPixmap(const RawPicture& picture) {
    const QImage image(picture.pixels, picture.width, picture.height, picture.width * 4,
                       QImage::Format_ARGB32_Premultiplied);
    return QPixmap::fromImage(image);
}

}  // namespace vt

// The banner at the top of the main window (resources/banner.png).
extern const vt::RawPicture kBannerPicture;
